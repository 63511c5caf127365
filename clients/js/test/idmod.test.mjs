// The client's parsing and error mapping, against a small HTTP server in the
// test that answers with the reader service's shapes. The real service is
// exercised end to end by the browser tests.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { once } from 'node:events';

import {
  CLIENT_CODES,
  DEFAULT_BASE_URL,
  IdmodError,
  createClient,
  errorFromBody,
  jpegDataUrl,
} from '../idmod.js';

const STATUS = {
  service: { version: '1.0.0' },
  library: { version: 10000, versionText: '1.0.0' },
  modules: { reader: true, photo: true },
  reader: { port: 1001, open: true },
  securityModuleId: '05.01-20201106-0001234567-1234567890',
  cardPresent: true,
};

const CARD = {
  kind: 'resident',
  title: 'Resident identity card',
  fields: { CertType: '', PeopleName: '陈思远', NationCode: 1, PeopleIDCode: '361102198706230359', SexCode: 1 },
  photo: '/9j/4AAQ',
  faces: { front: '/9j/front', back: '/9j/back' },
};

function errorBody(code, message, moduleCode, extra = {}) {
  return JSON.stringify({ error: { code, message, moduleCode, ...extra } });
}

// Each route answers as the service would; `requests` records what came in.
function makeServer(routes) {
  const requests = [];
  const server = http.createServer((req, res) => {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      requests.push({ method: req.method, url: req.url, headers: req.headers, body });
      const route = routes[`${req.method} ${req.url}`];
      if (!route) {
        res.writeHead(404, { 'Content-Type': 'application/json' });
        res.end(errorBody('NotFound', 'No such path', 0));
        return;
      }
      route(req, res, body);
    });
  });
  return { server, requests };
}

async function listen(server) {
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return `http://127.0.0.1:${server.address().port}`;
}

function json(status, text, headers = {}) {
  return (req, res) => {
    res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', ...headers });
    res.end(text);
  };
}

