// checkCard on the cases both clients share (clients/card-check-cases.json):
// the sample cards, tables of valid and broken numbers of every kind, the
// edges of the period of validity and the exact words of some findings.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { checkCard, checkCharacter, FINDING_CODES } from '../idmod.js';

const shared = JSON.parse(readFileSync(new URL('../../card-check-cases.json', import.meta.url), 'utf8'));

function cardOf(entry) {
  const base = shared.cards[entry.card];
  assert.ok(base, `no base card ${entry.card}`);
  return { kind: entry.kind ?? base.kind, fields: { ...base.fields, ...entry.fields } };
}

test('every shared case gives its findings, in order', () => {
  const failures = [];
  for (const entry of shared.cases) {
    const got = checkCard(cardOf(entry), entry.today ?? shared.today).map((f) => f.code);
    if (JSON.stringify(got) !== JSON.stringify(entry.codes)) {
      failures.push(`${entry.name}: got ${JSON.stringify(got)}, want ${JSON.stringify(entry.codes)}`);
    }
  }
  assert.deepEqual(failures, []);
});

test('the cases cover every code, valid and broken numbers of every kind', () => {
  const codes = new Set(shared.cases.flatMap((c) => c.codes));
  assert.deepEqual([...codes].sort(), Object.values(FINDING_CODES).sort());
  for (const kind of ['resident', 'permit', 'foreign-new', 'foreign-old']) {
    const ofKind = shared.cases.filter((c) => cardOf(c).kind === kind);
    assert.ok(ofKind.some((c) => c.codes.length === 0), `${kind}: a valid number`);
    assert.ok(ofKind.filter((c) => c.codes.includes('BadNumber')).length >= 3, `${kind}: broken numbers`);
  }
});

test('findings carry the shared words in Chinese and English', () => {
  for (const entry of shared.words) {
    assert.deepEqual(checkCard(cardOf(entry), entry.today ?? shared.today), entry.findings, JSON.stringify(entry));
  }
  for (const entry of shared.cases) {
    for (const f of checkCard(cardOf(entry), entry.today ?? shared.today)) {
      assert.match(f.zh, /[\u4e00-\u9fff]/, `${entry.name}: Chinese words`);
      assert.match(f.en, /^[\x20-\x7e\u4e00-\u9fff\uff10-\uff19]+$/, `${entry.name}: English words`);
      assert.notEqual(f.zh, f.en);
    }
  }
});

test('the check character follows ISO 7064 MOD 11-2, for every remainder', () => {
  assert.equal(shared.checkCharacters.length, 11);
  for (const [digits, want] of shared.checkCharacters) assert.equal(checkCharacter(digits), want, digits);
});

test('today: a Date is read as its local calendar day, a string as YYYY-MM-DD', () => {
  const card = cardOf({ card: 'resident', fields: { EndDate: '20261209' } });
  assert.deepEqual(checkCard(card, new Date(2026, 11, 9, 23, 59)).map((f) => f.code), ['ExpiresSoon']);
  assert.deepEqual(checkCard(card, new Date(2026, 11, 10, 0, 1)).map((f) => f.code), ['Expired']);
  assert.deepEqual(checkCard(card, '20261210').map((f) => f.code), ['Expired']);
  assert.deepEqual(checkCard(card).map((f) => f.code), ['Expired']);
  assert.throws(() => checkCard(card, 'tomorrow'), TypeError);
  assert.throws(() => checkCard(card, new Date(NaN)), TypeError);
});

test('a card without fields gives a finding, not an exception', () => {
  assert.deepEqual(checkCard({ kind: 'resident' }, '2026-01-01').map((f) => f.code), ['BadNumber']);
  assert.deepEqual(checkCard(null, '2026-01-01'), []);
});
