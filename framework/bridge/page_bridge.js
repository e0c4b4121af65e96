// The page bridge: installed at document start in every page of the host's own scheme.
// It defines window.__VORN__ with invoke(cmd, args), send(cmd, args), listen(event, handler) and
// windowLabel.
// Transport: one script message with reply per call on the "vorn" message handler; the message is
// the JSON text {"cmd", "args"} and the reply the JSON text of the answer (a rejection carries the
// host's error text). send marks its message {"wait": false}: nothing waits for its reply, so the
// host may hold that reply back and let it cross with its next answer to the page.
// The host delivers events by calling window.__VORN__.__deliver(eventJson).
(() => {
  'use strict';
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vorn;
  if (!channel || window.__VORN__) return;
  const facts = window.__VORN_WINDOW__ || {};  // placed by the host before this script runs
  const listeners = new Map();  // listener id -> { event, handler }
  let nextListenerId = 1;

  function envelope(cmd, args, waited) {
    const message = { cmd: String(cmd), args: args === undefined ? {} : args };
    if (!waited) message.wait = false;
    return JSON.stringify(message);
  }

  function invoke(cmd, args) {
    let message;
    try {
      message = envelope(cmd, args, true);
    } catch (error) {
      return Promise.reject(String(error));
    }
    return channel.postMessage(message).then(
      (answer) => (typeof answer === 'string' ? JSON.parse(answer) : answer),
      (error) => { throw (error && typeof error.message === 'string') ? error.message : String(error); });
  }

  // For a command whose answer the page does not read: made as invoke makes it, answered never.
  function send(cmd, args) {
    let message;
    try {
      message = envelope(cmd, args, false);
    } catch (_) {
      return;
    }
    channel.postMessage(message).catch(() => {});
  }

  function listen(event, handler) {
    const id = nextListenerId++;
    listeners.set(id, { event: String(event), handler });
    return invoke('plugin:event|listen', { event: String(event), handler: id }).then(
      () => id,
      (error) => { listeners.delete(id); throw error; });
  }

  function deliver(eventJson) {
    const message = JSON.parse(eventJson);
    for (const { event, handler } of Array.from(listeners.values())) {
      if (event !== message.event) continue;
      try { handler({ event: message.event, payload: message.payload }); } catch (_) { /* a listener's fault stays its own */ }
    }
  }

  const bridge = { invoke, send, listen };
  Object.defineProperty(bridge, 'windowLabel', { enumerable: true, get: () => facts.label });
  Object.defineProperty(bridge, '__deliver', { value: deliver });
  Object.defineProperty(window, '__VORN__', { value: Object.freeze(bridge) });
})();
