// Browser test of the page's player of recordings. Three recordings, one downloaded from the page
// after a quick start flown with real keys, one recorded in the window (by the check that runs
// this test, at the same time) and one made by the headless front end, are each
// opened with the page's "Play recording" button, paused, seeked with keys and with the player's
// buttons, and played to the end at 64x; at every stop the canvas is the headless replay's picture
// of that moment (--pictures, the blinking input cursor masked). Then the page's recording is
// taken over with the "Take over" button at 10 s, flown on with new keys, and the page's download
// replays headless as one session to the report the canvas showed.
//   node player_test.js --site DIR --zek ZEK --chromium CHROMIUM --work DIR --window DIR
// The window's folder gets session.zekrec, then status (the recorder's exit status) and
// session.log.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const { PNG } = require("pngjs");
const { ServeSite, LaunchChromium, ReadCanvas, CanvasUntil, Awaiting } = require("./serve_site");
const { SameButCursor } = require("./recording_check");  // the blinking input cursor masked

const timeoutMs = 60000;

let failures = 0;
function Fail(message) {
  failures += 1;
  console.log("FAIL: " + message);
}

function Arguments() {
  const options = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) options[argv[i].replace(/^--/, "")] = argv[i + 1];
  for (const needed of ["site", "zek", "chromium", "work", "window"])
    if (!options[needed]) throw new Error("player_test.js needs --" + needed);
  return options;
}

function ReadPng(file) { return PNG.sync.read(fs.readFileSync(file)).data; }

// Where two pictures of the screen differ, for a failure's message.
function Differences(expected, actual) {
  if (expected.length !== actual.length) return "sizes " + expected.length + " and " + actual.length;
  let count = 0, left = Infinity, right = -1, top = Infinity, bottom = -1;
  for (let i = 0; i < expected.length; i += 4) {
    if (expected[i] === actual[i] && expected[i + 1] === actual[i + 1] && expected[i + 2] === actual[i + 2]) continue;
    const pixel = i / 4, x = pixel % 640, y = Math.floor(pixel / 640);
    count += 1;
    left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
  }
  return count + " pixels differ, within x " + left + "-" + right + ", y " + top + "-" + bottom;
}

// The headless replay's pictures of a recording, every 0.5 s: { "t000010.png": file, ... }.
function Pictures(options, recording, folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  const replay = childProcess.spawnSync(path.resolve(options.zek),
                                        ["--headless", "--replay", recording, "--pictures", folder, "--every", "0.5"],
                                        { encoding: "utf8", timeout: timeoutMs });
  if (replay.status !== 0 || replay.stderr !== "") throw new Error("the headless replay of " + recording + " ended with " + replay.status + ": " + replay.stderr);
  return folder;
}

// The latest picture before the session's end (the bar's "H:MM:SS.s" to a tenth): the end shows
// the screen of the session's last wait, which that picture shows too.
function LastBefore(folder, endText) {
  const [h, m, sec] = endText.split(":").map(Number);
  const end = h * 3600 + m * 60 + sec - 0.05;
  const moment = (f) => parseFloat(f.slice(1));
  return fs.readdirSync(folder).filter((f) => /^t[0-9.]+\.png$/.test(f) && moment(f) < end)
    .sort((a, b) => moment(a) - moment(b)).pop();
}
const EndOf = async (page) => (await barText(page)).split(" ")[2];

async function OpenRecording(browser, base, file) {
  const page = await browser.newPage();
  page.on("request", (request) => {
    const url = request.url();
    if (!url.startsWith(base + "/") && !url.startsWith("data:") && !url.startsWith("blob:")) Fail("the page fetched " + url);
  });
  await page.goto(base + "/index.html");
  await page.waitForFunction(() => window.zekPlayer !== undefined);
  // The button's file input: the page loads again and plays the file.
  await Promise.all([page.waitForNavigation(), page.setInputFiles("#player-file", file)]);
  await page.waitForFunction(() => !document.getElementById("player").hidden, null, { timeout: timeoutMs });
  return page;
}

const barText = (page) => page.evaluate(() => document.getElementById("player-text").textContent);

// Waits until the bar's words match, then for the canvas to settle.
async function Until(page, pattern, what) {
  try {
    await page.waitForFunction((source) => new RegExp(source).test(document.getElementById("player-text").textContent),
                               pattern.source, { timeout: 10000 });
  } catch (error) {
    Fail(what + ": the bar says " + JSON.stringify(await barText(page)) + ", not " + pattern);
  }
  await page.waitForTimeout(300);
}