describe('status and readCard', () => {
  let base;
  let fixture;
  const answers = new Map();
  before(async () => {
    fixture = makeServer({
      'GET /v1/status': json(200, JSON.stringify(STATUS)),
      'POST /v1/read': (req, res, body) => {
        const [status, text] = answers.get('read') ?? [200, JSON.stringify(CARD)];
        json(status, text, { 'Server-Timing': 'library;dur=12.345' })(req, res, body);
      },
    });
    base = await listen(fixture.server);
  });
  after(() => fixture.server.close());

  test('status() gets /v1/status and returns its object', async () => {
    const client = createClient({ baseUrl: base });
    assert.deepEqual(await client.status(), STATUS);
    assert.equal(fixture.requests.at(-1).method, 'GET');
    assert.equal(fixture.requests.at(-1).url, '/v1/status');
  });

  test('a trailing slash on the base URL is not doubled', async () => {
    const client = createClient({ baseUrl: base + '/' });
    assert.equal(client.baseUrl, base);
    await client.status();
    assert.equal(fixture.requests.at(-1).url, '/v1/status');
  });

  test('the default address is the service port on the IPv4 loopback', () => {
    assert.equal(DEFAULT_BASE_URL, 'http://127.0.0.1:17615');
    assert.equal(createClient().baseUrl, DEFAULT_BASE_URL);
  });

  const readCases = [
    { name: 'no options sends an empty object', opts: undefined, sent: {} },
    { name: 'faces asked for', opts: { faces: true }, sent: { faces: true } },
    { name: 'faces and fingerprint', opts: { faces: true, fingerprint: true }, sent: { faces: true, fingerprint: true } },
    { name: 'fingerprint passed on alone', opts: { fingerprint: true }, sent: { fingerprint: true } },
    { name: 'a read mode', opts: { mode: 2, faces: false }, sent: { mode: 2, faces: false } },
    { name: 'truthy values become booleans', opts: { faces: 1 }, sent: { faces: true } },
  ];
  for (const c of readCases) {
    test(`readCard: ${c.name}`, async () => {
      answers.delete('read');
      const card = await createClient({ baseUrl: base }).readCard(c.opts);
      const request = fixture.requests.at(-1);
      assert.equal(request.method, 'POST');
      assert.equal(request.url, '/v1/read');
      assert.match(request.headers['content-type'], /^application\/json/);
      assert.deepEqual(JSON.parse(request.body), c.sent);
      assert.deepEqual(card, CARD);
    });
  }

  const errorCases = [
    {
      name: 'no card on the reader',
      status: 422,
      body: errorBody('NoCard', 'No card lies on the reader', 0),
      want: { code: 'NoCard', moduleCode: 0, httpStatus: 422, libraryStatus: null, message: 'No card lies on the reader' },
    },
    {
      name: 'reader module missing, with the library status beside the code',
      status: 503,
      body: errorBody('ReaderUnavailable', 'the reader-module library is missing', 0, { status: 'NoModule' }),
      want: { code: 'ReaderUnavailable', moduleCode: 0, httpStatus: 503, libraryStatus: 'NoModule' },
    },
    {
      name: 'the module refused, with its own code',
      status: 502,
      body: errorBody('ModuleRefused', 'the reader module reported a failure', 128),
      want: { code: 'ModuleRefused', moduleCode: 128, httpStatus: 502, libraryStatus: null },
    },
    {
      name: 'another read runs',
      status: 409,
      body: errorBody('Busy', 'Another read runs', 0),
      want: { code: 'Busy', moduleCode: 0, httpStatus: 409 },
    },
    {
      name: 'origin not allowed',
      status: 403,
      body: errorBody('ForbiddenOrigin', 'Origin not allowed', 0),
      want: { code: 'ForbiddenOrigin', httpStatus: 403 },
    },
    {
      name: 'a moduleCode that is not an integer counts as none',
      status: 400,
      body: errorBody('BadRequest', 'bad JSON', 'x'),
      want: { code: 'BadRequest', moduleCode: 0, httpStatus: 400 },
    },
    {
      name: 'an error answer that is not JSON',
      status: 502,
      body: '<html>Bad gateway</html>',
      want: { code: CLIENT_CODES.BadResponse, moduleCode: 0, httpStatus: 502 },
    },
    {
      name: 'JSON of another shape on an error status',
      status: 500,
      body: JSON.stringify({ error: 'oops' }),
      want: { code: CLIENT_CODES.BadResponse, httpStatus: 500 },
    },
    {
      name: 'a success answer that is not JSON',
      status: 200,
      body: 'not json',
      want: { code: CLIENT_CODES.BadResponse, httpStatus: 200 },
    },
    {
      name: 'a success answer with an empty body',
      status: 200,
      body: '',
      want: { code: CLIENT_CODES.BadResponse, httpStatus: 200 },
    },
  ];
  for (const c of errorCases) {
    test(`readCard rejects: ${c.name}`, async () => {
      answers.set('read', [c.status, c.body]);
      const error = await createClient({ baseUrl: base }).readCard({ faces: true }).then(
        () => assert.fail('the read should have failed'),
        (e) => e,
      );
      assert.ok(error instanceof IdmodError, 'an IdmodError');
      assert.ok(error instanceof Error, 'an Error');
      assert.equal(error.name, 'IdmodError');
      for (const [key, value] of Object.entries(c.want)) assert.equal(error[key], value, key);
    });
  }

  test('an aborted read rejects with the abort, not as an unreachable service', async () => {
    answers.delete('read');
    const controller = new AbortController();
    controller.abort();
    await assert.rejects(createClient({ baseUrl: base }).readCard({ signal: controller.signal }), {
      name: 'AbortError',
    });
  });
});

test('a service that is not running gives ServiceUnreachable with no HTTP status', async () => {
  const server = http.createServer();
  const base = await listen(server);
  server.close();
  await once(server, 'close');
  const error = await createClient({ baseUrl: base }).status().catch((e) => e);
  assert.ok(error instanceof IdmodError);
  assert.equal(error.code, CLIENT_CODES.ServiceUnreachable);
  assert.equal(error.httpStatus, 0);
  assert.ok(error.cause, 'the network failure is kept as the cause');
});

test('a connection that breaks in the middle of an answer gives ServiceUnreachable', async () => {
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': '1000' });
    res.write('{"kind":"resident",');
    setTimeout(() => res.destroy(), 20);
  });
  const base = await listen(server);
  const error = await createClient({ baseUrl: base }).readCard().catch((e) => e);
  server.close();
  assert.ok(error instanceof IdmodError, String(error));
  assert.equal(error.code, CLIENT_CODES.ServiceUnreachable);
});

