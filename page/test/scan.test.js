import { describe, expect, test } from 'vitest';
import { scanAgents, joinMarkerPath, readOrDefault, trimText, parseAgentFile, isAgentList } from '../src/scan.js';
import { memoryFiles } from './memory-files.js';
import fixture from '../public/fixture.json';

const dir = '/m/';
const now = 1_700_000_000_000;
const agentText = (lines) => lines.join('\n');

describe('joinMarkerPath', () => {
  test.each([
    ['/tmp/vorn.agents', 'a', '/tmp/vorn.agents/a'],
    ['/tmp/vorn.agents/', 'a', '/tmp/vorn.agents/a'],
    ['C:\\Temp\\vorn.agents', 'a', 'C:\\Temp\\vorn.agents/a'],
    ['/srv/vorn.agents\\', 'a', '/srv/vorn.agents\\/a'],
    ['', 'a', '/a'],
  ])('%j + %j -> %j', (d, name, path) => {
    expect(joinMarkerPath(d, name)).toBe(path);
  });
});

describe('trimming and the agent file', () => {
  test('removes every kind of white space and line break at both ends only', () => {
    const ends = ' \t\v\f\r\n\u00a0\ufeff\u2000\u3000\u202f\u2028\u2029';
    expect(trimText(ends + 'a \u00a0\t b' + ends)).toBe('a \u00a0\t b');
    expect(trimText('\u200bx')).toBe('\u200bx'); // zero-width space is no Zs space
  });

  test.each([
    ['CRLF line ends', 'chat\r\nlbl\r\n\r\nvorn\r\nT\r\n/w\r\nhttps://x\r\nplan\r\n', ['chat', 'lbl', '', 'vorn', 'T', '/w', 'https://x', 'plan']],
    ['three lines', 'Explore\nl\nchat-a', ['Explore', 'l', 'chat-a', '', '', '', '', '']],
    ['empty file', '', ['', '', '', '', '', '', '', '']],
    ['lines after the eighth', '1\n2\n3\n4\n5\n6\n7\n8\n9\n10', ['1', '2', '3', '4', '5', '6', '7', '8']],
    ['byte-order mark', '\ufeffchat\n', ['chat', '', '', '', '', '', '', '']],
    ['carriage returns alone', ' chat\rx\ry ', ['chat\rx\ry', '', '', '', '', '', '', '']],
  ])('%s', (_, text, fields) => {
    expect(Object.values(parseAgentFile(text))).toEqual(fields);
  });

  test('readOrDefault gives the empty text for a failed read', async () => {
    const files = memoryFiles(dir, { a: { text: 'x' } }, { failRead: ['/m/b'] });
    expect(await readOrDefault(files, '/m/a')).toBe('x');
    expect(await readOrDefault(files, '/m/b')).toBe('');
  });
});

