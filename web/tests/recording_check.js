// Browser test of the page's recording: a session typed with real keys, its recording downloaded
// during and after the session, replayed headless to the same pictures as the page's canvas.
//
// Used by browser_test.js: CheckRecordingDownload(browser, base, options, tools), where tools
// gives OpenPage, ReadCanvas, ReadPng and Fail. The canvas is read at several moments together
// with the page's clock; the recording downloaded at the end is replayed with
// `zek --headless --replay FILE --pictures DIR --every 0.05`, and each canvas reading must be one
// of the pictures within 0.3 s of its moment (the blinking input cursor, drawn over the canvas,
// masked). Also: clicking the link does not take the keyboard from the trainer, the download
// made during the session is the start of the one made after it, the student field's names (at
// the start, and one typed during the session) are in the recording, and each run offers its
// debrief map.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");

const screenWidth = 640;
const cellWidth = 8;
const cellHeight = 14;

// True when the pictures agree but for the input cursor's lit underline in one cell.
function SameButCursor(expected, actual) {
  if (expected.length !== actual.length) return false;
  let cell = -1;
  for (let i = 0; i < expected.length; i += 4) {
    if (expected[i] === actual[i] && expected[i + 1] === actual[i + 1] && expected[i + 2] === actual[i + 2]) continue;
    const pixel = i / 4;
    const row = Math.floor(pixel / screenWidth);
    const column = pixel % screenWidth;
    const here = Math.floor(row / cellHeight) * 80 + Math.floor(column / cellWidth);
    const line = row % cellHeight;
    const lit = actual[i] === 0xaa && actual[i + 1] === 0xaa && actual[i + 2] === 0xaa;
    if ((cell >= 0 && here !== cell) || (line !== 11 && line !== 12) || !lit) return false;
    cell = here;
  }
  return true;
}

async function Download(page, work, name) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download-recording")]);
  const file = path.join(work, name);
  await download.saveAs(file);
  return { file: file, suggested: download.suggestedFilename() };
}

