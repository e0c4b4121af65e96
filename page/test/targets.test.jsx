import { afterEach, describe, expect, test } from 'vitest';
import { renderToStaticMarkup } from 'react-dom/server';
import { hitTargets, hitboxKey, keyNumber, sendHitboxesIfChanged, onTarget, BodyTarget, ActionButton } from '../src/targets.jsx';
import { installFakeBridge, removeBridge } from './fake-bridge.js';
import { agent } from './agents.js';

afterEach(removeBridge);

const pose = (a, mood = 'working', { x = 100.5, top = 500, height = 92 } = {}) => ({ placed: { agent: a, mood, x, child: false }, x, top, height });
const summary = (targets) => targets.map((t) => [t.label ?? 'body', t.action.kind, t.x, t.y, t.w, t.h]);

describe('hitTargets', () => {
  test('a pending ask: Allow and Deny above the pet, then its body', () => {
    const targets = hitTargets([pose(agent('a', { ask: 'Bash', repoURL: 'https://r' }))]);
    expect(summary(targets)).toEqual([
      ['Allow', 'allow', 65.5, 442, 62, 26],
      ['Deny', 'deny', 135.5, 442, 62, 26],
      ['body', 'open', 100.5, 546, (92 * 640) / 440 * 0.8, 92],
    ]);
    expect(targets[2].w).toBeCloseTo(107.0545, 4);
    expect(targets.map((t) => t.action)).toEqual([
      { kind: 'allow', id: 'a' }, { kind: 'deny', id: 'a' }, { kind: 'open', id: 'a', url: 'https://r' },
    ]);
    expect(hitboxKey(targets)).toBe('allow66,442|deny136,442|open101,546');
  });

  test.each([
    ['ask and thrash', { ask: 'x', thrash: 'y' }, 'working', ['allow', 'deny', 'open']],
    ['alerting with an ask', { ask: 'x', flag: 'alert' }, 'alert', ['allow', 'deny', 'dismiss']],
    ['waiting with an ask', { ask: 'x', flag: 'wait' }, 'waiting', ['allow', 'deny', 'open']],
    ['stuck', { thrash: 'y' }, 'spiral', ['fresh', 'open']],
    ['plain', {}, 'exiting', ['open']],
  ])('%s', (_, fields, mood, kinds) => {
    expect(hitTargets([pose(agent('a', fields), mood)]).map((t) => t.action.kind)).toEqual(kinds);
  });

  test('Start fresh carries the cwd, even when empty, and keeps the poses order', () => {
    const targets = hitTargets([pose(agent('a', { thrash: 'y', cwd: '' }), 'spiral'), pose(agent('b', { thrash: 'y', cwd: '/w' }), 'spiral', { x: 300 })]);
    expect(targets.map((t) => [t.label, t.action])).toEqual([
      ['Start fresh', { kind: 'fresh', id: 'a', cwd: '' }], [undefined, { kind: 'open', id: 'a', url: '' }],
      ['Start fresh', { kind: 'fresh', id: 'b', cwd: '/w' }], [undefined, { kind: 'open', id: 'b', url: '' }],
    ]);
    expect(summary(targets)[0]).toEqual(['Start fresh', 'fresh', 100.5, 442, 92, 26]);
  });
});

describe('hit-box key', () => {
  test.each([[2.5, '3'], [-2.5, '-2'], [-0.4, '0'], [-0, '0'], [0.49999999999999994, '0'], [1e6 + 0.5, '1000001'], [-7.6, '-8']])(
    '%f rounds to %s', (v, text) => {
      expect(keyNumber(v)).toBe(text);
    });
});

