// Checks a front desk makes on a read card: its period of validity, and its
// identity or card number against the rules of its kind (ISO 7064 MOD 11-2
// check digit, the birth date and sex it carries, what its leading digits
// say). Each finding has a stable code and words in Chinese and English.
// The Python package's idmod.checks makes the same checks with the same words.

/** The codes of the findings, stable for programs. */
export const FINDING_CODES = Object.freeze({
  Expired: 'Expired',
  ExpiresSoon: 'ExpiresSoon',
  NotYetValid: 'NotYetValid',
  BadCheckDigit: 'BadCheckDigit',
  BirthDateMismatch: 'BirthDateMismatch',
  SexMismatch: 'SexMismatch',
  BadNumber: 'BadNumber',
});

/** How many days before its last day of validity a card is said to expire soon. */
export const EXPIRES_SOON_DAYS = 30;

/** The end date of a card valid without end. */
export const WITHOUT_END = '长期';

/**
 * @typedef {object} Finding
 * @property {string} code one of FINDING_CODES
 * @property {string} zh the finding in Chinese, for the clerk
 * @property {string} en the finding in English
 */

// Provinces, autonomous regions and municipalities (the first two digits of
// an administrative division code).
const PROVINCES = new Set(['11', '12', '13', '14', '15', '21', '22', '23', '31', '32', '33', '34', '35',
  '36', '37', '41', '42', '43', '44', '45', '46', '50', '51', '52', '53', '54', '61', '62', '63', '64',
  '65', '71']);

// A residence permit's number begins with the code of the holder's home region;
// the pass number says which: H for Hong Kong, M for Macao, eight digits for Taiwan.
const PERMIT_REGIONS = [
  { prefix: '810000', pass: /^H/, zh: '香港', en: 'Hong Kong' },
  { prefix: '820000', pass: /^M/, zh: '澳门', en: 'Macao' },
  { prefix: '830000', pass: /^\d{8}$/, zh: '台湾', en: 'Taiwan' },
];

// ISO 3166-1: three-letter code and numeric code. The new foreign card's
// number carries its holder's nationality as the numeric code.
const COUNTRY_NUMBERS = new Map(
  (
  'ABW533 AFG004 AGO024 AIA660 ALA248 ALB008 AND020 ARE784 ARG032 ARM051 ASM016 ATA010 ATF260 ' +
  'ATG028 AUS036 AUT040 AZE031 BDI108 BEL056 BEN204 BES535 BFA854 BGD050 BGR100 BHR048 BHS044 ' +
  'BIH070 BLM652 BLR112 BLZ084 BMU060 BOL068 BRA076 BRB052 BRN096 BTN064 BVT074 BWA072 CAF140 ' +
  'CAN124 CCK166 CHE756 CHL152 CHN156 CIV384 CMR120 COD180 COG178 COK184 COL170 COM174 CPV132 ' +
  'CRI188 CUB192 CUW531 CXR162 CYM136 CYP196 CZE203 DEU276 DJI262 DMA212 DNK208 DOM214 DZA012 ' +
  'ECU218 EGY818 ERI232 ESH732 ESP724 EST233 ETH231 FIN246 FJI242 FLK238 FRA250 FRO234 FSM583 ' +
  'GAB266 GBR826 GEO268 GGY831 GHA288 GIB292 GIN324 GLP312 GMB270 GNB624 GNQ226 GRC300 GRD308 ' +
  'GRL304 GTM320 GUF254 GUM316 GUY328 HKG344 HMD334 HND340 HRV191 HTI332 HUN348 IDN360 IMN833 ' +
  'IND356 IOT086 IRL372 IRN364 IRQ368 ISL352 ISR376 ITA380 JAM388 JEY832 JOR400 JPN392 KAZ398 ' +
  'KEN404 KGZ417 KHM116 KIR296 KNA659 KOR410 KWT414 LAO418 LBN422 LBR430 LBY434 LCA662 LIE438 ' +
  'LKA144 LSO426 LTU440 LUX442 LVA428 MAC446 MAF663 MAR504 MCO492 MDA498 MDG450 MDV462 MEX484 ' +
  'MHL584 MKD807 MLI466 MLT470 MMR104 MNE499 MNG496 MNP580 MOZ508 MRT478 MSR500 MTQ474 MUS480 ' +
  'MWI454 MYS458 MYT175 NAM516 NCL540 NER562 NFK574 NGA566 NIC558 NIU570 NLD528 NOR578 NPL524 ' +
  'NRU520 NZL554 OMN512 PAK586 PAN591 PCN612 PER604 PHL608 PLW585 PNG598 POL616 PRI630 PRK408 ' +
  'PRT620 PRY600 PSE275 PYF258 QAT634 REU638 ROU642 RUS643 RWA646 SAU682 SDN729 SEN686 SGP702 ' +
  'SGS239 SHN654 SJM744 SLB090 SLE694 SLV222 SMR674 SOM706 SPM666 SRB688 SSD728 STP678 SUR740 ' +
  'SVK703 SVN705 SWE752 SWZ748 SXM534 SYC690 SYR760 TCA796 TCD148 TGO768 THA764 TJK762 TKL772 ' +
  'TKM795 TLS626 TON776 TTO780 TUN788 TUR792 TUV798 TWN158 TZA834 UGA800 UKR804 UMI581 URY858 ' +
  'USA840 UZB860 VAT336 VCT670 VEN862 VGB092 VIR850 VNM704 VUT548 WLF876 WSM882 YEM887 ZAF710 ' +
  'ZMB894 ZWE716 '
  )
    .trim()
    .split(/\s+/)
    .map((entry) => [entry.slice(0, 3), entry.slice(3)]),
);

