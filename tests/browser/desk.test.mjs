// The check-in page in headless Chromium against the real reader service with
// the simulated reader: every sample card in Chinese and in English (shown
// when the page opens with the card already on the reader), the internal codes
// only behind "details", the warnings for an expired card and a broken number,
// the keys, the guest cleared after the idle time, and the copy sheet printed
// to PDF with both faces measured at card size.
//
// Environment as for web-demo.test.mjs; screenshots desk-*.png go to IDMOD_TEST_OUT.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { ROOT, TEST_BUILD, launchBrowser, startPageServer, startTestService } from './harness.mjs';
import { KIND_NAMES, PAGE_WORDS } from '../../examples/web/words.js';
import { ERROR_WORDS_ZH } from '../../examples/web/messages.js';

const { outDir } = TEST_BUILD;
const WAIT_MS = 20000;

// A card's true size, and how far the printed copy may be off.
const CARD_MM = { width: 85.6, height: 54.0 };
const TOLERANCE_MM = 0.5;
const DATE_CODES = new Set(['Expired', 'ExpiresSoon', 'NotYetValid']);
const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
  'November', 'December'];

// The field values each sample card was made from.
function sampleValues(card, folder = path.join(ROOT, 'samples/cards')) {
  const values = {};
  for (const line of fs.readFileSync(path.join(folder, `${card}.txt`), 'utf8').split('\n')) {
    const m = /^(\w+) = (.*)$/.exec(line.trim());
    if (m) values[m[1]] = m[2];
  }
  return values;
}

const SAMPLES = fs.readdirSync(path.join(ROOT, 'samples/cards'))
  .filter((f) => f.endsWith('.card'))
  .map((f) => f.slice(0, -5))
  .sort();

function expectedDate(lang, yyyymmdd) {
  const [y, m, d] = [yyyymmdd.slice(0, 4), Number(yyyymmdd.slice(4, 6)), Number(yyyymmdd.slice(6, 8))];
  return lang === 'zh' ? `${y}年${m}月${d}日` : `${d} ${MONTHS[m - 1]} ${y}`;
}

let pages;
let service;
let browser;

before(async () => {
  pages = await startPageServer();
  service = await startTestService('desk-service', [pages.origin]);
  // The card with a broken number lies beside the samples.
  fs.copyFileSync(path.join(ROOT, 'tests/browser/cards/resident-badnumber.card'),
    path.join(service.dir, 'cards', 'resident-badnumber.card'));
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await service?.stop();
  await pages?.close();
});

async function openDesk(query = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1040, height: 900 });
  const url = new URL('/examples/web/index.html', pages.origin);
  url.searchParams.set('port', String(new URL(service.baseUrl).port));
  for (const [k, v] of Object.entries(query)) url.searchParams.set(k, v);
  await page.goto(url.href, { waitUntil: 'load' });
  return page;
}

const textOf = (page, selector) => page.$eval(selector, (e) => e.textContent);

