// The web page's tests in Debian's Chromium, driven by Playwright: one table of
// cases, run a few at a time, each in a browser context of its own, against the
// folder build/wasm/web/ served by Python's http.server on loopback. Every reading is
// compared with what frametick-cli prints for the same file.
//
// node tests/web/run.mjs --web build/wasm/web --cli build/native/app/cli/frametick-cli
//     --fixtures build/exiv2-source/test/data [--work DIR] [--screenshots DIR] [--only NAME]
// Needs playwright-core (tests/web/package-lock.json) on NODE_PATH. Ends with
// "N passed, N failed".

import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) =>
  (arg.startsWith('--') ? [...pairs, [arg.slice(2), all[i + 1]]] : pairs), []));
const web = path.resolve(args.web || path.join(root, 'build/wasm/web'));
const cli = path.resolve(args.cli || path.join(root, 'build/native/app/cli/frametick-cli'));
const fixtures = path.resolve(args.fixtures || path.join(root, 'build/exiv2-source/test/data'));
const work = path.resolve(args.work || fs.mkdtempSync(path.join(os.tmpdir(), 'frametick-web-')));
const screenshots = args.screenshots ? path.resolve(args.screenshots) : path.join(work, 'screenshots');
const parallel = Number(process.env.FRAMETICK_WEB_TEST_JOBS || 3);
// A case past this has hung: it fails, and the run goes on.
const caseSeconds = 180;
fs.mkdirSync(work, { recursive: true });
fs.mkdirSync(screenshots, { recursive: true });

// ---- what the command line prints ----------------------------------------------

// frametick-cli run in `folder` on these names, so its `file` is each name as given.
function cliRun(folder, names, json) {
  const run = spawnSync(cli, ['--photo', ...names, ...(json ? ['--json'] : [])],
    { cwd: folder, maxBuffer: 1 << 28, env: { ...process.env, XDG_DATA_HOME: path.join(work, 'data-home') } });
  if (run.status > 1) throw new Error(`frametick-cli failed (${run.status}): ${run.stderr}`);
  return run.stdout.toString('utf8');
}

function cliReadings(folder, names) {
  return cliRun(folder, names, true).split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

function withoutFile(reading) {
  const { file, file_hex: hex, ...rest } = reading;
  return rest;
}

function fixtureFiles() {
  return fs.readdirSync(fixtures, { recursive: true })
    .filter((name) => fs.statSync(path.join(fixtures, name)).isFile()).sort();
}

// Real camera files with a count and a rated life, for the UI's cases: four photos
// of three bodies (the two Sigma lenses on one Nikon D600).
const withCount = ['Stonehenge.exv', 'Sigma_20mm_F1.4_DG_HSM_A.exv', 'Canon.HIF', 'Sigma_50mm_F1.4_DG_HSM_A.exv'];

function check(condition, message) {
  if (!condition) throw new Error(message);
}

function same(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}:\n  page: ${a.slice(0, 600)}\n  cli:  ${e.slice(0, 600)}`);
}

// ---- the server and the browser ------------------------------------------------

const requests = [];  // {url, method, body, page} of every request of every case

async function serve() {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', web],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const log = [];
  server.stderr.on('data', (chunk) => log.push(chunk.toString()));
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const found = /port (\d+)/.exec(seen);
      if (found) resolve(Number(found[1]));
    });
    server.on('exit', () => reject(new Error(`http.server ended: ${log.join('')}`)));
  });
  return { server, origin: `http://127.0.0.1:${port}`, log };
}

async function newPage(browser, origin, options = {}, { record = true } = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
  const page = await context.newPage();
  const problems = [];
  if (record) context.on('request', (request) => requests.push({ url: request.url(), method: request.method(),
    body: request.postDataBuffer() ? request.postDataBuffer().length : 0 }));
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('crash', () => problems.push('the page crashed'));
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  return { context, page, problems };
}

// Hands the files to the page through an input of the test's own and returns a
// handle on its FileList (the files stay on disk: Chromium reads them itself).
async function filesInPage(page, paths) {
  await page.evaluate(() => {
    if (document.getElementById('test-files')) return;
    const input = Object.assign(document.createElement('input'), { type: 'file', multiple: true, id: 'test-files' });
    input.hidden = true;
    document.body.append(input);
  });
  await page.setInputFiles('#test-files', paths);
}