test('errorFromBody reads the error events of the stream and rejects other shapes', () => {
  const e = errorFromBody(JSON.parse(errorBody('PhotoNotDecoded', 'no photo', 0)), 0);
  assert.equal(e.code, 'PhotoNotDecoded');
  assert.equal(e.message, 'no photo');
  for (const other of [null, undefined, 'x', {}, { error: null }, { error: { message: 'no code' } }]) {
    assert.equal(errorFromBody(other, 500), null, JSON.stringify(other));
  }
});

test('jpegDataUrl makes an image source of a Base64 JPEG', () => {
  assert.equal(jpegDataUrl('/9j/4AAQ'), 'data:image/jpeg;base64,/9j/4AAQ');
});

// Collects CardEvents until `count` have come or the time is up.
function collector(count) {
  const events = [];
  let resolve;
  const done = new Promise((r) => (resolve = r));
  const timer = setTimeout(() => resolve(), 5000);
  return {
    events,
    done,
    callback(event) {
      events.push(event);
      if (events.length === count) {
        clearTimeout(timer);
        resolve();
      }
    },
  };
}

describe('onCard over fetch (no EventSource, as in Node 20)', () => {
  test('every kind of event arrives in order, whatever the line endings and chunking', async () => {
    const pieces = [
      ': keep-alive\n\n',
      'event: card-placed\ndata: {}\n\n',
      // A card-read split across writes (one between the CR and LF of a line end), with CRLF
      // endings and the data on two lines.
      'event: card-read\r',
      '\ndata: {"kind":"resident","title":"Resident identity card",',
      '"fields":{"PeopleName":"陈思远"},\r\ndata: "photo":"/9j/",',
      '"faces":{"front":"F","back":"B"}}\r\n\r',
      '\n',
      'event: error\rdata: ' + errorBody('PhotoNotDecoded', 'no photo', 0) + '\r\r',
      'event: something-else\ndata: {}\n\n',
      'event: card-removed\ndata: {}\n\n',
    ];
    let closed;
    const closedPromise = new Promise((r) => (closed = r));
    const { server } = makeServer({
      'GET /v1/events': async (req, res) => {
        res.writeHead(200, { 'Content-Type': 'text/event-stream' });
        res.on('close', closed);
        for (const piece of pieces) {
          res.write(piece);
          await new Promise((r) => setTimeout(r, 5));
        }
      },
    });
    const base = await listen(server);
    const c = collector(5);
    const stop = createClient({ baseUrl: base, EventSource: null }).onCard(c.callback);
    await c.done;
    assert.deepEqual(
      c.events.map((e) => e.type),
      ['connected', 'card-placed', 'card-read', 'error', 'card-removed'],
    );
    c.events.shift();
    const read = c.events[1].card;
    assert.equal(read.fields.PeopleName, '陈思远');
    assert.equal(read.photo, '/9j/');
    assert.deepEqual(read.faces, { front: 'F', back: 'B' });
    assert.ok(c.events[2].error instanceof IdmodError);
    assert.equal(c.events[2].error.code, 'PhotoNotDecoded');
    stop();
    await closedPromise;
    server.close();
  });

  test('a new listener learns first whether a card lies on the reader, then its read', async () => {
    const { server } = makeServer({
      'GET /v1/events': async (req, res) => {
        res.writeHead(200, { 'Content-Type': 'text/event-stream' });
        res.write('event: card-state\ndata: {"cardPresent":true}\n\n');
        res.write('event: card-read\ndata: {"kind":"resident","fields":{"PeopleName":"陈思远"}}\n\n');
      },
    });
    const base = await listen(server);
    const c = collector(3);
    const stop = createClient({ baseUrl: base, EventSource: null }).onCard(c.callback);
    await c.done;
    stop();
    assert.deepEqual(c.events.slice(0, 2), [{ type: 'connected' }, { type: 'card-state', cardPresent: true }]);
    assert.equal(c.events[2].card.fields.PeopleName, '陈思远');
    server.close();
  });

  test('a refused stream ends listening with the service error and no retry', async () => {
    let connections = 0;
    const { server } = makeServer({
      'GET /v1/events': (req, res) => {
        connections += 1;
        json(403, errorBody('ForbiddenOrigin', 'Origin not allowed', 0))(req, res);
      },
    });
    const base = await listen(server);
    const c = collector(1);
    const stop = createClient({ baseUrl: base, EventSource: null }).onCard(c.callback);
    await c.done;
    await new Promise((r) => setTimeout(r, 1300));
    stop();
    server.close();
    assert.equal(c.events.length, 1);
    assert.equal(c.events[0].type, 'error');
    assert.equal(c.events[0].retrying, false);
    assert.equal(c.events[0].error.code, 'ForbiddenOrigin');
    assert.equal(c.events[0].error.httpStatus, 403);
    assert.equal(connections, 1);
  });

  test('a stream that ends is reported and opened again after the retry time', async () => {
    let connections = 0;
    const { server } = makeServer({
      'GET /v1/events': (req, res) => {
        connections += 1;
        res.writeHead(200, { 'Content-Type': 'text/event-stream' });
        if (connections === 1) res.end('retry: 50\n\nevent: card-placed\ndata: {}\n\n');
        else res.write('event: card-removed\ndata: {}\n\n');
      },
    });
    const base = await listen(server);
    const c = collector(5);
    const stop = createClient({ baseUrl: base, EventSource: null }).onCard(c.callback);
    await c.done;
    stop();
    server.closeAllConnections();
    server.close();
    assert.deepEqual(
      c.events.map((e) => [e.type, e.retrying]),
      [
        ['connected', undefined],
        ['card-placed', undefined],
        ['error', true],
        ['connected', undefined],
        ['card-removed', undefined],
      ],
    );
    assert.equal(c.events[2].error.code, CLIENT_CODES.ServiceUnreachable);
    assert.equal(connections, 2);
  });
});

