// The demo page's two tables against the project's own: a sentence for every
// status name the library publishes and every code the service and client
// give, and for each card kind the fields and labels the demo hosts use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { ERROR_WORDS, ERROR_WORDS_ZH, describeError } from '../messages.js';
import { fieldEntries, fieldRows, holderName } from '../fields.js';
import { KIND_NAMES, LANGUAGES, PAGE_WORDS, formatCardDate, formatField, say } from '../words.js';
import { CLIENT_CODES } from '../../../clients/js/idmod.js';

const root = fileURLToPath(new URL('../../../', import.meta.url));

// "The status names are stable: Ok, NoModule, ..." in the public header.
function publishedStatusNames() {
  const header = readFileSync(`${root}include/Idmod.h`, 'utf8');
  const match = /The status names are\s+stable:([^.]*)\./.exec(header);
  assert.ok(match, 'Idmod.h lists the status names');
  return match[1]
    .replace(/\*|\n/g, ' ')
    .split(',')
    .map((s) => s.trim())
    .filter((s) => s && s !== 'Ok');
}

const SERVICE_CODES = ['NoCard', 'BadRequest', 'NotFound', 'MethodNotAllowed', 'TooLarge', 'Busy',
  'ForbiddenHost', 'ForbiddenOrigin', 'ReaderUnavailable'];

test('every failure code has its own sentence for the clerk', () => {
  const codes = [...publishedStatusNames(), ...SERVICE_CODES, ...Object.values(CLIENT_CODES)];
  assert.ok(codes.includes('NoReader') && codes.includes('PortClosed'), codes.join(' '));
  for (const code of codes) {
    assert.ok(Object.hasOwn(ERROR_WORDS, code), `no words for ${code}`);
  }
});

test('describeError: a reader that is unavailable is told by the status behind it', () => {
  const cases = [
    [{ code: 'ReaderUnavailable', libraryStatus: 'NoReader' }, ERROR_WORDS.NoReader],
    [{ code: 'ReaderUnavailable', libraryStatus: 'NoModule' }, ERROR_WORDS.NoModule],
    [{ code: 'ReaderUnavailable', libraryStatus: 'SomethingNew' }, ERROR_WORDS.ReaderUnavailable],
    [{ code: 'ReaderUnavailable', libraryStatus: null }, ERROR_WORDS.ReaderUnavailable],
    [{ code: 'NoCard' }, ERROR_WORDS.NoCard],
  ];
  for (const [error, want] of cases) assert.equal(describeError(error), want, JSON.stringify(error));
  for (const odd of [{ code: 'Unheard' }, { code: 'toString' }, {}, null]) {
    assert.match(describeError(odd), /could not be read/, JSON.stringify(odd));
  }
});

