// The page's own words in Chinese (the desk's language) and English, the
// kinds' names, the sex in both languages and dates as each locale writes them.

export const LANGUAGES = ['zh', 'en'];

/** The page's words by key; `{name}` in a text is filled in by say(). */
export const PAGE_WORDS = Object.freeze({
  zh: {
    title: '宾客登记',
    switchLanguage: 'English',
    switchLanguageLabel: 'Switch the page to English',
    read: '读卡',
    print: '打印复印件',
    clear: '清除',
    showDetails: '显示详情',
    hideDetails: '隐藏详情',
    keys: '快捷键：R 读卡，P 打印复印件，D 详情，L 切换语言，Esc 清除',
    connecting: '正在连接读卡服务…',
    serviceReady: '读卡服务 {version}，读卡器在端口 {port}。',
    serviceNoReader: '读卡服务 {version}，尚未找到读卡器。',
    prompt: '请把宾客的证件放在读卡器上：证件放好后会自动读取，也可以按“读卡”。',
    reading: '正在读卡…',
    placed: '证件已放在读卡器上：正在读取…',
    cardRead: '已读出{kind}。',
    cardReadWarnings: '已读出{kind}，请注意下面的提示。',
    removed: '证件已从读卡器上取走。',
    idleCleared: '两分钟无操作，已清除上一位宾客的信息。',
    cleared: '已清除宾客信息。',
    checksTitle: '请注意',
    photo: '照片',
    front: '正面',
    back: '背面',
    faces: '证件正反面',
    printNote: '打印复印件：按 P 或“打印复印件”，在打印对话框中选 A4、缩放 100%（或“另存为 PDF”）。',
    sheetTitle: '证件复印件',
    sheetDate: '日期',
    sheetFor: '用途',
    sheetDateLabel: '日期：',
    sheetForLabel: '用途：',
    sheetEmpty: '没有可打印的证件：请先读卡。',
    withoutEnd: '长期',
    photoAlt: '证件上的持证人照片',
    frontAlt: '证件正面',
    backAlt: '证件背面',
    codeForSupport: '供 IT 支持参考的代码',
  },
  en: {
    title: 'Guest check-in',
    switchLanguage: '中文',
    switchLanguageLabel: '切换为中文',
    read: 'Read card',
    print: 'Print copy',
    clear: 'Clear',
    showDetails: 'Show details',
    hideDetails: 'Hide details',
    keys: 'Keys: R read, P print copy, D details, L language, Esc clear',
    connecting: 'Connecting to the card reader service…',
    serviceReady: 'Reader service {version}, reader on port {port}.',
    serviceNoReader: 'Reader service {version}, no reader found yet.',
    prompt: 'Lay the guest\'s card on the reader: it is read as soon as it lies there, or press Read card.',
    reading: 'Reading the card…',
    placed: 'Card laid on the reader: reading it…',
    cardRead: '{kind} read.',
    cardReadWarnings: '{kind} read: note the warnings below.',
    removed: 'The card was taken off the reader.',
    idleCleared: 'Nothing happened for two minutes: the previous guest\'s details were cleared.',
    cleared: 'The guest\'s details were cleared.',
    checksTitle: 'Please note',
    photo: 'Photo',
    front: 'Front',
    back: 'Back',
    faces: 'Both faces of the card',
    printNote: 'Print copy: press P or Print copy, and choose A4 at 100 % scale in the print dialog (or "Save as PDF").',
    sheetTitle: 'Copy of identity document',
    sheetDate: 'Date',
    sheetFor: 'For',
    sheetDateLabel: 'Date: ',
    sheetForLabel: 'For: ',
    sheetEmpty: 'No card to print: read a card first.',
    withoutEnd: '长期 (no end date)',
    photoAlt: 'The holder\'s photo on the card',
    frontAlt: 'Front face of the card',
    backAlt: 'Back face of the card',
    codeForSupport: 'Code for IT support',
  },
});

/** Each card kind's name for people. */
export const KIND_NAMES = Object.freeze({
  zh: {
    resident: '居民身份证',
    'foreign-old': '外国人永久居留证（旧版）',
    permit: '港澳台居民居住证',
    'foreign-new': '外国人永久居留身份证',
  },
  en: {
    resident: 'Resident identity card',
    'foreign-old': 'Foreign permanent-resident card (old generation)',
    permit: 'Residence permit for Hong Kong, Macao and Taiwan residents',
    'foreign-new': 'Foreign permanent-resident card (new generation)',
  },
});

// The library's sex words ("男", "女", ...) in English.
const SEX_EN = { 男: 'Male', 女: 'Female', 未知: 'Unknown', 未说明: 'Not stated', 不详: 'Not known' };

/**
 * A page text with its `{name}` places filled in.
 * @param {'zh'|'en'} lang
 * @param {string} key
 * @param {Object<string, string|number>} [params]
 */
export function say(lang, key, params = {}) {
  const text = PAGE_WORDS[lang][key] ?? PAGE_WORDS.en[key] ?? key;
  return text.replace(/\{(\w+)\}/g, (m, name) => (Object.hasOwn(params, name) ? String(params[name]) : m));
}

/**
 * The kind's name for people; the service's own title for a kind the page does not know.
 * @param {'zh'|'en'} lang
 * @param {{kind: string, title?: string}} card
 */
export function kindName(lang, card) {
  return KIND_NAMES[lang][card.kind] ?? card.title ?? card.kind;
}

const LOCALES = { zh: 'zh-CN', en: 'en-GB' };

/**
 * A card date ("YYYYMMDD") as the locale writes it; "长期" as such; anything
 * else as it stands.
 * @param {'zh'|'en'} lang
 * @param {string} text
 */
export function formatCardDate(lang, text) {
  const value = String(text ?? '').trim();
  if (value === '长期') return say(lang, 'withoutEnd');
  const m = /^(\d{4})(\d{2})(\d{2})$/.exec(value);
  if (!m) return value;
  const date = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  if (date.getUTCMonth() !== Number(m[2]) - 1 || date.getUTCDate() !== Number(m[3])) return value;
  return new Intl.DateTimeFormat(LOCALES[lang], { dateStyle: 'long', timeZone: 'UTC' }).format(date);
}

/**
 * Today as the locale writes it, for the copy sheet.
 * @param {'zh'|'en'} lang
 * @param {Date} [now]
 */
export function formatToday(lang, now = new Date()) {
  return new Intl.DateTimeFormat(LOCALES[lang], { dateStyle: 'long' }).format(now);
}

const DATE_FIELDS = new Set(['PeopleBirthday', 'StartDate', 'EndDate']);

/**
 * A field's value as the page shows it: dates in the locale's way, the sex in
 * the page's language; everything else as the card holds it.
 * @param {'zh'|'en'} lang
 * @param {string} name the service's field name
 * @param {string|number} value
 */
export function formatField(lang, name, value) {
  if (DATE_FIELDS.has(name)) return formatCardDate(lang, value);
  if (name === 'PeopleSex' && lang === 'en') return SEX_EN[String(value)] ?? String(value);
  return String(value);
}