async function readInPage(page, paths, options = {}) {
  await filesInPage(page, paths);
  return page.evaluate(async (opts) => {
    const api = await import('./frametick.js');
    const files = document.getElementById('test-files').files;
    const all = await api.readPhotosTexts(files, null, opts);
    return all.map((t) => ({ reading: t.reading, line: t.line, memoryBytes: t.memoryBytes }));
  }, options);
}

// Drops the files on the page as a file manager would.
async function drop(page, paths) {
  await filesInPage(page, paths);
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    for (const file of document.getElementById('test-files').files) transfer.items.add(file);
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
}

async function cardsShown(page, count) {
  await page.waitForFunction((n) => document.querySelectorAll('#cards .card').length === n && !document.querySelector(
    '#progress-area:not([hidden])'), count, { timeout: 60000 });
}

// The renderer processes' resident memory, sampled until stopped: the peak in MB
// (a figure for the report; the bound checked is the reader's own memory).
function sampleRendererMemory(browserPid) {
  let peak = 0;
  const renderers = () => execFileSync('ps', ['-eo', 'pid,ppid,rss,args'], { encoding: 'utf8' }).split('\n')
    .filter((line) => line.includes('--type=renderer'))
    .map((line) => Number(line.trim().split(/\s+/)[2]) / 1024);
  const timer = setInterval(() => { peak = Math.max(peak, ...renderers()); }, 10);
  return () => { clearInterval(timer); return Math.round(peak); };
}

// ---- the cases -----------------------------------------------------------------

const figures = [];