const WEIGHTS = [7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2];
const CHECK_CHARACTERS = '10X98765432';

/**
 * The ISO 7064 MOD 11-2 check character of the first 17 digits.
 * @param {string} digits17
 * @returns {string} "0" to "9" or "X"
 */
export function checkCharacter(digits17) {
  let sum = 0;
  for (let i = 0; i < 17; i++) sum += Number(digits17[i]) * WEIGHTS[i];
  return CHECK_CHARACTERS[sum % 11];
}

const MONTHS_EN = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
  'October', 'November', 'December'];

// A day as a count of days, from "YYYYMMDD"; null when it is no calendar date.
function dayNumber(text) {
  const m = /^(\d{4})(\d{2})(\d{2})$/.exec(String(text ?? '').trim());
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const t = Date.UTC(y, mo - 1, d);
  const back = new Date(t);
  if (back.getUTCFullYear() !== y || back.getUTCMonth() !== mo - 1 || back.getUTCDate() !== d) return null;
  return t / 86400000;
}

function todayNumber(today) {
  if (today === undefined || today === null) today = new Date();
  if (today instanceof Date) {
    if (Number.isNaN(today.getTime())) throw new TypeError('checkCard: today is an invalid Date');
    return Date.UTC(today.getFullYear(), today.getMonth(), today.getDate()) / 86400000;
  }
  const day = dayNumber(String(today).replace(/-/g, ''));
  if (day === null) throw new TypeError(`checkCard: today must be a Date or "YYYY-MM-DD", not ${today}`);
  return day;
}

function dateWords(day) {
  const d = new Date(day * 86400000);
  const [y, m, dd] = [d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate()];
  return { zh: `${y}年${m + 1}月${dd}日`, en: `${dd} ${MONTHS_EN[m]} ${y}` };
}

function finding(code, zh, en) {
  return { code, zh, en };
}

