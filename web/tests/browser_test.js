// Browser test of the trainer's page: its canvas, screen by screen, against the headless front end.
//
//   node browser_test.js --site DIR --zek ZEK --chromium CHROMIUM --work DIR
//
// Each session of the table below runs twice: through `zek --headless` (PNG and
// text dumps) and in the page in headless Chromium with its test session on
// (the same script, clock and command-line text). Every capture must be the
// same, pixel for pixel and cell for cell. Then the page is driven by real key
// presses through the instruction pages, and its key table, key handling,
// focus and command-line decoding are checked, the compass card's outer ring
// is measured on the page as shown (round by default, 9.6 % taller than wide
// at 4:3) and the key hint must wrap in a narrow window. On a mismatch the
// page's picture is written to the work folder beside the headless one.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const { PNG } = require("pngjs");
const { ServeSite, LaunchChromium, CheckArguments, ReadCanvas, CanvasUntil } = require("./serve_site");
const { CheckRecordingDownload } = require("./recording_check");
const { CheckHostileLinks } = require("./hostile_links");

const screenWidth = 640;
const screenHeight = 350;
const pageTimeoutMs = 120000;

// A session: its script (in sessions/ beside this file), clock, command-line
// text and the page's aspect= ("" for none; headless gets it as --aspect).
const sessions = [
  { name: "normal-start", script: "normal_start.script", clock: 43200, commandLine: "", aspect: "" },
  { name: "quick-start", script: "quick_start.script", clock: 30000.5, commandLine: "q", aspect: "4:3" },
];

// Where the page differs from the desktop by design: page 4 names the page's
// own way to the quick start on rows 14 and 15. Its pictures must agree with
// the headless ones everywhere else and differ there; its text must be the
// page's own expected page 4.
const browserRows = { "page4": { first: 14, last: 15, expectedText: "page4.txt" } };
const expectedFolder = path.join(__dirname, "expected");

// The keys a keydown event gives the trainer (null: the page leaves the event to the browser).
const keyTable = [
  [{ key: "a" }, "a"],
  [{ key: "Z", shiftKey: true }, "Z"],
  [{ key: "7" }, "7"],
  [{ key: " " }, " "],
  [{ key: "~" }, "~"],
  [{ key: "Enter" }, "\r"],
  [{ key: "Escape" }, "\x1b"],
  [{ key: "Backspace" }, "\b"],
  [{ key: "Tab" }, "\t"],
  [{ key: "Tab", shiftKey: true }, "\t"],
  [{ key: "ArrowUp" }, "\0\x48"],
  [{ key: "ArrowDown" }, "\0\x50"],
  [{ key: "ArrowLeft" }, "\0\x4b"],
  [{ key: "ArrowRight" }, "\0\x4d"],
  [{ key: "Home" }, "\0\x47"],
  [{ key: "End" }, "\0\x4f"],
  [{ key: "PageUp" }, "\0\x49"],
  [{ key: "PageDown" }, "\0\x51"],
  [{ key: "Insert" }, "\0\x52"],
  [{ key: "Delete" }, "\0\x53"],
  [{ key: "F1" }, "\0\x3b"],
  [{ key: "F5" }, "\0\x3f"],
  [{ key: "F10" }, "\0\x44"],
  [{ key: "F11" }, null],
  [{ key: "F12" }, null],
  [{ key: "r", ctrlKey: true }, null],
  [{ key: "l", altKey: true }, null],
  [{ key: "@", ctrlKey: true, altKey: true }, "@"],
  [{ key: "c", metaKey: true }, null],
  [{ key: "é" }, null],
  [{ key: "Shift" }, null],
  [{ key: "Dead" }, null],
  [{ key: "a", isComposing: true }, null],
];

// Test sessions the page must refuse: the status and a fragment of the reason.
const refusedSessions = [
  [{ script: "wait 1\njump 3\n" }, 2, "script line 2: unknown command 'jump'"],
  [{ script: "wait 1\n", clock: -5 }, 2, "clock must be seconds since midnight"],
  [{ script: "wait 1\n", clock: "noon" }, 2, "clock must be seconds since midnight"],
  [{ clock: 10 }, 2, "needs a script text"],
  [null, null, "needs a script text"],
  ["wait 1", null, "needs a script text"],
];

// The address's query and the command-line text the program is given.
const commandLineTable = [
  ["", ""],
  ["?q", "q"],
  ["?Q", "Q"],
  ["?%20%20q", "  q"],
  ["?two+words", "two words"],
  ["?100%", "100%"],
  ["?aspect=4:3", ""],
  ["?q&aspect=4:3", "q"],
  ["?aspect=4%3A3&q", "q"],
  ["?a&b", "a&b"],
];

// The address's aspect=: what the page gives the program, and what its status line says.
const aspectTable = [
  ["", "", ""],
  ["?aspect=4:3", "4:3", ""],
  ["?q&aspect=4%3A3", "4:3", ""],
  ["?aspect=16:9", "", "aspect= takes only 4:3, not \"16:9\""],
  ["?aspect=4:3&aspect=4:3", "", "aspect= is given 2 times"],
];