const cases = [
  {
    name: 'every fixture file read in the page gives the command line\'s reading',
    async run({ browser, origin }) {
      const names = fixtureFiles();
      const expected = new Map(cliReadings(fixtures, names).map((r) => [r.file, r]));
      const { page, problems, context } = await newPage(browser, origin);
      const started = Date.now();
      // Through the module's public calls: readPhotos, in order, and readPhoto.
      await filesInPage(page, names.map((n) => path.join(fixtures, n)));
      const got = await page.evaluate(async () => {
        const api = await import('./frametick.js');
        const seen = [];
        const readings = await api.readPhotos(document.getElementById('test-files').files, (r, i) => seen.push(i));
        if (seen.some((index, i) => index !== i)) throw new Error(`readings came out of order: ${seen}`);
        return readings.map((reading) => ({ reading }));
      });
      const one = await page.evaluate(async () => (await import('./frametick.js')).readPhoto(
        document.getElementById('test-files').files[0]));
      same(one, got[0].reading, 'readPhoto against readPhotos');
      figures.push(`${names.length} fixture files read in the page in ${((Date.now() - started) / 1000).toFixed(1)} s`);
      check(got.length === names.length, `${got.length} readings for ${names.length} files`);
      const differing = [];
      got.forEach(({ reading }, i) => {
        const cliReading = expected.get(names[i]);
        check(cliReading, `the command line printed no reading of ${names[i]}`);
        check(reading.file === path.basename(names[i]), `file ${reading.file} for ${names[i]}`);
        try {
          same(withoutFile(reading), withoutFile(cliReading), names[i]);
        } catch (error) {
          differing.push(error.message);
        }
      });
      check(differing.length === 0, `${differing.length} of ${names.length} differ:\n${differing.slice(0, 8).join('\n')}`);
      check(got.some(({ reading }) => reading.shutter_count !== null), 'no fixture gave a count');
      check(problems.length === 0, problems.join('\n'));
      await context.close();
    },
  },
  {
    name: 'dropped photos show a card each with count and wear, the body table, Copy and Save as printed',
    async run({ browser, origin }) {
      const { page, problems, context } = await newPage(browser, origin);
      await drop(page, withCount.map((n) => path.join(fixtures, n)));
      await cardsShown(page, withCount.length);
      const cli = cliReadings(fixtures, withCount);
      const cards = await page.$$eval('#cards .card', (nodes) => nodes.map((n) => ({
        count: n.querySelector('.count').textContent, file: n.querySelector('.file').textContent,
        wear: n.querySelector('.wear-text') && n.querySelector('.wear-text').textContent,
        link: n.querySelector('.wear-source') && n.querySelector('.wear-source').href })));
      cards.forEach((c, i) => {
        check(c.file === cli[i].file, `card ${i} is of ${c.file}, not ${cli[i].file}`);
        check(c.count.startsWith(String(cli[i].shutter_count ?? cli[i].mechanical_shutter_count)), `card ${i}: ${c.count}`);
        if (cli[i].wear_percent !== null) {
          check(c.wear.startsWith(`${cli[i].wear_percent}%`), `card ${i} wear: ${c.wear}`);
          check(c.link === cli[i].rated_shutter_life.source_url, `card ${i} link: ${c.link}`);
        }
      });
      const rows = await page.$$eval('#bodies tbody tr', (trs) => trs.map((tr) => [...tr.children].map((c) => c.textContent)));
      const bodies = new Set(cli.map((r) => `${r.model}|${r.serial_number}`));
      check(rows.length === bodies.size, `${rows.length} body lines for ${bodies.size} bodies`);
      const sorted = [...rows].sort((a, b) => a[0].localeCompare(b[0]) || a[1].localeCompare(b[1]));
      same(rows, sorted, 'the body table is sorted by body');
      await page.click('#copy');
      await page.waitForFunction(() => /copied/.test(document.getElementById('status').textContent));
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      same(copied, cliRun(fixtures, withCount, false), 'Copy reading');
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
      const saved = fs.readFileSync(await download.path(), 'utf8');
      same(saved, cliRun(fixtures, withCount, true), 'Save JSON');
      const status = await page.textContent('#status');
      check(await page.getAttribute('#status', 'aria-live') === 'polite', 'the status is no live region');
      check(status.includes(`Saved ${withCount.length} readings`), `status: ${status}`);
      await page.setViewportSize({ width: 1280, height: 900 });
      await page.screenshot({ path: path.join(screenshots, 'web-desktop.png'), fullPage: false });
      await page.emulateMedia({ colorScheme: 'dark' });
      await page.screenshot({ path: path.join(screenshots, 'web-desktop-dark.png'), fullPage: false });
      check(problems.length === 0, problems.join('\n'));
      await context.close();
    },
  },
  {
    name: 'on a phone\'s screen: one column, nothing wider than the screen, all of it by keyboard',
    async run({ browser, origin }) {
      const { page, problems, context } = await newPage(browser, origin,
        { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await drop(page, withCount.map((n) => path.join(fixtures, n)));
      await cardsShown(page, withCount.length);
      const wide = await page.evaluate(() => document.documentElement.scrollWidth);
      check(wide <= 390, `the page is ${wide} px wide on a 390 px screen`);
      await page.evaluate(() => document.querySelector('#results').scrollIntoView());
      await page.screenshot({ path: path.join(screenshots, 'web-phone.png'), fullPage: false });
      // The keyboard reaches both pickers and the three buttons, in order.
      const order = [];
      for (let i = 0; i < 8; i++) {
        await page.keyboard.press('Tab');
        order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
      }
      const wanted = ['pick-files', 'pick-folder', 'copy', 'save', 'clear'];
      same(order.filter((id) => wanted.includes(id)), wanted, 'the keyboard order');
      check(problems.length === 0, problems.join('\n'));
      await context.close();
    },
  },
  {
    name: 'a picked folder is read all the way down, in path order',
    async run({ browser, origin }) {
      const folder = path.join(work, 'folder');
      fs.mkdirSync(path.join(folder, 'day2'), { recursive: true });
      fs.copyFileSync(path.join(fixtures, withCount[0]), path.join(folder, 'a.exv'));
      fs.copyFileSync(path.join(fixtures, withCount[1]), path.join(folder, 'day2', 'b.exv'));
      const { page, problems, context } = await newPage(browser, origin);
      await page.setInputFiles('#folder', folder);
      await cardsShown(page, 2);
      const files = await page.$$eval('#cards .file', (nodes) => nodes.map((n) => n.textContent));
      same(files, ['a.exv', 'b.exv'], 'the cards of the folder');
      const cli = cliReadings(folder, ['a.exv', 'day2/b.exv']);
      const counts = await page.$$eval('#cards .count', (nodes) => nodes.map((n) => n.textContent));
      same(counts, cli.map((r) => String(r.shutter_count)), 'the folder\'s counts');
      check(await page.$$eval('#bodies tbody tr', (r) => r.length) === 2, 'two bodies in the table');
      check(problems.length === 0, problems.join('\n'));
      await context.close();
    },
  },
  {
    name: 'hostile files get the command line\'s notes: no crash, no hang',
    async run({ browser, origin }) {
      const folder = path.join(work, 'hostile');
      fs.mkdirSync(folder, { recursive: true });
      // The photo robustness checks' own builders (bench/hostile-photos.py).
      execFileSync('python3', ['-c', `
import importlib.util, sys
loader = importlib.util.spec_from_file_location('hostile', sys.argv[1])
module = importlib.util.module_from_spec(loader); loader.loader.exec_module(module)
module.build(sys.argv[2], sys.argv[3])`, path.join(root, 'bench/hostile-photos.py'), fixtures, folder]);
      const names = ['one-byte-cr2.cr2', '30mb-cr2.cr2', 'long-make.cr2', 'sparse-4gib.jpg'];
      const { page, problems, context } = await newPage(browser, origin);
      const started = Date.now();
      const got = await readInPage(page, names.map((n) => path.join(folder, n)));
      const seconds = (Date.now() - started) / 1000;
      figures.push(`the four hostile files read in the page in ${seconds.toFixed(1)} s; the readers' memory: ` +
                   got.map((g, i) => `${names[i]} ${Math.round(g.memoryBytes / 2 ** 20)} MB`).join(', '));
      const cli = cliReadings(folder, names);
      got.forEach(({ reading }, i) => same(withoutFile(reading), withoutFile(cli[i]), names[i]));
      check(got.every(({ reading }) => reading.note), 'a hostile file without a note');
      check(problems.length === 0, problems.join('\n'));
      await context.close();
    },
  },
  {
    name: 'a reading past its deadline ends its worker with a note, and the next photo still reads',
    async run({ browser, origin }) {
      const { page, problems, context } = await newPage(browser, origin);
      const paths = [path.join(fixtures, withCount[0])];
      const [late] = await readInPage(page, paths, { deadlineMs: 1, workers: 1 });
      const note = await page.evaluate(async () => (await import('./frametick.js')).timedOutNote(1));
      same(late.reading.note, note, 'the late reading\'s note');
      check(late.reading.shutter_count === null, 'a late reading has no count');
      const [onTime] = await readInPage(page, paths);
      same(withoutFile(onTime.reading), withoutFile(cliReadings(fixtures, [withCount[0]])[0]), 'the next reading');
      check(problems.length === 0, problems.join('\n'));
      await context.close();
    },
  },
  {
    name: 'a 2 GB sparse file and a 100 MB raw are read by slices, within bounded memory',
    async run({ browser, origin, browserPid }) {
      const folder = path.join(work, 'large');
      fs.mkdirSync(folder, { recursive: true });
      const sparse = path.join(folder, 'sparse-2gb.jpg');
      const fd = fs.openSync(sparse, 'w');
      fs.writeSync(fd, Buffer.from([0xff, 0xd8]));
      fs.ftruncateSync(fd, 2 ** 31);
      fs.closeSync(fd);
      // A real raw file (a Canon CR3, read by boxes) followed by 100 MB of image data.
      const raw = path.join(folder, 'large-100mb.cr3');
      const cr3 = fs.readdirSync(fixtures).find((n) => /\.cr3$/i.test(n));
      fs.copyFileSync(path.join(fixtures, cr3), raw);
      fs.truncateSync(raw, 100 * 2 ** 20);
      const { page, problems, context } = await newPage(browser, origin);
      await readInPage(page, [path.join(fixtures, withCount[0])]);  // the module loaded
      for (const file of [sparse, raw]) {
        const stop = sampleRendererMemory(browserPid);
        const [got] = await readInPage(page, [file]);
        const peak = stop();
        const sizeMb = Math.round(fs.statSync(file).size / 2 ** 20);
        const heldMb = Math.round(got.memoryBytes / 2 ** 20);
        figures.push(`${path.basename(file)} (${sizeMb} MB): the reader's memory ${heldMb} MB at most, ` +
                     `the renderer's resident memory ${peak} MB at most (sampled)`);
        same(withoutFile(got.reading), withoutFile(cliReadings(folder, [path.basename(file)])[0]), path.basename(file));
        // Never the whole file: the module's memory, which only grows, stays far below it.
        check(heldMb < Math.min(64, sizeMb / 2), `${path.basename(file)}: the reader held ${heldMb} MB`);
      }
      check(problems.length === 0, problems.join('\n'));
      await context.close();
    },
  },
  {
    name: 'after the first load the page opens and reads a photo with the network cut',
    async run({ browser, origin }) {
      const { page, problems, context } = await newPage(browser, origin);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.reload();
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await context.setOffline(true);
      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
      const [got] = await readInPage(page, [path.join(fixtures, withCount[1])]);
      same(withoutFile(got.reading), withoutFile(cliReadings(fixtures, [withCount[1]])[0]), 'the offline reading');
      check(problems.length === 0, problems.join('\n'));
      await context.close();
    },
  },
  {
    name: 'the page\'s policy refuses anything from another origin',
    async run({ browser, origin }) {
      // Its own requests elsewhere are the point: not counted in the origin check.
      const { page, context } = await newPage(browser, origin, {}, { record: false });
      const elsewhere = origin.replace('127.0.0.1', 'localhost');
      const refused = await page.evaluate(async (url) => {
        const fetched = await fetch(`${url}/index.html`).then(() => 'fetched', () => 'refused');
        const script = await new Promise((resolve) => {
          const s = Object.assign(document.createElement('script'), { src: `${url}/page.js` });
          s.onload = () => resolve('loaded');
          s.onerror = () => resolve('refused');
          document.head.append(s);
        });
        return [fetched, script];
      }, elsewhere);
      same(refused, ['refused', 'refused'], 'a fetch and a script from another origin');
      await context.close();
    },
  },
];

// Run last: every request of every case above.
const originCase = {
  name: 'every request went to the page\'s own origin, and none carried a photo\'s bytes',
  async run({ origin, serverLog }) {
    check(requests.length > 0, 'no request was seen');
    const foreign = requests.filter((r) => !r.url.startsWith(`${origin}/`) && !r.url.startsWith('blob:'));
    check(foreign.length === 0, `requests elsewhere: ${foreign.map((r) => r.url).join(', ')}`);
    const sending = requests.filter((r) => r.method !== 'GET' || r.body > 0);
    check(sending.length === 0, `requests that send: ${sending.map((r) => `${r.method} ${r.url}`).join(', ')}`);
    const served = new Set(fs.readdirSync(web));
    const asked = serverLog.join('').split('\n').map((l) => /"GET \/([^ ?]*)/.exec(l)).filter(Boolean).map((m) => m[1]);
    const strange = asked.filter((name) => name !== '' && !served.has(name));
    check(strange.length === 0, `the server was asked for: ${strange.join(', ')}`);
    const methods = serverLog.join('').match(/"(POST|PUT|PATCH|DELETE)/g);
    check(!methods, `the server saw ${methods}`);
  },
};

// ---- the run -------------------------------------------------------------------

const { server, origin, log } = await serve();
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
const browserPid = browser.process ? browser.process()?.pid : undefined;
let passed = 0;
let failed = 0;
const only = args.only ? cases.filter((c) => c.name.includes(args.only)) : cases;

async function runCase(c) {
  const started = Date.now();
  try {
    let timer;
    const limit = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no end after ${caseSeconds} s`)), caseSeconds * 1000);
    });
    await Promise.race([c.run({ browser, origin, browserPid, serverLog: log }), limit]).finally(() => clearTimeout(timer));
    passed++;
    console.log(`ok   ${c.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failed++;
    console.log(`FAIL ${c.name}\n     ${String(error.stack || error).split('\n').join('\n     ')}`);
  }
}

const queue = [...only];
await Promise.all(Array.from({ length: parallel }, async () => {
  for (let c; (c = queue.shift());) await runCase(c);
}));
if (!args.only) await runCase(originCase);
await browser.close();
server.kill();
for (const figure of figures) console.log(`     ${figure}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
