import { describe, expect, test } from 'vitest';
import {
  layoutRow, frameRate, petRooms, placePet, alertUrgency, wanderOffset, bobOffset, spriteAspect,
} from '../src/layout.js';
import { agent, child } from './agents.js';

const xs = (row) => row.map((p) => p.x);
const ids = (row) => row.map((p) => p.agent.id);

describe('layoutRow and petRooms', () => {
  test('empty list: empty row, rate 0, no rooms', () => {
    expect(layoutRow([], 1920)).toEqual([]);
    expect(frameRate([])).toBe(0);
    expect(petRooms([]).size).toBe(0);
  });

  test('one root alone sits in the middle with room 160', () => {
    const row = layoutRow([agent('a')], 1920);
    expect(row).toEqual([{ agent: agent('a'), mood: 'working', x: 960, child: false }]);
    expect(petRooms(row).get('a')).toBe(160);
  });

  test('a root with one sub-agent and four more roots', () => {
    const row = layoutRow([agent('a'), child('a1', 'a'), agent('b'), agent('c'), agent('d'), agent('e')], 1920);
    expect(ids(row)).toEqual(['a', 'a1', 'b', 'c', 'd', 'e']);
    expect(row.map((p) => p.child)).toEqual([false, true, false, false, false, false]);
    const expected = [139.1, 244.9, 576, 960, 1344, 1728];
    xs(row).forEach((x, i) => expect(x).toBeCloseTo(expected[i], 9));
    const rooms = petRooms(row);
    expect(['a', 'a1', 'b', 'c', 'd', 'e'].map((id) => rooms.get(id)).map((r) => +r.toFixed(9)))
      .toEqual([105.8, 105.8, 160, 160, 160, 160]);
  });

  test('one root with two sub-agents', () => {
    const row = layoutRow([agent('r'), child('s1', 'r'), child('s2', 'r')], 1920);
    xs(row).forEach((x, i) => expect(x).toBeCloseTo([854.2, 960, 1065.8][i], 9));
    for (const room of petRooms(row).values()) expect(room).toBeCloseTo(105.8, 9);
  });

  test('a narrow window squeezes the spacing below 105.8', () => {
    const list = [agent('r1'), child('a', 'r1'), child('b', 'r1'), child('c', 'r1'),
      agent('r2'), child('d', 'r2'), child('e', 'r2'), child('f', 'r2')];
    const row = layoutRow(list, 300);
    expect(xs(row)).toEqual([18.75, 56.25, 93.75, 131.25, 168.75, 206.25, 243.75, 281.25]);
    expect([...petRooms(row).values()]).toEqual(Array(8).fill(37.5));
  });

  test('only the first twelve entries take places, whatever they are', () => {
    const thirteen = Array.from({ length: 13 }, (_, i) => agent('r' + i));
    const row = layoutRow(thirteen, 1200);
    expect(row).toHaveLength(12);
    expect(row[0].x).toBe(50);

    const eleven = Array.from({ length: 11 }, (_, i) => agent('r' + i));
    const crowded = layoutRow([...eleven, child('s', 'p'), agent('p')], 1100);
    expect(ids(crowded)).toEqual(eleven.map((a) => a.id));
    expect(crowded[0].x).toBe(50);
  });

  test('a grandchild is not placed; a sub-agent listed before its root stands to its right', () => {
    expect(ids(layoutRow([agent('r'), child('s', 'r'), child('g', 's')], 1000))).toEqual(['r', 's']);
    const row = layoutRow([child('s', 'r'), agent('r')], 1000);
    expect(ids(row)).toEqual(['r', 's']);
    expect(row[1].x).toBeGreaterThan(row[0].x);
  });

  test('children match their parent id exactly', () => {
    expect(ids(layoutRow([agent('r'), child('s', 'R')], 1000))).toEqual(['r']);
  });
});

describe('frameRate', () => {
  const waiting = (id) => agent(id, { flag: 'wait' });
  test.each([
    [[waiting('a'), waiting('b')], 12],
    [[waiting('a'), agent('b', { flag: 'exit:done' })], 24],
    [[waiting('a'), agent('b', { flag: 'alert' })], 24],
    [[agent('a')], 24],
  ])('%#: %i fps', (list, rate) => {
    expect(frameRate(layoutRow(list, 1000))).toBe(rate);
  });
});