// The canvas must come to the headless replay's picture. The bar's words can come before
// the canvas is drawn (a seek back replays from the start), the later the busier the machine:
// the canvas is read again until it is the picture, for up to ten seconds.
async function Stop(page, name, folder, picture) {
  const expected = ReadPng(path.join(folder, picture));
  let same = false;
  const rgba = await CanvasUntil(page, (read) => (same = SameButCursor(expected, read)), 10000);
  if (!same) {
    fs.writeFileSync(path.join(folder, "..", "page-" + name + ".rgba"), rgba);
    Fail(name + ": the canvas is not the headless replay's " + picture + " (bar: " + (await barText(page)) + ")");
    return;
  }
  console.log(name + ": the canvas is the headless replay's " + picture);
}

const button = (page, action) => page.click("#player-buttons button[data-action=\"" + action + "\"]");

async function Seek(browser, base, options, name, recording) {
  const folder = Pictures(options, recording, path.join(options.work, name + "-pictures"));
  const page = await OpenRecording(browser, base, recording);
  await button(page, "pause");
  await Until(page, /paused|end/, name + " paused");
  await page.keyboard.press("Home");
  await Until(page, /^0:00:00\.0 /, name + " at the start");
  await Stop(page, name + " start", folder, "t000000.png");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  await Until(page, /^0:00:20\.0 /, name + " at 20 s");
  await Stop(page, name + " 20 s", folder, "t000020.png");
  await button(page, "back");  // 10 s back: replayed again from the start
  await Until(page, /^0:00:10\.0 /, name + " back at 10 s");
  await Stop(page, name + " 10 s", folder, "t000010.png");
  await page.keyboard.press("End");
  await Until(page, /end/, name + " at the end");
  await Stop(page, name + " end", folder, LastBefore(folder, await EndOf(page)));
  // Played to the end from the start at 64x.
  await page.keyboard.press("Home");
  for (let i = 0; i < 6; i += 1) await button(page, "faster");
  await page.keyboard.press("Space");
  await Until(page, /64x.*end/, name + " played to the end at 64x");
  await Stop(page, name + " played to the end", folder, LastBefore(folder, await EndOf(page)));
  await page.close();
}

// A quick start on the page with real keys; returns the downloaded recording's file.
async function RecordOnPage(browser, base, options, name, keys) {
  const page = await browser.newPage();
  await page.goto(base + "/index.html?q");
  await page.waitForFunction(() => window.zekPage !== undefined);
  await keys(page);
  await page.waitForFunction(() => /has ended/.test(document.getElementById("status").textContent), null, { timeout: timeoutMs });
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download-recording")]);
  const file = path.join(options.work, name + ".zekrec");
  await download.saveAs(file);
  await page.close();
  return file;
}

