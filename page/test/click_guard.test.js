import { describe, expect, test } from 'vitest';
import {
  clickGuard, pointerAt, clickCounts, topmostAt, drawnLayouts, rememberLayout, stoodFor, settleMs,
} from '../src/click_guard.js';
import { stageRow, posesAt } from '../src/stage.jsx';
import { hitTargets } from '../src/targets.jsx';
import { agent } from './agents.js';

const width = 1920;
const height = 1050;
const now = 1_700_000_000_000;
const layoutOf = (agents) => ({ laid: stageRow(agents, width), width, height });
const targetsAt = ({ laid }, stamp) => hitTargets(posesAt(laid, width, height, stamp / 1000, now));
const find = (targets, kind, id) => targets.find((t) => t.action.kind === kind && t.action.id === id);

// Eight agents asking, oldest first; `fields` makes them wait (standing still) or work (walking).
const asking = (fields) => Array.from({ length: 8 }, (_, i) => agent('a' + (i + 1), { ask: 'Bash', since: i, ...fields }));
const waiting = asking({ flag: 'wait' });
const walking = asking({});

// The row's button line: pets stand on the window's bottom edge, buttons 58 above their top.
const rowY = height - 92 - 58;

// A session at the stage: layouts drawn from given instants, pointer events, then one click.
// Screen and window positions coincide (the strip starts at the screen's corner).
function session({ layouts, pointer, clickAt, at, detail = 1 }) {
  const drawn = drawnLayouts();
  for (const [since, layout] of layouts) rememberLayout(drawn, layout, since);
  const guard = clickGuard();
  for (const [stamp, x, y] of pointer) {
    const shown = layouts.filter(([since]) => since <= stamp).at(-1)[1];
    pointerAt(guard, stamp, x, y, topmostAt(targetsAt(shown, stamp), x, y));
  }
  const [x, y] = clickAt;
  const target = topmostAt(targetsAt(drawn.at(-1).layout, at), x, y);
  return { target, counts: target !== null && clickCounts(guard, target, detail, stoodFor(drawn, target, x, y, at, targetsAt)) };
}

// A hand's move: positions 12 ms apart ending at (x, y) at `end`.
const moveTo = (x, y, end) => Array.from({ length: 6 }, (_, i) => [end - (5 - i) * 12, x - (5 - i) * 6, y - (5 - i) * 6]);

describe('the click guard', () => {
  const eight = layoutOf(waiting);
  const seven = layoutOf(waiting.slice(1));
  // On the second agent's Allow, where the third agent's Allow lands once the oldest has gone.
  const shared = [350, rowY];

  test('the row lays the third agent\'s Allow under the point on the second agent\'s Allow', () => {
    expect(topmostAt(targetsAt(eight, 0), ...shared).action).toEqual({ kind: 'allow', id: 'a2' });
    expect(topmostAt(targetsAt(seven, 0), ...shared).action).toEqual({ kind: 'allow', id: 'a3' });
  });

  test.each([
    ['moved onto a button drawn long ago, clicked at once', {
      layouts: [[0, eight]], pointer: moveTo(...shared, 9990), clickAt: shared, at: 10000,
    }, 'allow a2', true],
    ['moved onto a button that has just appeared, clicked at once', {
      layouts: [[0, seven], [9900, eight]], pointer: moveTo(...shared, 9990), clickAt: shared, at: 10000,
    }, 'allow a2', true],
    ['the row closed up under the resting pointer, clicked at once', {
      layouts: [[0, eight], [5000, seven]], pointer: moveTo(...shared, 1000), clickAt: shared, at: 5200,
    }, 'allow a3', false],
    ['the same, with the web view\'s moves without movement after the change', {
      layouts: [[0, eight], [5000, seven]], pointer: [...moveTo(...shared, 1000), [5010, ...shared], [5100, ...shared]],
      clickAt: shared, at: 5300,
    }, 'allow a3', false],
    ['the row closed up under the resting pointer, clicked after the settling time', {
      layouts: [[0, eight], [5000, seven]], pointer: moveTo(...shared, 1000), clickAt: shared, at: 5000 + settleMs + 1,
    }, 'allow a3', true],
    ['the pointer arrived unseen (the window passed it through) on a button that has just appeared', {
      layouts: [[0, seven], [5000, eight]], pointer: [[100, 500, 300], [5100, ...shared]], clickAt: shared, at: 5150,
    }, 'allow a2', false],
    ['the pointer arrived unseen on a button that has stood there', {
      layouts: [[0, eight]], pointer: [[100, 500, 300], [5100, ...shared]], clickAt: shared, at: 5150,
    }, 'allow a2', true],
    ['the pointer arrived unseen on a button that stood there while alike lists came close together', {
      layouts: [[0, eight], [4800, layoutOf(waiting)], [4900, layoutOf(waiting)], [5000, layoutOf(waiting)]],
      pointer: [[100, 500, 300], [5100, ...shared]], clickAt: shared, at: 5150,
    }, 'allow a2', true],
    ['a double click\'s second click', {
      layouts: [[0, eight]], pointer: moveTo(...shared, 9990), clickAt: shared, at: 10000, detail: 2,
    }, 'allow a2', false],
  ])('%s', (_, run, aimed, counts) => {
    const result = session(run);
    expect(result.target.action.kind + ' ' + result.target.action.id).toBe(aimed);
    expect(result.counts).toBe(counts);
  });

  test('a walk that slides the neighbour\'s Deny under the resting pointer: the click is ignored', () => {
    const row = layoutOf(walking);
    // A moment when the oldest agent's Deny walks to the right, and a point just inside its
    // leading edge: 200 ms before, the Deny had not reached it.
    let t = 10000;
    const denyAt = (stamp) => find(targetsAt(row, stamp), 'deny', 'a1');
    while (denyAt(t).x <= denyAt(t - 200).x + 1) t += 100;
    const deny = denyAt(t);
    const point = [deny.x + deny.w / 2 - 0.5, rowY];
    expect(Math.abs(point[0] - denyAt(t - 200).x) > deny.w / 2).toBe(true);
    const result = session({ layouts: [[0, row]], pointer: moveTo(point[0], point[1], t - 3000), clickAt: point, at: t });
    expect(result.target.action).toEqual({ kind: 'deny', id: 'a1' });
    expect(result.counts).toBe(false);
    // Moving the pointer onto the walking Deny and clicking counts at once.
    const aimed = session({ layouts: [[0, row]], pointer: moveTo(deny.x, rowY, t - 10), clickAt: [deny.x, rowY], at: t });
    expect(aimed.target.action).toEqual({ kind: 'deny', id: 'a1' });
    expect(aimed.counts).toBe(true);
  });

  test('a click lands on the uppermost target: buttons over bodies, later over earlier', () => {
    const box = (kind, id, x, label) => ({ x, y: 0, w: 10, h: 10, action: { kind, id }, label });
    const targets = [box('open', 'a', 0), box('allow', 'a', 4, 'Allow'), box('open', 'b', 2), box('deny', 'b', 10, 'Deny')];
    expect(topmostAt(targets, 1, 0).action).toEqual({ kind: 'allow', id: 'a' });
    expect(topmostAt(targets, 5, 0).action).toEqual({ kind: 'deny', id: 'b' });
    expect(topmostAt(targets, -4, 0).action).toEqual({ kind: 'open', id: 'a' });
    expect(topmostAt(targets, 16, 0)).toBeNull();
    expect(topmostAt([box('open', 'a', 0), box('open', 'b', 3)], 1, 0).action.id).toBe('b');
  });
});
