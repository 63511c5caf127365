// The demo page: reads the card on the reader through the Idmod reader
// service when the clerk presses Read card, and by itself whenever a card is
// laid on the reader. What a failed read leaves is no one's data: the
// previous guest's is cleared before every read and after every failure.
import { createClient, jpegDataUrl } from '../../clients/js/idmod.js';
import { describeError } from './messages.js';
import { fieldRows, holderName } from './fields.js';

// The service listens on the loopback only; ?port=N picks its port when it
// is not the default, and nothing else about the address can be changed.
function serviceClient() {
  const port = Number(new URLSearchParams(location.search).get('port'));
  if (Number.isInteger(port) && port > 0 && port < 65536) {
    return createClient({ baseUrl: `http://127.0.0.1:${port}` });
  }
  return createClient();
}

const client = serviceClient();
const $ = (id) => document.getElementById(id);
const readButton = $('read');

// Counts what the page shows: an answer that comes back after a newer read
// or event has started is dropped, so it never paints over a newer guest.
let generation = 0;

// A failure's code stays beside its sentence, for the clerk to read out to IT support.
function setMessage(text, code = '') {
  $('message').textContent = text;
  $('message').classList.toggle('error', code !== '');
  $('message-code').textContent = code;
}

function clearCard() {
  $('card').hidden = true;
  $('holder-name').textContent = '';
  $('card-title').textContent = '';
  $('fields').tBodies[0].replaceChildren();
  for (const id of ['photo', 'face-front', 'face-back']) $(id).removeAttribute('src');
}

function showCard(card) {
  clearCard();
  $('holder-name').textContent = holderName(card.fields);
  $('card-title').textContent = card.title;
  const rows = fieldRows(card.kind, card.fields).map(([label, value]) => {
    const row = document.createElement('tr');
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = label;
    const td = document.createElement('td');
    td.textContent = value;
    row.append(th, td);
    return row;
  });
  $('fields').tBodies[0].replaceChildren(...rows);
  if (card.photo) $('photo').src = jpegDataUrl(card.photo);
  if (card.faces?.front) $('face-front').src = jpegDataUrl(card.faces.front);
  if (card.faces?.back) $('face-back').src = jpegDataUrl(card.faces.back);
  $('card').hidden = false;
  setMessage(`${card.title} read.`);
}

function showFailure(error) {
  clearCard();
  setMessage(describeError(error), error?.code ?? '?');
}

async function readNow() {
  const mine = ++generation;
  clearCard();
  setMessage('Reading the card…');
  readButton.disabled = true;
  try {
    const card = await client.readCard({ faces: true });
    if (mine === generation) showCard(card);
  } catch (error) {
    if (mine === generation) showFailure(error);
  } finally {
    readButton.disabled = false;
  }
}

function setServiceStatus(text, down) {
  $('service-status').textContent = text;
  $('service-status').classList.toggle('down', down);
}

async function showServiceStatus() {
  try {
    const s = await client.status();
    const reader = s.reader.port === null ? 'no reader found yet' : `reader on port ${s.reader.port}`;
    setServiceStatus(`Reader service ${s.service.version}, ${reader}.`, false);
  } catch (error) {
    setServiceStatus(describeError(error), true);
  }
}

readButton.addEventListener('click', readNow);

// Whether the page hears placements now, for people and for the page's tests.
function setListening(listening) {
  $('service-status').dataset.listening = String(listening);
}

client.onCard((event) => {
  switch (event.type) {
    case 'connected':
      setListening(true);
      if ($('service-status').classList.contains('down')) showServiceStatus();
      break;
    case 'card-placed':
      ++generation;
      clearCard();
      setMessage('Card laid on the reader: reading it…');
      break;
    case 'card-read':
      ++generation;
      showCard(event.card);
      break;
    case 'card-removed':
      setMessage('The card was taken off the reader.');
      break;
    case 'error':
      if (event.error.code === 'ServiceUnreachable' || event.error.httpStatus === 403) {
        // The connection, not a read: what is on the page stays.
        setListening(false);
        setServiceStatus(describeError(event.error), true);
      } else {
        ++generation;
        showFailure(event.error);
      }
      break;
  }
});

showServiceStatus();
