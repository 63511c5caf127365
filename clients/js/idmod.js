// Client for the Idmod reader service on this PC: the page asks the service
// over the loopback for the reader's state and the card on it, and listens
// for cards being placed and taken away. No dependencies; runs in browsers
// and in Node 18 or later.

/** The service's address when nothing else is said. */
export const DEFAULT_BASE_URL = 'http://127.0.0.1:17615';

/**
 * Codes this client gives itself when the service never answered with its
 * own error object: it could not be reached (not running, or the browser
 * refused the answer because this page's origin is not allowed), or it
 * answered with something that is not the service's JSON.
 */
export const CLIENT_CODES = Object.freeze({
  ServiceUnreachable: 'ServiceUnreachable',
  BadResponse: 'BadResponse',
});

/**
 * @typedef {object} ServiceStatus
 * @property {{version: string}} service
 * @property {{version: number, versionText: string}} library
 * @property {{reader: boolean, photo: boolean}} modules
 * @property {{port: number|null, open: boolean}} reader
 * @property {string|null} securityModuleId
 * @property {boolean} cardPresent
 */

/**
 * A card as the service read it. `fields` holds every field of the card's
 * kind, named as `read-card --json` names them; pictures are Base64 JPEG.
 * @typedef {object} Card
 * @property {string} kind "resident", "foreign-old", "permit" or "foreign-new"
 * @property {string} title the kind's name for people
 * @property {Object<string, string|number>} fields
 * @property {string} photo Base64 JPEG of the holder's photo
 * @property {{front: string, back: string}} [faces] only when asked for
 * @property {string} [fingerprint] Base64 of the fingerprint block, only when
 *   asked for and the service is set to hand it out
 */

/**
 * What `onCard` hands its callback: "connected" each time the event stream
 * opens (from then on no placement is missed), `card` with "card-read",
 * `error` with "error" (a failed automatic read, or the service out of
 * reach; `retrying` then says whether the connection is tried again).
 * @typedef {object} CardEvent
 * @property {'connected'|'card-placed'|'card-read'|'card-removed'|'error'} type
 * @property {Card} [card]
 * @property {IdmodError} [error]
 * @property {boolean} [retrying]
 */

/**
 * @typedef {object} ClientOptions
 * @property {string} [baseUrl] the service's address, default DEFAULT_BASE_URL
 * @property {typeof fetch} [fetch] the fetch to use, default the global one
 * @property {any} [EventSource] the EventSource class to listen with,
 *   default the global one; null or none at all: events are read over fetch
 */

/** A failure the service reported, or the service out of reach. */
export class IdmodError extends Error {
  /**
   * @param {string} code the service's code (the library's status name, such
   *   as NoCard or NoReader, or one of the service's own, such as Busy), or a
   *   CLIENT_CODES value
   * @param {string} message
   * @param {{moduleCode?: number, httpStatus?: number, libraryStatus?: string|null, cause?: unknown}} [details]
   */
  constructor(code, message, details = {}) {
    super(message, details.cause === undefined ? undefined : { cause: details.cause });
    this.name = 'IdmodError';
    /** @type {string} */
    this.code = code;
    /** The reader module's own result where one decided the failure, else 0. @type {number} */
    this.moduleCode = details.moduleCode ?? 0;
    /** The HTTP status of the answer; 0 when there was none. @type {number} */
    this.httpStatus = details.httpStatus ?? 0;
    /** With ReaderUnavailable: the library's status name behind it. @type {string|null} */
    this.libraryStatus = details.libraryStatus ?? null;
  }
}

/**
 * Turns the service's error object into an IdmodError.
 * @param {any} body the parsed JSON of an answer, or of an "error" event
 * @param {number} httpStatus
 * @returns {IdmodError|null} null when the body is not the service's error shape
 */
export function errorFromBody(body, httpStatus) {
  const e = body && typeof body === 'object' ? body.error : undefined;
  if (!e || typeof e !== 'object' || typeof e.code !== 'string') return null;
  return new IdmodError(e.code, typeof e.message === 'string' ? e.message : e.code, {
    moduleCode: Number.isInteger(e.moduleCode) ? e.moduleCode : 0,
    httpStatus,
    libraryStatus: typeof e.status === 'string' ? e.status : null,
  });
}

/**
 * A data URL for one of the card's Base64 JPEG pictures, for an <img> src.
 * @param {string} base64
 */