describe('scanAgents', () => {
  test('reads each agent in the fixed order and skips dotted names', async () => {
    const files = memoryFiles(dir, {
      '.alive': { mtime: now },
      a: { mtime: 10, text: agentText(['chat', '', '', 'vorn']) },
      'a.tool': { mtime: now - 1000, text: ' Grep\n' },
      'a.ans': { mtime: now, text: 'allow' },
      b: { mtime: 5, text: 'Explore\n\na' },
      'b.tool': { mtime: now - 600000, text: 'stale' },
    });
    const list = await scanAgents(dir, now, files);
    expect(files.calls).toEqual([
      ['readDir', '/m/'],
      ['mtime', '/m/a'], ['readText', '/m/a'], ['mtime', '/m/a.tool'], ['readText', '/m/a.tool'],
      ['readText', '/m/a.flag'], ['readText', '/m/a.ask'], ['readText', '/m/a.thrash'],
      ['mtime', '/m/b'], ['readText', '/m/b'], ['mtime', '/m/b.tool'],
      ['readText', '/m/b.flag'], ['readText', '/m/b.ask'], ['readText', '/m/b.thrash'],
    ]);
    expect(list.map((r) => [r.id, r.tool, r.seed])).toEqual([['b', '', 'b'], ['a', 'Grep', 'p:vorn']]);
  });

  test.each([
    ['just fresh', -599999, 'T'],
    ['exactly ten minutes old', -600000, ''],
    ['dated after now', 5000, 'T'],
    ['missing', null, ''],
  ])('a tool file %s', async (_, offset, tool) => {
    const entries = { a: { mtime: 1, text: 'chat' } };
    if (offset !== null) entries['a.tool'] = { mtime: now + offset, text: 'T' };
    const [record] = await scanAgents(dir, now, memoryFiles(dir, entries));
    expect(record.tool).toBe(tool);
  });

  test('side files with only white space give empty fields; trimmed text otherwise', async () => {
    const files = memoryFiles(dir, {
      a: { mtime: 1, text: 'chat' },
      'a.tool': { mtime: now, text: ' \n\t' },
      'a.flag': { mtime: 1, text: 'alert\r\n' },
      'a.ask': { mtime: 1, text: '\u2028 \n' },
      'a.thrash': { mtime: 1, text: '  same failure \n' },
    });
    const [r] = await scanAgents(dir, now, files);
    expect([r.tool, r.flag, r.ask, r.thrash]).toEqual(['', 'alert', '', 'same failure']);
  });

  test('an agent without a time is left out, the others stay', async () => {
    const files = memoryFiles(dir, { a: { mtime: 1, text: 'chat' }, gone: { mtime: null }, c: { mtime: 2, text: 'chat' } });
    const list = await scanAgents(dir, now, files);
    expect(list.map((r) => r.id)).toEqual(['a', 'c']);
    expect(files.calls.filter(([, p]) => p.startsWith('/m/gone'))).toEqual([['mtime', '/m/gone']]);
  });

  test.each([['/m/b'], ['/m/a.tool']])('a failed time query of %s fails the whole scan', async (path) => {
    const files = memoryFiles(dir, { a: { mtime: 1, text: 'chat' }, b: { mtime: 2 } }, { failMtime: [path] });
    await expect(scanAgents(dir, now, files)).rejects.toBe('mtime refused');
  });

  test('a failed listing and a failed text read count as empty', async () => {
    expect(await scanAgents(dir, now, memoryFiles(dir, { a: { mtime: 1 } }, { failList: true }))).toEqual([]);
    const files = memoryFiles(dir, { a: { mtime: 1, text: 'chat\n\n\nvorn' } }, { failRead: ['/m/a'] });
    const [r] = await scanAgents(dir, now, files);
    expect([r.type, r.project, r.seed, r.since]).toEqual(['', '', 'a', 1]);
  });

  test.each([['an empty directory', '/m/'], ['a missing directory', '/nowhere/'], ['the empty path', '']])(
    '%s yields the empty list', async (_, path) => {
      expect(await scanAgents(path, now, memoryFiles(dir, {}))).toEqual([]);
    });

  // Names that are not valid UTF-8 are listed with their bad bytes replaced: "dup\xff",
  // "dup\xfe" and "dup\xef\xbf\xbd" all come as "dup\ufffd", and the last is a real file.
  test('names listed alike make one agent, read once, in the place of the first', async () => {
    const inner = memoryFiles(dir, { 'dup\ufffd': { mtime: 5, text: 'chat' }, plain: { mtime: 5, text: 'chat' } });
    const files = { ...inner, readDir: async (path) => (await inner.readDir(path), ['dup\ufffd', 'plain', 'dup\ufffd', 'dup\ufffd']) };
    const list = await scanAgents(dir, now, files);
    expect(list.map((r) => r.id)).toEqual(['dup\ufffd', 'plain']);
    expect(inner.calls.filter(([op, path]) => op === 'mtime' && path === '/m/dup\ufffd')).toHaveLength(1);
  });

  test('sorts by time, oldest first, keeping the listing order for equal times', async () => {
    const files = memoryFiles(dir, {
      late: { mtime: 30 }, x: { mtime: 10 }, y: { mtime: 20 }, z: { mtime: 10 }, rewritten: { mtime: 40 },
    });
    expect((await scanAgents(dir, now, files)).map((r) => r.id)).toEqual(['x', 'z', 'y', 'late', 'rewritten']);
  });

  test.each([
    ['chat', 'api', 'p:api'],
    ['chat', '', 'id1'],
    ['Chat', 'api', 'id1'],
    ['Explore', 'api', 'id1'],
  ])('type %j with project %j has seed %j', async (type, project, seed) => {
    const files = memoryFiles(dir, { id1: { mtime: 1, text: agentText([type, '', '', project]) } });
    expect((await scanAgents(dir, now, files))[0].seed).toBe(seed);
  });

  test('the compact JSON form has the fifteen keys in order and parses back equal', async () => {
    const files = memoryFiles(dir, {
      a: { mtime: 7, text: agentText(['chat', 'L', '', 'p', 'Terminal', '/w', 'https://x/y', 'plan']) },
      'a.ask': { mtime: 1, text: 'Bash\nrm -rf build' },
    });
    const list = await scanAgents(dir, now, files);
    const json = JSON.stringify(list);
    expect(json).toBe('[{"id":"a","type":"chat","label":"L","parent":"","project":"p","ownerApp":"Terminal",'
      + '"cwd":"/w","repoURL":"https://x/y","mode":"plan","since":7,"tool":"","flag":"","ask":"Bash\\nrm -rf build",'
      + '"thrash":"","seed":"p:p"}]');
    const back = JSON.parse(json);
    expect(back).toEqual(list);
    expect(Object.keys(back[0])).toEqual(Object.keys(list[0]));
  });
});

describe('the sample list', () => {
  test('holds the six records with all fifteen keys', () => {
    expect(isAgentList(fixture)).toBe(true);
    expect(fixture.map((a) => [a.id, a.type, a.parent, a.project, a.tool, a.flag, a.seed])).toEqual([
      ['chat-a', 'chat', '', 'vorn', 'Grep', '', 'p:vorn'],
      ['sub-1', 'Explore', 'chat-a', '', 'Glob', '', 'sub-1'],
      ['chat-b', 'chat', '', 'store', '', 'wait', 'p:store'],
      ['chat-c', 'chat', '', 'api', 'Bash', 'alert', 'p:api'],
      ['chat-d', 'chat', '', 'sdk-x', '', 'wait', 'p:sdk-x'],
      ['chat-e', 'chat', '', 'web', 'Bash', '', 'p:web'],
    ]);
    expect(fixture[3].ask).toBe('Bash\nrm -rf build');
    expect(fixture[5].thrash).toBe('tests keep failing \u00b7 same thing 6 times');
    for (const a of fixture) {
      expect([a.label, a.mode, a.ownerApp, a.cwd, a.since]).toEqual(['', '', 'Terminal', '/r/p', 1787661633998]);
      expect(a.repoURL).toBe(fixture[0].repoURL);
    }
  });

  test('isAgentList refuses lists the drawing cannot take', () => {
    const { seed, ...noSeed } = fixture[0];
    expect([{}, 42, null, [null], [noSeed], [{ ...fixture[0], since: '1' }]].map(isAgentList))
      .toEqual([false, false, false, false, false, false]);
    expect(isAgentList([])).toBe(true);
  });
});
