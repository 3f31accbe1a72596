// Browser test of the page on phones, tablets and desktops: the layout at six
// screen sizes, a quick start flown with taps only on a phone, the page offline
// after one visit, and the page opened from the file system.
//
//   device_test.js --site DIR --zek ZEK --chromium CHROMIUM --work DIR
//
// Layout, at 390x844, 844x390, 768x1024, 1024x768 (touch, mobile) and
// 1366x768, 1920x1080 (mouse), with an exercise link and long results rows:
// the canvas at its shown proportions, at least 90 % of the width on an
// upright screen, no element outside the viewport and no sideways scrolling,
// the results table inside its panel, nothing moving when a result and a map
// arrive, the on-screen keys shown on touch screens and at least 44 px each
// way. A screenshot of each is saved in the work folder (layout-WxH.png).
//
// Taps: on the phone a quick start is flown with taps on the on-screen keys
// and the canvas only, to its end report; the recording downloaded there
// replays headless (zek --headless --replay --pictures) to the same report
// picture as the canvas shows.
//
// Offline: after one visit (the service worker has taken the page), the
// server is stopped and the context set offline; a reload flies a quick start.
// A new version: a copy of the site rebuilt with another index.html and sw.js
// version is the page from the load after the visit that found it, and only
// its cache is left.
//
// File system: index.html opened as a file:// address says in one line how
// to open it instead.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const { PNG } = require("pngjs");
const { ServeSite, LaunchChromium, CheckArguments, ReadCanvas, Awaiting } = require("./serve_site");

const shownRatio = 1280 / 875;
const smallestKey = 44;

const viewports = [
  { width: 390, height: 844, touch: true },
  { width: 844, height: 390, touch: true },
  { width: 768, height: 1024, touch: true },
  { width: 1024, height: 768, touch: true },
  { width: 1366, height: 768, touch: false },
  { width: 1920, height: 1080, touch: false },
];

const exerciseQuery = "title=Fix+to+fix+in+a+crosswind+from+the+far+side+of+the+station&fix=090/30&start=180/60" +
                      "&wind=270/30&seed=1234&notes=" + encodeURIComponent("Intercept the 090 radial and fly to the fix at 30 DME.");
const resultsHeader = "date_time,student,exercise,airspeed_kt,slew,fix,start,forecast_wind,actual_wind,initial_heading,course,bars,miss_nm,time_flown_s,ended,track_points,pass_nm,pass_fail,score\r\n";
// Rows with long texts, as real names and titles are: the table must keep to its panel.
function ResultRow(i) {
  return "2026-12-25T00:1" + i + ":00,Lieutenant Commander Alexandra Konstantinopoulou-Smythe,Fix to fix in a crosswind from the far side," +
         "420,1,090/30,180/60,270/30,270/30,360,090,090,12.34,605,passed the fix,12,2.5,fail,0.000\r\n";
}

let failures = 0;
function Fail(message) {
  failures += 1;
  console.log("FAIL: " + message);
}


// The results table's headings in full: each column's name for assistive
// technology, whether it shows them so or abbreviated.
const tableHeadings = ["flown", "student", "exercise", "miss NM", "time s", "ended", "pass", "score"];
// From this panel width on (CSS px) the results' figures are never broken.
const figuresWholeFrom = 280;

function ContextOptions(viewport) {
  return { viewport: { width: viewport.width, height: viewport.height }, hasTouch: viewport.touch, isMobile: viewport.touch,
           deviceScaleFactor: viewport.touch ? 2 : 1, acceptDownloads: true };
}

