// The page's service worker: once the page was opened from a web host, it works offline too.
// Online, every file comes from the host as it is now, asked afresh past the browser's cache,
// so that no cache serves an old kviro.wasm to a new kviro.js. Offline, the files come from
// the copy of the whole page that this build's worker made when it was installed, all of one
// build. A new build is a new worker (its VERSION differs): it copies the page afresh, and
// once that copy is whole, it takes over and the old copies go.
const VERSION = 'dev'; // the build writes a hash of the page's files here
const FILES = []; // the build writes the page's files here, relative to this worker

// The copies of this page (one folder of a host may not be the only page of its origin).
const PREFIX = 'kviro ' + self.registration.scope + ' ';
const CACHE = PREFIX + VERSION;

// Copies the whole page; a file that cannot be had leaves the worker uninstalled (and the
// copy of the build before, if any, in use).
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload', redirect: 'error' })));
    await self.skipWaiting();
  })());
});

// Takes the page's tabs over and removes the copies of older builds.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The host's file now, or this build's copy of it when the host cannot be reached.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      return await fetch(request, { cache: 'no-cache' });
    } catch (error) {
      const cache = await caches.open(CACHE);
      const url = new URL(request.url);
      // The page's folder is its index.html, a link's ?program= and ?mono included.
      if (request.mode === 'navigate' && url.pathname.endsWith('/')) url.pathname += 'index.html';
      const kept = await cache.match(url.href, { ignoreSearch: request.mode === 'navigate' });
      if (kept) return kept;
      throw error;
    }
  })());
});
