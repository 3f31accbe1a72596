// A static server for the site, on 127.0.0.1 and a free port, and the headless
// Chromium to open it in: used by the browser checks and the CPU measurement
// alike; with the checks' command line and the canvas as read in the page.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const { chromium } = require("playwright-core");

const contentTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                       ".svg": "image/svg+xml", ".png": "image/png", ".webmanifest": "application/manifest+json" };

function ServeSite(site) {
  const root = path.resolve(site);
  // Exercise links carry a whole exercise file (up to 64 KB, some 190 KB
  // URL-encoded) in the address: the site is served with room for them.
  const server = http.createServer({ maxHeaderSize: 1 << 20 }, (request, response) => {
    const address = new URL(request.url, "http://127.0.0.1");
    const file = path.join(root, decodeURIComponent(address.pathname === "/" ? "/index.html" : address.pathname));
    if (request.method !== "GET" || !file.startsWith(root + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": contentTypes[path.extname(file)] || "application/octet-stream",
                              "Cache-Control": "no-store" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Debian's headless Chromium (or the one given), without the background
// connections this closed network refuses.
function LaunchChromium(executablePath) {
  return chromium.launch({
    executablePath,
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
}

// The check's options: --site DIR --zek ZEK --chromium CHROMIUM --work DIR, all needed.
function CheckArguments(script) {
  const options = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith("--") || i + 1 >= argv.length) throw new Error("usage: " + script + " --site DIR --zek ZEK --chromium CHROMIUM --work DIR");
    options[argv[i].slice(2)] = argv[i + 1];
  }
  for (const needed of ["site", "zek", "chromium", "work"]) {
    if (!options[needed]) throw new Error(script + " needs --" + needed);
  }
  return options;
}

// Runs in the page (page.evaluate): the canvas's 640x350 RGBA bytes, base64.
function CanvasInPage() {
  const canvas = document.getElementById("screen");
  const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let text = "";
  for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  return btoa(text);
}

// The canvas's RGBA bytes, as a Buffer.
async function ReadCanvas(page) { return Buffer.from(await page.evaluate(CanvasInPage), "base64"); }

// Reads the canvas until matches(rgba) holds or timeoutMs have passed; the last reading.
async function CanvasUntil(page, matches, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const rgba = await ReadCanvas(page);
    if (matches(rgba) || Date.now() >= deadline) return rgba;
    await page.waitForTimeout(200);
  }
}

// Waits until the program waits for the keys named (the page's on-screen keys are told:
// "key", "number", "text", "flight", "none").
async function Awaiting(page, what, timeoutMs) {
  await page.waitForFunction((w) => document.getElementById("touch-keys").dataset.awaiting === w, what,
                             { timeout: timeoutMs || 15000 });
}

module.exports = { ServeSite, LaunchChromium, CheckArguments, ReadCanvas, CanvasUntil, Awaiting };