describe('alertUrgency', () => {
  test.each([
    [0, 0], [1, 1 / 7], [3.5, 0.5], [7, 1], [40, 1], [43, 0.75], [46, 0.5], [49.84, 0.18], [60, 0.18], [3600, 0.18],
  ])('age %f -> %f', (age, urgency) => {
    expect(alertUrgency(age)).toBeCloseTo(urgency, 12);
  });

  test.each([-0.001, -7, -14, -1e9])('a file dated in the future (age %f) is held at 0', (age) => {
    expect(alertUrgency(age)).toBe(0);
  });
});

describe('offsets', () => {
  test('wander and bob', () => {
    expect(wanderOffset(10, 0, 120)).toBeCloseTo(60 * Math.sin(2.2) + 36 * Math.sin(0.7), 12);
    expect(wanderOffset(10, 0, 120)).toBeCloseTo(71.70, 2);
    expect(bobOffset(10, 0, 'spark')).toBeCloseTo(-2.72, 2);
    expect(bobOffset(10, 1, 'moth')).toBe(bobOffset(10, 1, 'glitch'));
    expect(bobOffset(10, 0, 'ember')).toBe(0);
  });
});

describe('placePet', () => {
  const now = 1_800_000_000_000;
  const alerting = (age) => agent('a', { flag: 'alert', since: now - age * 1000 });
  const place = (a, x, t, { width = 1920, floor = 1040, child: isChild = false, share = 320, species = 'ember' } = {}) =>
    placePet({ agent: a, mood: layoutRow([a], 1)[0]?.mood ?? 'working', x, child: isChild }, t, floor, width, share, species, now);

  test('an alert at urgency 1 grows, drifts 60 % toward the middle and bounces', () => {
    const pose = place(alerting(7), 139.1, 0);
    expect(pose.x).toBeCloseTo(631.64, 9);
    expect(pose.top).toBeCloseTo(902, 9);
    expect(pose.height).toBe(138);
    expect(place(alerting(7), 139.1, Math.PI / 18).top).toBeCloseTo(893, 9);
  });

  test.each([
    // age, height, bounce amplitude, drift share
    [0, 92, 1.98, 0],
    [20, 138, 9, 0.6],
    [60, 100.28, 3.2436, 0.108],
    [-30, 92, 1.98, 0],
  ])('alert aged %f s: height %f, bounce %f, drift %f', (age, height, amplitude, drift) => {
    const still = place(alerting(age), 100, 0);
    const peak = place(alerting(age), 100, Math.PI / 18);
    expect(still.height).toBeCloseTo(height, 9);
    expect(still.top - peak.top).toBeCloseTo(amplitude, 9);
    expect(still.x).toBeCloseTo(100 + (960 - 100) * drift, 9);
  });

  test('a waiting spindle hangs at 74 whatever the clock; other waiting pets lie on the floor', () => {
    const waiting = agent('w', { flag: 'wait' });
    for (const t of [0, 3.3, 100]) {
      const pose = place(waiting, 244.9, t, { child: true, species: 'spindle', floor: 500 + t });
      expect([pose.top, pose.height, pose.x]).toEqual([74, 57.04, 244.9]);
    }
    expect(place(waiting, 244.9, 5, { child: true }).top).toBeCloseTo(982.96, 9);
  });

  test('a box wider than the window keeps its right edge on the window', () => {
    for (const x of [-50, 10, 500]) expect(place(agent('a'), x, 7, { width: 100 }).x).toBeCloseTo(33.09, 2);
  });

  test('pets never come nearer the side edges than half their box', () => {
    const half = (92 * spriteAspect) / 2;
    for (let t = 0; t < 200; t += 1.7) {
      expect(place(agent('a'), 0, t, { share: 1920 }).x).toBeGreaterThanOrEqual(half - 1e-9);
      expect(place(agent('a'), 1920, t, { share: 1920 }).x).toBeLessThanOrEqual(1920 - half + 1e-9);
    }
    const alertHalf = (138 * spriteAspect) / 2;
    expect(place(alerting(10), 0, 0, { width: 201 }).x).toBeCloseTo(alertHalf, 9);
  });

  test('a working pet wanders and bobs by its phase; an exiting one stands still on the floor', () => {
    const worker = agent('a', { seed: '' });
    const pose = place(worker, 960, 10, { share: 1920, species: 'spark' });
    expect(pose.x).toBeCloseTo(960 + wanderOffset(10, 0, 120), 9);
    expect(pose.top).toBeCloseTo(1040 - 92 - bobOffset(10, 0, 'spark'), 9);
    const leaving = place(agent('b', { flag: 'exit:' }), 960, 10, { species: 'spark' });
    expect([leaving.x, leaving.top]).toEqual([960, 948]);
  });
});
