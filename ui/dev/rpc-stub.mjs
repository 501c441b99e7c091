// A development stand-in for the host's /rpc endpoint: answers the core methods the UI uses with
// an in-memory state, so `npm run dev` and `vite preview` work without the desktop host.
// Not part of the build. Holds its state per server process.

const locales = new Set(['en', 'sw']);

function createStubCore() {
  const settings = new Map();
  const events = [];
  const waiters = new Set();
  let locale = 'en';
  let lastSeq = 0;

  function publish(type, payload) {
    events.push({ seq: ++lastSeq, type, payload });
    if (events.length > 256) events.shift();
    for (const wake of waiters) wake();
  }

  function eventsAfter(after) {
    const list = events.filter((event) => event.seq > after);
    return { events: list, last: lastSeq, missed: false };
  }

  function nextEvents({ after = 0, timeoutMs = 25000 }) {
    if (after > lastSeq) after = 0;
    if (lastSeq > after) return Promise.resolve(eventsAfter(after));
    return new Promise((resolve) => {
      const wake = () => {
        clearTimeout(timer);
        waiters.delete(wake);
        resolve(eventsAfter(after));
      };
      const timer = setTimeout(wake, Math.min(timeoutMs, 30000));
      waiters.add(wake);
    });
  }

  const methods = {
    'app.init': () => null,
    'app.visibility': () => null,
    'app.focus': () => null,
    'app.network': () => null,
    'locale.get': () => locale,
    'locale.set': ({ locale: next }) => {
      if (!locales.has(next)) throw new Error(`Unknown locale: ${next}`);
      locale = next;
      publish('locale', { locale });
      return null;
    },
    'settings.get': ({ key }) => (settings.has(key) ? settings.get(key) : null),
    'settings.set': ({ key, value }) => {
      settings.set(key, value);
      return null;
    },
    'events.next': nextEvents,
  };

  return async (method, params) => {
    const handler = methods[method];
    if (!handler) throw new Error(`Unknown method: ${method}`);
    return handler(params ?? {});
  };
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => resolve(body));
    req.on('error', reject);
  });
}

export function rpcStubMiddleware() {
  const call = createStubCore();
  return async (req, res) => {
    res.setHeader('Content-Type', 'application/json');
    if (req.method !== 'POST') {
      res.statusCode = 405;
      res.end(JSON.stringify({ error: { message: 'POST only', status: 405 } }));
      return;
    }
    try {
      const { method, params } = JSON.parse(await readBody(req));
      res.end(JSON.stringify({ result: (await call(method, params)) ?? null }));
    } catch (error) {
      res.end(JSON.stringify({ error: { message: String(error?.message ?? error) } }));
    }
  };
}