let failures = 0;
function Fail(message) {
  failures += 1;
  console.log("FAIL: " + message);
}



// A page of the browser that fails the check on any request that does not go
// to the site itself: the page must work with nothing fetched from elsewhere.
async function OpenPage(browser, base) {
  const page = await browser.newPage();
  page.on("request", (request) => {
    const url = request.url();
    if (!url.startsWith(base + "/") && !url.startsWith("data:") && !url.startsWith("blob:" + base + "/")) Fail("the page fetched " + url + " from outside the site");
  });
  return page;
}

// A page in a browser context of the caller's (pages of one context share local storage).
async function OpenPageIn(context, base) {
  const page = await context.newPage();
  page.on("request", (request) => {
    const url = request.url();
    if (!url.startsWith(base + "/") && !url.startsWith("data:")) Fail("the page fetched " + url + " from outside the site");
  });
  return page;
}

// ---- Pictures ----

// The RGBA bytes of a 640x350 PNG written by the headless front end.
function ReadPng(file) {
  const png = PNG.sync.read(fs.readFileSync(file));
  if (png.width !== screenWidth || png.height !== screenHeight) {
    throw new Error(file + " is " + png.width + "x" + png.height + ", not 640x350");
  }
  return png.data;
}

// Width, height and RGBA bytes of a PNG of any size (the headless picture command).
function ReadAnyPng(file) {
  const png = PNG.sync.read(fs.readFileSync(file));
  return { width: png.width, height: png.height, data: png.data };
}

// "" when rows first..last (1-based text rows) are the only ones that differ
// and they do differ, else what is wrong.
function CompareOutsideRows(expected, actual, rows) {
  const from = (rows.first - 1) * 14 * screenWidth * 4, to = rows.last * 14 * screenWidth * 4;
  const outside = ComparePictures(Buffer.concat([expected.subarray(0, from), expected.subarray(to)]),
                                  Buffer.concat([Buffer.from(actual).subarray(0, from), Buffer.from(actual).subarray(to)]));
  if (outside) return "outside rows " + rows.first + "-" + rows.last + ": " + outside;
  if (!ComparePictures(expected.subarray(from, to), Buffer.from(actual).subarray(from, to))) {
    return "rows " + rows.first + "-" + rows.last + " show the desktop's words, not the page's";
  }
  return "";
}

// The page's screen against the headless one, allowing the page's own rows of that screen.
function CompareScreen(name, expected, actual) {
  const rows = browserRows[name.replace(/\.[a-z]+$/, "")];
  return rows ? CompareOutsideRows(expected, actual, rows) : ComparePictures(expected, actual);
}

function WritePng(file, rgba) {
  const png = new PNG({ width: screenWidth, height: screenHeight });
  Buffer.from(rgba).copy(png.data);
  fs.writeFileSync(file, PNG.sync.write(png));
}

// "" when the pictures are the same, else what differs.
function ComparePictures(expected, actual) {
  if (actual.length !== expected.length) return "the page's picture has " + actual.length + " bytes, not " + expected.length;
  let differing = 0;
  let first = -1;
  for (let i = 0; i < expected.length; i += 4) {
    if (expected[i] !== actual[i] || expected[i + 1] !== actual[i + 1] || expected[i + 2] !== actual[i + 2] ||
        expected[i + 3] !== actual[i + 3]) {
      if (first < 0) first = i / 4;
      differing += 1;
    }
  }
  if (differing === 0) return "";
  const rgb = (data, at) => Array.from(data.slice(at * 4, at * 4 + 3), (v) => v.toString(16).padStart(2, "0")).join("");
  return differing + " pixels differ, the first at column " + (first % screenWidth) + ", row " +
         Math.floor(first / screenWidth) + " (headless " + rgb(expected, first) + ", page " + rgb(actual, first) + ")";
}

// ---- The headless front end ----

function RunHeadless(zek, scriptFile, session, folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const args = ["--headless", "--script", scriptFile, "--clock", String(session.clock)];
  if (session.aspect) args.push("--aspect", session.aspect);
  if (session.commandLine) args.push("--", session.commandLine);
  const result = childProcess.spawnSync(zek, args, { cwd: folder, encoding: "utf8", timeout: pageTimeoutMs });
  if (result.status !== 0) {
    throw new Error("zek --headless for " + session.name + " ended with " + (result.status ?? result.signal) + ": " + result.stderr);
  }
}

// The capture commands of a script, in order: [kind, file].
function CapturesOf(scriptText) {
  const captures = [];
  for (const line of scriptText.split("\n")) {
    const match = /^\s*(screen|picture|text) (.+?)\s*$/.exec(line);
    if (match) captures.push([match[1], match[2]]);
  }
  return captures;
}

// ---- The sessions: page against headless ----