// What the layout checks measure, in the page.
function MeasureInPage() {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
  };
  const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== "hidden";
  const side = document.getElementById("side");
  const outside = [];
  for (const element of document.body.querySelectorAll("*")) {
    if (!shown(element) || element.tagName === "SCRIPT") continue;
    const r = box(element);
    if (r.width === 0 && r.height === 0) continue;
    // Inside the side panel's own scrolling, what counts is the panel's width.
    const inSide = side.contains(element) && element !== side;
    const right = inSide ? box(side).right : window.innerWidth;
    const left = inSide ? box(side).left : 0;
    if (r.left < left - 0.5 || r.right > right + 0.5) {
      outside.push((element.id || element.tagName) + " " + JSON.stringify(r));
    }
  }
  const keys = Array.from(document.querySelectorAll("#touch-keys button"), (b) => ({ name: b.getAttribute("aria-label") || b.textContent, ...box(b) }));
  const table = document.getElementById("results-table");
  // Each heading as shown (its full text or its abbreviation), its full name for
  // assistive technology, and the words of it broken over two lines.
  const brokenWords = (text) => {
    const broken = [];
    for (const word of text.data.matchAll(/\S+/g)) {
      const range = document.createRange();
      range.setStart(text, word.index);
      range.setEnd(text, word.index + word[0].length);
      if (range.getClientRects().length > 1) broken.push(word[0]);
    }
    return broken;
  };
  const headings = Array.from(table.querySelectorAll("th"), (th) => {
    const label = Array.from(th.querySelectorAll(".long, .short")).find(shown) || th;
    const text = label.firstChild;
    const broken = brokenWords(text);
    const abbreviation = th.querySelector("abbr");
    return { name: th.getAttribute("aria-label") || th.textContent, shown: text.data, broken: broken,
             title: abbreviation ? abbreviation.title : null, fits: box(label).right <= box(th).right + 0.5 };
  });
  // The figures (miss, time, pass, score) broken inside a number or word.
  const brokenFigures = Array.from(table.querySelectorAll("tbody td:nth-child(4), tbody td:nth-child(5), tbody td:nth-child(7), tbody td:nth-child(8)"))
    .filter((td) => td.firstChild).flatMap((td) => brokenWords(td.firstChild));
  return {
    headings: headings, brokenFigures: brokenFigures,
    innerWidth: window.innerWidth, innerHeight: window.innerHeight,
    scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
    canvas: box(document.getElementById("screen")),
    top: box(document.getElementById("top")),
    side: box(side), sideShown: shown(side),
    keysShown: shown(document.getElementById("touch-keys")),
    keysBox: box(document.getElementById("touch-keys")),
    keys: keys,
    table: { scrollWidth: table.scrollWidth, panelWidth: document.getElementById("results").clientWidth },
    // A double tap zooms nowhere on the page: not on the canvas, not on a key.
    touchAction: [document.documentElement, document.getElementById("screen"), document.querySelector("#touch-keys button")]
      .filter((e) => e !== null).map((e) => getComputedStyle(e).touchAction),
    outside: outside,
  };
}

