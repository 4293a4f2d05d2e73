// The page: photos dropped or picked are read by frametick.js, one card each, a line
// per body, and the readings copied or saved as the command line prints them.
import { readPhotosTexts, bodySummary } from './frametick.js';

const $ = (id) => document.getElementById(id);
const readings = [];  // {reading, line, plain, product}, in the order read
let busy = false;

function text(element, value) {
  element.textContent = value;
  return element;
}

function countText(r) {
  if (r.shutter_count !== null && r.mechanical_shutter_count !== null)
    return `${r.shutter_count} (mechanical shutter ${r.mechanical_shutter_count})`;
  if (r.shutter_count !== null) return String(r.shutter_count);
  if (r.mechanical_shutter_count !== null) return `${r.mechanical_shutter_count} (mechanical shutter)`;
  return 'No count';
}

function shownCount(r) {
  return r.shutter_count !== null ? r.shutter_count : r.mechanical_shutter_count;
}

function card(t) {
  const r = t.reading;
  const node = $('card-template').content.firstElementChild.cloneNode(true);
  text(node.querySelector('.product'), t.product || 'Unknown body');
  text(node.querySelector('.file'), r.file);
  text(node.querySelector('.serial'), r.serial_number || 'Not recorded');
  text(node.querySelector('.count'), countText(r));
  const rated = r.rated_shutter_life;
  if (rated && r.wear_percent !== null) {
    const meter = node.querySelector('.wear');
    meter.value = Math.min(r.wear_percent, 100);
    meter.textContent = `${r.wear_percent}%`;
    text(node.querySelector('.wear-text'), `${r.wear_percent}% of ${rated.actuations.toLocaleString('en')} rated`);
    const link = node.querySelector('.wear-source');
    link.href = rated.source_url;
    text(link, `rating: ${rated.source_kind}`);
  } else {
    node.querySelector('.wear-row').remove();
  }
  text(node.querySelector('.taken'), r.date_taken ? r.date_taken.replace('T', ' ') : 'Not recorded');
  text(node.querySelector('.source'), r.count_source || '—');
  if (r.note) text(node.querySelector('.note'), r.note);
  else node.querySelector('.note-row').remove();
  if (shownCount(r) === null) node.classList.add('no-count');
  return node;
}

// One line per body (name and serial), sorted by body, with its newest count: the
// highest, as a body's count only grows.
function showBodies() {
  const bodies = new Map();
  for (const t of readings) {
    const r = t.reading;
    if (!t.product && !r.serial_number) continue;
    const key = `${t.product}\u0000${r.serial_number}`;
    const body = bodies.get(key) || { product: t.product, serial: r.serial_number, photos: 0, newest: null };
    body.photos++;
    const count = shownCount(r);
    if (count !== null && (!body.newest || count > shownCount(body.newest))) body.newest = r;
    bodies.set(key, body);
  }
  const sorted = [...bodies.values()].sort((a, b) => a.product.localeCompare(b.product) || a.serial.localeCompare(b.serial));
  const rows = sorted.map((b) => {
    const row = document.createElement('tr');
    const cells = [b.product || 'Unnamed body', b.serial || '—', String(b.photos),
      b.newest ? String(shownCount(b.newest)) : 'No count',
      b.newest && b.newest.wear_percent !== null ? `${b.newest.wear_percent}%` : '—',
      b.newest && b.newest.date_taken ? b.newest.date_taken.replace('T', ' ') : '—'];
    cells.forEach((value, i) => row.append(text(document.createElement(i === 0 ? 'th' : 'td'), value)));
    if (row.firstChild) row.firstChild.scope = 'row';
    return row;
  });
  $('bodies').tBodies[0].replaceChildren(...rows);
  $('bodies-area').hidden = readings.length < 2;
}

function announce(message) {
  $('status').textContent = message;
}

