// Frametick's photo reader in the browser. Each photo is read by the WebAssembly
// module in a Web Worker (worker.js), which reads only the ranges of the file the
// reader asks for; nothing is sent anywhere.
//
//   readPhoto(file)               -> Promise of the reading: the object that
//                                    `frametick-cli --photo FILE --json` prints
//                                    (docs/reading.schema.json), `file` the name
//   readPhotos(files, onReading)  -> Promise of the readings, in order; onReading
//                                    (reading, index) is called in order as they come
//   readPhotoTexts(file)          -> Promise of {reading, line, plain, product,
//                                    memoryBytes}: the JSON line and the plain block as
//                                    the command line prints them, the body's name, and
//                                    the most memory its reader has held
//   bodySummary(lines)            -> Promise of the command line's "Bodies" lines
//
// A photo that takes longer than the deadline, or that ends its worker, gets a
// reading of no count whose note says so; the worker is replaced.

// Real photos read in well under a second; the worst hostile file the desktop reader
// meets takes a few. Past this, the worker is ended.
export const DEADLINE_MS = 20000;
const MAX_WORKERS = 4;

// The note of a reading stopped at its deadline.
export function timedOutNote(deadlineMs = DEADLINE_MS) {
  return `The file took longer than ${deadlineMs / 1000} seconds to read, so its reading was stopped.`;
}
export const WORKER_FAILED_NOTE = 'The reader stopped on this file (out of memory or a fault), so it has no reading.';

const workerUrl = new URL('./worker.js', import.meta.url);

class Reader {
  constructor() {
    this.worker = new Worker(workerUrl, { type: 'module' });
    this.next = 1;
  }

  // Runs one job; resolves with its answer, or rejects with the note when the worker
  // timed out or failed (the worker is then ended, and this reader cannot be used).
  run(job, deadlineMs) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      let timer = null;
      const finish = (settle, value) => {
        clearTimeout(timer);
        this.worker.removeEventListener('message', onMessage);
        this.worker.removeEventListener('error', onError);
        settle(value);
      };
      const onMessage = (event) => {
        if (event.data.id !== id) return;
        if (event.data.failed === undefined) return finish(resolve, event.data.answer);
        this.end();
        finish(reject, WORKER_FAILED_NOTE);
      };
      const onError = (event) => {
        event.preventDefault();
        this.end();
        finish(reject, WORKER_FAILED_NOTE);
      };
      this.worker.addEventListener('message', onMessage);
      this.worker.addEventListener('error', onError);
      if (deadlineMs) {
        timer = setTimeout(() => {
          this.end();
          finish(reject, timedOutNote(deadlineMs));
        }, deadlineMs);
      }
      this.worker.postMessage({ ...job, id });
    });
  }

  end() {
    this.worker.terminate();
    this.ended = true;
  }
}

const idle = [];
let spare = null;

function takeReader() {
  return idle.pop() || new Reader();
}

function giveBack(reader) {
  if (!reader.ended) idle.push(reader);
}

// The one reader for the small jobs (notes, summaries): never a photo, so never ended.
function spareReader() {
  spare = spare || new Reader();
  return spare;
}

function texts(answer) {
  return { reading: JSON.parse(answer.line), line: answer.line, plain: answer.plain, product: answer.product,
    memoryBytes: answer.memory };
}

export async function readPhotoTexts(file, { deadlineMs = DEADLINE_MS } = {}) {
  const reader = takeReader();
  try {
    return texts(await reader.run({ kind: 'read', file }, deadlineMs));
  } catch (note) {
    if (typeof note !== 'string') throw note;
    return texts(await spareReader().run({ kind: 'note', name: file.name, note }));
  } finally {
    giveBack(reader);
  }
}

export async function readPhoto(file) {
  return (await readPhotoTexts(file)).reading;
}

// Reads `files` on up to `workers` workers at once; `onTexts(texts, index)` gets each
// photo's texts in the files' order.
export async function readPhotosTexts(files, onTexts, { workers = defaultWorkers(), deadlineMs = DEADLINE_MS } = {}) {
  const list = Array.from(files);
  const done = new Array(list.length);
  let delivered = 0;
  let next = 0;
  const deliver = () => {
    while (delivered < list.length && done[delivered]) {
      if (onTexts) onTexts(done[delivered], delivered);
      delivered++;
    }
  };
  const lane = async () => {
    for (let i; (i = next++) < list.length;) {
      done[i] = await readPhotoTexts(list[i], { deadlineMs });
      deliver();
    }
  };
  await Promise.all(Array.from({ length: Math.min(workers, list.length) }, lane));
  return done;
}

export async function readPhotos(files, onReading) {
  const all = await readPhotosTexts(files, onReading && ((t, index) => onReading(t.reading, index)));
  return all.map((t) => t.reading);
}

export function bodySummary(lines) {
  return spareReader().run({ kind: 'bodies', lines: lines.join('') });
}

function defaultWorkers() {
  return Math.max(1, Math.min(navigator.hardwareConcurrency || 2, MAX_WORKERS));
}