// The demo hosts' table of fields: {"Label", "Name", Accessor, numeric} rows per kind.
function demoHostFields() {
  const source = readFileSync(`${root}examples/common/CardKindFields.h`, 'utf8');
  const arrays = { kResidentFields: 'resident', kForeignOldFields: 'foreign-old', kPermitFields: 'permit',
    kForeignNewFields: 'foreign-new' };
  const result = {};
  for (const [array, kind] of Object.entries(arrays)) {
    const body = new RegExp(`${array}\\[\\] = \\{([\\s\\S]*?)\\n\\};`).exec(source);
    assert.ok(body, array);
    result[kind] = [...body[1].matchAll(/\{"([^"]+)", "([^"]+)",/g)].map((m) => [m[2], m[1]]);
    assert.ok(result[kind].length > 5, array);
  }
  return result;
}

test('each kind shows the demo hosts\' fields, labels and order, then the common ones and the rest', () => {
  for (const [kind, rows] of Object.entries(demoHostFields())) {
    const fields = Object.fromEntries(rows.map(([name], i) => [name, `v${i}`]));
    fields.CertType = 'J';
    fields.SexCode = 1;
    fields.Unlabelled = 'x';
    const shown = fieldRows(kind, fields);
    assert.deepEqual(
      shown,
      [...rows.map(([, label], i) => [label, `v${i}`]), ['Sex code', '1'], ['Card type letter', 'J'], ['Unlabelled', 'x']],
      kind,
    );
  }
});

test('a field the card lacks is not shown, and the holder is named by the English name first', () => {
  assert.deepEqual(fieldRows('resident', { PeopleName: '陈思远' }), [['Name', '陈思远']]);
  assert.deepEqual(fieldRows('resident', { CertType: '', PeopleName: '陈思远', NewAppMsg: '' }),
    [['Name', '陈思远'], ['Appended address', '']]);
  assert.equal(holderName({ PeopleName: '陈思远' }), '陈思远');
  assert.equal(holderName({ PeopleName: 'VAN DER HOEVEN-ASHWORTH, MAXIMI', StandbyEName: 'LIAN', ChineseName: '马克' }),
    'VAN DER HOEVEN-ASHWORTH, MAXIMILIAN');
  assert.equal(holderName({ PeopleName: '', ChineseName: '马克' }), '马克');
});

test('every sentence, page text and kind name is there in Chinese and in English', () => {
  // Chinese for every code the English has (the Chinese may be ahead by a code about to land).
  for (const code of Object.keys(ERROR_WORDS)) assert.ok(Object.hasOwn(ERROR_WORDS_ZH, code), `no Chinese for ${code}`);
  for (const [code, zh] of Object.entries(ERROR_WORDS_ZH)) {
    assert.match(zh, /[\u4e00-\u9fff]/, code);
    assert.equal(describeError({ code }, 'zh'), zh);
  }
  assert.equal(describeError({ code: 'ReaderUnavailable', libraryStatus: 'NoReader' }, 'zh'), ERROR_WORDS_ZH.NoReader);
  assert.match(describeError({ code: 'Unheard' }, 'zh'), /未能读出证件/);
  assert.deepEqual(LANGUAGES, ['zh', 'en']);
  assert.deepEqual(Object.keys(PAGE_WORDS.zh).sort(), Object.keys(PAGE_WORDS.en).sort());
  for (const key of Object.keys(PAGE_WORDS.zh)) {
    // The one exception: the switch names the other language in that language.
    if (key === 'switchLanguage' || key === 'switchLanguageLabel') continue;
    assert.match(PAGE_WORDS.zh[key], /[\u4e00-\u9fff]/, `zh ${key}`);
    assert.notEqual(PAGE_WORDS.zh[key], PAGE_WORDS.en[key], key);
  }
  for (const lang of LANGUAGES) {
    assert.deepEqual(Object.keys(KIND_NAMES[lang]).sort(), ['foreign-new', 'foreign-old', 'permit', 'resident']);
  }
  assert.equal(say('en', 'serviceReady', { version: '1.0.0', port: 1001 }), 'Reader service 1.0.0, reader on port 1001.');
  assert.equal(say('zh', 'cardRead', { kind: KIND_NAMES.zh.permit }), '已读出港澳台居民居住证。');
});

test('every field of every kind has a Chinese label; internal codes are details', () => {
  for (const [kind, rows] of Object.entries(demoHostFields())) {
    const fields = Object.fromEntries(rows.map(([name]) => [name, 'x']));
    Object.assign(fields, { SexCode: 1, CertType: 'J', IssuesNum: 1, Unlabelled: 'x' });
    for (const e of fieldEntries(kind, fields)) {
      if (e.name === 'Unlabelled') {
        assert.equal(e.detail, true);
        continue;
      }
      assert.match(e.zh, /[\u4e00-\u9fff]/, `${kind} ${e.name}`);
      const internal = ['NationCode', 'SexCode', 'CertType'].includes(e.name);
      if (internal) assert.equal(e.detail, true, `${kind} ${e.name}`);
      if (['PeopleName', 'PeopleIDCode', 'EndDate', 'PeopleBirthday'].includes(e.name)) assert.equal(e.detail, false);
    }
  }
});

test('dates as each locale writes them, 长期 as such, the sex in the page\'s language', () => {
  const cases = [
    ['zh', 'PeopleBirthday', '19870623', '1987年6月23日'],
    ['en', 'PeopleBirthday', '19870623', '23 June 1987'],
    ['zh', 'EndDate', '长期', '长期'],
    ['en', 'EndDate', '长期', '长期 (no end date)'],
    ['zh', 'StartDate', '20240229', '2024年2月29日'],
    ['en', 'StartDate', '20230229', '20230229'],
    ['en', 'EndDate', '', ''],
    ['en', 'PeopleSex', '女', 'Female'],
    ['zh', 'PeopleSex', '女', '女'],
    ['en', 'PeopleSex', '其他', '其他'],
    ['en', 'PeopleIDCode', '19870623', '19870623'],
  ];
  for (const [lang, name, value, want] of cases) assert.equal(formatField(lang, name, value), want, `${lang} ${name} ${value}`);
  assert.equal(formatCardDate('zh', ' 20360815 '), '2036年8月15日');
});
