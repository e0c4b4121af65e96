import { afterEach, describe, expect, test } from 'vitest';
import {
  callHost, inHost, ownWindowLabel, isLeader, hostFiles, fetchMarkerDir, publishAgents, followAgents,
  sendHitboxes, answerAsk, dismissAlert, openLink, startFresh,
} from '../src/bridge.js';
import { installFakeBridge, removeBridge } from './fake-bridge.js';

afterEach(removeBridge);

const fireAndForget = [
  () => sendHitboxes([{ x: 1, y: 2, w: 3, h: 4 }]),
  () => answerAsk('a', 'allow'),
  () => dismissAlert('a'),
  () => openLink('https://x'),
  () => startFresh('/w'),
  () => publishAgents([]),
  () => fetchMarkerDir(),
];

describe('outside the host', () => {
  test('every command resolves with no value and nothing is reached', async () => {
    expect(inHost()).toBe(false);
    expect(ownWindowLabel()).toBe('');
    expect(isLeader()).toBe(false);
    for (const call of fireAndForget) expect(await call()).toBeUndefined();
    expect(await callHost('read_dir', { dir: '/' })).toBeUndefined();
  });

  test('the bridge object is looked up at every call', async () => {
    expect(inHost()).toBe(false);
    const { calls } = installFakeBridge();
    expect(inHost()).toBe(true);
    await dismissAlert('z');
    expect(calls).toEqual([['dismiss', { id: 'z' }]]);
  });
});

describe('inside the host', () => {
  test('each operation sends its command with lower-case argument keys', async () => {
    const { calls, sent } = installFakeBridge();
    for (const call of fireAndForget) await call();
    await hostFiles.readDir('/m');
    await hostFiles.readText('/m/a');
    await hostFiles.mtime('/m/a');
    expect(calls).toEqual([
      ['set_hitboxes', { boxes: [{ x: 1, y: 2, w: 3, h: 4 }] }],
      ['answer', { id: 'a', verdict: 'allow' }],
      ['dismiss', { id: 'a' }],
      ['open_link', { url: 'https://x' }],
      ['start_fresh', { cwd: '/w' }],
      ['emit_agents', { payload: '[]' }],
      ['marker_dir'],
      ['read_dir', { dir: '/m' }],
      ['read_text', { file: '/m/a' }],
      ['mtime', { file: '/m/a' }],
    ]);
    // The calls made every drawing or every scan pass whose answers nobody reads are not waited for.
    expect(sent).toEqual(['set_hitboxes', 'emit_agents']);
  });

  test.each([[-1, null], [-5, null], [-0.5, null], [0, 0], [1787661633998, 1787661633998]])(
    'mtime answer %f becomes %j', async (answer, value) => {
      installFakeBridge({ answers: { mtime: answer } });
      expect(await hostFiles.mtime('/f')).toBe(value);
    });

  test('answers and refusals pass through unchanged', async () => {
    installFakeBridge({ answers: { read_dir: ['a', 'b'], marker_dir: '/tmp/vorn.agents', read_text: () => { throw 'no command read_text'; } } });
    expect(await hostFiles.readDir('/m')).toEqual(['a', 'b']);
    expect(await fetchMarkerDir()).toBe('/tmp/vorn.agents');
    await expect(hostFiles.readText('/m/a')).rejects.toBe('no command read_text');
    await expect(hostFiles.mtime('/m/a')).resolves.toBe(null);
  });

  test.each([
    ['strip0', true], ['strip1', false], ['strip00', false], ['Strip0', false], ['', false], [undefined, false], [null, false], [7, false],
  ])('window %j leads: %s', (label, leads) => {
    installFakeBridge({ label });
    expect(isLeader()).toBe(leads);
    expect(ownWindowLabel()).toBe(typeof label === 'string' ? label : '');
  });

  test('a failing window facility gives the empty label', () => {
    const { bridge } = installFakeBridge();
    Object.defineProperty(bridge, 'windowLabel', { get() { throw new Error('gone'); } });
    expect(ownWindowLabel()).toBe('');
    expect(isLeader()).toBe(false);
  });
});

describe('followAgents', () => {
  test('parses each payload and drops what does not parse or throws', async () => {
    const { bridge, listeners } = installFakeBridge({ label: 'strip1' });
    const received = [];
    await followAgents((list) => {
      if (list === 'boom') throw new Error('handler failed');
      received.push(list);
    });
    expect(listeners.map((l) => l.event)).toEqual(['vorn:agents']);
    bridge.deliver('vorn:agents', '[]');
    bridge.deliver('vorn:agents', '[{"id":"a"');
    bridge.deliver('vorn:agents', ['not', 'text']);
    bridge.deliver('vorn:agents', '"boom"');
    bridge.deliver('vorn:agents', '[{"id":"b"}]');
    expect(received).toEqual([[], [{ id: 'b' }]]);
  });

  test('publish then follow round-trips the list', async () => {
    const { bridge, calls } = installFakeBridge();
    const list = [{ id: 'a', since: 1, ask: 'Bash\nrm' }];
    await publishAgents(list);
    const received = [];
    await followAgents((l) => received.push(l));
    bridge.deliver('vorn:agents', calls[0][1].payload);
    expect(received).toEqual([list]);
  });

  test('a failed subscription goes unnoticed', async () => {
    const { bridge } = installFakeBridge();
    bridge.listen = () => Promise.reject('not allowed');
    await expect(followAgents(() => {})).resolves.toBeUndefined();
  });
});
