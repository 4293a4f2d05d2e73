// One reader: the WebAssembly module in a worker of its own, so that a file that
// hangs or crashes it costs this worker, never the page (frametick.js ends it). The
// file is never copied in: the module asks for the ranges it reads (photo/web/).
import createFrametickModule from './frametick-module.js';

const ready = createFrametickModule();

// Calls the module's C function `name` with string arguments; the answer is a string.
function call(module, name, ...texts) {
  const pointers = texts.map((text) => {
    const size = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(text, pointer, size);
    return pointer;
  });
  try {
    return module.UTF8ToString(module[name](...pointers));
  } finally {
    pointers.forEach((pointer) => module._free(pointer));
  }
}

const jobs = {
  // {file}: the photo's texts, and the module's memory after it (WebAssembly memory
  // only grows: the most this worker's reader has held).
  read: (module, job) => {
    module.frametickFile = job.file;
    try {
      return { ...JSON.parse(call(module, '_frametick_read_photo', job.file.name)), memory: module.HEAPU8.length };
    } finally {
      module.frametickFile = null;
    }
  },
  // {name, note}: the texts of a reading of no count with this note.
  note: (module, job) => JSON.parse(call(module, '_frametick_note_reading', job.name, job.note)),
  // {lines}: the summary by body of these JSON lines.
  bodies: (module, job) => call(module, '_frametick_bodies', job.lines),
};

// A job that throws (the module aborted: out of memory, or a fault) leaves the module
// unusable: the page is told, and ends this worker.
self.onmessage = async (event) => {
  const job = event.data;
  try {
    const module = await ready;
    self.postMessage({ id: job.id, answer: jobs[job.kind](module, job) });
  } catch (error) {
    self.postMessage({ id: job.id, failed: String(error) });
  }
};
