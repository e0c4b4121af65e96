// The page's one boundary to the host. No other module touches the bridge object.
//
// Inside the host, a script installed at document start defines one global:
//   window.__VORN__.invoke(cmd, args) -> Promise
//       cmd: a command name ("read_dir", ...) or a built-in operation
//       ("plugin:event|listen"); args: a plain object of named arguments, or
//       omitted. Resolves with the command's JSON answer; rejects with the
//       host's error text (a string).
//   window.__VORN__.send(cmd, args) -> undefined
//       the same call for a command whose answer the page does not read; nothing
//       waits for it.
//   window.__VORN__.listen(event, handler) -> Promise (of a listener id, ignored)
//       subscribes through "plugin:event|listen"; handler gets { event, payload }
//       once for every delivered event.
//   window.__VORN__.windowLabel -> string, "strip0", "strip1", ...; may be missing.
// In a plain browser window.__VORN__ does not exist.

const agentsEvent = 'vorn:agents';

function bridgeObject() {
  return globalThis.__VORN__ ?? null;
}

export function inHost() {
  return bridgeObject() !== null;
}

export function callHost(cmd, args) {
  const bridge = bridgeObject();
  if (bridge === null) return Promise.resolve(undefined);
  return args === undefined ? bridge.invoke(cmd) : bridge.invoke(cmd, args);
}

export function ownWindowLabel() {
  try {
    const label = bridgeObject()?.windowLabel;
    return typeof label === 'string' ? label : '';
  } catch {
    return '';
  }
}

export function isLeader() {
  return ownWindowLabel() === 'strip0';
}

export const hostFiles = {
  readDir: (dir) => callHost('read_dir', { dir }),
  readText: (file) => callHost('read_text', { file }),
  // The host answers -1 for "no time"; every negative answer means none.
  mtime: (file) => callHost('mtime', { file }).then((ms) => (typeof ms === 'number' && ms < 0 ? null : ms)),
};

// A call whose answer nobody reads: nothing waits for it.
export function sendToHost(cmd, args) {
  bridgeObject()?.send(cmd, args);
}

export function fetchMarkerDir() {
  return callHost('marker_dir');
}

export function publishAgents(agents) {
  sendToHost('emit_agents', { payload: JSON.stringify(agents) });
}

// The payload is the leader's JSON text; a payload that is not text, does not
// parse, or whose handling throws, drops that one event.
export function followAgents(onList) {
  const bridge = bridgeObject();
  if (bridge === null) return Promise.resolve(undefined);
  const subscribed = bridge.listen(agentsEvent, (event) => {
    try {
      const payload = event?.payload;
      if (typeof payload !== 'string') return;
      onList(JSON.parse(payload));
    } catch {
      // dropped
    }
  });
  return Promise.resolve(subscribed).catch(() => undefined);
}

// Sent every drawing in which a box moved; nothing reads the answer.
export function sendHitboxes(boxes) {
  sendToHost('set_hitboxes', { boxes });
}

export function answerAsk(id, verdict) {
  return callHost('answer', { id, verdict });
}

export function dismissAlert(id) {
  return callHost('dismiss', { id });
}

export function openLink(url) {
  return callHost('open_link', { url });
}

export function startFresh(cwd) {
  return callHost('start_fresh', { cwd });
}