async function CheckSession(browser, base, options, session) {
  const scriptFile = path.join(__dirname, "sessions", session.script);
  const script = fs.readFileSync(scriptFile, "utf8");
  const folder = path.join(options.work, session.name);
  RunHeadless(path.resolve(options.zek), scriptFile, session, path.join(folder, "headless"));

  const page = await OpenPage(browser, base);
  const messages = [];
  page.on("console", (message) => messages.push(message.text()));
  page.on("pageerror", (error) => messages.push(String(error)));
  await page.addInitScript((given) => { window.zekTestSession = given; }, { script: script, clock: session.clock });
  const parts = [];
  if (session.commandLine) parts.push(encodeURIComponent(session.commandLine));
  if (session.aspect) parts.push("aspect=" + session.aspect);
  const query = parts.length > 0 ? "?" + parts.join("&") : "";
  await page.goto(base + "/index.html" + query);
  try {
    await page.waitForFunction(() => window.zekTestSession.ended === true, null, { timeout: pageTimeoutMs });
  } catch (timeout) {
    Fail(session.name + ": the page's test session did not end within " + pageTimeoutMs / 1000 + " s; page said: " + messages.join(" | "));
    await page.close();
    return;
  }
  const outcome = await page.evaluate(() => ({
    status: window.zekTestSession.status,
    error: window.zekTestSession.error,
    captures: window.zekTestSession.captures.map((c) => ({ kind: c.kind, name: c.name })),
  }));
  if (outcome.status !== 0) Fail(session.name + ": the page's session ended with status " + outcome.status + ": " + outcome.error);

  // Both ran the same script: the same captures in the same order, and the
  // headless run wrote a file for each.
  const written = CapturesOf(script).filter(([, name]) => fs.existsSync(path.join(folder, "headless", name)));
  const taken = outcome.captures.map((c) => [c.kind, c.name]);
  if (JSON.stringify(written) !== JSON.stringify(taken)) {
    Fail(session.name + ": the page took " + JSON.stringify(taken) + ", the headless front end wrote " + JSON.stringify(written));
  }
  if (written.length === 0) Fail(session.name + ": the session captured nothing");

  let compared = 0;
  for (let i = 0; i < Math.min(written.length, taken.length); ++i) {
    const [kind, name] = taken[i];
    const expectedFile = path.join(folder, "headless", name);
    if (kind === "screen") {
      const actual = Buffer.from(await page.evaluate((n) => {
        const data = window.zekTestSession.captures[n].rgba;
        let text = "";
        for (let k = 0; k < data.length; k += 0x8000) text += String.fromCharCode.apply(null, data.subarray(k, k + 0x8000));
        return btoa(text);
      }, i), "base64");
      const difference = CompareScreen(name, ReadPng(expectedFile), actual);
      if (difference) {
        const actualFile = path.join(folder, name.replace(/\.png$/, "") + ".page.png");
        WritePng(actualFile, actual);
        Fail(session.name + ": screen " + name + ": " + difference + "; the page's picture is " + actualFile);
      }
    } else if (kind === "picture") {
      // The screen as shown at the page's proportions, against the headless picture command's PNG.
      const shown = await page.evaluate((n) => {
        const c = window.zekTestSession.captures[n];
        let text = "";
        for (let k = 0; k < c.rgb.length; k += 0x8000) text += String.fromCharCode.apply(null, c.rgb.subarray(k, k + 0x8000));
        return { width: c.width, height: c.height, rgb: btoa(text) };
      }, i);
      const expected = ReadAnyPng(expectedFile);
      const rgb = Buffer.from(shown.rgb, "base64");
      let difference = "";
      if (shown.width !== expected.width || shown.height !== expected.height) {
        difference = "the page's picture is " + shown.width + "x" + shown.height + ", headless " + expected.width + "x" + expected.height;
      } else {
        for (let p = 0; p < expected.width * expected.height && !difference; ++p) {
          if (rgb[p * 3] !== expected.data[p * 4] || rgb[p * 3 + 1] !== expected.data[p * 4 + 1] || rgb[p * 3 + 2] !== expected.data[p * 4 + 2]) {
            difference = "first difference at column " + (p % expected.width) + ", row " + Math.floor(p / expected.width);
          }
        }
      }
      if (difference) Fail(session.name + ": picture " + name + ": " + difference);
    } else {
      const actual = await page.evaluate((n) => window.zekTestSession.captures[n].text, i);
      const own = browserRows[name.replace(/\.[a-z]+$/, "")];
      const expected = fs.readFileSync(own ? path.join(expectedFolder, own.expectedText) : expectedFile, "utf8");
      if (actual !== expected) {
        fs.writeFileSync(path.join(folder, name + ".page.txt"), actual);
        Fail(session.name + ": text " + name + " differs from the headless dump");
      }
    }
    compared += 1;
  }
  console.log(session.name + ": " + compared + " captures compared with the headless front end");
  await page.close();
}

// ---- The live page: real keys, focus, key table, command line ----

async function WaitForPicture(page, expected, what, name) {
  let difference = "";
  await CanvasUntil(page, (rgba) => !(difference = CompareScreen(name || "", expected, rgba)), 20000);
  if (!difference) return true;
  Fail("live page: " + what + " never matched the headless picture: " + difference);
  return false;
}

