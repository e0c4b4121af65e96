// The built page in Debian's chromium: the preview role with the sample list, and the
// leader and follower roles against a fake host bridge injected before the page runs.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveFolder } from './static-server.js';

const dist = fileURLToPath(new URL('../../dist', import.meta.url));
const shots = fileURLToPath(new URL('../../../build/screenshots/', import.meta.url));
const viewport = { width: 1280, height: 600 };

let browser;
let server;

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  server = await serveFolder(dist);
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

// Runs in the page before its script: a host bridge over an in-memory marker directory "/m".
function fakeHost({ label, files }) {
  const calls = [];
  const handlers = [];
  const now = Date.now();
  const file = (path) => (path.startsWith('/m/') ? files[path.slice(3)] : undefined);
  const answer = (cmd, args) => {
    switch (cmd) {
      case 'marker_dir': return '/m';
      case 'read_dir': return args.dir === '/m' ? Object.keys(files) : [];
      case 'mtime': return file(args.file) ? now - file(args.file).age : -1;
      case 'read_text': return file(args.file)?.text ?? '';
      default: return null;
    }
  };
  window.__fakeHost = {
    calls,
    deliver: (payload) => handlers.forEach((h) => h({ event: 'vorn:agents', payload })),
  };
  window.__VORN__ = {
    windowLabel: label,
    invoke(cmd, args) {
      calls.push(args === undefined ? [cmd] : [cmd, args]);
      return Promise.resolve(answer(cmd, args));
    },
    send(cmd, args) {
      calls.push([cmd, args]);
    },
    listen(event, handler) {
      calls.push(['listen', event]);
      handlers.push(handler);
      return Promise.resolve(handlers.length);
    },
  };
}

async function openPage(host) {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  if (host) await page.addInitScript(fakeHost, host);
  await page.goto(server.url + 'index.html');
  return { page, errors };
}

const hostCalls = (page) => page.evaluate(() => window.__fakeHost.calls);
const sprites = (page) => page.locator('img');

// Transparent pages screenshot on white; a dark desk behind them shows what a user sees.
async function screenshot(page, name) {
  await page.addStyleTag({ content: 'html { background: #2d3640 !important; }' });
  await page.screenshot({ path: shots + 'page-' + name + '.png' });
}