async function CheckRecordingDownload(browser, base, options, tools) {
  const { OpenPage, ReadCanvas, ReadPng, Fail } = tools;
  const work = path.join(options.work, "recording");
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });

  const page = await OpenPage(browser, base);
  await page.addInitScript(() => window.localStorage.setItem("zek.student", "Lt. Kim"));
  await page.goto(base + "/index.html");
  await page.waitForFunction(() => window.zekPage !== undefined);
  const started = Date.now();
  const untilSecond = (s) => page.waitForTimeout(Math.max(0, started + s * 1000 - Date.now()));

  const captures = [];
  async function Capture(name) {
    const before = await page.evaluate(() => window.zekPage.clock());
    const rgba = await ReadCanvas(page);
    const after = await page.evaluate(() => window.zekPage.clock());
    captures.push({ name: name, before: before, after: after, rgba: rgba });
  }
  const press = async (keys) => {
    for (const key of keys) {
      await page.keyboard.press(key);
      await page.waitForTimeout(60);
    }
  };

  await untilSecond(3.5);
  await Capture("title");
  await untilSecond(6.5);
  await Capture("page1");
  await press(["x", "ArrowDown", "F1", "Enter"]);
  await page.waitForTimeout(600);
  await Capture("setup");
  await press(["3", "Enter", "9", "0", "Enter"]);
  await page.waitForTimeout(600);
  await Capture("setup_edited");

  // A new name typed into the student field mid-session; ENTER there gives the
  // keyboard back to the trainer, which never saw the name's keys.
  await page.fill("#student", "Capt. Ng");
  await page.press("#student", "Enter");
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  if (focused !== "screen") Fail("recording: ENTER in the student field did not give the canvas the keyboard (" + focused + " has it)");

  // The download in the middle of the session; the keys still go to the trainer.
  const during = await Download(page, work, "during.zekrec");
  const beforeRun = await ReadCanvas(page);
  await press(["1", "2", "Enter"]);
  await page.waitForTimeout(6500);
  await Capture("run_start");
  if (SameButCursor(beforeRun, captures[captures.length - 1].rgba)) {
    Fail("recording: after the download link was clicked the trainer did not take the keys that start a run");
  }
  await press(["v"]);
  await page.waitForTimeout(800);
  await Capture("vectors");
  await press(["x", "g"]);
  await page.waitForTimeout(1000);
  await Capture("view_in_flight");
  await press(["x"]);
  await page.waitForTimeout(1500);
  await press(["Escape"]);
  await page.waitForTimeout(1000);
  await Capture("report");
  await press(["x"]);
  await page.waitForTimeout(1000);
  await Capture("view");
  await press(["x"]);
  await page.waitForTimeout(1000);
  await Capture("another");

  // The run's debrief map is offered once the run is complete.
  const map = await page.evaluate(async () => {
    const link = document.querySelector("#debrief-links a");
    if (!link) return null;
    return { text: link.textContent, name: link.download, svg: await (await fetch(link.href)).text() };
  });
  if (map === null) {
    Fail("recording: no debrief map link after the run");
  } else if (!/^zek-Capt-Ng-\d{4}-\d\d-\d\d-\d{4}-run-1-debrief\.svg$/.test(map.name) || !map.svg.includes("<svg") ||
             !map.svg.includes("Distance from fix") || !map.svg.includes("Capt. Ng")) {
    Fail("recording: the debrief map link " + JSON.stringify(map.text) + " (" + map.name + ") is not run 1's map for Capt. Ng");
  }

  await press(["n", "Enter"]);
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("The trainer has ended"), null,
                             { timeout: 20000 });
  const after = await Download(page, work, "after.zekrec");
  await page.close();

  // The files: named by the student (as the field stands) and the session's date and time;
  // the first a beginning of the second; the name kept.
  for (const download of [during, after]) {
    if (!/^zek-Capt-Ng-\d{4}-\d\d-\d\d-\d{4}\.zekrec$/.test(download.suggested)) {
      Fail("recording: the download is named " + JSON.stringify(download.suggested) + ", not zek-Capt-Ng-YYYY-MM-DD-HHMM.zekrec");
    }
  }
  const duringText = fs.readFileSync(during.file, "latin1");
  const afterText = fs.readFileSync(after.file, "latin1");
  if (duringText.length === 0 || !afterText.startsWith(duringText) || afterText.length <= duringText.length) {
    Fail("recording: the download during the session is not the beginning of the one after it");
  }
  if (!/\nstudent "Lt\. Kim" [0-9a-f]{8}\n/.test(afterText)) Fail("recording: the student field's name at the start is not in the recording");
  if (!/\nstudent "Capt\. Ng" [0-9a-f]{8}\n/.test(afterText.slice(afterText.indexOf("exercise-text")))) {
    Fail("recording: the name typed into the student field during the session is not in the recording");
  }
  if (!/ end [0-9a-f]{8}\n$|^end [0-9a-f]{8}\n$/m.test(afterText.slice(afterText.lastIndexOf("\n", afterText.length - 2) + 1))) {
    Fail("recording: the recording made after the session does not end with its end line");
  }

  // Replayed headless: every canvas reading is a picture of its moment.
  const pictures = path.join(work, "pictures");
  const replay = childProcess.spawnSync(path.resolve(options.zek),
                                        ["--headless", "--replay", after.file, "--pictures", pictures, "--every", "0.05"],
                                        { encoding: "utf8", timeout: 120000 });
  if (replay.status !== 0 || replay.stderr !== "") {
    Fail("recording: the headless replay of the page's recording ended with " + (replay.status ?? replay.signal) + ": " + replay.stderr);
    return;
  }
  const clockStart = Number(/\nclock ([0-9.e+-]+) /.exec(afterText)[1]);
  const moments = fs.readdirSync(pictures).filter((f) => /^t[0-9.]+\.png$/.test(f))
    .map((f) => ({ file: path.join(pictures, f), seconds: Number(f.slice(1, -4)) }));
  for (const capture of captures) {
    const near = moments.filter((m) => m.seconds >= capture.before - clockStart - 0.3 && m.seconds <= capture.after - clockStart + 0.3);
    const found = near.find((m) => SameButCursor(ReadPng(m.file), capture.rgba));
    if (!found) {
      fs.writeFileSync(path.join(work, capture.name + ".page.rgba"), capture.rgba);
      Fail("recording: the page's " + capture.name + " is none of the replay's " + near.length + " pictures around its moment");
    }
  }
  console.log("recording: " + captures.length + " canvas readings found in the headless replay of the page's recording");
}

module.exports = { CheckRecordingDownload, SameButCursor };