function validityFindings(fields, today) {
  const found = [];
  const start = dayNumber(fields.StartDate);
  const endText = String(fields.EndDate ?? '').trim();
  const end = endText === WITHOUT_END ? null : dayNumber(endText);
  if (start !== null && start > today) {
    const w = dateWords(start);
    found.push(finding('NotYetValid', `证件尚未生效：有效期自${w.zh}起。`, `The card is not valid yet: it is valid from ${w.en}.`));
  }
  if (end !== null && end < today) {
    const w = dateWords(end);
    found.push(finding('Expired', `证件已过期：有效期至${w.zh}。`, `The card has expired: it was valid until ${w.en}.`));
  } else if (end !== null && end - today <= EXPIRES_SOON_DAYS) {
    const w = dateWords(end);
    const days = end - today;
    found.push(
      days === 0
        ? finding('ExpiresSoon', `证件今天（${w.zh}）到期。`, `The card expires today, ${w.en}.`)
        : finding('ExpiresSoon', `证件将在${days}天后到期：有效期至${w.zh}。`,
          `The card expires in ${days} day${days === 1 ? '' : 's'}: it is valid until ${w.en}.`),
    );
  }
  return found;
}

function badNumber(zh, en) {
  return finding('BadNumber', zh, en);
}

// What the birth date, sex and check character of an 18-character number
// say against the card's own fields. `label` names the number in both languages.
function eighteenFindings(number, fields, label) {
  const found = [];
  const expected = checkCharacter(number);
  if (number[17] !== expected) {
    found.push(finding('BadCheckDigit', `${label.zh}的校验码不对：${number}末位应为${expected}。`,
      `The ${label.en}'s check digit is wrong: ${number} should end in ${expected}.`));
  }
  found.push(...birthFindings(number.slice(6, 14), fields, label));
  const sex = String(fields.PeopleSex ?? '').trim();
  const odd = Number(number[16]) % 2 === 1;
  if ((sex === '男' && !odd) || (sex === '女' && odd)) {
    found.push(finding('SexMismatch', `${label.zh}第17位表示${odd ? '男' : '女'}性，与证件上的性别（${sex}）不符。`,
      `The ${label.en} says ${odd ? 'male' : 'female'} (its 17th digit) but the card says ${sex === '男' ? 'male' : 'female'}.`));
  }
  return found;
}

// The birth date the number carries (YYYYMMDD, or YYMMDD on the old foreign
// card) against the card's birth date field.
function birthFindings(carried, fields, label) {
  const isDate = carried.length === 8
    ? dayNumber(carried) !== null
    : dayNumber(`19${carried}`) !== null || dayNumber(`20${carried}`) !== null;
  if (!isDate) {
    return [badNumber(`${label.zh}中的出生日期（${carried}）不是有效日期。`,
      `The ${label.en} carries a birth date (${carried}) that is no date.`)];
  }
  const birth = String(fields.PeopleBirthday ?? '').trim();
  if (dayNumber(birth) === null || birth.endsWith(carried)) return [];
  return [finding('BirthDateMismatch', `${label.zh}中的出生日期（${carried}）与证件上的出生日期（${birth}）不符。`,
    `The ${label.en} carries the birth date ${carried}, the card says ${birth}.`)];
}

const ID_NUMBER = { zh: '公民身份号码', en: 'identity number' };
const CARD_NUMBER = { zh: '证件号码', en: 'card number' };

function residentFindings(number, fields) {
  if (!/^\d{17}[\dX]$/.test(number)) {
    return [badNumber(`公民身份号码应为17位数字加一位校验码（数字或X），此卡为“${number}”。`,
      `An identity number is 17 digits and a check digit (a digit or X); this card has "${number}".`)];
  }
  if (!PROVINCES.has(number.slice(0, 2))) {
    return [badNumber(`公民身份号码的前两位（${number.slice(0, 2)}）不是省级行政区划代码。`,
      `The identity number's first two digits (${number.slice(0, 2)}) name no province.`)];
  }
  return eighteenFindings(number, fields, ID_NUMBER);
}

