// Keeps the page's own files, so that after one visit it opens and converts
// without a network. Each request goes to the network first, so that a new
// version is taken as soon as it is there, and to the files kept when the
// network fails. Nothing the page converts passes through here: files are
// read in the page and never sent.
'use strict';

const CACHE = 'atkraster-page';
const PAGE_FILES = ['./', 'index.html', 'style.css', 'app.js', 'zip.js', 'worker.js',
  'atkraster_api.js', 'atkraster-simd128.js', 'atkraster-simd128.wasm', 'atkraster.js',
  'atkraster.wasm', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(PAGE_FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET' || !event.request.url.startsWith(self.location.origin)) return;
  event.respondWith((async () => {
    try {
      const response = await fetch(event.request);
      if (response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(CACHE).then((cache) => cache.put(event.request, copy)));
      }
      return response;
    } catch (error) {
      const kept = await caches.match(event.request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});
