import { afterEach, describe, expect, test, vi } from 'vitest';
import { startScanLoop, startRole, passPauseMs } from '../src/app.jsx';
import { acceptsFrame, stagePoses, stageRow, samePetDrawing, sameTarget } from '../src/stage.jsx';
import { installFakeBridge, removeBridge } from './fake-bridge.js';
import { agent } from './agents.js';

afterEach(() => {
  removeBridge();
  vi.restoreAllMocks();
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// A marker directory in the fake host: `dirs` is the sequence of marker_dir answers.
function hostWith({ dirs = ['/m'], failMtime = () => false } = {}) {
  const queue = [...dirs];
  return installFakeBridge({
    answers: {
      marker_dir: () => (queue.length > 1 ? queue.shift() : queue[0]),
      read_dir: ({ dir }) => (dir === '/m' ? ['a', 'a.tool'] : []),
      mtime: ({ file }) => {
        if (failMtime()) throw 'mtime refused';
        return file === '/m/a' ? 42 : -1;
      },
      read_text: ({ file }) => (file === '/m/a' ? 'chat\n\n\nvorn' : ''),
      emit_agents: null,
    },
  });
}

function manualSchedule() {
  const planned = [];
  const schedule = (fn, ms) => planned.push({ fn, ms });
  const runNext = async () => {
    planned.shift().fn();
    await settle();
  };
  return { planned, schedule, runNext };
}

describe('the leader scan loop', () => {
  test('asks marker_dir until it is not empty, scans, shows and publishes every pass', async () => {
    const { calls } = hostWith({ dirs: ['', '/m'] });
    const lists = [];
    const { planned, schedule, runNext } = manualSchedule();
    startScanLoop((l) => lists.push(l), schedule);
    await settle();
    expect(lists).toEqual([[]]); // scanned with the empty directory
    expect(planned.map((p) => p.ms)).toEqual([passPauseMs]);
    await runNext();
    await runNext();
    const commands = calls.map(([cmd]) => cmd);
    expect(commands.filter((c) => c === 'marker_dir')).toHaveLength(2);
    expect(commands.slice(0, 3)).toEqual(['marker_dir', 'read_dir', 'emit_agents']);
    expect(calls.filter(([c]) => c === 'read_dir').map(([, a]) => a.dir)).toEqual(['', '/m', '/m']);
    expect(lists.map((l) => l.map((r) => r.id))).toEqual([[], ['a'], ['a']]);
    const published = calls.filter(([c]) => c === 'emit_agents').map(([, a]) => a.payload);
    expect(published).toEqual(['[]', JSON.stringify(lists[1]), JSON.stringify(lists[2])]);
    expect(lists[1][0].seed).toBe('p:vorn');
  });

  test('a failed time query drops the pass, publishes nothing, and the next pass runs', async () => {
    let fail = true;
    const { calls } = hostWith({ failMtime: () => fail });
    const lists = [];
    const { planned, schedule, runNext } = manualSchedule();
    startScanLoop((l) => lists.push(l), schedule);
    await settle();
    expect(lists).toEqual([]);
    expect(calls.some(([c]) => c === 'emit_agents')).toBe(false);
    expect(planned).toHaveLength(1);
    fail = false;
    await runNext();
    expect(lists.map((l) => l.length)).toEqual([1]);
    expect(calls.filter(([c]) => c === 'marker_dir')).toHaveLength(1);
  });

  test('a refused marker_dir drops the pass and is asked again', async () => {
    const { calls } = installFakeBridge({ answers: { marker_dir: () => { throw 'refused'; } } });
    const lists = [];
    const { schedule, runNext } = manualSchedule();
    startScanLoop((l) => lists.push(l), schedule);
    await settle();
    await runNext();
    expect(lists).toEqual([]);
    expect(calls).toEqual([['marker_dir'], ['marker_dir']]);
  });

  test('after stopping, the pass under way finishes and the planned one does nothing', async () => {
    const { calls } = hostWith();
    const lists = [];
    const { planned, schedule, runNext } = manualSchedule();
    const stop = startScanLoop((l) => lists.push(l), schedule);
    stop();
    await settle();
    expect(lists).toHaveLength(1);
    const sent = calls.length;
    await runNext();
    expect(calls).toHaveLength(sent);
    expect(planned).toHaveLength(0);
  });
});

describe('roles', () => {
  test('a follower shows each published list and drops a bad payload', async () => {
    const { bridge, calls } = installFakeBridge({ label: 'strip1' });
    const lists = [];
    expect(startRole((l) => lists.push(l))).toBeUndefined();
    await settle();
    const good = JSON.stringify([agent('x')]);
    bridge.deliver('vorn:agents', good);
    bridge.deliver('vorn:agents', 'not json');
    bridge.deliver('vorn:agents', '{"id":"x"}');
    bridge.deliver('vorn:agents', '[{"id":"x"}]');
    bridge.deliver('vorn:agents', '[]');
    expect(lists).toEqual([[agent('x')], []]);
    expect(calls).toEqual([]);
  });

  test('a list equal to the one shown is not handed on again; a changed one is', async () => {
    const { bridge } = installFakeBridge({ label: 'strip1' });
    const lists = [];
    startRole((l) => lists.push(l));
    await settle();
    const one = JSON.stringify([agent('x')]);
    const retitled = JSON.stringify([agent('x', { tool: 'Bash' })]);
    for (const payload of [one, one, retitled, retitled, '[]', '[]', one]) bridge.deliver('vorn:agents', payload);
    expect(lists.map((l) => JSON.stringify(l))).toEqual([one, retitled, '[]', one]);
  });

  test('the preview reads the sample list once, whatever the answer status, and ignores failures', async () => {
    const fetchSpy = vi.fn(async () => ({ json: async () => [agent('s')] }));
    vi.stubGlobal('fetch', fetchSpy);
    const lists = [];
    startRole((l) => lists.push(l));
    await settle();
    expect(fetchSpy).toHaveBeenCalledWith('fixture.json');
    expect(lists).toEqual([[agent('s')]]);

    vi.stubGlobal('fetch', async () => ({ json: async () => { throw new SyntaxError('not json'); } }));
    const none = [];
    startRole((l) => none.push(l));
    await settle();
    expect(none).toEqual([]);
    vi.unstubAllGlobals();
  });
});

describe('the frame clock and the stage layout', () => {
  test.each([
    [24, 0, 41.66, false], [24, 0, 41.67, true], [12, 100, 183.33, false], [12, 100, 183.34, true], [24, 5000, 20000, true],
  ])('at %i fps, last %f, stamp %f: accepted %s', (rate, last, stamp, accepted) => {
    expect(acceptsFrame(stamp, last, rate)).toBe(accepted);
  });

  // Pets and targets are drawn keyed by the agent's id: a received list that repeats one is
  // drawn with the first of them, so no element can be left without its record.
  test('a list repeating an id lays out its first entry only', () => {
    const list = [agent('d', { project: 'first' }), agent('p'), agent('d', { project: 'second' }), agent('d')];
    const { row } = stageRow(list, 1920);
    expect(row.map((placed) => [placed.agent.id, placed.agent.project])).toEqual([['d', 'first'], ['p', '']]);
    const unique = [agent('a'), agent('b')];
    expect(stageRow(unique, 1920).row.map((placed) => placed.agent)).toEqual(unique);
  });

  test('a resize moves a lone root; no pets, no clock', () => {
    expect(stagePoses([agent('a')], 1920, 1080, 0).poses[0].placed.x).toBe(960);
    expect(stagePoses([agent('a')], 1280, 1080, 0).poses[0].placed.x).toBe(640);
    const empty = stagePoses([], 1920, 1080, 0);
    expect([empty.rate, empty.poses]).toEqual([0, []]);
  });
});

describe('drawings the stage may skip', () => {
  const props = (a, t, change = {}) => ({
    d: { placed: { agent: a, mood: change.mood ?? 'working' }, x: 10, top: 20, height: 92, ...change.d },
    t, hovered: false, room: 160, ...change.props,
  });
  const still = agent('s', { flag: 'wait' });
  const walker = agent('w');
  test.each([
    ['a waiting pet at a later tick', still, { mood: 'waiting' }, { mood: 'waiting' }, true],
    ['a working pet at a later tick', walker, {}, {}, true],
    ['an alerting pet at a later tick', walker, { mood: 'alert' }, { mood: 'alert' }, true],
    ['a pet that moved', walker, {}, { d: { x: 300, top: 21 } }, true],
    ['a waiting pet now hovered', still, { mood: 'waiting' }, { mood: 'waiting', props: { hovered: true } }, false],
    ['a waiting pet with less room', still, { mood: 'waiting' }, { mood: 'waiting', props: { room: 90 } }, false],
    ['a pet that starts waiting', still, {}, { mood: 'waiting' }, false],
  ])('%s: skipped %s', (_, a, before, after, skipped) => {
    expect(samePetDrawing(props(a, 1, before), props(a, 1.05, after))).toBe(skipped);
  });

  test('a pet whose record was read again is drawn again', () => {
    const before = props(still, 1, { mood: 'waiting' });
    expect(samePetDrawing(before, props({ ...still }, 1, { mood: 'waiting' }))).toBe(false);
  });

  test('a target is drawn again when its label or action changes, not when its box moves', () => {
    const onClick = () => {};
    const target = { x: 1, y: 2, w: 3, h: 4, label: 'Allow', action: { kind: 'allow', id: 'a' } };
    const props = (change = {}, action = {}) => ({ target: { ...target, ...change, action: { ...target.action, ...action } }, onClick });
    expect(sameTarget(props(), props({ x: 1.5, w: 5 }))).toBe(true);
    for (const [change, action] of [[{ label: 'Deny' }, {}], [{}, { kind: 'deny' }], [{}, { id: 'b' }]]) {
      expect(sameTarget(props(), props(change, action))).toBe(false);
    }
    expect(sameTarget(props(), { ...props(), onClick: () => {} })).toBe(false);
  });
});