// Dispatches a keydown for each key on the canvas; which of them the page prevented.
function DispatchKeys(page, keys) {
  return page.evaluate((list) => {
    const canvas = document.getElementById("screen");
    const result = {};
    for (const key of list) {
      const event = new KeyboardEvent("keydown", { key: key, bubbles: true, cancelable: true });
      canvas.dispatchEvent(event);
      result[key] = event.defaultPrevented;
    }
    return result;
  }, keys);
}

// The input cursor, as in the desktop window: the only change between its lit
// and dark halves is a light grey underline on lines 11 and 12 of one cell.
async function CheckBlinkingCursor(page) {
  const pictures = [];
  const deadline = Date.now() + 4000;
  while (Date.now() < deadline && pictures.length < 2) {
    const picture = await ReadCanvas(page);
    if (pictures.length === 0 || ComparePictures(pictures[0], picture)) pictures.push(picture);
    await page.waitForTimeout(100);
  }
  if (pictures.length < 2) {
    Fail("live page: the cursor of the setup menu's prompt does not blink");
    return;
  }
  const changed = [];
  for (let i = 0; i < pictures[0].length; i += 4) {
    if (pictures[0][i] !== pictures[1][i] || pictures[0][i + 1] !== pictures[1][i + 1] ||
        pictures[0][i + 2] !== pictures[1][i + 2]) changed.push(i / 4);
  }
  const cells = new Set(changed.map((p) => Math.floor(p / screenWidth / 14) * 80 + Math.floor((p % screenWidth) / 8)));
  const lines = new Set(changed.map((p) => Math.floor(p / screenWidth) % 14));
  const lit = changed.filter((p) => [0, 1].some((n) => pictures[n].readUInt32BE(p * 4) === 0xaaaaaaff));
  if (changed.length !== 16 || cells.size !== 1 || [...lines].sort().join() !== "11,12" || lit.length !== 16) {
    Fail("live page: the blinking cursor changes " + changed.length + " pixels in " + cells.size +
         " cells on lines " + [...lines].sort().join() + " of the cell, not the 16 light grey pixels of " +
         "one cell's underline on lines 11 and 12");
  }
}

async function CheckLivePage(browser, base, options) {
  const page = await OpenPage(browser, base);
  await page.goto(base + "/index.html");
  await page.waitForFunction(() => window.zekPage !== undefined);

  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  if (focused !== "screen") Fail("live page: the canvas does not have the keyboard focus at the start (" + focused + " has)");

  for (const [event, expected] of keyTable) {
    const key = await page.evaluate((e) => window.zekPage.keyFor(e), event);
    if (key !== expected) Fail("key table: " + JSON.stringify(event) + " gave " + JSON.stringify(key) + ", not " + JSON.stringify(expected));
  }

  // Real key presses walk the instruction pages as the script's keys do
  // (pages do not depend on the clock): the same pictures as headless.
  const pages = path.join(options.work, "normal-start", "headless");
  const steps = [[null, "page1.png"], ["x", "page2.png"], ["ArrowDown", "page3.png"], ["F1", "page4.png"]];
  for (const [press, picture] of steps) {
    const file = path.join(pages, picture);
    if (!fs.existsSync(file)) {
      Fail("live page: the normal-start session wrote no " + picture + " to compare with");
      break;
    }
    if (press) await page.keyboard.press(press);
    if (!(await WaitForPicture(page, ReadPng(file), picture + (press ? " after " + press : ""), picture))) break;
  }

  // Out of the pages into the setup menu, whose prompt blinks the cursor;
  // there 99 ends the program.
  await page.keyboard.press("Enter");
  await CheckBlinkingCursor(page);
  await page.keyboard.type("99");
  await page.keyboard.press("Enter");
  const endedText = "The trainer has ended. Reload the page to start again.";
  try {
    await page.waitForFunction((t) => document.getElementById("status").textContent === t, endedText, { timeout: 20000 });
  } catch (timeout) {
    Fail("live page: 99 in the setup menu did not end the program with the page saying so (it says " +
         JSON.stringify(await page.evaluate(() => document.getElementById("status").textContent)) + ")");
  }

  // With the program ended, the browser has its keys back.
  if (await DispatchKeys(page, ["F5", "Tab"]).then((r) => r.F5 || r.Tab)) {
    Fail("live page: keys are still kept from the browser after the program has ended");
  }

  // Focus comes back to the canvas after a click elsewhere on the page.
  await page.evaluate(() => document.getElementById("screen").blur());
  await page.mouse.click(5, 5);
  const refocused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  if (refocused !== "screen") Fail("live page: a click did not give the canvas the focus back (" + refocused + " has it)");
  await page.close();

  // The page keeps the keys the trainer uses from the browser, and only those.
  const fresh = await OpenPage(browser, base);
  await fresh.goto(base + "/index.html");
  await fresh.waitForFunction(() => window.zekPage !== undefined);
  const kept = ["Backspace", "Tab", "ArrowDown", "PageDown", "F1", "F5", "F10", "Escape", "Enter", " ", "q"];
  const left = ["F11", "F12"];
  const prevented = await DispatchKeys(fresh, kept.concat(left));
  for (const key of kept.concat(left)) {
    const wanted = kept.includes(key);
    if (prevented[key] !== wanted) Fail("live page: the browser's own action for " + JSON.stringify(key) + (wanted ? " was not" : " was") + " prevented");
  }
  await fresh.close();

  // What the page makes of its address: each address opened in one page, a new document
  // each time (what the page reads from an address it does not store). A fresh browser
  // context for each would cost a second of CPU apiece for its new renderer.
  const probe = await OpenPage(browser, base);
  for (const [query, expected] of commandLineTable) {
    await probe.goto(base + "/index.html" + query);
    await probe.waitForFunction(() => window.zekPage !== undefined);
    const text = await probe.evaluate(() => window.zekPage.commandLineText());
    if (text !== expected) Fail("command line: " + JSON.stringify(query) + " gave " + JSON.stringify(text) + ", not " + JSON.stringify(expected));
  }

  for (const [query, expected, said] of aspectTable) {
    await probe.goto(base + "/index.html" + query);
    await probe.waitForFunction(() => window.zekPage !== undefined);
    const got = await probe.evaluate(() => ({ aspect: window.zekPage.aspect(), status: document.getElementById("status").textContent }));
    if (got.aspect !== expected || (said ? !got.status.includes(said) : got.status !== "")) {
      Fail("aspect: " + JSON.stringify(query) + " gave " + JSON.stringify(got) + ", not " + JSON.stringify(expected) +
           (said ? " with the status saying " + JSON.stringify(said) : " and no status"));
    }
  }
  await probe.close();
}

