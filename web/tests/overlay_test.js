// Browser test of the class debrief's animated overlay, opened from the file system (no server):
// the slider puts every student's aircraft where its track's samples put it at that flight time,
// play moves them on at the speed chosen, and a click on the legend hides a student and shows it
// again. The expected positions come from the tracks' own data, read apart from the page, and
// the data's samples are checked against the run records in the unit tests.
//   node overlay_test.js --site DIR --chromium CHROMIUM
"use strict";

const fs = require("fs");
const path = require("path");
const vm = require("vm");
const { LaunchChromium } = require("./serve_site");

let failures = 0;
function Fail(message) {
  failures += 1;
  console.log("FAIL: " + message);
}

function Arguments() {
  const options = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) options[argv[i].replace(/^--/, "")] = argv[i + 1];
  for (const needed of ["site", "chromium"]) if (!options[needed]) throw new Error("overlay_test.js needs --" + needed);
  return options;
}

// The overlay's data as the page gets it, run apart from the page.
function Overlays(site) {
  const context = { window: {} };
  for (const file of fs.readdirSync(path.join(site, "maps")).filter((f) => /-tracks\.js$/.test(f)).sort())
    vm.runInNewContext(fs.readFileSync(path.join(site, "maps", file), "utf8"), context);
  return context.window.zekOverlays;
}

// Where the samples put the aircraft at `seconds`: an even speed between two, the last after the end.
function Expected(samples, seconds) {
  if (seconds <= samples[0][0]) return [samples[0][1], samples[0][2]];
  for (let i = 1; i < samples.length; i += 1) {
    const a = samples[i - 1], b = samples[i];
    if (seconds <= b[0]) {
      const f = b[0] > a[0] ? (seconds - a[0]) / (b[0] - a[0]) : 1;
      return [a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f];
    }
  }
  const last = samples[samples.length - 1];
  return [last[1], last[2]];
}

async function Dots(page, id) {
  return page.evaluate((id) => Array.from(document.querySelectorAll("#" + id + "-player .overlay-aircraft"),
                                          (dot) => [Number(dot.dataset.x), Number(dot.dataset.y)]), id);
}

async function SetSlider(page, id, seconds) {
  await page.evaluate(([id, seconds]) => {
    const slider = document.querySelector("#" + id + "-player .overlay-slider");
    slider.value = String(seconds);
    slider.dispatchEvent(new Event("input"));
  }, [id, seconds]);
}

function CheckAt(overlay, dots, seconds, what) {
  if (dots.length !== overlay.tracks.length) {
    Fail(what + ": " + dots.length + " aircraft for " + overlay.tracks.length + " tracks");
    return;
  }
  overlay.tracks.forEach((track, i) => {
    const [x, y] = Expected(track.samples, seconds);
    if (Math.abs(dots[i][0] - x) > 0.002 || Math.abs(dots[i][1] - y) > 0.002)
      Fail(what + ": " + track.label + " is at " + dots[i] + ", not " + x.toFixed(3) + "," + y.toFixed(3) + " after " + seconds + " s");
  });
}

async function Main() {
  const options = Arguments();
  const overlays = Overlays(options.site);
  if (!overlays || overlays.length === 0) throw new Error("the site has no overlay data");
  const browser = await LaunchChromium(options.chromium);
  try {
    const page = await browser.newPage();
    page.on("pageerror", (error) => Fail("the page's script failed: " + error.message));
    page.on("request", (request) => {
      if (!request.url().startsWith("file://")) Fail("the page fetched " + request.url());
    });
    await page.goto("file://" + path.resolve(options.site, "index.html"));
    for (const overlay of overlays) {
      const id = overlay.id;
      await page.waitForSelector("#" + id + "-player .overlay-aircraft");
      const longest = Math.max(...overlay.tracks.map((t) => t.samples[t.samples.length - 1][0]));
      if (overlay.tracks.length < 2) Fail(id + ": fewer than two students to compare");
      // Seeks: the start, a few moments in flight, the end of the longest run.
      for (const seconds of [0, 10, 37.5, longest / 2, longest]) {
        await SetSlider(page, id, seconds);
        CheckAt(overlay, await Dots(page, id), seconds, id + " at " + seconds + " s");
      }
      // Played from 10 s at 8x for about a second, paused: where the clock says, and moved on.
      await SetSlider(page, id, 10);
      await page.click("#" + id + "-player .overlay-play");
      await page.waitForTimeout(1000);
      await page.click("#" + id + "-player .overlay-play");
      const seconds = await page.evaluate((id) => Number(document.getElementById(id + "-player").dataset.seconds), id);
      if (!(seconds > 14 && seconds < 30)) Fail(id + ": played for a second at 8x from 10 s, the clock says " + seconds + " s");
      CheckAt(overlay, await Dots(page, id), seconds, id + " paused at " + seconds.toFixed(2) + " s");
      // Faster: 64x runs to the end of the longest run and stops there.
      await page.selectOption("#" + id + "-player .overlay-speed", "64");
      await page.click("#" + id + "-player .overlay-play");
      await page.waitForFunction(([id, longest]) => Number(document.getElementById(id + "-player").dataset.seconds) >= longest,
                                 [id, longest], { timeout: 20000 });
      CheckAt(overlay, await Dots(page, id), longest, id + " played to the end");
      // The legend hides the first student and shows it again.
      const visibility = () => page.evaluate((id) => Array.from(
        document.querySelectorAll("#" + id + "-player .overlay-student"), (g) => g.getAttribute("visibility") || "visible"), id);
      await page.click("#" + id + "-player .overlay-legend li[data-student=\"0\"]");
      let shown = await visibility();
      if (shown[0] !== "hidden" || shown.slice(1).some((v) => v !== "visible"))
        Fail(id + ": a click on the first student's legend entry left " + JSON.stringify(shown));
      await page.click("#" + id + "-player .overlay-legend li[data-student=\"0\"]");
      shown = await visibility();
      if (shown.some((v) => v !== "visible")) Fail(id + ": a second click did not show the student again: " + JSON.stringify(shown));
      console.log(id + ": " + overlay.tracks.length + " students on one clock: seeks, play, 64x and the legend");
    }
    // The still overlay stays, for printing.
    const images = await page.evaluate(() => Array.from(document.querySelectorAll("section.exercise img"), (i) => i.getAttribute("src")));
    if (images.length !== overlays.length) Fail("the still overlay maps are " + JSON.stringify(images));
  } finally {
    await browser.close();
  }
  if (failures > 0) {
    console.log(failures + " failure(s)");
    process.exit(1);
  }
  console.log("the class overlay plays from the file system");
}

Main().catch((error) => {
  console.log("FAIL: " + (error && error.stack ? error.stack : error));
  process.exit(1);
});