async function CheckLayout(browser, base, options, viewport) {
  const what = viewport.width + "x" + viewport.height;
  const context = await browser.newContext(ContextOptions(viewport));
  const page = await context.newPage();
  await page.addInitScript(({ header, rows }) => {
    window.localStorage.setItem("zek.results", JSON.stringify({ header: header, rows: rows.map((row, i) => ({ id: "old:" + i, row: row })) }));
    window.localStorage.setItem("zek.student", "Lt. Kim");
  }, { header: resultsHeader, rows: [ResultRow(1), ResultRow(2)] });
  await page.goto(base + "/index.html?" + exerciseQuery);
  await page.waitForFunction(() => window.zekPage !== undefined && !document.getElementById("exercise").hidden);
  await page.waitForTimeout(300);
  const m = await page.evaluate(MeasureInPage);
  const upright = viewport.height > viewport.width;

  const ratio = m.canvas.width / m.canvas.height;
  if (Math.abs(ratio / shownRatio - 1) > 0.01) Fail(what + ": the canvas is " + m.canvas.width + "x" + m.canvas.height + ", not at its shown proportions");
  if (upright && m.canvas.width < 0.9 * m.innerWidth) Fail(what + ": the canvas is " + m.canvas.width + " px wide, under 90 % of " + m.innerWidth);
  // Landscape: the canvas as large as the room beside the side panel and under the top bar allows.
  if (!upright && m.canvas.width < 0.9 * Math.min(m.side.left, (m.innerHeight - m.top.bottom) * shownRatio) - 12) {
    Fail(what + ": the canvas is " + m.canvas.width + " px wide with room for " + Math.min(m.side.left, (m.innerHeight - m.top.bottom) * shownRatio));
  }
  if (m.scrollWidth > m.innerWidth) Fail(what + ": the page scrolls sideways (" + m.scrollWidth + " px wide)");
  if (m.outside.length > 0) Fail(what + ": outside the viewport: " + m.outside.slice(0, 5).join("; "));
  if (!upright && m.scrollHeight > m.innerHeight) Fail(what + ": the page scrolls down (" + m.scrollHeight + " px high) on a landscape screen");
  if (m.canvas.bottom > m.innerHeight) Fail(what + ": the canvas ends below the first screen");
  if (!m.sideShown) Fail(what + ": the side panel (exercise, results) is not shown");
  if (m.table.scrollWidth > m.table.panelWidth + 0.5) Fail(what + ": the results table is " + m.table.scrollWidth + " px wide in a " + m.table.panelWidth + " px panel");
  for (const [i, heading] of m.headings.entries()) {
    if (heading.name !== tableHeadings[i]) Fail(what + ": results column " + (i + 1) + " is named " + JSON.stringify(heading.name) + ", not " + JSON.stringify(tableHeadings[i]));
    if (heading.title !== null && heading.title !== tableHeadings[i]) Fail(what + ": the abbreviation " + JSON.stringify(heading.shown) + " is titled " + JSON.stringify(heading.title));
    if (heading.broken.length > 0) Fail(what + ": the results heading " + JSON.stringify(heading.shown) + " is broken inside " + heading.broken.join(", "));
    if (!heading.fits) Fail(what + ": the results heading " + JSON.stringify(heading.shown) + " runs out of its column");
  }
  if (m.table.panelWidth >= figuresWholeFrom && m.brokenFigures.length > 0) Fail(what + ": figures of the results table are broken: " + m.brokenFigures.join(", "));
  if (viewport.touch !== m.keysShown) Fail(what + ": the on-screen keys are " + (m.keysShown ? "shown" : "hidden") + (viewport.touch ? " on a touch screen" : " without a touch screen"));
  if (m.touchAction.some((t) => t !== "manipulation")) Fail(what + ": a double tap may zoom (touch-action " + m.touchAction.join(", ") + ")");
  if (m.keysShown) {
    if (m.keysBox.bottom > m.innerHeight || m.keysBox.top < 0) Fail(what + ": the on-screen keys are not all on the first screen " + JSON.stringify(m.keysBox));
    for (const key of m.keys) {
      if (key.width < smallestKey || key.height < smallestKey) Fail(what + ": the key " + key.name + " is " + key.width + "x" + key.height);
    }
  }

  // Nothing moves when a result and a map arrive.
  const before = m.canvas;
  await page.evaluate((header) => {
    window.zekPage.keepResult(header, "2026-12-25T00:20:00,Lt. Kim,Fix to fix,420,1,090/30,180/60,270/30,270/30,360,090,090,1.5,300,passed the fix,5,2.5,pass,0.850\r\n", true);
    window.zekPage.debriefMap(1, "<svg xmlns='http://www.w3.org/2000/svg'/>");
  }, resultsHeader);
  await page.waitForTimeout(200);
  const after = await page.evaluate(MeasureInPage);
  if (JSON.stringify(after.canvas) !== JSON.stringify(before)) Fail(what + ": the canvas moved when a result arrived: " + JSON.stringify(before) + " then " + JSON.stringify(after.canvas));
  if (after.scrollWidth > after.innerWidth || after.outside.length > 0) Fail(what + ": after a result, outside the viewport: " + after.outside.slice(0, 5).join("; "));
  if (after.table.scrollWidth > after.table.panelWidth + 0.5) Fail(what + ": after a result the results table is wider than its panel");

  await page.screenshot({ path: path.join(options.work, "layout-" + what + ".png"), fullPage: true });
  console.log("layout " + what + ": canvas " + Math.round(m.canvas.width) + "x" + Math.round(m.canvas.height) +
              ", results headings " + m.headings.map((h) => h.shown).join("|") + " in " + m.table.panelWidth + " px" +
              (m.keysShown ? ", " + m.keys.length + " keys" : "") + ", side panel at " + Math.round(m.side.left) + "," + Math.round(m.side.top));
  await context.close();
}

// ---- A quick start flown with taps ----


async function Tap(page, name) {
  await page.getByRole("button", { name: name, exact: true }).tap();
  await page.waitForTimeout(80);
}