async function read(files) {
  const list = files.filter((f) => f.size !== undefined);
  if (!list.length || busy) return;
  busy = true;
  $('results').hidden = false;
  $('progress-area').hidden = false;
  const progress = $('progress');
  progress.max = list.length;
  progress.value = 0;
  $('progress-label').textContent = `Reading ${list.length} ${list.length === 1 ? 'photo' : 'photos'}…`;
  announce(`Reading ${list.length} ${list.length === 1 ? 'photo' : 'photos'}.`);
  let counted = 0;
  await readPhotosTexts(list, (t, index) => {
    readings.push(t);
    if (shownCount(t.reading) !== null) counted++;
    $('cards').append(card(t));
    progress.value = index + 1;
    $('progress-label').textContent = `${index + 1} of ${list.length} read`;
  });
  showBodies();
  $('progress-area').hidden = true;
  busy = false;
  if (list.length === 1) {
    const t = readings[readings.length - 1];
    const r = t.reading;
    announce(shownCount(r) !== null
      ? `${t.product || 'The body'}: shutter count ${countText(r)}${r.wear_percent !== null ? `, ${r.wear_percent}% of its rated life` : ''}.`
      : `${r.file}: no count. ${r.note || ''}`);
  } else {
    announce(`${list.length} photos read, ${counted} with a count.`);
  }
}

// The plain text `frametick-cli --photo` prints for these photos.
async function plainText() {
  const summary = await bodySummary(readings.map((t) => t.line));
  return readings.map((t) => `${t.plain}\n`).join('') + summary;
}

async function copyReading() {
  if (!readings.length) return announce('Nothing to copy yet: drop or choose a photo first.');
  const plain = await plainText();
  try {
    await navigator.clipboard.writeText(plain);
    announce('The reading was copied.');
  } catch {
    announce('The browser did not allow copying.');
  }
}

function saveJson() {
  if (!readings.length) return announce('Nothing to save yet: drop or choose a photo first.');
  const blob = new Blob(readings.map((t) => t.line), { type: 'application/x-ndjson' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = 'frametick-readings.jsonl';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
  announce(`Saved ${readings.length} ${readings.length === 1 ? 'reading' : 'readings'} as JSON.`);
}

function clear() {
  readings.length = 0;
  $('cards').replaceChildren();
  showBodies();
  $('results').hidden = true;
  announce('Cleared.');
}

// A dropped folder's files, all the way down, in name order.
async function entryFiles(entry) {
  if (entry.isFile) return [await new Promise((resolve, reject) => entry.file(resolve, reject))];
  if (!entry.isDirectory) return [];
  const reader = entry.createReader();
  const entries = [];
  for (let batch; (batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject))).length;)
    entries.push(...batch);
  entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  const files = [];
  for (const child of entries) files.push(...(await entryFiles(child)));
  return files;
}

async function droppedFiles(dataTransfer) {
  const entries = [...dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry());
  if (entries.length && entries.every(Boolean)) {
    const files = [];
    for (const entry of entries) files.push(...(await entryFiles(entry)));
    return files;
  }
  return [...dataTransfer.files];
}

function byPath(files) {
  return [...files].sort((a, b) => {
    const pa = a.webkitRelativePath || a.name;
    const pb = b.webkitRelativePath || b.name;
    return pa < pb ? -1 : pa > pb ? 1 : 0;
  });
}

$('pick-files').addEventListener('click', () => $('files').click());
$('pick-folder').addEventListener('click', () => $('folder').click());
$('files').addEventListener('change', (e) => { read([...e.target.files]); e.target.value = ''; });
$('folder').addEventListener('change', (e) => { read(byPath(e.target.files)); e.target.value = ''; });
$('copy').addEventListener('click', copyReading);
$('save').addEventListener('click', saveJson);
$('clear').addEventListener('click', clear);

let depth = 0;
document.addEventListener('dragenter', (e) => { e.preventDefault(); depth++; document.body.classList.add('dragging'); });
document.addEventListener('dragleave', () => { if (--depth <= 0) { depth = 0; document.body.classList.remove('dragging'); } });
document.addEventListener('dragover', (e) => { e.preventDefault(); e.dataTransfer.dropEffect = 'copy'; });
document.addEventListener('drop', async (e) => {
  e.preventDefault();
  depth = 0;
  document.body.classList.remove('dragging');
  read(await droppedFiles(e.dataTransfer));
});

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
document.documentElement.dataset.ready = 'true';
