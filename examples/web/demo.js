// The check-in page: reads the card on the reader through the Idmod reader
// service when the clerk presses Read card, by itself whenever a card is laid
// on the reader, and when the page opens with a card already there. It checks
// the card (validity, number), shows it in Chinese or English and prints a
// copy of both faces at card size. What a failed read leaves is no one's
// data: the previous guest's is cleared before every read, after every
// failure and after two idle minutes.
import { createClient, jpegDataUrl, checkCard } from '../../clients/js/idmod.js';
import { describeError } from './messages.js';
import { fieldEntries, holderName } from './fields.js';
import { LANGUAGES, formatField, formatToday, kindName, say } from './words.js';
import { fetchPrintFaces } from './printfaces.js';

const params = new URLSearchParams(location.search);

// The service listens on the loopback only; ?port=N picks its port when it
// is not the default, and nothing else about the address can be changed.
function serviceClient() {
  const port = Number(params.get('port'));
  if (Number.isInteger(port) && port > 0 && port < 65536) {
    return createClient({ baseUrl: `http://127.0.0.1:${port}` });
  }
  return createClient();
}

// How long a guest's details stay on a page nobody touches: two minutes,
// or ?idle=SECONDS (1 to 3600).
function idleMilliseconds() {
  const seconds = Number(params.get('idle'));
  return Number.isInteger(seconds) && seconds >= 1 && seconds <= 3600 ? seconds * 1000 : 120000;
}

const LANGUAGE_KEY = 'idmod-desk-language';

function startLanguage() {
  const asked = params.get('lang');
  if (LANGUAGES.includes(asked)) return asked;
  try {
    const kept = localStorage.getItem(LANGUAGE_KEY);
    if (LANGUAGES.includes(kept)) return kept;
  } catch {
    // Storage may be refused; Chinese then.
  }
  return 'zh';
}

const client = serviceClient();
const IDLE_MS = idleMilliseconds();
const $ = (id) => document.getElementById(id);

const state = {
  lang: startLanguage(),
  card: null,
  findings: [],
  printFaces: null,
  details: false,
  // What the message line says: a page text (naming the card's kind), or a failure.
  message: { key: 'prompt' },
  service: null,
  serviceError: null,
};

// Counts what the page shows: an answer that comes back after a newer read
// or event has started is dropped, so it never paints over a newer guest.
let generation = 0;
// Whether a read is under way, and the generation the clerk last asked a read for: a read asked
// while an older one is still under way (one a placement has since overtaken) follows that one,
// as the service reads one card at a time.
let reading = false;
let readFor = 0;
let idleTimer = 0;

function renderStatic() {
  const lang = state.lang;
  document.documentElement.lang = lang === 'zh' ? 'zh-CN' : 'en';
  document.title = say(lang, 'title');
  for (const e of document.querySelectorAll('[data-say]')) e.textContent = say(lang, e.dataset.say);
  for (const e of document.querySelectorAll('[data-say-alt]')) e.alt = say(lang, e.dataset.sayAlt);
  for (const e of document.querySelectorAll('[data-say-title]')) e.title = say(lang, e.dataset.sayTitle);
  for (const e of document.querySelectorAll('[data-say-label]')) e.setAttribute('aria-label', say(lang, e.dataset.sayLabel));
  $('lang-switch').lang = lang === 'zh' ? 'en' : 'zh-CN';
  $('details-toggle').textContent = say(lang, state.details ? 'hideDetails' : 'showDetails');
  $('details-toggle').setAttribute('aria-expanded', String(state.details));
}

function renderMessage() {
  const m = state.message;
  // Words are made when shown, so that a switch of language changes them too.
  const params = m.card ? { kind: kindName(state.lang, m.card) } : m.params;
  const text = m.error ? describeError(m.error, state.lang) : say(state.lang, m.key, params);
  $('message').textContent = text;
  $('message').classList.toggle('error', Boolean(m.error));
  // A failure's code stays beside its sentence, for the clerk to read out to IT support.
  $('message-code').textContent = m.error ? (m.error.code ?? '?') : '';
}

function renderServiceStatus() {
  const s = state.service;
  let text;
  if (state.serviceError) text = describeError(state.serviceError, state.lang);
  else if (!s) text = say(state.lang, 'connecting');
  else if (s.reader.port === null) text = say(state.lang, 'serviceNoReader', { version: s.service.version });
  else text = say(state.lang, 'serviceReady', { version: s.service.version, port: s.reader.port });
  $('service-status').textContent = text;
  $('service-status').classList.toggle('down', Boolean(state.serviceError));
}