// The window's recording once its recorder has ended, or null (a failure said) when it failed.
async function WindowRecording(folder) {
  const status = path.join(folder, "status");
  for (let waited = 0; !fs.existsSync(status); waited += 200) {
    if (waited > 2 * timeoutMs) {
      Fail("the window's session has not ended: " + fs.readFileSync(path.join(folder, "session.log"), "utf8"));
      return null;
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  if (fs.readFileSync(status, "utf8").trim() !== "0") {
    Fail("the window's session failed: " + fs.readFileSync(path.join(folder, "session.log"), "utf8") +
         (fs.existsSync(path.join(folder, "zek.log")) ? fs.readFileSync(path.join(folder, "zek.log"), "utf8") : ""));
    return null;
  }
  return path.join(folder, "session.zekrec");
}

async function Answers(page) {
  await page.waitForTimeout(4500);
  await page.keyboard.type("360\n1\n360\n0\n90\n10\n180\n3\n90\n".replace(/\n/g, "\r"), { delay: 20 });
}

async function EndRun(page) {
  await page.keyboard.press("Escape");
  await page.waitForTimeout(500);
  await page.keyboard.press("x");
  await page.waitForTimeout(500);
  await page.keyboard.press("x");
  await page.waitForTimeout(500);
  await page.keyboard.type("n");
  await page.waitForTimeout(700);  // the last wait, "n" typed, lasts long enough for a picture of it
  await page.keyboard.press("Enter");
}

async function Main() {
  const options = Arguments();
  fs.rmSync(options.work, { recursive: true, force: true });
  fs.mkdirSync(options.work, { recursive: true });
  const server = await ServeSite(options.site);
  const base = "http://127.0.0.1:" + server.address().port;
  const browser = await LaunchChromium(options.chromium);
  try {
    const fromPage = await RecordOnPage(browser, base, options, "page", async (page) => {
      await Answers(page);
      await page.waitForTimeout(21000);
      await EndRun(page);
    });
    const headlessScript = path.join(options.work, "headless.script");
    fs.writeFileSync(headlessScript, "wait 4.5\ntype 360\\n1\\n360\\n0\\n90\\n10\\n180\\n3\\n90\\n\nwait 25\ntype \\e\nwait 1\n" +
                                     "type x\nwait 1\ntype x\nwait 1\ntype n\\n\nwait 1\n");
    const fromHeadless = path.join(options.work, "headless.zekrec");
    const made = childProcess.spawnSync(path.resolve(options.zek), ["--headless", "--script", headlessScript, "--record", fromHeadless, "q"],
                                        { encoding: "utf8", timeout: timeoutMs });
    if (made.status !== 0) throw new Error("the headless session ended with " + made.status + ": " + made.stderr);

    await Seek(browser, base, options, "page", fromPage);
    await Seek(browser, base, options, "headless", fromHeadless);
    const fromWindow = await WindowRecording(options.window);
    if (fromWindow) await Seek(browser, base, options, "window", fromWindow);

    // Taken over at 10 s with the button, flown on, ended; the download is one session.
    const page = await OpenRecording(browser, base, fromPage);
    // Through the on-screen keys this time: they offer the player's keys while it plays.
    await page.evaluate(() => window.zekTouchKeys.show(true));
    const touch = (name) => page.click("#touch-keys button[aria-label=\"" + name + "\"]");
    await touch("Pause and play");
    await touch("To the start");
    await touch("10 seconds on");
    await Until(page, /^0:00:10\.0 .*paused/, "taken over: at 10 s");
    await touch("Take the controls from this moment");
    await Until(page, /taken over/, "taken over");
    // The trainer's own keys again on the screen.
    if (await page.locator("#touch-keys button[aria-label=\"Take the controls from this moment\"]").count() !== 0)
      Fail("taken over: the on-screen keys still offer the player's keys");
    // Each key once the program waits for it: a fixed pause is a guess at how long the
    // program takes, which a busy machine can exceed.
    await Awaiting(page, "flight", timeoutMs);
    await page.keyboard.press("h");
    await Awaiting(page, "number", timeoutMs);
    await page.keyboard.type("045");
    await page.keyboard.press("Enter");
    await Awaiting(page, "flight", timeoutMs);
    await page.waitForTimeout(1000);
    // The report adds its line under the flight's last picture, where flight draws nothing:
    // the canvas is read once that line is there (under load, two reads without it have
    // agreed before).
    const reportLine = (picture) => {
      const rows = [];
      for (let y = 308; y <= 319; y++) rows.push(picture.subarray((y * 640 + 360) * 4, (y * 640 + 607) * 4));
      return Buffer.concat(rows);
    };
    const inFlight = reportLine(await ReadCanvas(page));
    await page.keyboard.press("Escape");
    const reportDrawn = Date.now() + timeoutMs;
    while (reportLine(await ReadCanvas(page)).equals(inFlight)) {
      if (Date.now() > reportDrawn) {
        Fail("taken over: the report's last line did not come after ESC");
        break;
      }
      await page.waitForTimeout(200);
    }
    await page.waitForFunction(() => document.getElementById("touch-keys").dataset.awaiting === "key", null,
                               { timeout: timeoutMs });
    // Read once two reads half a second apart agree (a starved page may still be drawing).
    let report = await ReadCanvas(page);
    for (let reads = 0; reads < 20; reads++) {
      await page.waitForTimeout(500);
      const again = await ReadCanvas(page);
      if (SameButCursor(report, again) || SameButCursor(again, report)) break;
      report = again;
    }
    await page.keyboard.press("x");
    await page.waitForTimeout(500);
    await page.keyboard.press("x");
    await page.waitForTimeout(500);
    await page.keyboard.type("n");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => /has ended/.test(document.getElementById("status").textContent), null, { timeout: timeoutMs });
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download-recording")]);
    const taken = path.join(options.work, "taken.zekrec");
    await download.saveAs(taken);
    await page.close();
    const takenPictures = Pictures(options, taken, path.join(options.work, "taken-pictures"));
    const pagePictures = path.join(options.work, "page-pictures");
    const replayedReport = ReadPng(path.join(takenPictures, "run-1-end.png"));
    if (!SameButCursor(replayedReport, report))
      Fail("taken over: the downloaded session's end report is not the one the canvas showed (" +
           Differences(replayedReport, report) + "; its last line: " +
           (reportLine(report).equals(inFlight) ? "not on" : "on") + " the canvas, " +
           (reportLine(replayedReport).equals(inFlight) ? "not in" : "in") + " the replay)");
    else if (SameButCursor(ReadPng(path.join(pagePictures, "run-1-end.png")), report))
      Fail("taken over: the report is the original's: the keys after the take-over did nothing");
    else console.log("taken over: the page's download replays as one session to the report the canvas showed");
    for (const picture of fs.readdirSync(pagePictures).filter((f) => /^t00000/.test(f))) {
      if (!fs.readFileSync(path.join(pagePictures, picture)).equals(fs.readFileSync(path.join(takenPictures, picture))))
        Fail("taken over: the replayed part differs from the original at " + picture);
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (failures > 0) {
    console.log(failures + " failure(s)");
    process.exit(1);
  }
  console.log("the page's player shows the headless replay's pictures");
}

Main().catch((error) => {
  console.log("FAIL: " + (error && error.stack ? error.stack : error));
  process.exit(1);
});
