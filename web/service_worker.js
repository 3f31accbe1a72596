// The page's service worker: keeps every file of the site in one cache, so that
// after one visit the page opens and flies with no network.
//
// tools/build_web.sh writes sw.js as two lines, siteVersion (a digest of every
// file of the site) and siteFiles (their names), followed by this file. A new
// build is a new sw.js: the browser installs it on the next visit, it fetches
// the new files into a cache of its own and takes over at once, and the old
// cache is deleted; the page then open still runs the files it started with.
// Only the site's own files are answered from the cache; anything else the
// page asks for (a classroom server's or a learning record store's requests)
// goes to the network as if there were no worker.
/* global siteVersion, siteFiles */
"use strict";

const cacheName = "zek-site-" + siteVersion;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(siteFiles.map((file) => new Request(file, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith("zek-site-") && name !== cacheName)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's file a request names (the folder itself is index.html), or null.
function SiteFile(request) {
  if (request.method !== "GET") return null;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const file = url.pathname.slice(scope.pathname.length) || "index.html";
  return siteFiles.includes(file) ? file : null;
}

self.addEventListener("fetch", function (event) {
  const file = SiteFile(event.request);
  if (file === null) return;
  // The address's query (?q, an exercise link) is the page's own: one file serves every query.
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(file))
    .then((kept) => kept || fetch(event.request)));
});
