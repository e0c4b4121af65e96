// A stand-in for the host's bridge object: records every invoke and send (in one list, in
// order; sends also in their own) and lets a test answer commands and deliver events.
export function installFakeBridge(options = {}) {
  const label = 'label' in options ? options.label : 'strip0';
  const answers = options.answers ?? {};
  const calls = [];
  const sent = [];
  const listeners = [];
  const bridge = {
    windowLabel: label,
    invoke(cmd, args) {
      calls.push(args === undefined ? [cmd] : [cmd, args]);
      const answer = answers[cmd];
      return typeof answer === 'function' ? Promise.resolve().then(() => answer(args)) : Promise.resolve(answer ?? null);
    },
    send(cmd, args) {
      calls.push([cmd, args]);
      sent.push(cmd);
    },
    listen(event, handler) {
      listeners.push({ event, handler });
      return Promise.resolve(listeners.length);
    },
    deliver(event, payload) {
      for (const l of listeners) if (l.event === event) l.handler({ event, payload });
    },
  };
  globalThis.__VORN__ = bridge;
  return { bridge, calls, sent, listeners };
}

export function removeBridge() {
  delete globalThis.__VORN__;
}
