// The page bridge: installed at document start in every page of the host's own scheme.
// It defines window.__VORN__ with invoke(cmd, args), send(cmd, args), listen(event, handler) and
// windowLabel.
// Transport: a call is the JSON text {"cmd", "args"}; send marks it {"wait": false}, nothing waits
// for its answer. Where the web process has the host's extension, window.__VORN_NATIVE__ writes the
// call to the page socket and, for a call the page waits for, returns the host's answer at once:
// "a" and the answer's JSON text, or "e" and the error text. Without it (or once it answers
// undefined: no socket), each call is one script message with reply on the "vorn" message handler,
// the reply being the answer's JSON text (a rejection carries the host's error text); the host may
// hold a sent call's reply back and let it cross with its next answer to the page.
// The host delivers events by calling window.__VORN__.__deliver(eventJson).
(() => {
  'use strict';
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vorn;
  if (!channel || window.__VORN__) return;
  const facts = window.__VORN_WINDOW__ || {};  // placed by the host before this script runs
  // Taken from the page's global scope: only the bridge writes to the socket.
  let native = typeof window.__VORN_NATIVE__ === 'function' ? window.__VORN_NATIVE__ : null;
  delete window.__VORN_NATIVE__;
  const listeners = new Map();  // listener id -> { event, handler }
  let nextListenerId = 1;

  function envelope(cmd, args, waited) {
    const message = { cmd: String(cmd), args: args === undefined ? {} : args };
    if (!waited) message.wait = false;
    return JSON.stringify(message);
  }

  // The socket's answer to a message, or undefined when there is no socket (from now on).
  function throughSocket(message, waited) {
    if (native === null) return undefined;
    const answer = native(message, waited);
    if (typeof answer !== 'string') native = null;
    return typeof answer === 'string' ? answer : undefined;
  }

  function invoke(cmd, args) {
    let message;
    try {
      message = envelope(cmd, args, true);
    } catch (error) {
      return Promise.reject(String(error));
    }
    const answer = throughSocket(message, true);
    if (answer !== undefined) {
      if (answer[0] !== 'a') return Promise.reject(answer.slice(1));
      try {
        return Promise.resolve(JSON.parse(answer.slice(1)));
      } catch (error) {
        return Promise.reject(String(error));
      }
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
    if (throughSocket(message, false) !== undefined) return;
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
