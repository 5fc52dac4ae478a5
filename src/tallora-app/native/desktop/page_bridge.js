// The pages' path to the native side, injected at document start into every frame of every
// window. In each frame it binds the channel's messages (below); in the top frame it also
// defines window.__TALLORA__:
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
  if (!channel) {
    return;
  }

  // The native side refuses arguments nested deeper than this. Refused here, such a value is
  // never copied into a message: WebKit's copying runs the web process out of stack somewhere
  // past 20,000 levels and silently drops a message past 40,000.
  const MAX_NESTING = 256;

  // Whether arrays and objects nest more than `limit` levels inside `value` (`[]` is level one).
  // Walks no deeper than `limit` + 1 levels, without recursion; a cycle nests without end.
  function nestsDeeperThan(value, limit) {
    if (value === null || typeof value !== 'object') {
      return false;
    }
    const path = [{ items: Object.values(value), next: 0 }];
    while (path.length > 0) {
      const level = path[path.length - 1];
      if (level.next === level.items.length) {
        path.pop();
        continue;
      }
      const child = level.items[level.next++];
      if (child === null || typeof child !== 'object') {
        continue;
      }
      if (path.length >= limit) {
        return true;
      }
      path.push({ items: Object.values(child), next: 0 });
    }
    return false;
  }

  // The channel's own postMessage, taken before any page script runs, then replaced by one that
  // refuses a message nested deeper than any command takes (the message and its arguments are
  // two levels more), so that a page calling the channel directly, from any frame, is bound too.
  const handlerPrototype = Object.getPrototypeOf(channel);
  const postMessage = handlerPrototype.postMessage;
  const post = (message) => postMessage.call(channel, message);
  Object.defineProperty(handlerPrototype, 'postMessage', {
    value: function guardedPostMessage(message) {
      try {
        if (nestsDeeperThan(message, MAX_NESTING + 2)) {
          return Promise.reject('Tallora received a malformed command.');
        }
        return postMessage.call(this, message);
      } catch (error) {
        return Promise.reject(error);
      }
    },
    writable: false,
    configurable: false,
  });

  if (window !== window.top || Object.prototype.hasOwnProperty.call(window, '__TALLORA__')) {
    return;
  }
  const listeners = new Map();

  // The native refusal of arguments nested too deeply, or null.
  function nestingRefusal(cmd, args) {
    if (args === null || typeof args !== 'object') {
      return null;
    }
    if (Array.isArray(args)) {
      return nestsDeeperThan(args, MAX_NESTING) ? 'Tallora received a malformed command.' : null;
    }
    for (const key of Object.keys(args)) {
      if (nestsDeeperThan(args[key], MAX_NESTING - 1)) {
        return `invalid args \`${key}\` for command \`${cmd}\`: nested deeper than ${MAX_NESTING} levels`;
      }
    }
    return null;
  }

  // Settles once the page has booted (it asks to be revealed then, hidden or not).
  let booted = () => undefined;
  const hasBooted = new Promise((done) => {
    booted = () => done(true);
  });

  function invoke(cmd, args) {
    try {
      const name = String(cmd);
      if (name === 'frontend_ready') {
        booted();
      }
      const payload = args === undefined ? {} : args;
      const refusal = nestingRefusal(name, payload);
      if (refusal !== null) {
        return Promise.reject(refusal);
      }
      return post({ cmd: name, args: payload }).then((reply) => {
        const [ok, value] = JSON.parse(reply);
        if (ok) {
          return value;
        }
        throw value;
      });
    } catch (error) {
      // A value that cannot be sent is a refusal like any other, not a throw at the caller.
      return Promise.reject(error);
    }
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

  // The native side may show a window once away from the screen, before the user asks for it,
  // so that WebKit sets up its drawing ahead. The page is not seen there: while the native side
  // says so, the document answers that it is hidden and hears of no change of visibility, so
  // nothing the page times while hidden (a notice, the reveal) runs unseen.
  const documentHidden = Object.getOwnPropertyDescriptor(Document.prototype, 'hidden');
  const documentState = Object.getOwnPropertyDescriptor(Document.prototype, 'visibilityState');
  let unseen = false;
  if (documentHidden && documentHidden.get && documentState && documentState.get) {
    Object.defineProperty(Document.prototype, 'hidden', {
      get() {
        return unseen || documentHidden.get.call(this);
      },
      enumerable: documentHidden.enumerable,
      configurable: false,
    });
    Object.defineProperty(Document.prototype, 'visibilityState', {
      get() {
        return unseen ? 'hidden' : documentState.get.call(this);
      },
      enumerable: documentState.enumerable,
      configurable: false,
    });
    window.addEventListener(
      'visibilitychange',
      (event) => {
        if (unseen) {
          event.stopImmediatePropagation();
        }
      },
      true,
    );
  }
  // Resolves once the page has drawn two frames (it draws none while the window is hidden).
  const drawn = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));
  function release() {
    if (!unseen) {
      return;
    }
    unseen = false;
    // Shown for real while the window was still away from the screen: the page hears it now.
    if (documentHidden && !documentHidden.get.call(document)) {
      document.dispatchEvent(new Event('visibilitychange', { bubbles: true }));
    }
  }
  Object.defineProperty(window, '__TALLORA_UNSEEN__', {
    value: Object.freeze({
      // Answers once the page has booted, so that what it draws is what a summon shows.
      hold: () => {
        unseen = true;
        return hasBooted;
      },
      drawn,
      release,
    }),
    enumerable: false,
    configurable: false,
    writable: false,
  });

  Object.defineProperty(window, '__TALLORA__', {
    value: Object.freeze({ invoke, listen, emit }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
