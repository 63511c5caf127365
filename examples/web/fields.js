// The fields of each card kind in the order the card shows them, with a label
// for people; the names are those of the service's "fields" object.

const RESIDENT = [
  ['PeopleName', 'Name'],
  ['PeopleSex', 'Sex'],
  ['PeopleNation', 'Nation'],
  ['NationCode', 'Nation code'],
  ['PeopleBirthday', 'Birth date'],
  ['PeopleAddress', 'Address'],
  ['PeopleIDCode', 'Identity number'],
  ['Department', 'Issuing authority'],
  ['StartDate', 'Valid from'],
  ['EndDate', 'Valid to'],
  ['NewAppMsg', 'Appended address'],
];

const FOREIGN_OLD = [
  ['PeopleName', 'English name'],
  ['ChineseName', 'Chinese name'],
  ['PeopleSex', 'Sex'],
  ['PeopleNation', 'Nationality'],
  ['NationalityCode', 'Nationality code'],
  ['PeopleBirthday', 'Birth date'],
  ['PeopleIDCode', 'Card number'],
  ['Department', 'Authority code'],
  ['StartDate', 'Valid from'],
  ['EndDate', 'Valid to'],
  ['CertVersion', 'Card version'],
];

const PERMIT = [
  ['PeopleName', 'Name'],
  ['PeopleSex', 'Sex'],
  ['PeopleBirthday', 'Birth date'],
  ['PeopleAddress', 'Address'],
  ['PeopleIDCode', 'Identity number'],
  ['Department', 'Issuing authority'],
  ['StartDate', 'Valid from'],
  ['EndDate', 'Valid to'],
  ['PassCheckID', 'Pass number'],
];

const FOREIGN_NEW = [
  ['PeopleName', 'English name'],
  ['StandbyEName', 'English name, continued'],
  ['ChineseName', 'Chinese name'],
  ['PeopleSex', 'Sex'],
  ['PeopleNation', 'Nationality'],
  ['NationalityCode', 'Nationality code'],
  ['PeopleBirthday', 'Birth date'],
  ['PeopleIDCode', 'Card number'],
  ['StartDate', 'Valid from'],
  ['EndDate', 'Valid to'],
  ['OldIDCardNumber', 'Old card number'],
];

// Fields every kind may carry beside its own.
const COMMON = [
  ['IssuesNum', 'Issue count'],
  ['SexCode', 'Sex code'],
  ['CertType', 'Card type letter'],
];

const BY_KIND = {
  resident: RESIDENT,
  'foreign-old': FOREIGN_OLD,
  permit: PERMIT,
  'foreign-new': FOREIGN_NEW,
};

/**
 * The card's fields as [label, value] rows: the kind's own in card order,
 * then the common ones that hold something, then any the page has no label
 * for, by their names.
 * @param {string} kind
 * @param {Object<string, string|number>} fields
 * @returns {Array<[string, string]>}
 */
export function fieldRows(kind, fields) {
  const own = BY_KIND[kind] ?? [];
  const rows = [];
  const seen = new Set();
  for (const [name, label] of [...own, ...COMMON]) {
    if (seen.has(name) || !Object.hasOwn(fields, name)) continue;
    seen.add(name);
    // A common field the kind leaves empty (the resident card's type letter) says nothing.
    if (fields[name] === '' && !own.some(([n]) => n === name)) continue;
    rows.push([label, String(fields[name])]);
  }
  for (const [name, value] of Object.entries(fields)) {
    if (!seen.has(name)) rows.push([name, String(value)]);
  }
  return rows;
}

/**
 * The holder's name as the page heads the card with it.
 * @param {Object<string, string|number>} fields
 */
export function holderName(fields) {
  const english = [fields.PeopleName, fields.StandbyEName].filter(Boolean).join('');
  return String(english || fields.ChineseName || '');
}
