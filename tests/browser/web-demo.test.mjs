// The demo page in headless Chromium, reading the sample resident card
// through the real reader service (under wine, or natively on Linux) with the
// simulated reader:
// from an allowed origin it shows the holder and the card's faces, read on a
// click and by itself when a card is laid on the reader; from an origin the
// service does not allow it never gets the card.
//
// Environment (set by ctest; the defaults fit a tree built by scripts/build):
//   IDMOD_SERVICE_BIN  folder with idmod-service.exe, Idmod.dll and the simulated libraries
//                      (for linux: idmod-service, libidmod.so and theirs)
//   IDMOD_ARCH         x86 (default) or x64, the wine the service runs under; linux: the
//                      Linux build, natively
//   IDMOD_TEST_OUT     scratch folder; the screenshot web-demo.png is kept there
//   CHROMIUM           the browser, default Debian's /usr/bin/chromium
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import { TEST_BUILD, launchBrowser, startPageServer, startTestService } from './harness.mjs';
import { ERROR_WORDS } from '../../examples/web/messages.js';

const { outDir } = TEST_BUILD;

// The sample resident card (samples/cards/resident.txt) and the library's pictures of it.
const HOLDER = '陈思远';
const IDENTITY_NUMBER = '361102198706230359';
const FACE_SIZE = { width: 398, height: 251 };
const PHOTO_SIZE = { width: 102, height: 126 };
const WAIT_MS = 20000;

let allowedPages;
let foreignPages;
let service;
let browser;

before(async () => {
  allowedPages = await startPageServer();
  foreignPages = await startPageServer();
  service = await startTestService('service', [allowedPages.origin]);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await service?.stop();
  await allowedPages?.close();
  await foreignPages?.close();
});

// Opens the demo page from `pages`, watching whether the holder's name ever
// shows anywhere in it, however briefly.
async function openDemo(pages) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 760 });
  await page.evaluateOnNewDocument((name) => {
    globalThis.__sawHolder = false;
    new MutationObserver(() => {
      if (document.body && document.body.textContent.includes(name)) globalThis.__sawHolder = true;
    }).observe(document, { subtree: true, childList: true, characterData: true });
  }, HOLDER);
  const url = new URL('/examples/web/index.html', pages.origin);
  url.searchParams.set('port', String(new URL(service.baseUrl).port));
  // These tests read the page's English; desk.test.mjs reads both languages.
  url.searchParams.set('lang', 'en');
  await page.goto(url.href, { waitUntil: 'load' });
  return page;
}

const textOf = (page, selector) => page.$eval(selector, (e) => e.textContent);

// Until the page has the service's status and hears its card events: a card
// laid on the reader from then on reaches it.
async function waitUntilListening(page) {
  await page.waitForFunction(
    () => {
      const s = document.getElementById('service-status');
      return /^Reader service /.test(s.textContent) && s.dataset.listening === 'true';
    },
    { timeout: WAIT_MS, polling: 50 },
  );
}

// Presses Read card and waits until that read has ended (the button is
// disabled while it runs).
async function clickRead(page) {
  await page.bringToFront();
  await page.click('#read');
  await page.waitForFunction(() => !document.getElementById('read').disabled, { timeout: WAIT_MS, polling: 50 });
}

async function waitForText(page, selector, text) {
  await page.waitForFunction(
    (s, t) => document.querySelector(s)?.textContent === t,
    { timeout: WAIT_MS, polling: 50 },
    selector,
    text,
  );
}

// The natural size of a loaded picture, or null while it has none.
function pictureSize(page, selector) {
  return page.$eval(selector, (img) =>
    img.complete && img.naturalWidth > 0 ? { width: img.naturalWidth, height: img.naturalHeight } : null,
  );
}