describe('preview (no host)', () => {
  test('lays out the six sample agents once, shows one card on hover, sends nothing', async () => {
    const { page, errors } = await openPage();
    await expect.poll(() => sprites(page).count()).toBe(6);
    const lefts = await page.locator('#root > div > div[style*="translateX(-50%) rotate("]').evaluateAll((els) =>
      els.map((e) => e.getBoundingClientRect()).map((r) => [r.left, r.right]));
    expect(lefts).toHaveLength(6);
    for (const [left, right] of lefts) {
      expect(left).toBeGreaterThanOrEqual(0);
      expect(right).toBeLessThanOrEqual(viewport.width);
    }
    expect(await page.getByText('Allow', { exact: true }).count()).toBe(1);
    expect(await page.getByText('Start fresh', { exact: true }).count()).toBe(1);

    // chat-b waits: its body target is still, so hovering it is steady.
    const bodies = await page.evaluate(() => [...document.querySelectorAll('#root > div > div')]
      .filter((e) => e.style.cursor === 'pointer' && e.textContent === '').length);
    expect(bodies).toBe(6);
    await page.mouse.move(0, 0);
    const cardOf = page.getByText('click → ', { exact: false });
    expect(await cardOf.count()).toBe(0);
    const chatB = await page.evaluate(() => {
      const els = [...document.querySelectorAll('#root > div > div')].filter((e) => e.style.cursor === 'pointer' && e.textContent === '');
      const r = els[2].getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await page.mouse.move(chatB.x, chatB.y);
    await expect.poll(() => cardOf.count()).toBe(1);
    expect(await page.getByText('store', { exact: true }).count()).toBe(1);
    expect(await page.getByText('glitch', { exact: true }).count()).toBe(1);
    await screenshot(page, 'preview-hover');

    await page.getByText('Allow', { exact: true }).click({ force: true });
    expect(await sprites(page).count()).toBe(6);
    expect(await page.evaluate(() => 'fixture' in window || '__VORN__' in window)).toBe(false);
    const fixtureReads = server.requests.filter((p) => p === '/fixture.json').length;
    await page.waitForTimeout(1200);
    expect(server.requests.filter((p) => p === '/fixture.json').length).toBe(fixtureReads);
    expect(errors).toEqual([]);
    await page.close();
  });
});

const agentFile = (type, project, parent = '') => [type, '', parent, project, 'Terminal', '/w/' + project, 'https://github.com/o/' + project, ''].join('\n');

describe('leader (strip0)', () => {
  test('scans through the file commands, publishes every pass, sends hit boxes, answers a click', async () => {
    const files = {
      '.alive': { age: 0, text: '' },
      a: { age: 60000, text: agentFile('chat', 'vorn') },
      'a.tool': { age: 1000, text: 'Grep\n' },
      s: { age: 50000, text: agentFile('Explore', '', 'a') },
      c: { age: 40000, text: agentFile('chat', 'api') },
      'c.flag': { age: 40000, text: 'wait' },
      'c.ask': { age: 40000, text: 'Bash\nrm -rf build\n' },
      e: { age: 30000, text: agentFile('chat', 'web') },
      'e.thrash': { age: 30000, text: 'tests keep failing' },
      'e.tool': { age: 700000, text: 'Stale' },
      'c.ans': { age: 0, text: 'deny' },
    };
    const { page, errors } = await openPage({ label: 'strip0', files });
    await expect.poll(async () => (await hostCalls(page)).filter(([c]) => c === 'emit_agents').length).toBeGreaterThanOrEqual(2);
    const calls = await hostCalls(page);
    const firstPass = calls.slice(0, calls.findIndex(([c]) => c === 'emit_agents') + 1)
      .filter(([c]) => c !== 'set_hitboxes')
      .map(([cmd, args]) => cmd + (args ? ' ' + (args.dir ?? args.file ?? '') : ''));
    expect(firstPass).toEqual([
      'marker_dir', 'read_dir /m',
      'mtime /m/a', 'read_text /m/a', 'mtime /m/a.tool', 'read_text /m/a.tool', 'read_text /m/a.flag', 'read_text /m/a.ask', 'read_text /m/a.thrash',
      'mtime /m/s', 'read_text /m/s', 'mtime /m/s.tool', 'read_text /m/s.flag', 'read_text /m/s.ask', 'read_text /m/s.thrash',
      'mtime /m/c', 'read_text /m/c', 'mtime /m/c.tool', 'read_text /m/c.flag', 'read_text /m/c.ask', 'read_text /m/c.thrash',
      'mtime /m/e', 'read_text /m/e', 'mtime /m/e.tool', 'read_text /m/e.flag', 'read_text /m/e.ask', 'read_text /m/e.thrash',
      'emit_agents ',
    ]);
    expect(calls.filter(([c]) => c === 'marker_dir')).toHaveLength(1);
    expect(calls.some(([c]) => c === 'listen')).toBe(false);
    const published = JSON.parse(calls.find(([c]) => c === 'emit_agents')[1].payload);
    expect(published.map((r) => [r.id, r.tool, r.flag, r.ask, r.thrash, r.seed])).toEqual([
      ['a', 'Grep', '', '', '', 'p:vorn'],
      ['s', '', '', '', '', 's'],
      ['c', '', 'wait', 'Bash\nrm -rf build', '', 'p:api'],
      ['e', '', '', '', 'tests keep failing', 'p:web'],
    ]);

    await expect.poll(() => sprites(page).count()).toBe(4);
    const boxes = calls.filter(([c]) => c === 'set_hitboxes').map(([, a]) => a.boxes);
    expect(boxes.length).toBeGreaterThan(0);
    const last = boxes.at(-1);
    expect(last).toHaveLength(7); // a, s bodies; Allow, Deny, c body; Start fresh, e body
    for (const box of last) expect(Object.keys(box)).toEqual(['x', 'y', 'w', 'h']);

    await screenshot(page, 'leader');
    await page.getByText('Allow', { exact: true }).click();
    await expect.poll(async () => (await hostCalls(page)).filter(([c]) => c === 'answer'))
      .toEqual([['answer', { id: 'c', verdict: 'allow' }]]);
    expect(errors).toEqual([]);
    await page.close();
  });
});

describe('follower (strip1)', () => {
  test('renders what the event delivers and drops a bad payload', async () => {
    const { page, errors } = await openPage({ label: 'strip1', files: {} });
    await expect.poll(async () => (await hostCalls(page)).filter(([c]) => c === 'listen')).toEqual([['listen', 'vorn:agents']]);
    expect(await sprites(page).count()).toBe(0);

    const list = await page.evaluate(() => fetch('fixture.json').then((r) => r.json()));
    await page.evaluate((payload) => window.__fakeHost.deliver(payload), JSON.stringify(list.slice(0, 3)));
    await expect.poll(() => sprites(page).count()).toBe(3);
    await page.evaluate(() => window.__fakeHost.deliver('[{"id":'));
    await page.evaluate(() => window.__fakeHost.deliver('{"id":"x"}'));
    await page.evaluate(() => window.__fakeHost.deliver(42));
    await page.waitForTimeout(300);
    expect(await sprites(page).count()).toBe(3);
    await screenshot(page, 'follower');

    await page.evaluate(() => window.__fakeHost.deliver('[]'));
    await expect.poll(() => sprites(page).count()).toBe(0);
    const calls = await hostCalls(page);
    expect(calls.some(([c]) => c === 'read_dir' || c === 'marker_dir' || c === 'emit_agents')).toBe(false);
    const boxes = calls.filter(([c]) => c === 'set_hitboxes').map(([, a]) => a.boxes.length);
    expect(boxes.at(-1)).toBe(0);
    expect(Math.max(...boxes)).toBe(3);

    // A still pet keeps its boxes: the clock runs at 12 fps, but nothing more is sent.
    const sentBefore = boxes.length;
    await page.evaluate((payload) => window.__fakeHost.deliver(payload), JSON.stringify([list[2]]));
    await expect.poll(() => sprites(page).count()).toBe(1);
    await page.waitForTimeout(600);
    const sendsAfter = (await hostCalls(page)).filter(([c]) => c === 'set_hitboxes').slice(sentBefore);
    expect(sendsAfter.map(([, a]) => a.boxes.length)).toEqual([1]);
    expect(errors).toEqual([]);
    await page.close();
  });

  // Marker names that are not valid UTF-8 may read as one id: lists that repeat it, while other
  // agents come and go, leave nothing drawn once the agents are gone.
  test('a list repeating an id leaves no pet behind', async () => {
    const { page, errors } = await openPage({ label: 'strip1', files: {} });
    await expect.poll(async () => (await hostCalls(page)).filter(([c]) => c === 'listen')).toHaveLength(1);
    const list = await page.evaluate(() => fetch('fixture.json').then((r) => r.json()));
    const dup = { ...list[2], id: 'dup\ufffd' };
    const deliver = (records) => page.evaluate((payload) => window.__fakeHost.deliver(payload), JSON.stringify(records));
    for (const records of [[dup, dup, list[0], dup], [list[3], dup, dup, list[0], dup], [dup, list[0], dup]]) {
      await deliver(records);
      await expect.poll(() => sprites(page).count()).toBe(new Set(records.map((r) => r.id)).size);
    }
    await deliver([]);
    await expect.poll(() => page.locator('#root > div > *').count()).toBe(0);
    expect(errors).toEqual([]);
    await page.close();
  });
});
