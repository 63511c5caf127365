// Web pages attacking the reader service in headless Chromium (under wine, or
// the Linux build natively), with the simulated reader:
// - a page on a name the attacker rebinds to 127.0.0.1 gives way to the
//   service on its own port, then sends a whole read request as the body of a
//   refused one and asks again on the same connection: no read happens and no
//   card comes back;
// - a foreign page opens <img> loads of the event stream: they get no card
//   data and no slot for long, and a program on this machine is still served.
// Environment: as web-demo.test.mjs.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { once } from 'node:events';

import { freePort, launchBrowser, startTestService } from './harness.mjs';

const HOLDER = '陈思远';
const IDENTITY_NUMBER = '361102198706230359';
const REBOUND = 'rebind.test';
const FOREIGN = 'evil.test';

let port;
let service;
let browser;
let rebound;

/** A page server on 127.0.0.1:`listenPort` that serves `html` at every path. */
async function pageServer(listenPort, html) {
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(html);
  });
  server.listen(listenPort, '127.0.0.1');
  await once(server, 'listening');
  return {
    close: async () => {
      server.closeAllConnections();
      server.close();
      await once(server, 'close');
    },
  };
}

function hasCard(text) {
  return text.includes(HOLDER) || text.includes(IDENTITY_NUMBER) || text.includes('PeopleName');
}

before(async () => {
  port = await freePort();
  browser = await launchBrowser(['--no-sandbox', '--no-first-run', '--no-default-browser-check',
    `--host-resolver-rules=MAP ${REBOUND} 127.0.0.1, MAP ${FOREIGN} 127.0.0.1`]);
  // The attacker's page is served from the port the service will take, then gives way to it:
  // its own origin, http://rebind.test:<port>, now reaches the service.
  const attacker = await pageServer(port, '<!doctype html><title>rebound</title><p>waiting</p>');
  rebound = await browser.newPage();
  await rebound.goto(`http://${REBOUND}:${port}/`, { waitUntil: 'load' });
  await attacker.close();
  service = await startTestService('service-attacks', ['http://127.0.0.1:9'], { port, trace: true });
});

after(async () => {
  await browser?.close();
  await service?.stop();
});

describe('a page on a name rebound to 127.0.0.1', () => {
  test('cannot smuggle a read in the body of a refused request', async () => {
    // The automatic read of the card lying on the reader at start has happened.
    await new Promise((r) => setTimeout(r, 1500));
    const readsBefore = service.readsSoFar();
    const outcomes = [];
    for (let run = 0; run < 5; run += 1) {
      outcomes.push(
        await rebound.evaluate(async (servicePort) => {
          const inner = `POST /v1/read HTTP/1.1\r\nHost: 127.0.0.1:${servicePort}\r\nContent-Length: 0\r\nX-Swallow: `;
          const answers = [];
          for (const [url, init] of [
            ['/submit', { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body: inner }],
            ['/anything', {}],
          ]) {
            try {
              const response = await fetch(url, init);
              answers.push({ status: response.status, text: await response.text() });
            } catch (error) {
              answers.push({ status: 0, text: String(error) });
            }
          }
          return answers;
        }, port),
      );
    }
    for (const answers of outcomes) {
      for (const { status, text } of answers) {
        assert.equal(status, 403, `every request of the rebound page is refused: ${text.slice(0, 120)}`);
        assert.equal(hasCard(text), false, 'no card data for the rebound page');
      }
    }
    assert.equal(service.readsSoFar(), readsBefore, 'no read ran for the rebound page');
  });
});

describe('a foreign page', () => {
  test("gets no card from <img> loads of the event stream, and a program is still served", async () => {
    service.placeCard('resident', false);
    const images = Array.from({ length: 12 }, (_, i) => `<img src="http://127.0.0.1:${port}/v1/events?n=${i}">`);
    const foreignPort = await freePort();
    const foreignServer = await pageServer(foreignPort, `<!doctype html><title>foreign</title>${images.join('')}`);
    const page = await browser.newPage();
    const refusedBefore = service.accessLog().filter((line) => line.includes('GET /v1/events 403')).length;
    // Chromium's opaque-response blocking keeps the answers from the page; what counts is that the
    // service refused each load, so that none held a slot or was sent a card.
    const cardAnswers = [];
    page.on('response', async (response) => {
      if (!response.url().includes('/v1/events')) return;
      const text = await response.text().catch(() => '');
      if (hasCard(text)) cardAnswers.push(response.url());
    });
    // A program on this machine listens: no Origin, no fetch metadata.
    let heard = '';
    const local = http.get({ host: '127.0.0.1', port, path: '/v1/events', headers: { Host: `127.0.0.1:${port}` } });
    local.on('response', (response) => response.on('data', (d) => (heard += d)));
    try {
      await page.goto(`http://${FOREIGN}:${foreignPort}/`, { waitUntil: 'load' });
      await new Promise((r) => setTimeout(r, 1000));
      service.placeCard('resident', true);
      const deadline = Date.now() + 20000;
      while (!heard.includes('event: card-read') && Date.now() < deadline) {
        await new Promise((r) => setTimeout(r, 100));
      }
      assert.ok(heard.includes('event: card-read') && heard.includes(HOLDER), 'the program heard the card');
      const status = await fetch(`http://127.0.0.1:${port}/v1/status`);
      assert.equal(status.status, 200, 'the service still answers beside the foreign page');
      await status.arrayBuffer();
      const refused = service.accessLog().filter((line) => line.includes('GET /v1/events 403')).length;
      assert.equal(refused - refusedBefore, images.length, 'every load of the event stream was refused');
      assert.deepEqual(cardAnswers, [], 'no load of the foreign page carried card data');
    } finally {
      local.destroy();
      await page.close();
      await foreignServer.close();
    }
  });
});