describe('the demo page from an allowed origin', () => {
  test('Read card shows the holder, the fields, the photo and both faces', async () => {
    service.placeCard('resident', true);
    const page = await openDemo(allowedPages);
    try {
      await waitUntilListening(page);
      await clickRead(page);
      assert.equal(await textOf(page, '#holder-name'), HOLDER);
      await page.waitForFunction(
        () => ['photo', 'face-front', 'face-back'].every((id) => document.getElementById(id).complete),
        { timeout: WAIT_MS, polling: 50 },
      );
      assert.deepEqual(await pictureSize(page, '#face-front'), FACE_SIZE);
      assert.deepEqual(await pictureSize(page, '#face-back'), FACE_SIZE);
      assert.deepEqual(await pictureSize(page, '#photo'), PHOTO_SIZE);
      const fields = await page.$$eval('#fields tr', (rows) =>
        Object.fromEntries(rows.map((r) => [r.cells[0].textContent, r.cells[1].textContent])),
      );
      assert.equal(fields['Identity number'], IDENTITY_NUMBER);
      assert.equal(fields.Name, HOLDER);
      assert.equal(await textOf(page, '#card-title'), 'Resident identity card');
      await page.screenshot({ path: path.join(outDir, 'web-demo.png'), fullPage: true });

      // The card taken off and Read card pressed: no one's data stays on the page.
      service.placeCard('resident', false);
      await waitForText(page, '#message', 'The card was taken off the reader.');
      await clickRead(page);
      assert.equal(await textOf(page, '#message'), ERROR_WORDS.NoCard);
      assert.equal(await textOf(page, '#holder-name'), '');
      assert.equal(await page.$eval('#card', (e) => e.hidden), true);
      assert.equal(await page.$$eval('#fields tr', (rows) => rows.length), 0);
      assert.equal(await pictureSize(page, '#face-front'), null);
    } finally {
      await page.close();
    }
  });

  test('a card laid on the reader is read and shown without a click', async () => {
    service.placeCard('resident', false);
    const page = await openDemo(allowedPages);
    try {
      await waitUntilListening(page);
      assert.equal(await page.evaluate(() => globalThis.__sawHolder), false, 'no card yet');
      service.placeCard('resident', true);
      await waitForText(page, '#holder-name', HOLDER);
      await page.waitForFunction(() => document.getElementById('face-front').complete, { timeout: WAIT_MS, polling: 50 });
      assert.deepEqual(await pictureSize(page, '#face-front'), FACE_SIZE);
    } finally {
      await page.close();
    }
  });

  test('an automatic read that fails leaves no guest on the page and says why', async () => {
    service.placeCard('resident', false);
    const page = await openDemo(allowedPages);
    try {
      await waitUntilListening(page);
      service.placeCard('resident', true);
      await waitForText(page, '#holder-name', HOLDER);
      service.placeCard('resident', false);
      await waitForText(page, '#message', 'The card was taken off the reader.');
      // The next guest's card cannot be read: the reader module fails the read (65: neither
      // "no card" nor a reader that stopped answering).
      service.placeCard('permit-hk', true, { SDT_ReadBaseMsg: 65, SDT_ReadBaseFPMsg: 65 });
      await waitForText(page, '#message-code', 'ModuleRefused');
      assert.equal(await textOf(page, '#message'), ERROR_WORDS.ModuleRefused);
      assert.equal(await textOf(page, '#holder-name'), '');
      assert.equal(await page.$eval('#card', (e) => e.hidden), true);
      assert.equal(await page.$$eval('#fields tr', (rows) => rows.length), 0);
      assert.equal(await pictureSize(page, '#photo'), null);
    } finally {
      await page.close();
      service.placeCard('resident', false);
    }
  });
});

describe('the demo page from an origin the service does not allow', () => {
  test('gets no card data, neither by Read card nor from a card laid on the reader', async () => {
    service.placeCard('resident', false);
    const foreign = await openDemo(foreignPages);
    // A page of the allowed origin listens at the same time: it shows that the
    // automatic read did happen while the foreign page listened.
    const allowed = await openDemo(allowedPages);
    const cardAnswers = [];
    foreign.on('response', async (response) => {
      if (!response.url().startsWith(service.baseUrl)) return;
      const text = await response.text().catch(() => '');
      if (text.includes(HOLDER) || text.includes(IDENTITY_NUMBER)) cardAnswers.push(response.url());
    });
    try {
      await waitForText(foreign, '#service-status', ERROR_WORDS.ServiceUnreachable);
      await clickRead(foreign);
      assert.equal(await textOf(foreign, '#message'), ERROR_WORDS.ServiceUnreachable);

      await waitUntilListening(allowed);
      service.placeCard('resident', true);
      await waitForText(allowed, '#holder-name', HOLDER);
      // The foreign page's last chance to have been sent the card: it too would have had it by now.
      await new Promise((r) => setTimeout(r, 500));
      await clickRead(foreign);
      assert.equal(await textOf(foreign, '#message'), ERROR_WORDS.ServiceUnreachable);

      assert.equal(await foreign.evaluate(() => globalThis.__sawHolder), false, 'the holder never showed');
      assert.equal(await textOf(foreign, '#holder-name'), '');
      assert.deepEqual(cardAnswers, [], 'no answer to the foreign page carried card data');
    } finally {
      await foreign.close();
      await allowed.close();
    }
  });
});