// Until the page shows the holder `name` with every picture loaded.
// A guest's card leaves the reader before the next one is laid on it, as at a desk: the
// service then knows the new card as a new placement and reads it.
async function takeCardOff() {
  service.placeCard('resident', false);
  const deadline = Date.now() + 15000;
  for (;;) {
    const response = await fetch(`${service.baseUrl}/v1/status`, { signal: AbortSignal.timeout(2000) });
    if (response.ok && (await response.json()).cardPresent === false) return;
    if (Date.now() > deadline) throw new Error('the service still sees a card on the reader');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function waitForCard(page, name) {
  await page.waitForFunction(
    (n) => document.getElementById('holder-name').textContent === n &&
      !document.getElementById('card').hidden &&
      ['photo', 'face-front', 'face-back', 'sheet-front', 'sheet-back'].every((id) => {
        const img = document.getElementById(id);
        return img.complete && img.naturalWidth > 0;
      }),
    { timeout: WAIT_MS, polling: 50 },
    name,
  );
}

// The rows a person sees now: label and value.
function visibleRows(page) {
  return page.$$eval('#fields tr', (rows) =>
    rows.filter((r) => r.offsetParent !== null).map((r) => [r.cells[0].textContent, r.cells[1].textContent]));
}

function findingCodes(page) {
  return page.$$eval('#finding-list li', (items) => items.map((li) => li.dataset.code));
}

function holderOf(values) {
  return values.EnglishName ?? values.PeopleName;
}

describe('every sample card, laid on the reader before the page opens', () => {
  for (const lang of ['zh', 'en']) {
    for (const card of SAMPLES) {
      test(`${card} in ${lang === 'zh' ? 'Chinese' : 'English'}`, async () => {
        const values = sampleValues(card);
        // The descriptions name the kinds as the service does.
        const kind = values.kind;
        await takeCardOff();
        service.placeCard(card, true);
        const page = await openDesk({ lang });
        try {
          await waitForCard(page, holderOf(values));
          const words = PAGE_WORDS[lang];
          assert.equal(await page.evaluate(() => document.documentElement.lang), lang === 'zh' ? 'zh-CN' : 'en');
          assert.equal(await page.title(), words.title);
          assert.equal(await textOf(page, '#card-title'), KIND_NAMES[lang][kind]);
          assert.equal(await textOf(page, '#read'), words.read);

          const rows = Object.fromEntries(await visibleRows(page));
          const birth = lang === 'zh' ? '出生日期' : 'Birth date';
          assert.equal(rows[birth], expectedDate(lang, values.PeopleBirthday), JSON.stringify(rows));
          const validTo = lang === 'zh' ? '有效期至' : 'Valid to';
          if (values.EndDate === '长期') assert.match(rows[validTo], /^长期/);
          else assert.equal(rows[validTo], expectedDate(lang, values.EndDate));
          // Internal codes only behind the details toggle.
          const internal = lang === 'zh' ? ['民族代码', '性别代码', '证件类型标识'] : ['Nation code', 'Sex code', 'Card type letter'];
          for (const label of internal) assert.equal(rows[label], undefined, `${label} shown without details`);
          await page.click('#details-toggle');
          const detailed = Object.fromEntries(await visibleRows(page));
          assert.ok(Object.hasOwn(detailed, internal[1]), `${internal[1]} behind details: ${JSON.stringify(detailed)}`);
          assert.equal(await page.$eval('#details-toggle', (b) => b.getAttribute('aria-expanded')), 'true');

          // No sample card has anything wrong with its number; the old foreign one has expired.
          const codes = await findingCodes(page);
          assert.deepEqual(codes.filter((c) => !DATE_CODES.has(c)), [], `${card}: ${codes}`);
          if (card === 'foreign-old') {
            assert.deepEqual(codes, ['Expired']);
            assert.equal(await page.$eval('#findings', (e) => e.hidden), false);
            assert.match(await textOf(page, '#finding-list'), lang === 'zh' ? /证件已过期.*2022年9月9日/ : /expired.*9 September 2022/);
          }
          if (card === 'resident') {
            await page.click('#details-toggle');
            await page.screenshot({ path: path.join(outDir, `desk-${lang}.png`), fullPage: true });
          }
          if (card === 'foreign-new' && lang === 'en') {
            await page.screenshot({ path: path.join(outDir, 'desk-foreign-new-en.png'), fullPage: true });
          }
          if (card === 'foreign-old' && lang === 'zh') {
            await page.click('#details-toggle');
            await page.screenshot({ path: path.join(outDir, 'desk-expired.png'), fullPage: true });
          }
        } finally {
          await page.close();
        }
      });
    }
  }
});

describe('the page at the desk', () => {
  test('a broken number is a warning in the page\'s language', async () => {
    const values = sampleValues('resident-badnumber', path.join(ROOT, 'tests/browser/cards'));
    await takeCardOff();
    service.placeCard('resident-badnumber', true);
    const page = await openDesk({ lang: 'zh' });
    try {
      await waitForCard(page, values.PeopleName);
      assert.deepEqual(await findingCodes(page), ['BadCheckDigit']);
      assert.match(await textOf(page, '#finding-list'), /校验码不对.*361102199208140428.*末位应为7/);
      assert.equal(await textOf(page, '#message'), `已读出居民身份证，请注意下面的提示。`);
      await page.screenshot({ path: path.join(outDir, 'desk-badnumber.png'), fullPage: true });
      await page.keyboard.press('l');
      await page.waitForFunction(() => document.documentElement.lang === 'en', { timeout: WAIT_MS });
      assert.match(await textOf(page, '#finding-list'), /check digit is wrong: 361102199208140428 should end in 7/);
      assert.equal(await textOf(page, '#message'), 'Resident identity card read: note the warnings below.');
    } finally {
      await page.close();
    }
  });

  test('keys: L switches the language, D the details, Esc clears, R reads', async () => {
    await takeCardOff();
    service.placeCard('resident', true);
    const page = await openDesk({ lang: 'en' });
    try {
      await waitForCard(page, '陈思远');
      await page.keyboard.press('l');
      assert.equal(await page.title(), PAGE_WORDS.zh.title);
      assert.ok(Object.hasOwn(Object.fromEntries(await visibleRows(page)), '公民身份号码'));
      await page.keyboard.press('d');
      assert.ok(Object.hasOwn(Object.fromEntries(await visibleRows(page)), '性别代码'));
      await page.keyboard.press('Escape');
      assert.equal(await page.$eval('#card', (e) => e.hidden), true);
      assert.equal(await textOf(page, '#holder-name'), '');
      assert.equal(await textOf(page, '#message'), PAGE_WORDS.zh.cleared);
      assert.equal(await page.$eval('#print', (b) => b.disabled), true);
      // Typing the "for" line does not read or print.
      await page.focus('#copy-for');
      await page.keyboard.type('rp');
      assert.equal(await page.$eval('#card', (e) => e.hidden), true);
      await page.keyboard.press('Escape');
      await page.keyboard.press('r');
      await waitForCard(page, '陈思远');
      assert.equal(await page.$eval('#print', (b) => b.disabled), false);
    } finally {
      await page.close();
    }
  });

  test('a failed read clears the previous guest and says why in Chinese', async () => {
    await takeCardOff();
    service.placeCard('resident', true);
    const page = await openDesk({ lang: 'zh' });
    try {
      await waitForCard(page, '陈思远');
      service.placeCard('resident', false);
      await page.waitForFunction((t) => document.getElementById('message').textContent === t,
        { timeout: WAIT_MS, polling: 50 }, PAGE_WORDS.zh.removed);
      await page.keyboard.press('r');
      await page.waitForFunction(() => document.getElementById('message-code').textContent === 'NoCard',
        { timeout: WAIT_MS, polling: 50 });
      assert.equal(await textOf(page, '#message'), ERROR_WORDS_ZH.NoCard);
      assert.equal(await page.$eval('#card', (e) => e.hidden), true);
      assert.equal(await textOf(page, '#holder-name'), '');
      assert.equal(await page.$$eval('#finding-list li', (items) => items.length), 0);
      assert.equal(await page.$eval('#sheet-front', (img) => img.hasAttribute('src')), false);
    } finally {
      await page.close();
    }
  });

  test('R pressed while an older read is still under way is read when that one is done', async () => {
    await takeCardOff();
    const page = await browser.newPage();
    // The page's first read is held back, as a loaded service holds it, until the test lets it go.
    await page.evaluateOnNewDocument(() => {
      const realFetch = window.fetch.bind(window);
      let held = false;
      window.releaseHeldRead = null;
      window.fetch = (url, init) => {
        if (held || !String(url).endsWith('/v1/read')) return realFetch(url, init);
        held = true;
        return new Promise((resolve) => {
          window.releaseHeldRead = () => resolve(realFetch(url, init));
        });
      };
    });
    try {
      await page.setViewport({ width: 1040, height: 900 });
      const url = new URL('/examples/web/index.html', pages.origin);
      url.searchParams.set('port', String(new URL(service.baseUrl).port));
      url.searchParams.set('lang', 'zh');
      await page.goto(url.href, { waitUntil: 'load' });
      await page.waitForFunction(() => document.getElementById('service-status').dataset.listening === 'true',
        { timeout: WAIT_MS, polling: 50 });
      await page.keyboard.press('r');
      await page.waitForFunction(() => typeof window.releaseHeldRead === 'function', { timeout: WAIT_MS, polling: 50 });
      // The service reads the placement itself, which makes the held read an older one.
      service.placeCard('resident', true);
      await page.waitForFunction(() => document.getElementById('holder-name').textContent === '陈思远',
        { timeout: WAIT_MS, polling: 50 });
      service.placeCard('resident', false);
      await page.waitForFunction((t) => document.getElementById('message').textContent === t,
        { timeout: WAIT_MS, polling: 50 }, PAGE_WORDS.zh.removed);
      await page.keyboard.press('r');
      assert.equal(await textOf(page, '#message'), PAGE_WORDS.zh.reading);
      await page.evaluate(() => window.releaseHeldRead());
      await page.waitForFunction(() => document.getElementById('message-code').textContent === 'NoCard',
        { timeout: WAIT_MS, polling: 50 });
      assert.equal(await textOf(page, '#message'), ERROR_WORDS_ZH.NoCard);
      assert.equal(await page.$eval('#card', (e) => e.hidden), true);
    } finally {
      await page.close();
    }
  });

  test('R pressed while the page\'s own faces for print are drawn reads when they are done', async () => {
    await takeCardOff();
    const page = await browser.newPage();
    // The page's request for the faces for print is held back, as a loaded service drawing
    // them holds it; every request to the service is noted when it is sent.
    await page.evaluateOnNewDocument(() => {
      const realFetch = window.fetch.bind(window);
      window.sent = [];
      window.releaseFaces = null;
      window.fetch = (url, init) => {
        const name = new URL(String(url)).pathname;
        window.sent.push(name);
        if (name !== '/v1/print-faces' || window.releaseFaces) return realFetch(url, init);
        return new Promise((resolve) => {
          window.releaseFaces = () => {
            window.sent.push('faces drawn');
            resolve(realFetch(url, init));
          };
        });
      };
    });
    try {
      const url = new URL('/examples/web/index.html', pages.origin);
      url.searchParams.set('port', String(new URL(service.baseUrl).port));
      url.searchParams.set('lang', 'zh');
      await page.goto(url.href, { waitUntil: 'load' });
      await page.waitForFunction(() => document.getElementById('service-status').dataset.listening === 'true',
        { timeout: WAIT_MS, polling: 50 });
      service.placeCard('resident', true);
      await page.waitForFunction(() => typeof window.releaseFaces === 'function', { timeout: WAIT_MS, polling: 50 });
      service.placeCard('resident', false);
      await page.waitForFunction((t) => document.getElementById('message').textContent === t,
        { timeout: WAIT_MS, polling: 50 }, PAGE_WORDS.zh.removed);
      await page.keyboard.press('r');
      assert.equal(await textOf(page, '#message'), PAGE_WORDS.zh.reading);
      assert.equal((await page.evaluate(() => window.sent)).includes('/v1/read'), false);
      await page.evaluate(() => window.releaseFaces());
      await page.waitForFunction(() => document.getElementById('message-code').textContent === 'NoCard',
        { timeout: WAIT_MS, polling: 50 });
      const sent = await page.evaluate(() => window.sent);
      assert.ok(sent.indexOf('faces drawn') < sent.indexOf('/v1/read'), sent.join(', '));
    } finally {
      await page.close();
    }
  });

  test('after the idle time the previous guest is cleared', async () => {
    await takeCardOff();
    service.placeCard('permit-hk', true);
    const page = await openDesk({ lang: 'zh', idle: '2' });
    try {
      await waitForCard(page, '何嘉豪');
      await page.waitForFunction(() => document.getElementById('card').hidden, { timeout: WAIT_MS, polling: 100 });
      assert.equal(await textOf(page, '#message'), PAGE_WORDS.zh.idleCleared);
      assert.equal(await page.$$eval('#fields tr', (rows) => rows.length), 0);
      assert.equal(await page.$eval('#face-front', (img) => img.hasAttribute('src')), false);
      assert.equal(await page.$eval('#sheet-front', (img) => img.hasAttribute('src')), false);
      assert.equal(await page.$eval('#copy-sheet', (e) => e.dataset.faces), '');
    } finally {
      await page.close();
    }
  });

  test('the copy sheet prints both faces at card size on one A4 page, front above back', async () => {
    await takeCardOff();
    service.placeCard('resident', true);
    const page = await openDesk({ lang: 'zh' });
    const pdf = path.join(outDir, 'desk-copy.pdf');
    try {
      await waitForCard(page, '陈思远');
      await page.type('#copy-for', '入住登记');
      // The faces for print where the service draws them, else the read's own.
      // The page asks for the same faces at the same time: a busy service is asked again.
      let printFaces;
      for (let attempt = 0; attempt < 20; attempt++) {
        printFaces = await fetch(`${service.baseUrl}/v1/print-faces`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ dpi: 300, format: 'jpeg' }),
        });
        if (printFaces.status !== 409) break;
        await new Promise((resolve) => setTimeout(resolve, 250));
      }
      const drawn = printFaces.ok ? 'print' : 'catalogue';
      await page.waitForFunction((want) => document.getElementById('copy-sheet').dataset.faces === want,
        { timeout: WAIT_MS, polling: 50 }, drawn);
      await page.waitForFunction(() => ['sheet-front', 'sheet-back'].every((id) => document.getElementById(id).complete),
        { timeout: WAIT_MS, polling: 50 });
      const pixels = drawn === 'print' ? { width: 1011, height: 638 } : { width: 398, height: 251 };

      await page.emulateMediaType('print');
      const placed = await page.$$eval('.sheet-face', (imgs) => imgs.map((img) => {
        const r = img.getBoundingClientRect();
        return { id: img.id, top: r.top, width: img.naturalWidth, height: img.naturalHeight };
      }));
      assert.deepEqual(placed.map((p) => p.id), ['sheet-front', 'sheet-back']);
      assert.ok(placed[0].top < placed[1].top, 'front above back');
      assert.deepEqual(placed.map(({ width, height }) => ({ width, height })), [pixels, pixels]);
      assert.equal(await textOf(page, '#sheet-for'), '入住登记');
      assert.match(await textOf(page, '#sheet-date'), /^\d{4}年\d{1,2}月\d{1,2}日$/);
      await page.emulateMediaType(null);

      await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
      const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
      assert.match(info, /^Pages:\s+1$/m);
      assert.match(info, /^Page size:\s+59[45]\.\d+ x 841\.\d+ pts \(A4\)/m);
      // pdfimages: page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
      const images = execFileSync('pdfimages', ['-list', pdf], { encoding: 'utf8' })
        .split('\n')
        .slice(2)
        .map((line) => line.trim().split(/\s+/))
        .filter((cols) => cols.length >= 14 && cols[2] === 'image');
      assert.equal(images.length, 2, JSON.stringify(images));
      for (const cols of images) {
        const [width, height, xppi, yppi] = [Number(cols[3]), Number(cols[4]), Number(cols[12]), Number(cols[13])];
        assert.deepEqual({ width, height }, pixels);
        const mm = { width: (width / xppi) * 25.4, height: (height / yppi) * 25.4 };
        assert.ok(Math.abs(mm.width - CARD_MM.width) <= TOLERANCE_MM, `width ${mm.width.toFixed(2)} mm`);
        assert.ok(Math.abs(mm.height - CARD_MM.height) <= TOLERANCE_MM, `height ${mm.height.toFixed(2)} mm`);
      }
      // The page as it comes out of the printer, for people to look at.
      execFileSync('pdftoppm', ['-r', '72', '-png', '-singlefile', pdf, path.join(outDir, 'desk-print')]);
    } finally {
      await page.close();
    }
  });
});
