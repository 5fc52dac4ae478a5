// The pages' path to the native side, injected at document start into every window's
// top frame. It defines window.__TALLORA__:
//   invoke(cmd, args)      -> Promise of the command's answer; a rejection carries the
//                             command's JSON error value as it is (a string or a record)
//   listen(event, handler) -> Promise of an async function that stops listening;
//                             handler(payload) runs for every event of that name
//   emit(event, payload)   -> used by the native side to deliver an event
// Messages go to the script-message handler "tallora", which answers each call once with
// the JSON text of [ok, value].
(() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.tallora;
  if (!channel || Object.prototype.hasOwnProperty.call(window, '__TALLORA__')) {
    return;
  }
  const post = channel.postMessage.bind(channel);
  const listeners = new Map();

  function invoke(cmd, args) {
    return post({ cmd: String(cmd), args: args === undefined ? {} : args }).then((reply) => {
      const [ok, value] = JSON.parse(reply);
      if (ok) {
        return value;
      }
      throw value;
    });
  }

  async function listen(event, handler) {
    const id = await invoke('plugin:event|listen', { event });
    let byId = listeners.get(event);
    if (!byId) {
      byId = new Map();
      listeners.set(event, byId);
    }
    byId.set(id, handler);
    return async () => {
      if (byId.delete(id)) {
        await invoke('plugin:event|unlisten', { event, eventId: id });
      }
    };
  }

  function emit(event, payload) {
    const byId = listeners.get(event);
    if (!byId) {
      return;
    }
    for (const handler of Array.from(byId.values())) {
      try {
        handler(payload);
      } catch (error) {
        console.error(error);
      }
    }
  }

  Object.defineProperty(window, '__TALLORA__', {
    value: Object.freeze({ invoke, listen, emit }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