// The compass card's outer ring as the page shows it: the box around the dark
// grey pixels (the two outer rings, and figures inside them) of a screenshot
// of the canvas on the run screen. Round within 1 % by default; at 4:3 about
// 9.6 % taller than wide. Also saves the screenshot in the work folder.
const ringCases = [
  { query: "", low: 0.99, high: 1.01, what: "round within 1 %" },
  { query: "?aspect=4:3", low: 1.08, high: 1.11, what: "about 9.6 % taller than wide, as at 4:3" },
];

async function CheckRingAsShown(browser, base, options) {
  const script = "wait 4.5\ntype abcd\nwait 0.5\ntype 12\\n\nwait 2\n";
  for (const ring of ringCases) {
    const page = await OpenPage(browser, base);
    await page.setViewportSize({ width: 1400, height: 1000 });
    await page.addInitScript((given) => { window.zekTestSession = given; }, { script: script, clock: 43200 });
    await page.goto(base + "/index.html" + ring.query);
    await page.waitForFunction(() => window.zekTestSession.ended === true, null, { timeout: pageTimeoutMs });
    const file = path.join(options.work, "page-run" + (ring.query ? "-4-3" : "") + ".png");
    await page.locator("#screen").screenshot({ path: file });
    const shot = ReadAnyPng(file);
    let left = shot.width, right = -1, top = shot.height, bottom = -1;
    for (let y = 0; y < shot.height; ++y) {
      for (let x = 0; x < shot.width; ++x) {
        const at = (y * shot.width + x) * 4;
        if (shot.data[at] === 0x55 && shot.data[at + 1] === 0x55 && shot.data[at + 2] === 0x55) {
          left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
        }
      }
    }
    const width = right - left + 1, height = bottom - top + 1;
    if (right < 0) {
      Fail("ring " + JSON.stringify(ring.query) + ": no dark grey ring on the page's run screen (" + file + ")");
    } else if (!(height / width >= ring.low && height / width <= ring.high)) {
      Fail("ring " + JSON.stringify(ring.query) + ": the outer ring is " + width + " x " + height + " on the page (" +
           shot.width + "x" + shot.height + " canvas), not " + ring.what);
    } else {
      console.log("outer ring on the page" + (ring.query ? " at 4:3" : "") + ": " + width + " wide, " + height + " high (" +
                  ((height / width - 1) * 100).toFixed(2) + " % in height) on a " + shot.width + "x" + shot.height + " canvas");
    }
    await page.close();
  }
}

// In a window too narrow for one line the key hint wraps: nothing of it is
// cut off, and it takes more than one line.
async function CheckHintWraps(browser, base) {
  const page = await OpenPage(browser, base);
  await page.setViewportSize({ width: 420, height: 700 });
  await page.goto(base + "/index.html");
  await page.waitForFunction(() => window.zekPage !== undefined);
  const hint = await page.evaluate(() => {
    const element = document.getElementById("hint");
    const box = element.getBoundingClientRect();
    return { scrollWidth: element.scrollWidth, clientWidth: element.clientWidth, height: box.height, bottom: box.bottom,
             lineHeight: parseFloat(getComputedStyle(element).lineHeight) || 18, viewport: window.innerHeight };
  });
  if (hint.scrollWidth > hint.clientWidth || hint.height < 2 * hint.lineHeight || hint.bottom > hint.viewport) {
    Fail("the key hint does not wrap in a 420 pixel window: " + JSON.stringify(hint));
  }
  await page.close();
}