// Stands in for the browser's EventSource: the test fires named events and
// connection errors at it as the browser would.
class FakeEventSource {
  static CONNECTING = 0;
  static OPEN = 1;
  static CLOSED = 2;
  static last;
  constructor(url) {
    this.url = url;
    this.readyState = FakeEventSource.CONNECTING;
    this.listeners = new Map();
    FakeEventSource.last = this;
  }
  addEventListener(name, listener) {
    if (!this.listeners.has(name)) this.listeners.set(name, []);
    this.listeners.get(name).push(listener);
  }
  close() {
    this.readyState = FakeEventSource.CLOSED;
  }
  fire(name, event) {
    for (const listener of this.listeners.get(name) ?? []) listener(event);
  }
}

test('onCard over EventSource maps named events and tells service errors from connection errors', () => {
  const events = [];
  const stop = createClient({ baseUrl: 'http://127.0.0.1:1234/', EventSource: FakeEventSource }).onCard((e) =>
    events.push(e),
  );
  const source = FakeEventSource.last;
  assert.equal(source.url, 'http://127.0.0.1:1234/v1/events');
  source.readyState = FakeEventSource.OPEN;
  source.fire('open', {});
  source.fire('card-placed', { data: '{}' });
  source.fire('card-read', { data: JSON.stringify(CARD) });
  source.fire('error', { data: errorBody('NoCardKind', 'unknown kind', 0) });
  source.fire('card-read', { data: 'not json' });
  source.readyState = FakeEventSource.CONNECTING;
  source.fire('error', {});
  source.readyState = FakeEventSource.CLOSED;
  source.fire('error', {});
  source.fire('card-removed', { data: '{}' });
  stop();
  source.fire('card-placed', { data: '{}' });

  assert.deepEqual(
    events.map((e) => [e.type, e.error?.code, e.retrying]),
    [
      ['connected', undefined, undefined],
      ['card-placed', undefined, undefined],
      ['card-read', undefined, undefined],
      ['error', 'NoCardKind', true],
      ['error', CLIENT_CODES.BadResponse, true],
      ['error', CLIENT_CODES.ServiceUnreachable, true],
      ['error', CLIENT_CODES.ServiceUnreachable, false],
      ['card-removed', undefined, undefined],
    ],
  );
  assert.deepEqual(events[2].card, CARD);
  assert.equal(source.readyState, FakeEventSource.CLOSED, 'stopping closes the source');
});
