// The copy sheet's faces: the service's print faces when it has them, null
// (the page then prints the read's own faces) on every kind of refusal.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { PRINT_DPI, fetchPrintFaces } from '../printfaces.js';

function answer(status, body) {
  return async () => new Response(typeof body === 'string' ? body : JSON.stringify(body), { status });
}

test('asks for 300 dpi JPEG faces and hands them over', async () => {
  const faces = { dpi: 300, width: 1011, height: 638, front: 'AAA', back: 'BBB' };
  let asked;
  const got = await fetchPrintFaces('http://127.0.0.1:1', {
    fetch: async (url, init) => {
      asked = { url, method: init.method, body: JSON.parse(init.body) };
      return new Response(JSON.stringify(faces), { status: 200 });
    },
  });
  assert.deepEqual(got, faces);
  assert.deepEqual(asked, { url: 'http://127.0.0.1:1/v1/print-faces', method: 'POST', body: { dpi: PRINT_DPI, format: 'jpeg' } });
});

test('no print faces: an older service, no read to draw, an odd answer, no service', async () => {
  const refusals = [
    answer(404, { error: { code: 'NotFound', message: 'no such endpoint' } }),
    answer(422, { error: { code: 'NoContent', message: 'no card read' } }),
    answer(200, 'not json'),
    answer(200, { front: '', back: '' }),
    answer(200, { front: 'AAA' }),
    async () => {
      throw new TypeError('fetch failed');
    },
  ];
  for (const fetch of refusals) assert.equal(await fetchPrintFaces('http://127.0.0.1:1', { fetch }), null);
});

test('an aborted request is not taken for a refusal', async () => {
  const abort = async () => {
    throw new DOMException('aborted', 'AbortError');
  };
  await assert.rejects(fetchPrintFaces('http://127.0.0.1:1', { fetch: abort }), { name: 'AbortError' });
});

test('a busy service is asked again, and a service busy for long is no print faces', async () => {
  const faces = { dpi: PRINT_DPI, width: 1011, height: 638, front: 'AAA', back: 'BBB' };
  let calls = 0;
  const busyTwice = async () => (++calls <= 2 ? answer(409, { error: { code: 'Busy' } })() : answer(200, faces)());
  assert.deepEqual(await fetchPrintFaces('http://127.0.0.1:1', { fetch: busyTwice, retryMs: 1 }), faces);
  assert.equal(calls, 3);
  calls = 0;
  const alwaysBusy = async () => (++calls, answer(409, { error: { code: 'Busy' } })());
  assert.equal(await fetchPrintFaces('http://127.0.0.1:1', { fetch: alwaysBusy, retryMs: 1 }), null);
  assert.equal(calls, 9);
});