// The fields each finding is about, marked in the table beside the warning.
const FLAGGED_FIELDS = {
  Expired: ['EndDate'],
  ExpiresSoon: ['EndDate'],
  NotYetValid: ['StartDate'],
  BadCheckDigit: ['PeopleIDCode'],
  BadNumber: ['PeopleIDCode'],
  BirthDateMismatch: ['PeopleIDCode', 'PeopleBirthday'],
  SexMismatch: ['PeopleIDCode', 'PeopleSex'],
};

function row(label, value, detail, flagged) {
  const tr = document.createElement('tr');
  tr.classList.toggle('detail', detail);
  tr.classList.toggle('flagged', flagged);
  const th = document.createElement('th');
  th.scope = 'row';
  th.textContent = label;
  const td = document.createElement('td');
  td.textContent = value;
  tr.append(th, td);
  return tr;
}

function renderCard() {
  const { card, lang } = state;
  $('card').hidden = !card;
  $('print').disabled = !card;
  $('card').classList.toggle('show-details', state.details);
  const list = $('finding-list');
  list.replaceChildren(
    ...state.findings.map((f) => {
      const li = document.createElement('li');
      li.dataset.code = f.code;
      li.textContent = f[lang];
      return li;
    }),
  );
  $('findings').hidden = state.findings.length === 0;
  renderSheet();
  if (!card) {
    $('holder-name').textContent = '';
    $('card-title').textContent = '';
    $('fields').tBodies[0].replaceChildren();
    for (const id of ['photo', 'face-front', 'face-back']) $(id).removeAttribute('src');
    return;
  }
  $('holder-name').textContent = holderName(card.fields);
  $('card-title').textContent = kindName(lang, card);
  const flagged = new Set(state.findings.flatMap((f) => FLAGGED_FIELDS[f.code] ?? []));
  const rows = [];
  for (const e of fieldEntries(card.kind, card.fields)) {
    // An empty field (no appended address) says nothing to the clerk.
    if (e.value === '') continue;
    // The nationality with its three-letter code, as the card itself prints it;
    // the English name whole, though the card keeps its end in a field of its own.
    let value = formatField(lang, e.name, e.value);
    if (e.name === 'PeopleName' && card.kind === 'foreign-new') value = holderName(card.fields).trim();
    if (e.name === 'PeopleNation' && card.fields.NationalityCode) value = `${value} / ${card.fields.NationalityCode}`;
    rows.push(row(e[lang], value, e.detail, flagged.has(e.name)));
  }
  $('fields').tBodies[0].replaceChildren(...rows);
  setPicture('photo', card.photo);
  setPicture('face-front', card.faces?.front);
  setPicture('face-back', card.faces?.back);
}

function setPicture(id, base64) {
  if (base64) $(id).src = jpegDataUrl(base64);
  else $(id).removeAttribute('src');
}

// The copy sheet that only the print view shows: both faces at card size,
// today's date and the "for" line.
function renderSheet() {
  const sheet = $('copy-sheet');
  const { card, printFaces } = state;
  const faces = printFaces ?? card?.faces ?? null;
  sheet.classList.toggle('empty', !faces);
  sheet.dataset.faces = !faces ? '' : printFaces ? 'print' : 'catalogue';
  setPicture('sheet-front', faces?.front);
  setPicture('sheet-back', faces?.back);
  $('sheet-date').textContent = formatToday(state.lang);
  $('sheet-for').textContent = $('copy-for').value.trim();
}

function render() {
  renderStatic();
  renderMessage();
  renderServiceStatus();
  renderCard();
}

function setMessage(key, params) {
  state.message = { key, params };
  renderMessage();
}

function clearGuest() {
  clearTimeout(idleTimer);
  state.card = null;
  state.findings = [];
  state.printFaces = null;
  // The purpose on the "for" line is the desk's, not the guest's: it stays.
  renderCard();
}

function armIdleTimer() {
  clearTimeout(idleTimer);
  if (!state.card) return;
  idleTimer = setTimeout(() => {
    ++generation;
    clearGuest();
    setMessage('idleCleared');
  }, IDLE_MS);
}

// The page's own request for the faces for print while the service draws them: a read waits for
// it, as the service, drawing one thing at a time, would answer the read busy for as long.
let drawingFaces = null;

async function loadPrintFaces(mine) {
  const drawing = fetchPrintFaces(client.baseUrl).catch(() => null);
  drawingFaces = drawing;
  const faces = await drawing;
  if (drawingFaces === drawing) drawingFaces = null;
  if (mine !== generation || !faces) return;
  state.printFaces = faces;
  renderSheet();
}