describe('hit-box sending', () => {
  const target = (kind, x, y, w = 10) => ({ x, y, w, h: 10, action: { kind, id: 'a' } });

  test('sends only when a kind or rounded centre changes, and nothing outside the host', () => {
    const lastKey = { current: '' };
    sendHitboxesIfChanged([target('open', 1, 1)], lastKey);
    expect(lastKey.current).toBe('');

    const { calls } = installFakeBridge();
    sendHitboxesIfChanged([], lastKey); // first drawing without pets
    sendHitboxesIfChanged([target('open', 1.2, 1)], lastKey);
    sendHitboxesIfChanged([target('open', 1.4, 0.6, 50)], lastKey); // same key, new size
    sendHitboxesIfChanged([target('dismiss', 1.4, 0.6)], lastKey);
    sendHitboxesIfChanged([target('dismiss', 1.6, 0.6)], lastKey);
    sendHitboxesIfChanged([], lastKey); // last pet gone
    sendHitboxesIfChanged([], lastKey);
    expect(calls).toEqual([
      ['set_hitboxes', { boxes: [{ x: 1.2, y: 1, w: 10, h: 10 }] }],
      ['set_hitboxes', { boxes: [{ x: 1.4, y: 0.6, w: 10, h: 10 }] }],
      ['set_hitboxes', { boxes: [{ x: 1.6, y: 0.6, w: 10, h: 10 }] }],
      ['set_hitboxes', { boxes: [] }],
    ]);
  });

  test('the boxes go without waiting for an answer', () => {
    const { sent } = installFakeBridge();
    sendHitboxesIfChanged([target('open', 5, 5)], { current: '' });
    expect(sent).toEqual(['set_hitboxes']);
  });
});

describe('onTarget', () => {
  test.each([
    [{ kind: 'allow', id: 'a' }, [['answer', { id: 'a', verdict: 'allow' }]]],
    [{ kind: 'deny', id: 'a' }, [['answer', { id: 'a', verdict: 'deny' }]]],
    [{ kind: 'dismiss', id: 'a' }, [['dismiss', { id: 'a' }]]],
    [{ kind: 'fresh', id: 'a', cwd: '' }, [['start_fresh', { cwd: '' }]]],
    [{ kind: 'open', id: 'a', url: 'https://r' }, [['open_link', { url: 'https://r' }]]],
    [{ kind: 'open', id: 'a', url: '' }, []],
  ])('%j', (action, sent) => {
    const { calls } = installFakeBridge();
    onTarget({ x: 0, y: 0, w: 1, h: 1, action });
    expect(calls).toEqual(sent);
  });

  test('outside the host a click sends nothing and does not throw', () => {
    expect(() => onTarget({ action: { kind: 'allow', id: 'a' } })).not.toThrow();
  });
});

describe('body elements and buttons', () => {
  const body = (id) => ({ x: 0, y: 0, w: 1, h: 1, action: { kind: 'open', id, url: '' } });

  test.each([
    ['leave A, then enter B', ['leaveA', 'enterB']],
    ['enter B, then leave A', ['enterB', 'leaveA']],
  ])('moving from A onto an overlapping B leaves B hovered: %s', (_, order) => {
    let hovered = null;
    const setHovered = (v) => { hovered = typeof v === 'function' ? v(hovered) : v; };
    const a = BodyTarget({ target: body('A'), setHovered, onClick: () => {} }).props;
    const b = BodyTarget({ target: body('B'), setHovered, onClick: () => {} }).props;
    a.onMouseEnter();
    for (const step of order) (step === 'leaveA' ? a.onMouseLeave : b.onMouseEnter)();
    expect(hovered).toBe('B');
    b.onMouseLeave();
    expect(hovered).toBe(null);
  });

  test('a body element is an empty box centred on its target, with nothing drawn', () => {
    const target = { x: 100.5, y: 546, w: 107.5, h: 92, action: { kind: 'open', id: 'a', url: '' } };
    expect(renderToStaticMarkup(<BodyTarget target={target} setHovered={() => {}} onClick={() => {}} />)).toBe(
      '<div style="position:absolute;left:100.5px;top:546px;width:107.5px;height:92px;transform:translate(-50%,-50%);cursor:pointer"></div>');
  });

  test.each([['allow', '#38B359'], ['deny', '#CC4242'], ['fresh', '#4C70DB']])('a %s button is %s and clicks its target', (kind, colour) => {
    const clicked = [];
    const target = { x: 1, y: 2, w: 62, h: 26, action: { kind, id: 'a' }, label: 'L' };
    const element = ActionButton({ target, onClick: (t) => clicked.push(t) });
    expect(element.props.style).toMatchObject({
      left: 1, top: 2, width: 62, height: 26, background: colour, borderRadius: 999, transform: 'translate(-50%,-50%)',
    });
    expect(element.props.onMouseEnter).toBeUndefined();
    element.props.onClick();
    expect(clicked).toEqual([target]);
  });
});
