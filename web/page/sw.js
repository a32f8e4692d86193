// The service worker, at the site's root: the whole site (the root, the page,
// the homepage) cached under its version, served cache first, so all of it
// works offline after one visit. A new version is cached beside the old one
// and takes over only when the page asks (the page says an update is
// ready), so one page never mixes old and new files.
const VERSION = "@KD_VERSION@";
const CACHE = "kd-" + VERSION;
const FILES = [
  @KD_FILES@
];
// Asked for by the page with its version in the query: the same address is
// the same bytes, so what the browser's own cache holds from the first
// visit is taken as it is, and the site is downloaded once, not twice. The
// pages (no version in their address) are asked again of the server, which
// answers "not modified" for the one the visit has just fetched.
const versioned = (f) => !(f === "" || f.endsWith("/") || f.endsWith(".html") || f.endsWith(".txt"));

self.addEventListener("install", (e) => {
  e.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page the visitor opened, as it came (its query is only the seed).
    const opened = new Map();
    for (const c of await self.clients.matchAll({ type: "window", includeUncontrolled: true })) {
      const u = new URL(c.url);
      const key = u.pathname.replace(/index\.html$/, "");
      if (u.origin === location.origin) opened.set(key, c.url);
    }
    await Promise.all(FILES.map(async (f) => {
      const key = new URL(f, registration.scope);
      const url = versioned(f) ? `${key.href}?v=${VERSION}` : opened.get(key.pathname) ?? key.href;
      const res = await fetch(url, { cache: versioned(f) ? "force-cache" : "no-cache" });
      if (!res.ok) throw new Error(`${f}: HTTP ${res.status}`);
      await cache.put(key.href, res);
    }));
  })());
});

self.addEventListener("activate", (e) => {
  e.waitUntil((async () => {
    for (const k of await caches.keys()) if (k.startsWith("kd-") && k !== CACHE) await caches.delete(k);
    await self.clients.claim();
  })());
});

self.addEventListener("message", (e) => { if (e.data === "update") self.skipWaiting(); });

self.addEventListener("fetch", (e) => {
  const req = e.request;
  if (req.method !== "GET" || new URL(req.url).origin !== location.origin) return;
  e.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The version rides in the query; the seed does too: neither picks a
    // file. A folder and its index.html are one page.
    const path = new URL(req.url).pathname;
    let hit = await cache.match(req, { ignoreSearch: true });
    if (!hit && path.endsWith("/index.html")) hit = await cache.match(new URL(path.slice(0, -10), req.url).href);
    if (!hit && path.endsWith("/")) hit = await cache.match(new URL(path + "index.html", req.url).href);
    if (hit) return hit;
    const res = await fetch(req);
    if (res.ok && res.type === "basic") cache.put(req, res.clone());
    return res;
  })());
});