async function CheckTapsOnPhone(browser, base, options) {
  const work = path.join(options.work, "taps");
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const context = await browser.newContext(ContextOptions(viewports[0]));
  const page = await context.newPage();
  await page.addInitScript(() => window.localStorage.setItem("zek.student", "Lt. Kim"));
  // Any keyboard event would spoil the point of the test.
  await page.addInitScript(() => document.addEventListener("keydown", () => { window.zekKeyboardUsed = true; }, true));
  await page.goto(base + "/index.html?q");
  try {
    // The nine questions: airspeed 300, slew 2, then the defaults but a fix at 20 DME on the 045 radial.
    await Awaiting(page, "number");
    const answers = ["300", "2", "", "", "045", "20", "", "", ""];
    for (const answer of answers) {
      await Awaiting(page, "number");
      for (const digit of answer) await Tap(page, digit);
      await Tap(page, "Enter");
    }
    await Awaiting(page, "flight");
    // A new heading in flight: H, then its digits.
    await Tap(page, "H");
    await Awaiting(page, "number");
    for (const key of ["0", "9", "0", "Enter"]) await Tap(page, key);
    await Awaiting(page, "flight");
    await page.waitForTimeout(1500);
    await Tap(page, "ESC");
    await page.waitForFunction(() => window.zekPage.resultsCsv().split("\r\n").length > 2, null, { timeout: 15000 });
    await Awaiting(page, "key");
    await page.waitForTimeout(300);
  } catch (error) {
    Fail("taps: the quick start could not be flown with taps: " + error.message);
    await page.screenshot({ path: path.join(work, "stuck.png") });
    await context.close();
    return;
  }
  if (await page.evaluate(() => window.zekKeyboardUsed === true)) Fail("taps: a keyboard event reached the page");
  const report = await ReadCanvas(page);
  await page.screenshot({ path: path.join(options.work, "taps-report.png") });
  // A tap on the canvas goes on from the report, as any key does, to the closing view.
  await page.locator("#screen").tap();
  try {
    await page.waitForFunction(() => window.zekPage.resultsCsv().split("\r\n")[1].split(",").pop() !== "", null, { timeout: 15000 });
  } catch (timeout) {
    Fail("taps: a tap on the canvas at the end report did not go on to the closing view");
  }
  await page.waitForTimeout(500);
  const [download] = await Promise.all([page.waitForEvent("download"), page.getByText("Download recording").tap()]);
  const recording = path.join(work, "taps.zekrec");
  await download.saveAs(recording);
  if (!/^zek-Lt-Kim-\d{4}-\d\d-\d\d-\d{4}\.zekrec$/.test(download.suggestedFilename())) {
    Fail("taps: the recording is named " + JSON.stringify(download.suggestedFilename()) + ", not zek-Lt-Kim-YYYY-MM-DD-HHMM.zekrec");
  }
  await context.close();

  const pictures = path.join(work, "pictures");
  const replay = childProcess.spawnSync(path.resolve(options.zek), ["--headless", "--replay", recording, "--pictures", pictures],
                                        { encoding: "utf8", timeout: 120000 });
  if (replay.status !== 0) {
    Fail("taps: the headless replay of the tapped recording ended with " + (replay.status ?? replay.signal) + ": " + replay.stderr);
    return;
  }
  const end = path.join(pictures, "run-1-end.png");
  if (!fs.existsSync(end)) {
    Fail("taps: the headless replay has no end report picture (" + fs.readdirSync(pictures).join(" ") + ")");
    return;
  }
  const png = PNG.sync.read(fs.readFileSync(end));
  if (png.width !== 640 || png.height !== 350 || !Buffer.from(png.data).equals(report)) {
    fs.writeFileSync(path.join(work, "report.page.rgba"), report);
    Fail("taps: the page's end report is not the headless replay's run-1-end.png");
  } else {
    console.log("taps: a quick start flown with taps on a 390x844 phone replays headless to the same end report");
  }
}

// ---- Offline after one visit ----

async function CheckOffline(browser, options) {
  const server = await ServeSite(options.site);
  const base = "http://127.0.0.1:" + server.address().port;
  const context = await browser.newContext(ContextOptions(viewports[0]));
  try {
    const page = await context.newPage();
    await page.goto(base + "/index.html");
    const controlled = await page.evaluate(async () => {
      if (!("serviceWorker" in navigator)) return "no service worker in this browser";
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
      }
      return "";
    });
    if (controlled) {
      Fail("offline: " + controlled);
      return;
    }
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector("link[rel=manifest]");
      if (!link) return null;
      return (await fetch(link.href)).json();
    });
    if (!manifest || !manifest.name || !(manifest.icons || []).some((icon) => /512/.test(icon.sizes) || icon.sizes === "any")) {
      Fail("offline: the page's manifest is missing or has no large icon: " + JSON.stringify(manifest));
    }
    // close() ends only when every connection has; the browser may keep one open (kept
    // alive, or a request of its service worker's), so they are all cut first.
    const closed = new Promise((resolve) => server.close(resolve));
    server.closeAllConnections();
    await closed;
    await context.setOffline(true);
    // The page a student opens (no test session): the nine questions answered
    // with their defaults, a moment of flight, ESC, and the run's report.
    await page.goto(base + "/index.html?q");
    try {
      for (let question = 0; question < 9; question++) {
        await Awaiting(page, "number");
        await Tap(page, "Enter");
      }
      await Awaiting(page, "flight");
      await page.waitForTimeout(1000);
      await Tap(page, "ESC");
      await page.waitForFunction(() => window.zekPage.resultsCsv().split("\r\n").length > 2, null, { timeout: 15000 });
      await Awaiting(page, "key");
      console.log("offline: after one visit the page flies a quick start with the server gone and no network");
    } catch (error) {
      const status = await page.evaluate(() => document.getElementById("status").textContent).catch(() => "");
      Fail("offline: the reload with no network did not fly a quick start to its report (" + error.message.split("\n")[0] + "; page status " + JSON.stringify(status) + ")");
      await page.screenshot({ path: path.join(options.work, "offline-stuck.png") });
    }
  } catch (error) {
    Fail("offline: " + error.message);
  } finally {
    await context.close();
    server.close();
  }
}

