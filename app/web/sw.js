// Keeps the page and the module, so the page opens and reads photos offline. Every
// answer comes from the cache first; the cache is named for this build's files, so
// a new build is fetched whole once and the old one dropped.
const CACHE = 'frametick-@FRAMETICK_WEB_STAMP@';
const FILES = ['./', 'index.html', 'style.css', 'page.js', 'frametick.js', 'worker.js', 'frametick-module.js',
  'frametick-module.wasm', 'manifest.webmanifest', 'icon.svg', 'icon-256.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
    .then((hit) => hit || fetch(event.request)));
});
