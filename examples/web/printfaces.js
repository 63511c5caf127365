// The faces for the copy sheet: the service draws them at true card size
// (85.6 x 54.0 mm) at 300 dots per inch from its last full read. A service
// without that endpoint, or with no read to draw, gives null: the page then
// prints the read's own 398 x 251 faces at card size.

/** The resolution the copy sheet asks for. */
export const PRINT_DPI = 300;

/**
 * @typedef {object} PrintFaces
 * @property {number} dpi
 * @property {number} width
 * @property {number} height
 * @property {string} front Base64 JPEG
 * @property {string} back Base64 JPEG
 */

/**
 * The print faces of the service's last full read, or null when the service
 * cannot give them.
 * @param {string} baseUrl the service's address
 * @param {{fetch?: typeof fetch, signal?: AbortSignal, retryMs?: number}} [options]
 * @returns {Promise<PrintFaces|null>}
 */
export async function fetchPrintFaces(baseUrl, options = {}) {
  const fetchImpl = options.fetch ?? globalThis.fetch.bind(globalThis);
  const retryMs = options.retryMs ?? 300;
  try {
    let response;
    // The service draws one thing at a time: busy a moment with a read or another program's
    // faces, it is asked again, a few times.
    for (let attempt = 0; ; attempt++) {
      response = await fetchImpl(`${baseUrl}/v1/print-faces`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ dpi: PRINT_DPI, format: 'jpeg' }),
        signal: options.signal,
      });
      if (response.status !== 409 || attempt >= 8) break;
      await response.arrayBuffer().catch(() => {});
      await new Promise((resolve) => setTimeout(resolve, retryMs));
    }
    if (!response.ok) {
      await response.arrayBuffer().catch(() => {});
      return null;
    }
    const body = await response.json();
    if (!body || typeof body.front !== 'string' || typeof body.back !== 'string' || body.front === '') return null;
    return body;
  } catch (error) {
    if (error && error.name === 'AbortError') throw error;
    return null;
  }
}
