// Browser test of hostile exercise links: the largest exercise the reader
// accepts, given as a link, runs and is recorded whole (its text is one long
// recording line); a key of thousands of dotted parts is refused with one line
// instead of taking the parser's stack.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");

const exerciseSizeLimit = 64 * 1024;

// An exercise of exactly the reader's limit: its keys, the longest notes, and
// blank lines to fill the rest. The recording writes each line break as a
// four-character escape, so its exercise-text line is some 250 000 characters.
function LargestExercise() {
  const text = "title = \"The largest exercise\"\nfix = \"090/30\"\nstart = \"180/60\"\n" +
               "notes = \"" + "Fly the forecast heading. ".repeat(153) + "\"\n";
  return text + "\n".repeat(exerciseSizeLimit - text.length);
}

async function CheckHostileLinks(browser, base, options, tools) {
  const { OpenPage, Fail } = tools;
  const work = path.join(options.work, "hostile");
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });

  // The desktop takes the largest exercise; so must the page.
  const largest = LargestExercise();
  const file = path.join(work, "largest.toml");
  fs.writeFileSync(file, largest);
  fs.writeFileSync(path.join(work, "wait.script"), "wait 1\n");
  const desktop = childProcess.spawnSync(path.resolve(options.zek),
                                         ["--headless", "--script", "wait.script", "--exercise", file],
                                         { cwd: work, encoding: "utf8", timeout: 60000 });
  if (Buffer.byteLength(largest) !== exerciseSizeLimit || desktop.status !== 0)
    Fail("the largest exercise (" + Buffer.byteLength(largest) + " bytes) is refused by the desktop: " + desktop.stderr);

  const page = await OpenPage(browser, base);
  try {
    await page.goto(base + "/index.html?exercise=" + encodeURIComponent(largest));
    await page.waitForFunction(() => window.zekPage !== undefined &&
                               document.getElementById("exercise-title").textContent === "The largest exercise",
                               null, { timeout: 60000 });
    // The session runs on: its recording holds the whole exercise text.
    await page.waitForTimeout(1000);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download-recording")]);
    const recording = path.join(work, "largest.zekrec");
    await download.saveAs(recording);
    const text = fs.readFileSync(recording, "latin1");
    const line = text.split("\n").find((l) => l.startsWith("exercise-text \"")) || "";
    if (line.length < 3 * exerciseSizeLimit) Fail("largest exercise link: the recording lacks the exercise's text (" + line.length + " characters)");
    const replay = childProcess.spawnSync(path.resolve(options.zek), ["--headless", "--replay", recording],
                                          { cwd: work, encoding: "utf8", timeout: 60000 });
    if (replay.status !== 0) Fail("largest exercise link: its recording does not replay: " + replay.stderr);
    const status = await page.evaluate(() => document.getElementById("status").textContent);
    if (/error|abort/i.test(status)) Fail("largest exercise link: the page says " + JSON.stringify(status));
  } catch (timeout) {
    Fail("largest exercise link: the page did not start the exercise: " + String(timeout.message).slice(0, 200));
  }
  await page.close();

  // 8000 dotted parts, or arrays 8000 deep: one line, at once.
  const dotted = "x" + ".x".repeat(7999) + " = 1";
  const deep = [
    ["exercise=" + encodeURIComponent(dotted), "exercise link line 1: a key of more than 8 dotted parts"],
    ["exercise=" + encodeURIComponent("a = " + "[".repeat(8000)), "exercise link line 1: values nested more than 8 deep"],
  ];
  // A number the parsers of the two builds might read apart: the page gives the desktop's answer.
  const tiny = "fix = \"090/30\"\nstart = \"180/60\"\nslew = 5e-324\n";
  const tinyFile = path.join(work, "tiny.toml");
  fs.writeFileSync(tinyFile, tiny);
  const tinyDesktop = childProcess.spawnSync(path.resolve(options.zek),
                                             ["--headless", "--script", "wait.script", "--exercise", tinyFile],
                                             { cwd: work, encoding: "utf8", timeout: 60000 });
  const tinyPrefix = "zek: exercise " + tinyFile + " ";
  if (tinyDesktop.status !== 2 || !tinyDesktop.stderr.startsWith(tinyPrefix)) {
    Fail("slew = 5e-324: the desktop said " + JSON.stringify(tinyDesktop.stderr));
  } else {
    deep.push(["exercise=" + encodeURIComponent(tiny), "exercise link " + tinyDesktop.stderr.slice(tinyPrefix.length).trim()]);
  }
  // Refused links start nothing: each opened in one page, a new document each time.
  const probe = await OpenPage(browser, base);
  for (const [query, reason] of deep) {
    await probe.goto(base + "/index.html?" + query);
    try {
      await probe.waitForFunction((r) => document.getElementById("status").textContent.includes(r), reason, { timeout: 20000 });
    } catch (timeout) {
      Fail("deep link: the page says " + JSON.stringify(await probe.evaluate(() => document.getElementById("status").textContent)) +
           ", not " + JSON.stringify(reason));
    }
  }
  await probe.close();
  // A name the program refuses is not taken, and the page says why beside the
  // field until a name is taken again.
  const named = await OpenPage(browser, base);
  await named.goto(base + "/index.html");
  await named.waitForFunction(() => window.zekPage !== undefined, null, { timeout: 20000 });
  const Problem = () => named.evaluate(() => {
    const shown = document.getElementById("student-problem");
    return shown.hidden ? "" : shown.textContent;
  });
  const names = [
    ["Ann", ""],
    ["Ann\u202e", "Name not taken: it holds the bidirectional control U+202E"],
    ["Ann\u0085", "Name not taken: it holds a control character"],
    ["\u00e9".repeat(101), "Name not taken: it is longer than 100 characters"],
    ["Bo", ""],
  ];
  for (const [name, reason] of names) {
    // The field's own limit would cut a long name: the page's length is what is checked.
    await named.evaluate((n) => {
      const field = document.getElementById("student");
      field.removeAttribute("maxlength");
      field.value = n;
    }, name);
    // The program reads the field when a wait of its ends: at a page that waits
    // for a key, after the next key.
    await named.focus("#screen");
    await named.keyboard.press("ArrowUp");
    try {
      await named.waitForFunction((r) => {
        const shown = document.getElementById("student-problem");
        return (shown.hidden ? "" : shown.textContent) === r;
      }, reason, { timeout: 15000 });
    } catch (timeout) {
      Fail("student field " + JSON.stringify(name.slice(0, 8)) + ": beside it the page shows " +
           JSON.stringify(await Problem()) + ", not " + JSON.stringify(reason));
    }
  }
  await named.close();
  console.log("hostile links: the largest exercise runs and is recorded; deep keys are refused in one line; " +
              "a refused name says why");
}

module.exports = { CheckHostileLinks };
