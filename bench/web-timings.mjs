// How fast the web page reads, against frametick-cli on the same machine:
//   - photos per second over the same files (the first 500 of exiv2's test data),
//     in the page (readPhotos, the module loaded) and through frametick-cli --photo
//     --json (one process, the whole list), best of --runs;
//   - the module's size as a server sends it (gzip -9), the page's other files too;
//   - the time from opening the page to the first reading, on a first visit and
//     again once the service worker keeps the page.
// Not a test: the figures depend on the machine.
//
// NODE_PATH=build/web-tests/node_modules node bench/web-timings.mjs
//     [--web build/wasm/web] [--cli build/native/app/cli/frametick-cli]
//     [--fixtures build/exiv2-source/test/data] [--files 500] [--runs 3]

import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) =>
  (arg.startsWith('--') ? [...pairs, [arg.slice(2), all[i + 1]]] : pairs), []));
const web = path.resolve(args.web || path.join(root, 'build/wasm/web'));
const cli = path.resolve(args.cli || path.join(root, 'build/native/app/cli/frametick-cli'));
const fixtures = path.resolve(args.fixtures || path.join(root, 'build/exiv2-source/test/data'));
const count = Number(args.files || 500);
const runs = Number(args.runs || 3);

const names = fs.readdirSync(fixtures).filter((n) => fs.statSync(path.join(fixtures, n)).isFile()).sort().slice(0, count);
const paths = names.map((n) => path.join(fixtures, n));

function gzipped(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
const wasm = path.join(web, 'frametick-module.wasm');
const others = fs.readdirSync(web).filter((n) => n !== 'frametick-module.wasm' && !n.endsWith('.png'));
console.log(`module: ${kb(fs.statSync(wasm).size)}, ${kb(gzipped(wasm))} gzip -9`);
console.log(`the page's other files (${others.join(', ')}): ` +
  `${kb(others.reduce((sum, n) => sum + gzipped(path.join(web, n)), 0))} gzip -9`);

// frametick-cli over the same files.
let cliBest = Infinity;
const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'frametick-bench-'));
for (let i = 0; i < runs; i++) {
  const started = process.hrtime.bigint();
  spawnSync(cli, ['--photo', ...names, '--json'], { cwd: fixtures, stdio: 'ignore', env: { ...process.env, XDG_DATA_HOME: dataHome } });
  cliBest = Math.min(cliBest, Number(process.hrtime.bigint() - started) / 1e9);
}
console.log(`frametick-cli: ${names.length} files in ${cliBest.toFixed(2)} s, ${(names.length / cliBest).toFixed(0)} photos/s`);

const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', web],
  { stdio: ['ignore', 'pipe', 'ignore'] });
const port = await new Promise((resolve) => {
  let seen = '';
  server.stdout.on('data', (chunk) => {
    seen += chunk;
    const found = /port (\d+)/.exec(seen);
    if (found) resolve(Number(found[1]));
  });
});
const origin = `http://127.0.0.1:${port}`;
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
const context = await browser.newContext();
const page = await context.newPage();

async function pickFiles(list) {
  await page.evaluate(() => {
    const input = Object.assign(document.createElement('input'), { type: 'file', multiple: true, id: 'bench-files' });
    document.body.append(input);
  });
  await page.setInputFiles('#bench-files', list);
}

// Opening the page to its first reading: the milliseconds since navigation began
// when the reading came, the file handed over as soon as the page is ready.
async function firstReading() {
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  await pickFiles([paths.find((p) => p.endsWith('Stonehenge.exv')) || paths[0]]);
  return page.evaluate(async () => {
    const api = await import('./frametick.js');
    await api.readPhoto(document.getElementById('bench-files').files[0]);
    return performance.now();
  });
}
const cold = await firstReading();
await page.evaluate(() => navigator.serviceWorker.ready);
const warm = await firstReading();
console.log(`opening the page to the first reading: ${cold.toFixed(0)} ms on a first visit, ${warm.toFixed(0)} ms once kept`);

await pickFiles(paths);
let pageBest = Infinity;
for (let i = 0; i < runs; i++) {
  const seconds = await page.evaluate(async () => {
    const api = await import('./frametick.js');
    const files = document.getElementById('bench-files').files;
    const started = performance.now();
    await api.readPhotos(files, () => {});
    return (performance.now() - started) / 1000;
  });
  pageBest = Math.min(pageBest, seconds);
}
const workers = await page.evaluate(() => Math.min(navigator.hardwareConcurrency || 2, 4));
console.log(`the page: ${names.length} files in ${pageBest.toFixed(2)} s, ${(names.length / pageBest).toFixed(0)} photos/s ` +
  `(${workers} workers; the command line uses up to 8 threads)`);
await browser.close();
server.kill();
fs.rmSync(dataHome, { recursive: true, force: true });
