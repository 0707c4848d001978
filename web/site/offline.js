// The page's service worker, which the editor (lab.js) registers once the
// compiler has come: every file of the page's that passes through it is kept
// (the page tells it, too, of those that it had loaded before), and when
// the network fails each is given from what the browser keeps, the
// compiler's files from the compile worker's own cache. So the served page,
// and an edit's compile, then work offline.
const name = 'matice-page';

const keep = async (request, response) => {
    if (!response.ok || /\/clang\/llvm/.test(new URL(request.url).pathname)) return;
    const cache = await caches.open(name);
    await cache.put(request, response);
};

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('message', (event) => {
    const urls = (event.data?.urls ?? []).filter((url) => new URL(url).origin === location.origin);
    event.waitUntil(Promise.all(urls.map(async (url) => {
        if (await caches.match(url)) return;
        const response = await fetch(url).catch(() => null);
        if (response) await keep(new Request(url), response);
    })));
});

self.addEventListener('fetch', (event) => {
    const { request } = event;
    if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
    event.respondWith((async () => {
        try {
            const response = await fetch(request);
            event.waitUntil(keep(request, response.clone()));
            return response;
        } catch (error) {
            const kept = (await caches.match(request)) ?? (await caches.match(request, { ignoreSearch: true }));
            if (kept) return kept;
            throw error;
        }
    })());
});