function permitFindings(number, fields) {
  if (!/^\d{17}[\dX]$/.test(number)) {
    return [badNumber(`公民身份号码应为17位数字加一位校验码（数字或X），此卡为“${number}”。`,
      `An identity number is 17 digits and a check digit (a digit or X); this card has "${number}".`)];
  }
  const region = PERMIT_REGIONS.find((r) => number.startsWith(r.prefix));
  if (!region) {
    return [badNumber(`居住证的公民身份号码应以810000（香港）、820000（澳门）或830000（台湾）开头，此卡为${number.slice(0, 6)}。`,
      `A residence permit's identity number begins with 810000 (Hong Kong), 820000 (Macao) or 830000 (Taiwan); this card's begins with ${number.slice(0, 6)}.`)];
  }
  const found = [];
  const pass = String(fields.PassCheckID ?? '').trim();
  const passRegion = PERMIT_REGIONS.find((r) => r.pass.test(pass));
  if (passRegion && passRegion !== region) {
    found.push(badNumber(`公民身份号码（${region.prefix}，${region.zh}）与通行证号码（${pass}，${passRegion.zh}）不符。`,
      `The identity number (${region.prefix}, ${region.en}) and the pass number (${pass}, ${passRegion.en}) name different regions.`));
  }
  return [...found, ...eighteenFindings(number, fields, ID_NUMBER)];
}

function foreignNewFindings(number, fields) {
  if (!/^9\d{16}[\dX]$/.test(number)) {
    return [badNumber(`新版外国人永久居留身份证号码应为9开头的17位数字加一位校验码，此卡为“${number}”。`,
      `A new foreign permanent-resident card's number is 17 digits beginning with 9 and a check digit; this card has "${number}".`)];
  }
  const found = [];
  if (!PROVINCES.has(number.slice(1, 3))) {
    found.push(badNumber(`证件号码第2、3位（${number.slice(1, 3)}）不是省级行政区划代码。`,
      `The card number's second and third digits (${number.slice(1, 3)}) name no province.`));
  }
  const nationality = String(fields.NationalityCode ?? '').trim().toUpperCase();
  const numeric = COUNTRY_NUMBERS.get(nationality);
  if (numeric !== undefined && number.slice(3, 6) !== numeric) {
    found.push(badNumber(`证件号码第4至6位（${number.slice(3, 6)}）与国籍${nationality}（${numeric}）不符。`,
      `The card number's 4th to 6th digits (${number.slice(3, 6)}) do not match the nationality ${nationality} (${numeric}).`));
  }
  return [...found, ...eighteenFindings(number, fields, CARD_NUMBER)];
}

function foreignOldFindings(number, fields) {
  if (!/^[A-Z]{3}\d{12}$/.test(number)) {
    return [badNumber(`旧版外国人永久居留证号码应为3个字母的国籍代码加12位数字，此卡为“${number}”。`,
      `An old foreign permanent-resident card's number is a three-letter nationality code and 12 digits; this card has "${number}".`)];
  }
  const found = [];
  const nationality = String(fields.NationalityCode ?? '').trim().toUpperCase();
  if (/^[A-Z]{3}$/.test(nationality) && number.slice(0, 3) !== nationality) {
    found.push(badNumber(`证件号码的国籍代码（${number.slice(0, 3)}）与证件上的国籍代码（${nationality}）不符。`,
      `The card number's nationality code (${number.slice(0, 3)}) is not the card's nationality code (${nationality}).`));
  }
  return [...found, ...birthFindings(number.slice(7, 13), fields, CARD_NUMBER)];
}

const NUMBER_RULES = {
  resident: residentFindings,
  permit: permitFindings,
  'foreign-new': foreignNewFindings,
  'foreign-old': foreignOldFindings,
};

/**
 * The checks a desk makes on a read card: its validity on `today` and its
 * number against its own fields. An empty list: nothing to warn of.
 * @param {{kind: string, fields: Object<string, string|number>}} card as
 *   readCard() or a "card-read" event gives it
 * @param {Date|string} [today] the day to check against (a Date, read as a
 *   local calendar day, or "YYYY-MM-DD"); default: today
 * @returns {Finding[]}
 */
export function checkCard(card, today) {
  const fields = card?.fields ?? {};
  const found = validityFindings(fields, todayNumber(today));
  const rule = NUMBER_RULES[card?.kind];
  if (rule) found.push(...rule(String(fields.PeopleIDCode ?? '').trim(), fields));
  return found;
}
