// The test program's page, in one of three modes by its query:
//   (none)      checks the page channel from inside a window and reports each result to the host;
//   ?bench=N    times N back-to-back calls on the host's side;
//   ?race=N     checks N times, each in a new document, that what a new document sends first is
//               served after the host has reset its window for it (see raceCheck).
const bridge = window.__VORN__;
const query = new URLSearchParams(location.search);
const report = (line) => bridge.invoke('report', { line });
const results = [];
// JSON text with sorted keys: the host's JSON writer orders object keys.
const canonical = (value) => JSON.stringify(value, (key, v) =>
  v && typeof v === 'object' && !Array.isArray(v) ? Object.fromEntries(Object.entries(v).sort(([a], [b]) => (a < b ? -1 : 1))) : v);
const check = (name, ok, detail) => results.push(`${ok ? 'ok' : 'FAIL'} ${name}${ok ? '' : ': ' + detail}`);

async function rejection(promise) {
  try { await promise; return null; } catch (error) { return error; }
}

async function selfTest() {
  const label = bridge.windowLabel;
  check('label before page scripts', window.__seenAtStart.bridge === 'object' && window.__seenAtStart.label === label,
        JSON.stringify(window.__seenAtStart));
  check('label shape', /^strip\d+$/.test(label), label);

  const sample = { text: 'quote " backslash \\ tab \t line\n ünï 😀', n: 5, f: 1.5, list: [1, null, true], empty: {} };
  const echoed = await bridge.invoke('echo', sample);
  check('echo round trip', canonical(echoed) === canonical(sample), JSON.stringify(echoed));
  // Larger than a socket takes at once, both ways.
  const large = { text: 'ü'.repeat(1536 * 1024) };
  const echoedLarge = await bridge.invoke('echo', large);
  check('a large call and answer arrive whole', echoedLarge && echoedLarge.text === large.text,
        String(echoedLarge && echoedLarge.text && echoedLarge.text.length));
  check('no args is an empty object', JSON.stringify(await bridge.invoke('echo')) === '{}', '');
  const later = await bridge.invoke('later', { x: 1 });
  check('answer from another thread', later && later.x === 1, JSON.stringify(later));

  const dropped = await rejection(bridge.invoke('drop'));
  check('a dropped call is rejected, not left pending', typeof dropped === 'string' && dropped !== '', dropped);
  const droppedLater = await rejection(bridge.invoke('drop_later'));
  check('a call dropped on another thread is rejected', typeof droppedLater === 'string' && droppedLater !== '', droppedLater);
  check('only the first answer counts', (await bridge.invoke('twice').catch((e) => `rejected: ${e}`)) === 'first', '');
  check('unknown command', (await rejection(bridge.invoke('nope'))) === 'Command nope not found', '');
  const refused = await rejection(bridge.invoke('plugin:window|close', {}));
  check('built-in refused by the gate', refused === 'Command plugin:window|close not allowed by ACL', refused);

  const received = [];
  await bridge.listen('demo:ping', (e) => received.push(e));
  await bridge.listen('demo:ping', (e) => received.push(e));
  await bridge.listen('demo:other', (e) => received.push(e));
  const text = 'payload "q" \\ \n ü \u2028 end';
  await bridge.invoke('emit', { name: 'demo:ping', payload: text });
  await new Promise((resolve) => setTimeout(resolve, 200));
  check('event reaches each listener once', received.length === 2 && received.every((e) => e.event === 'demo:ping' && e.payload === text),
        JSON.stringify(received));
  // A call sent without waiting runs as an invoked one does, and the answers to the calls after
  // it still come (the host holds a sent call's answer back until then).
  check('send answers nothing', bridge.send('emit', { name: 'demo:ping', payload: 'sent' }) === undefined, '');
  bridge.send('later', { x: 2 });
  bridge.send('drop');
  check('a call after sends is answered', (await bridge.invoke('echo', { after: 'send' })).after === 'send', '');
  await new Promise((resolve) => setTimeout(resolve, 200));
  check('a sent call runs', received.filter((e) => e.payload === 'sent').length === 2, JSON.stringify(received));
  check('a call after a sent call of another thread is answered', (await bridge.invoke('later', { x: 3 })).x === 3, '');
  const badName = await rejection(bridge.invoke('emit', { name: 'bad name!', payload: 1 }));
  check('bad event name rejected', typeof badName === 'string' && badName.includes('invalid event name'), badName);
  const badListen = await rejection(bridge.listen('bad name!', () => {}));
  check('listen to a bad name rejected', typeof badListen === 'string', badListen);

  const data = await (await fetch('/data.json')).json();
  check('fetch from the page scheme', data.answer === 42, JSON.stringify(data));
  const missing = await fetch('/missing.txt').then(() => 'loaded', () => 'failed');
  check('missing page file fails', missing === 'failed', missing);

  const geometry = await bridge.invoke('geometry');
  results.push(`info geometry ${JSON.stringify(geometry)}`);
  check('label as the host knows it', geometry.label === label, `${geometry.label} vs ${label}`);
  const own = geometry.monitors[Number(label.slice(5))];
  check('window on its work area', own && geometry.x === own[0] && geometry.y === own[1] &&
        geometry.width === own[2] && geometry.height === own[3], JSON.stringify(geometry));
  check('page size matches the window', window.innerWidth * geometry.scale === geometry.width, `${window.innerWidth} vs ${JSON.stringify(geometry)}`);

  for (const line of results) await report(`${label} ${line}`);
  await report(`${label} done`);
  // Navigation away from the page scheme must be refused: the page stays.
  location.href = 'http://127.0.0.1:9/elsewhere';
  setTimeout(() => report(`${label} ${location.protocol === 'vorn:' ? 'ok' : 'FAIL'} navigation stays home`), 500);
}

document.getElementById('box')?.addEventListener('click', () => report(`${bridge.windowLabel} clicked box`));

async function benchmark(count) {
  for (let i = 0; i < count; i++) await bridge.invoke('tick');
  const figures = await bridge.invoke('tick_report');
  await report(`bench ${JSON.stringify(figures)}`);
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A new document's first calls are a listener and a sent call, as a strip's are (its agents
// listener, its hit boxes). Once the host has surely had every notice about the document, the
// host still holds both: the mark is still stored, and an event reaches the listener.
async function raceCheck(remaining) {
  const label = bridge.windowLabel;
  const token = `${label} ${remaining} ${Math.random()}`;
  let pinged = false;
  await bridge.listen('race:ping', (event) => { if (event.payload === token) pinged = true; });
  bridge.send('mark', { token });
  await pause(500);
  const kept = (await bridge.invoke('marked')) === token;
  await bridge.invoke('emit', { name: 'race:ping', payload: token });
  for (let waited = 0; !pinged && waited < 2000; waited += 50) await pause(50);
  await report(`race ${label} listen ${pinged ? 'kept' : 'lost'} mark ${kept ? 'kept' : 'lost'}`);
  if (remaining > 1) location.href = `/index.html?race=${remaining - 1}`;
  else await report(`race ${label} done`);
}

if (query.has('bench')) {
  benchmark(Number(query.get('bench') || 2000));
} else if (query.has('race')) {
  raceCheck(Number(query.get('race'))).catch((error) => report(`race ${bridge.windowLabel} threw: ${error}`));
} else {
  selfTest().catch((error) => report(`FAIL self test threw: ${error}`));
}