async function CheckRefusedSessions(browser, base) {
  for (const [given, status, reason] of refusedSessions) {
    const page = await OpenPage(browser, base);
    await page.addInitScript((g) => { window.zekTestSession = g; }, given);
    await page.goto(base + "/index.html");
    try {
      // Not an object: nothing to report on but the page itself.
      const reported = status !== null;
      if (reported) {
        await page.waitForFunction(() => window.zekTestSession.ended === true, null, { timeout: 30000 });
      } else {
        await page.waitForFunction(() => document.getElementById("status").textContent !== "", null, { timeout: 30000 });
      }
      const outcome = await page.evaluate((r) => ({
        status: r ? window.zekTestSession.status : null,
        error: r ? window.zekTestSession.error : "",
        shown: document.getElementById("status").textContent,
        programStarted: window.Module !== undefined }), reported);
      if (outcome.status !== status || !String(outcome.error).includes(reported ? reason : "") || !outcome.shown.includes(reason) ||
          (!reported && outcome.programStarted)) {
        Fail("test session " + JSON.stringify(given) + " ended with " + JSON.stringify(outcome) + ", not status " + status + " and " + JSON.stringify(reason));
      }
    } catch (timeout) {
      Fail("test session " + JSON.stringify(given) + " never ended");
    }
    await page.close();
  }
}

// ---- Exercise links and results ----

// Title and pages, the setup menu, the run to its report and the closing view.
const exerciseScript = "wait 4.5\ntype abcd\nwait 0.5\ntext menu.txt\ntype 12\\n\nwait 3000\nkey ENTER\nwait 1\nkey ENTER\nwait 1\n";
const shortForm = "title=Short+form+link&airspeed=360&slew=2.5&fix=045/20&start=225/80&wind=300/25&seed=99&heading=fix&course=reciprocal&bars=090&pass_nm=2.5";
// The short form's TOML, as an instructor would write the file.
const shortFormToml = "title = \"Short form link\"\nairspeed = 360\nslew = 2.5\nfix = \"045/20\"\nstart = \"225/80\"\n" +
                      "wind = \"300/25\"\nseed = 99\nheading = \"fix\"\ncourse = \"reciprocal\"\nbars = \"090\"\npass_nm = 2.5\n";
const resultsHeader = "date_time,student,exercise,airspeed_kt,slew,fix,start,forecast_wind,actual_wind,initial_heading,course,bars,miss_nm,time_flown_s,ended,track_points,pass_nm,pass_fail,score";

// The line zek --exercise gives for a file of the fix, the start and this line,
// named as the page names its link's text: the page must refuse it in the same words.
function DesktopRefusal(zek, folder, line) {
  fs.mkdirSync(folder, { recursive: true });
  const file = path.join(folder, "refused.toml");
  fs.writeFileSync(file, "fix = \"090/30\"\nstart = \"180/60\"\n" + line + "\n");
  const result = childProcess.spawnSync(path.resolve(zek), ["--headless", "--script", "-", "--exercise", file],
                                        { input: "", encoding: "utf8", timeout: pageTimeoutMs });
  const said = result.stderr.trim();
  const prefix = "zek: exercise " + file + " ";
  if (result.status !== 2 || !said.startsWith(prefix)) {
    Fail("zek --exercise with " + line + " ended with " + result.status + ": " + said);
    return "(not refused by zek)";
  }
  return "exercise link " + said.slice(prefix.length);
}

// The setup menu the headless front end shows for an exercise file.
function HeadlessMenu(zek, exerciseFile, folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const script = path.resolve(folder, "menu.script");
  fs.writeFileSync(script, "wait 4.5\ntype abcd\nwait 0.5\ntext menu.txt\n");
  const result = childProcess.spawnSync(zek, ["--headless", "--script", script, "--clock", "43200", "--exercise", exerciseFile],
                                        { cwd: folder, encoding: "utf8", timeout: pageTimeoutMs });
  if (result.status !== 0) throw new Error("zek --headless --exercise " + exerciseFile + " ended with " + result.status + ": " + result.stderr);
  return fs.readFileSync(path.join(folder, "menu.txt"), "utf8");
}

// Opens the address with the exercise script as its test session; the menu it captured, or null.
async function FlyExerciseLink(context, base, query, what) {
  const page = await OpenPageIn(context, base);
  await page.addInitScript((given) => { window.zekTestSession = given; }, { script: exerciseScript, clock: 43200 });
  await page.goto(base + "/index.html?" + query);
  try {
    await page.waitForFunction(() => window.zekTestSession.ended === true, null, { timeout: pageTimeoutMs });
  } catch (timeout) {
    Fail(what + ": the exercise link's session did not end");
    await page.close();
    return null;
  }
  const outcome = await page.evaluate(() => ({
    status: window.zekTestSession.status,
    error: window.zekTestSession.error,
    menu: (window.zekTestSession.captures.find((c) => c.name === "menu.txt") || {}).text,
    title: document.getElementById("exercise-title").textContent,
    shown: !document.getElementById("exercise").hidden,
  }));
  await page.close();
  if (outcome.status !== 0) Fail(what + ": the session ended with status " + outcome.status + ": " + outcome.error);
  if (!outcome.shown) Fail(what + ": the exercise's title and notes are not shown beside the canvas");
  return outcome;
}

