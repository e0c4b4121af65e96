// The page bridge: installed at document start in every page of the host's own scheme.
// It defines window.__VORN__ with invoke(cmd, args), send(cmd, args), listen(event, handler) and
// windowLabel.
// A call is the JSON text {"cmd", "args"}; send marks it {"wait": false}, and nothing waits for its
// answer. invoke returns its promise at once: nothing here ever waits for the host, and no call has
// a time limit.
// Transport, chosen once for the document and kept for its life: the page socket where the web
// process has the host's extension and it reached the host (window.__VORN_NATIVE__, taken here,
// see the extension), else script messages with reply on the "vorn" handler, the reply being the
// answer's JSON text (a rejection carries the host's error text; the host may hold a sent call's
// reply back and let it cross with its next answer to the page). Either way the document's first
// word to the host is its hello, so the host starts the window's new document before it serves
// any of the document's calls.
// The host delivers events by calling window.__VORN__.__deliver(eventJson).
(() => {
  'use strict';
  const messages = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vorn;
  if (!messages || window.__VORN__) return;
  const facts = window.__VORN_WINDOW__ || {};  // placed by the host before this script runs
  // Taken from the page's global scope: only the bridge writes to the socket.
  const openSocket = typeof window.__VORN_NATIVE__ === 'function' ? window.__VORN_NATIVE__ : null;
  delete window.__VORN_NATIVE__;
  const listeners = new Map();  // listener id -> { event, handler }
  let nextListenerId = 1;

  function socketTransport() {
    const pending = new Map();  // call id -> { resolve, reject }
    let nextCallId = 1;
    let closed = null;  // why, once the host has closed the channel
    // The reactions to a settled promise run at the page's next microtask checkpoint, which WebKit
    // makes after each task of its own and after each event listener. Answers come through
    // neither, so each ends with an event whose listener does nothing: the listener's end is that
    // checkpoint, and the page's next call goes out before the web process's loop turns again.
    const checkpoint = new EventTarget();
    checkpoint.addEventListener('answered', () => {});
    const answered = new Event('answered');
    const write = openSocket((id, ok, text) => {
      settle(id, ok, text);
      checkpoint.dispatchEvent(answered);
    });
    function settle(id, ok, text) {
      if (id === 0) {
        closed = text;
        for (const call of pending.values()) call.reject(text);
        pending.clear();
        return;
      }
      const call = pending.get(id);
      if (call === undefined) return;
      pending.delete(id);
      if (!ok) { call.reject(text); return; }
      let value;
      try { value = JSON.parse(text); } catch (error) { call.reject(String(error)); return; }
      call.resolve(value);
    }
    if (typeof write !== 'function') return null;
    return {
      invoke(message) {
        if (closed !== null) return Promise.reject(closed);
        const id = nextCallId;
        nextCallId = nextCallId >= Number.MAX_SAFE_INTEGER ? 1 : nextCallId + 1;
        return new Promise((resolve, reject) => {
          const refused = write(id, message);
          if (refused) reject(refused);
          else pending.set(id, { resolve, reject });
        });
      },
      send(message) {
        if (closed === null) write(0, message);
      },
    };
  }

  function messageTransport() {
    messages.postMessage('hello').catch(() => {});
    return {
      invoke(message) {
        return messages.postMessage(message).then(
          (answer) => (typeof answer === 'string' ? JSON.parse(answer) : answer),
          (error) => { throw (error && typeof error.message === 'string') ? error.message : String(error); });
      },
      send(message) {
        messages.postMessage(message).catch(() => {});
      },
    };
  }

  const transport = (openSocket && socketTransport()) || messageTransport();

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
    return transport.invoke(message);
  }

  // For a command whose answer the page does not read: made as invoke makes it, answered never.
  function send(cmd, args) {
    let message;
    try {
      message = envelope(cmd, args, false);
    } catch (_) {
      return;
    }
    transport.send(message);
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