function showCard(card) {
  const mine = generation;
  state.card = card;
  state.findings = checkCard(card, new Date());
  state.printFaces = null;
  renderCard();
  state.message = { key: state.findings.length ? 'cardReadWarnings' : 'cardRead', card };
  renderMessage();
  armIdleTimer();
  if (card.faces) loadPrintFaces(mine);
}

function showFailure(error) {
  clearGuest();
  state.message = { error };
  renderMessage();
}

function readNow() {
  // The read under way answers this press already.
  if (reading && readFor === generation) return;
  readFor = ++generation;
  clearGuest();
  setMessage('reading');
  $('read').disabled = true;
  if (!reading) readUntilAnswered();
}

async function readUntilAnswered() {
  reading = true;
  try {
    for (;;) {
      const mine = readFor;
      await readOnce(mine);
      // Asked again while that one was under way, and no placement has overtaken the asking since.
      if (readFor === mine || readFor !== generation) return;
    }
  } finally {
    reading = false;
    $('read').disabled = false;
  }
}

async function readOnce(mine) {
  while (drawingFaces) {
    await drawingFaces;
    if (mine !== generation) return;
  }
  for (let attempt = 0; ; attempt++) {
    try {
      const card = await client.readCard({ faces: true });
      if (mine === generation) showCard(card);
      return;
    } catch (error) {
      // The service may be busy a moment with the same card: its own read of a placement, or the
      // faces for print it draws after a read. Only a service busy for seconds is a failure.
      if (error?.code === 'Busy' && attempt < 6 && mine === generation) {
        await new Promise((resolve) => setTimeout(resolve, 500));
        if (mine !== generation) return;
        continue;
      }
      if (mine === generation) showFailure(error);
      return;
    }
  }
}

async function showServiceStatus() {
  try {
    state.service = await client.status();
    state.serviceError = null;
  } catch (error) {
    state.serviceError = error;
  }
  renderServiceStatus();
  return state.service && !state.serviceError ? state.service : null;
}

function setLanguage(lang) {
  state.lang = lang;
  try {
    localStorage.setItem(LANGUAGE_KEY, lang);
  } catch {
    // The choice then lasts as long as the page.
  }
  render();
}

function toggleDetails() {
  state.details = !state.details;
  renderStatic();
  renderCard();
}

function printCopy() {
  if (!state.card) return;
  renderSheet();
  window.print();
}

$('read').addEventListener('click', () => readNow());
$('print').addEventListener('click', printCopy);
$('clear').addEventListener('click', () => {
  ++generation;
  clearGuest();
  setMessage('cleared');
});
$('details-toggle').addEventListener('click', toggleDetails);
$('lang-switch').addEventListener('click', () => setLanguage(state.lang === 'zh' ? 'en' : 'zh'));
$('copy-for').addEventListener('input', () => {
  $('sheet-for').textContent = $('copy-for').value.trim();
});
window.addEventListener('beforeprint', renderSheet);

// Keys for a clerk who keeps the hands on the keyboard; none while typing in the "for" line.
document.addEventListener('keydown', (event) => {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const typing = event.target instanceof HTMLInputElement || event.target instanceof HTMLTextAreaElement;
  if (typing) {
    if (event.key === 'Escape') event.target.blur();
    return;
  }
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  const actions = {
    r: () => readNow(),
    p: printCopy,
    d: toggleDetails,
    l: () => setLanguage(state.lang === 'zh' ? 'en' : 'zh'),
    Escape: () => $('clear').click(),
  };
  if (!Object.hasOwn(actions, key)) return;
  event.preventDefault();
  actions[key]();
});

// Anything the clerk does keeps the guest on the page for another two minutes.
for (const name of ['keydown', 'pointerdown', 'input']) {
  document.addEventListener(name, () => armIdleTimer(), { passive: true });
}

// Whether the page hears placements now, for people and for the page's tests.
function setListening(listening) {
  $('service-status').dataset.listening = String(listening);
}

client.onCard((event) => {
  switch (event.type) {
    case 'connected':
      setListening(true);
      if (state.serviceError) showServiceStatus();
      break;
    case 'card-placed':
      ++generation;
      clearGuest();
      setMessage('placed');
      break;
    case 'card-read':
      ++generation;
      showCard(event.card);
      break;
    case 'card-removed':
      setMessage('removed');
      break;
    case 'error':
      if (event.error.code === 'ServiceUnreachable' || event.error.httpStatus === 403) {
        // The connection, not a read: what is on the page stays.
        setListening(false);
        state.serviceError = event.error;
        renderServiceStatus();
      } else {
        ++generation;
        showFailure(event.error);
      }
      break;
  }
});

render();
// The card already on the reader when the page opens is shown at once.
showServiceStatus().then((status) => {
  if (status?.cardPresent && !state.card && !reading) readNow();
});
