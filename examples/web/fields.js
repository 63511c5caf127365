// The fields of each card kind in the order the card shows them, with a label
// for people in English and in Chinese; the names are those of the service's
// "fields" object. The kinds' own fields come from card-kinds.js, generated
// from the library's card-kind table.

import { CARD_KINDS } from './card-kinds.js';

// Fields every kind may carry beside its own.
const COMMON = [
  ['IssuesNum', 'Issue count', '签发次数'],
  ['SexCode', 'Sex code', '性别代码'],
  ['CertType', 'Card type letter', '证件类型标识'],
];

const BY_KIND = Object.fromEntries(
  CARD_KINDS.kinds.map((kind) => [kind.key, kind.fields.map((f) => [f.name, f.en, f.zh])]),
);

// Internal codes a clerk does not need: shown only behind the page's "details" toggle.
const DETAIL = new Set(['NationCode', 'SexCode', 'CertType', 'NationalityCode', 'CertVersion', 'IssuesNum',
  'OldIDCardNumber', 'StandbyEName']);

/**
 * @typedef {object} FieldEntry
 * @property {string} name the service's field name
 * @property {string} en the label in English (the name itself for a field the page has no label for)
 * @property {string} zh the label in Chinese
 * @property {string|number} value as the service gave it
 * @property {boolean} detail an internal code, for the details view only
 */

/**
 * The card's fields: the kind's own in card order, then the common ones that
 * hold something, then any the page has no label for, by their names.
 * @param {string} kind
 * @param {Object<string, string|number>} fields
 * @returns {FieldEntry[]}
 */
export function fieldEntries(kind, fields) {
  const own = BY_KIND[kind] ?? [];
  const entries = [];
  const seen = new Set();
  for (const [name, en, zh] of [...own, ...COMMON]) {
    if (seen.has(name) || !Object.hasOwn(fields, name)) continue;
    seen.add(name);
    // A common field the kind leaves empty (the resident card's type letter) says nothing.
    if (fields[name] === '' && !own.some(([n]) => n === name)) continue;
    entries.push({ name, en, zh, value: fields[name], detail: DETAIL.has(name) });
  }
  for (const [name, value] of Object.entries(fields)) {
    if (!seen.has(name)) entries.push({ name, en: name, zh: name, value, detail: true });
  }
  return entries;
}

/**
 * The card's fields as [English label, value] rows, in the order of fieldEntries.
 * @param {string} kind
 * @param {Object<string, string|number>} fields
 * @returns {Array<[string, string]>}
 */
export function fieldRows(kind, fields) {
  return fieldEntries(kind, fields).map((e) => [e.en, String(e.value)]);
}

/**
 * The holder's name as the page heads the card with it.
 * @param {Object<string, string|number>} fields
 */
export function holderName(fields) {
  const english = [fields.PeopleName, fields.StandbyEName].filter(Boolean).join('');
  return String(english || fields.ChineseName || '');
}