// The Results table's rows as the page shows them.
async function ResultsTable(page) {
  return page.evaluate(() => ({
    shown: !document.getElementById("results").hidden,
    rows: Array.from(document.querySelectorAll("#results-table tbody tr"), (tr) => Array.from(tr.cells, (td) => td.textContent)),
  }));
}

async function CheckExerciseLinks(browser, base, options) {
  const work = path.join(options.work, "exercise");
  const crosswindFile = path.join(__dirname, "..", "..", "examples", "crosswind.toml");
  const crosswind = fs.readFileSync(crosswindFile, "utf8");
  const context = await browser.newContext({ acceptDownloads: true });
  try {
    // The long form: the file's own text, URL-encoded.
    const long = await FlyExerciseLink(context, base, "exercise=" + encodeURIComponent(crosswind), "exercise link");
    const crosswindMenu = HeadlessMenu(path.resolve(options.zek), crosswindFile, path.join(work, "crosswind"));
    if (long && long.menu !== crosswindMenu) {
      fs.writeFileSync(path.join(work, "crosswind-menu.page.txt"), String(long.menu));
      Fail("exercise link: the setup menu differs from the headless one for the same file");
    }
    if (long && long.title !== "Fix to fix in a crosswind") Fail("exercise link: the title beside the canvas is " + JSON.stringify(long.title));

    // The short form: the same keys in the address.
    const short = await FlyExerciseLink(context, base, shortForm, "short-form link");
    const shortFile = path.join(work, "short.toml");
    fs.writeFileSync(shortFile, shortFormToml);
    const shortMenu = HeadlessMenu(path.resolve(options.zek), shortFile, path.join(work, "short"));
    if (short && short.menu !== shortMenu) {
      fs.writeFileSync(path.join(work, "short-menu.page.txt"), String(short.menu));
      Fail("short-form link: the setup menu differs from the headless one for the same keys in a file");
    }
    const wanted = ["1.  True Airspeed    360", "2.  Slew Ratio       2.5", "3.  Fix Radial       045", "4.  Fix DME           20",
                    "5.  Wind Direction   300", "6.  Wind Speed        25", "7.  Initial Radial   225", "8.  Initial DME       80",
                    "10. Course Select    225", "11. Captain's Bars   090"];
    const rows = short && short.menu ? short.menu.split("\n") : [];
    for (const row of wanted) {
      if (!rows.some((r) => r.startsWith(row))) Fail("short-form link: the setup menu has no row " + JSON.stringify(row));
    }

    // Both runs' results survive a reload, newest first.
    const page = await OpenPageIn(context, base);
    await page.goto(base + "/index.html");
    await page.reload();
    await page.waitForFunction(() => window.zekPage !== undefined);
    const table = await ResultsTable(page);
    const titles = table.rows.map((r) => r[2]);
    if (!table.shown || JSON.stringify(titles) !== JSON.stringify(["Short form link", "Fix to fix in a crosswind"])) {
      Fail("results after a reload: the table shows " + JSON.stringify(table) + ", not the two runs newest first");
    }

    // The CSV download parses: the header and one complete row per run, oldest first.
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#results-download")]);
    const csv = fs.readFileSync(await download.path(), "utf8");
    const lines = csv.split("\r\n");
    if (lines[0] !== resultsHeader || lines.length !== 4 || lines[3] !== "") {
      Fail("results CSV: " + JSON.stringify(csv) + " is not the header and two CRLF-ended rows");
    } else {
      const crosswindRow = await page.evaluate((line) => line.split(","), lines[1]);
      if (crosswindRow.length !== 19 || crosswindRow[16] !== "" || crosswindRow[17] !== "" ||
          crosswindRow[18] !== Math.max(0, 1 - Number(crosswindRow[12]) / 10).toFixed(3) || crosswindRow[2] !== "Fix to fix in a crosswind" || crosswindRow[5] !== "090/30" ||
          crosswindRow[14] !== "passed the fix" || !/^[0-9]+$/.test(crosswindRow[15]) ||
          !/^\d{4}-\d\d-\d\dT12:00:05$/.test(crosswindRow[0])) {
        Fail("results CSV: the crosswind row is " + JSON.stringify(crosswindRow));
      }
      // The short form's pass_nm = 2.5: pass or fail by the reported miss, the score beside it,
      // and the same two in the page's table.
      const shortRow = await page.evaluate((line) => line.split(","), lines[2]);
      const miss = Number(shortRow[12]);
      const judged = [shortRow[16], miss <= 2.5 ? "pass" : "fail", Math.max(0, 1 - miss / 10).toFixed(3)];
      if (shortRow.length !== 19 || shortRow[16] !== "2.5" || shortRow[17] !== judged[1] || shortRow[18] !== judged[2]) {
        Fail("results CSV: the short form's row is " + JSON.stringify(shortRow) + ", not judged " + JSON.stringify(judged));
      }
      const shown = table.rows[0] || [];
      if (shown[6] !== judged[1] || shown[7] !== judged[2]) {
        Fail("results table: the short form's row shows " + JSON.stringify(shown) + ", not " + judged.slice(1).join(" and "));
      }
    }

    // "Clear results" asks first: kept on "Keep", gone on "Delete".
    await page.click("#results-clear");
    const asked = await page.evaluate(() => ({ question: document.getElementById("results-confirm-text").textContent,
                                               shown: !document.getElementById("results-confirm").hidden }));
    if (!asked.shown || !asked.question.includes("all 2 results")) Fail("\"Clear results\" did not ask first: " + JSON.stringify(asked));
    await page.click("#results-clear-no");
    if ((await ResultsTable(page)).rows.length !== 2) Fail("\"Keep\" after \"Clear results\" did not keep the results");
    await page.click("#results-clear");
    await page.click("#results-clear-yes");
    const cleared = await ResultsTable(page);
    const stored = await page.evaluate(() => window.localStorage.getItem("zek.results"));
    if (cleared.shown || cleared.rows.length !== 0 || stored !== null) Fail("clearing the results left " + JSON.stringify({ cleared, stored }));
    await page.close();

    // Links the page refuses, before anything is flown.
    const refused = [
      ["fix=090/300&start=180/60", "exercise link line 1: fix = \"090/300\": a DME is 0 to 200"],
      ["fix=090/30&start=180/60&colour=red", "exercise link line 3: unknown key 'colour'"],
      ["q&fix=090/30&start=180/60", "an exercise link and the quick start ?q are two ways"],
      ["exercise=" + encodeURIComponent("fix = 90"), "exercise link line 1: fix must be a text"],
      ["fix=090/30&start=180/60&pass_nm=0", DesktopRefusal(options.zek, work, "pass_nm = 0")],
      ["fix=090/30&start=180/60&pass_nm=-1", DesktopRefusal(options.zek, work, "pass_nm = -1")],
      ["fix=090/30&start=180/60&pass_nm=inf", DesktopRefusal(options.zek, work, "pass_nm = inf")],
      ["fix=090/30&start=180/60&pass_nm=near", DesktopRefusal(options.zek, work, "pass_nm = \"near\"")],
      // Numbers at the ends of what a double holds, read by the page's own number reader.
      ["exercise=" + encodeURIComponent("fix = \"090/30\"\nstart = \"180/60\"\nslew = 5e-324"), DesktopRefusal(options.zek, work, "slew = 5e-324")],
      ["exercise=" + encodeURIComponent("fix = \"090/30\"\nstart = \"180/60\"\nslew = 1e-400"), DesktopRefusal(options.zek, work, "slew = 1e-400")],
      ["exercise=" + encodeURIComponent("fix = \"090/30\"\nstart = \"180/60\"\nslew = 1e999"), DesktopRefusal(options.zek, work, "slew = 1e999")],
      ["exercise=" + encodeURIComponent("fix = \"090/30\"\nstart = \"180/60\"\nseed = 9999999999999999999"), DesktopRefusal(options.zek, work, "seed = 9999999999999999999")],
    ];
    // Each opened in one page of the context, a new document each time.
    const probe = await OpenPageIn(context, base);
    for (const [query, reason] of refused) {
      await probe.goto(base + "/index.html?" + query);
      try {
        await probe.waitForFunction((r) => document.getElementById("status").textContent.includes(r), reason, { timeout: 20000 });
      } catch (timeout) {
        Fail("link ?" + query + ": the page says " + JSON.stringify(await probe.evaluate(() => document.getElementById("status").textContent)) +
             ", not " + JSON.stringify(reason));
      }
    }
    await probe.close();
  } finally {
    await context.close();
  }
}

async function Main() {
  const options = CheckArguments("browser_test.js");
  fs.mkdirSync(options.work, { recursive: true });
  const server = await ServeSite(options.site);
  const base = "http://127.0.0.1:" + server.address().port;
  const browser = await LaunchChromium(options.chromium);
  try {
    for (const session of sessions) await CheckSession(browser, base, options, session);
    await CheckRefusedSessions(browser, base);
    await CheckLivePage(browser, base, options);
    await CheckRingAsShown(browser, base, options);
    await CheckHintWraps(browser, base);
    await CheckExerciseLinks(browser, base, options);
    await CheckRecordingDownload(browser, base, options, { OpenPage, ReadCanvas, ReadPng, Fail });
    await CheckHostileLinks(browser, base, options, { OpenPage, Fail });
  } finally {
    await browser.close();
    server.close();
  }
  if (failures > 0) {
    console.log(failures + " failure(s)");
    process.exit(1);
  }
  console.log("the page matches the headless front end");
}

Main().catch((error) => {
  console.log("FAIL: " + (error && error.stack ? error.stack : error));
  process.exit(1);
});