export function jpegDataUrl(base64) {
  return `data:image/jpeg;base64,${base64}`;
}

function trimBase(url) {
  return String(url).replace(/\/+$/, '');
}

/**
 * A client bound to one service address.
 * @param {ClientOptions} [options]
 */
export function createClient(options = {}) {
  const baseUrl = trimBase(options.baseUrl ?? DEFAULT_BASE_URL);
  const fetchImpl = options.fetch ?? globalThis.fetch?.bind(globalThis);

  async function request(path, init) {
    let response;
    let text;
    try {
      response = await fetchImpl(baseUrl + path, init);
      text = await response.text();
    } catch (cause) {
      if (cause && cause.name === 'AbortError') throw cause;
      throw new IdmodError(
        CLIENT_CODES.ServiceUnreachable,
        `The reader service at ${baseUrl} could not be reached or refused this page`,
        { cause },
      );
    }
    let body;
    try {
      body = text === '' ? undefined : JSON.parse(text);
    } catch {
      body = undefined;
    }
    if (!response.ok) {
      throw (
        errorFromBody(body, response.status) ??
        new IdmodError(CLIENT_CODES.BadResponse, `The reader service answered HTTP ${response.status}`, {
          httpStatus: response.status,
        })
      );
    }
    if (body === undefined || body === null || typeof body !== 'object') {
      throw new IdmodError(CLIENT_CODES.BadResponse, 'The reader service answered without JSON', {
        httpStatus: response.status,
      });
    }
    return body;
  }

  /**
   * The service's and library's versions, the modules, the reader's port and
   * whether a card lies on the reader.
   * @param {{signal?: AbortSignal}} [opts]
   * @returns {Promise<ServiceStatus>}
   */
  function status(opts = {}) {
    return request('/v1/status', { method: 'GET', signal: opts.signal });
  }

  /**
   * Reads the card on the reader. Rejects with IdmodError (code NoCard when
   * no card lies there).
   * @param {{faces?: boolean, fingerprint?: boolean, mode?: number, signal?: AbortSignal}} [opts]
   * @returns {Promise<Card>}
   */
  function readCard(opts = {}) {
    const body = {};
    if (opts.mode !== undefined) body.mode = opts.mode;
    if (opts.faces !== undefined) body.faces = Boolean(opts.faces);
    if (opts.fingerprint !== undefined) body.fingerprint = Boolean(opts.fingerprint);
    return request('/v1/read', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
      signal: opts.signal,
    });
  }

  /**
   * Listens for cards: the callback gets a CardEvent for every card placed,
   * read (automatically, once per placement, with its faces) and removed,
   * for every failed automatic read, and when the stream opens or is lost.
   * Returns the function that stops listening.
   * @param {(event: CardEvent) => void} callback
   * @returns {() => void}
   */
  function onCard(callback) {
    const Source = 'EventSource' in options ? options.EventSource : globalThis.EventSource;
    const deliver = makeDispatcher(callback);
    if (Source) return listenWithEventSource(Source, baseUrl + '/v1/events', deliver);
    return listenWithFetch(fetchImpl, baseUrl + '/v1/events', deliver);
  }

  return { baseUrl, status, readCard, onCard };
}

// Turns the stream's named events, as (name, data text), into CardEvents;
// `connected` reports the stream open, `lost` gone (`closed`: not tried again).
function makeDispatcher(callback) {
  function event(name, data) {
    if (name === 'card-placed' || name === 'card-removed') {
      callback({ type: name });
      return;
    }
    if (name !== 'card-read' && name !== 'error') return;
    let body;
    try {
      body = JSON.parse(data);
    } catch {
      body = undefined;
    }
    if (name === 'card-read' && body && typeof body === 'object') {
      callback({ type: 'card-read', card: body });
      return;
    }
    const error =
      (name === 'error' ? errorFromBody(body, 0) : null) ??
      new IdmodError(CLIENT_CODES.BadResponse, `The reader service sent a ${name} event of unknown shape`);
    callback({ type: 'error', error, retrying: true });
  }
  function connected() {
    callback({ type: 'connected' });
  }
  function lost(closed, error) {
    callback({
      type: 'error',
      error:
        error ??
        new IdmodError(
          CLIENT_CODES.ServiceUnreachable,
          'The reader service could not be reached or refused this page',
        ),
      retrying: !closed,
    });
  }
  return { event, connected, lost };
}

const EVENT_NAMES = ['card-placed', 'card-read', 'card-removed'];

