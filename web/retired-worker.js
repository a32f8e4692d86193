// Laid out as web/sw.js, where the service worker stood before it moved to
// the site's root: a browser that still runs the old one fetches this as its
// update, which steps aside (unregisters) and reloads its pages, so that the
// root's worker and the current site take them over.
self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (e) => {
  e.waitUntil((async () => {
    await self.registration.unregister();
    for (const c of await self.clients.matchAll({ type: "window" })) c.navigate(c.url);
  })());
});
