// Installable and offline: registers the page's service worker (sw.js, written
// by tools/build_web.sh from service_worker.js), which keeps every file of the
// site so that the page opens and flies after one visit with no network.
//
// Browsers give service workers only to a secure context: a page served over
// HTTPS, or from this machine (localhost, 127.0.0.1). Served over plain HTTP
// from another machine (a classroom server on the LAN without a reverse proxy
// that adds HTTPS), the page works exactly the same while the network is
// there, it just is not kept for offline use. Results and recordings stay in
// the browser (local storage, downloads) either way.
"use strict";

(function () {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  if (window.location.protocol !== "https:" && window.location.protocol !== "http:") return;
  window.addEventListener("load", function () {
    navigator.serviceWorker.register("sw.js").catch(function (refused) {
      console.warn("zek: the page is not kept for offline use: " + refused.message);
    });
  });
})();