// ---- A new version of the site ----

// The page as served from a copy of the site; then the copy is rebuilt as a
// new version would be (another index.html, another sw.js version): the visit
// after brings the new service worker, which takes over and deletes the old
// cache, and from then on the page is the new one.
async function CheckNewVersion(browser, options) {
  const copy = fs.mkdtempSync(path.join(options.work, "site-"));
  fs.cpSync(options.site, copy, { recursive: true });
  const server = await ServeSite(copy);
  const base = "http://127.0.0.1:" + server.address().port;
  const context = await browser.newContext(ContextOptions(viewports[0]));
  const caches = (page) => page.evaluate(async () => (await caches.keys()).sort());
  const controlled = (page) => page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
    }
  });
  try {
    const page = await context.newPage();
    await page.goto(base + "/index.html");
    await controlled(page);
    const before = await caches(page);

    const marker = "<meta name=\"zek-site-test\" content=\"second version\">";
    const index = path.join(copy, "index.html");
    fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("<head>", "<head>\n" + marker));
    const sw = path.join(copy, "sw.js");
    fs.writeFileSync(sw, fs.readFileSync(sw, "utf8").replace(/^const siteVersion = "([0-9a-f]+)";/, "const siteVersion = \"$1-2\";"));

    // The next visit finds the new worker; it takes over at once and drops the old cache.
    await page.reload();
    for (let waited = 0; waited < 20000; waited += 250) {
      const names = await caches(page);
      if (names.length === 1 && names[0] !== before[0]) break;
      await page.waitForTimeout(250);
    }
    await page.reload();
    const now = await page.evaluate(() => document.querySelector("meta[name=zek-site-test]") !== null);
    const after = await caches(page);
    if (!now || after.length !== 1 || before.length !== 1 || after[0] === before[0]) {
      Fail("new version: the page is " + (now ? "new" : "still the old one") + "; caches before " + JSON.stringify(before) +
           ", after " + JSON.stringify(after));
    } else {
      console.log("new version: the visit after a new build brings it, and the old cache " + before[0] + " is gone");
    }
  } catch (error) {
    Fail("new version: " + error.message);
  } finally {
    await context.close();
    server.close();
  }
}

// ---- From the file system ----

async function CheckFileAddress(browser, options) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto("file://" + path.resolve(options.site, "index.html") + "?q");
  try {
    await page.waitForFunction(() => document.getElementById("status").textContent !== "", null, { timeout: 15000 });
    const said = await page.evaluate(() => document.getElementById("status").textContent);
    if (!/serve this folder/.test(said) || said.includes("\n")) Fail("file: the page opened as a file says " + JSON.stringify(said));
    else console.log("file: opened as a file the page says: " + said);
  } catch (timeout) {
    Fail("file: the page opened as a file says nothing");
  }
  await context.close();
}

async function Main() {
  const options = CheckArguments("device_test.js");
  fs.mkdirSync(options.work, { recursive: true });
  const server = await ServeSite(options.site);
  const base = "http://127.0.0.1:" + server.address().port;
  const browser = await LaunchChromium(options.chromium);
  try {
    for (const viewport of viewports) await CheckLayout(browser, base, options, viewport);
    await CheckTapsOnPhone(browser, base, options);
    await CheckOffline(browser, options);
    await CheckNewVersion(browser, options);
    await CheckFileAddress(browser, options);
  } finally {
    await browser.close();
    server.close();
  }
  if (failures > 0) {
    console.log(failures + " failure(s)");
    process.exit(1);
  }
  console.log("the page fits phones, tablets and desktops, flies with taps, offline and says how to open it from a file");
}

Main().catch((error) => {
  console.log("FAIL: " + (error && error.stack ? error.stack : error));
  process.exit(1);
});