function listenWithEventSource(Source, url, deliver) {
  const source = new Source(url);
  let stopped = false;
  for (const name of EVENT_NAMES) {
    source.addEventListener(name, (event) => {
      if (!stopped) deliver.event(name, event.data);
    });
  }
  source.addEventListener('open', () => {
    if (!stopped) deliver.connected();
  });
  // The service's own "error" events carry data; the browser's connection
  // errors come on the same name without it.
  source.addEventListener('error', (event) => {
    if (stopped) return;
    if (typeof event.data === 'string') {
      deliver.event('error', event.data);
      return;
    }
    deliver.lost(source.readyState === (Source.CLOSED ?? 2));
  });
  return () => {
    stopped = true;
    source.close();
  };
}

// Where no EventSource exists (Node before 22): the same stream read over
// fetch, reconnecting after a pause as EventSource does.
function listenWithFetch(fetchImpl, url, deliver) {
  const controller = new AbortController();
  let stopped = false;
  let retryMs = 1000;

  async function run() {
    while (!stopped) {
      try {
        const response = await fetchImpl(url, {
          headers: { Accept: 'text/event-stream' },
          signal: controller.signal,
        });
        if (!response.ok || !response.body) {
          const text = await response.text().catch(() => '');
          let body;
          try {
            body = JSON.parse(text);
          } catch {
            body = undefined;
          }
          // As EventSource does: an answer that is not a stream ends listening.
          deliver.lost(true, errorFromBody(body, response.status));
          return;
        }
        deliver.connected();
        await readStream(response.body, (name, data) => stopped || deliver.event(name, data), (ms) => {
          retryMs = ms;
        });
        if (!stopped) deliver.lost(false);
      } catch {
        if (stopped) return;
        deliver.lost(false);
      }
      if (!stopped) await new Promise((resolve) => setTimeout(resolve, retryMs));
    }
  }
  run();
  return () => {
    stopped = true;
    controller.abort();
  };
}

// Splits an event stream into events as the event-stream format has it:
// lines ending in LF, CR or CRLF; "event:", "data:" (joined by LF),
// "retry:"; lines beginning with ":" are comments; a blank line ends an event.
async function readStream(body, deliver, setRetry) {
  const decoder = new TextDecoder();
  let buffer = '';
  let name = '';
  let data = [];
  const reader = body.getReader();
  for (;;) {
    const { value, done } = await reader.read();
    if (done) return;
    buffer += decoder.decode(value, { stream: true });
    let match;
    while ((match = /\r\n|\r|\n/.exec(buffer)) !== null) {
      // A CR at the very end may be the first half of a CRLF: wait for more.
      if (match[0] === '\r' && match.index === buffer.length - 1) break;
      const line = buffer.slice(0, match.index);
      buffer = buffer.slice(match.index + match[0].length);
      if (line === '') {
        // As EventSource: an event whose data is empty is not dispatched.
        if (data.length > 1 || (data.length === 1 && data[0] !== '')) deliver(name || 'message', data.join('\n'));
        name = '';
        data = [];
        continue;
      }
      if (line.startsWith(':')) continue;
      const colon = line.indexOf(':');
      const field = colon < 0 ? line : line.slice(0, colon);
      let value = colon < 0 ? '' : line.slice(colon + 1);
      if (value.startsWith(' ')) value = value.slice(1);
      if (field === 'event') name = value;
      else if (field === 'data') data.push(value);
      else if (field === 'retry' && /^\d+$/.test(value)) setRetry(Number(value));
    }
  }
}

let defaultClient;
function client() {
  defaultClient ??= createClient();
  return defaultClient;
}

/**
 * The service's state, from the service at DEFAULT_BASE_URL.
 * @param {{signal?: AbortSignal}} [opts]
 * @returns {Promise<ServiceStatus>}
 */
export function status(opts) {
  return client().status(opts);
}

/**
 * Reads the card on the reader, through the service at DEFAULT_BASE_URL.
 * @param {{faces?: boolean, fingerprint?: boolean, mode?: number, signal?: AbortSignal}} [opts]
 * @returns {Promise<Card>}
 */
export function readCard(opts) {
  return client().readCard(opts);
}

/**
 * Listens for cards at the service at DEFAULT_BASE_URL.
 * @param {(event: CardEvent) => void} callback
 * @returns {() => void} stops listening
 */
export function onCard(callback) {
  return client().onCard(callback);
}
