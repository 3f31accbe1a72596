// A class on loopback: zek --serve, three real pages in headless Chromium that
// join and fly with keys, fifty simulated students posting real recordings line
// by line at an accelerated pace, and the board open in the browser. Half-way
// the server is killed with SIGKILL and started again on the same folder and
// port: every line acknowledged before is still there, pages and students send
// the rest, and the board's table of finished runs then equals zek --debrief
// of the same recordings, row for row; its map shows every student. A student
// named with a <script> is shown as text, and no script of hers runs. A fourth
// page is off the network for over a minute meanwhile, flying and ending its
// run: back online it sends every line and its result.
//   node class_test.js --site DIR --zek ZEK --chromium CHROMIUM --work DIR
"use strict";

const { spawnSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const { LaunchChromium } = require("./serve_site");
const S = require("../../tests/server/class_support.js");

function Argument(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error("class_test.js needs " + name);
  return process.argv[at + 1];
}
const site = path.resolve(Argument("--site"));
const zek = path.resolve(Argument("--zek"));
const chromiumPath = Argument("--chromium");
const work = Argument("--work");
const simulated = 50;
const markupName = "<script>window.zekInjected = 1</script><img src=x onerror=\"window.zekInjected = 2\">";

let failures = 0;
function Check(condition, message) {
  if (!condition) {
    ++failures;
    console.error("FAIL: " + message);
  }
  return condition;
}
const Sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ESC in flight, past the end report and the God's-eye view, "another? no".
async function EndRunAndTrainer(page) {
  await page.keyboard.press("Escape");
  await Sleep(1500);
  await page.keyboard.type("x");
  await Sleep(1000);
  await page.keyboard.type("x");
  await Sleep(1000);
  await page.keyboard.type("n\n", { delay: 50 });
}

// The fields of one RFC 4180 line.
function CsvFields(line) {
  const fields = [""];
  let quoted = false;
  for (let i = 0; i < line.length; ++i) {
    const c = line[i];
    if (quoted) {
      if (c === "\"" && line[i + 1] === "\"") { fields[fields.length - 1] += c; ++i; }
      else if (c === "\"") quoted = false;
      else fields[fields.length - 1] += c;
    } else if (c === "\"") quoted = true;
    else if (c === ",") fields.push("");
    else fields[fields.length - 1] += c;
  }
  return fields;
}

// ---- Simulated students: a real recording each, streamed a few lines at a time ----

class SimulatedStudent {
  constructor(index, recording, port, code) {
    this.index = index;
    this.name = "Student " + String(index + 1).padStart(2, "0");
    this.id = (index + 1).toString(16).padStart(32, "e");
    this.session = (index + 1).toString(16).padStart(32, "5");
    this.lines = S.Lines(recording);
    this.acked = 0;          // lines the server has acknowledged
    this.port = port;
    this.code = code;
    this.joined = false;
    this.done = false;
  }
  async Post(what, body) {
    return S.Request(this.port, "POST", "/j/" + this.code + "/api/" + what, body);
  }
  // One step: join, or the next few lines, or the result and a live position.
  async Step() {
    try {
      if (!this.joined) {
        const answer = await this.Post("join", { student: this.id, name: this.name });
        this.joined = answer.status === 200;
        return;
      }
      if (this.acked < this.lines.length) {
        const count = 3 + (this.index % 5);
        const answer = await this.Post("lines", { student: this.id, session: this.session, first: this.acked + 1,
                                                  lines: this.lines.slice(this.acked, this.acked + count) });
        const next = S.Json(answer).next;
        if (Number.isInteger(next) && [200, 404, 409].includes(answer.status)) this.acked = next - 1;
        else if (answer.status !== 429) Check(false, this.name + ": lines refused with " + answer.status + " " + answer.body);
        const angle = (this.index * 7 + this.acked) * Math.PI / 180;
        await this.Post("live", { student: this.id, session: this.session, state: "flying", run: 1, t: this.acked, range: 10,
                                  points: [[5 * Math.cos(angle) + this.index / 10, 5 * Math.sin(angle)]],
                                  fix: [10, 0], start: [0, -3] });
        return;
      }
      if (!this.done) {
        const answer = await this.Post("result", { student: this.id, session: this.session, run: 1, row: "", complete: true });
        this.done = answer.status === 200;
      }
      // As a page in flight: its position once a second.
      await this.Post("live", { student: this.id, session: this.session, state: "flying", run: 1, t: this.acked, range: 10,
                                points: [[this.index / 10, -3 + this.index / 20]], fix: [10, 0], start: [0, -3] });
    } catch (unreachable) {
      // The server is down: the next step tries again.
    }
  }
}

// ---- Pages ----

async function JoinAndFly(browser, base, name, answers) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  const page = await context.newPage();
  const problems = [];
  page.on("request", (request) => {
    if (!request.url().startsWith(base + "/")) problems.push("fetched " + request.url());
  });
  page.on("console", (message) => { if (/Content.Security.Policy/i.test(message.text())) problems.push(message.text()); });
  page.on("pageerror", (error) => problems.push(String(error)));
  await page.goto(base + "/?q");
  await page.waitForSelector("#class-name");
  await page.fill("#class-name", name);
  await page.click("#class-join button");
  const flight = (async () => {
    await Sleep(5500);  // the title's four seconds
    await page.keyboard.type("360\n1\n360\n0\n" + answers.join("\n") + "\n", { delay: 20 });
    await Sleep(6000);
    await EndRunAndTrainer(page);
  })();
  return { context, page, problems, flight, name };
}

// One page off the network for over a minute while it flies its whole run and
// ends it, the server meanwhile killed and started again: the page keeps every
// line and result, keeps trying (each wait longer, up to ten seconds or so),
// and once the browser is back on the network sends them all. Resolves with
// the page, as JoinAndFly's, for the checks every page gets.
const offlineSeconds = 62;
async function FlyOffline(browser, base, name, answers) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  const page = await context.newPage();
  const problems = [];
  const failedAt = [];  // the page's requests to the server that failed while offline
  page.on("request", (request) => {
    if (!request.url().startsWith(base + "/")) problems.push("fetched " + request.url());
  });
  page.on("requestfailed", (request) => { if (request.url().includes("/api/")) failedAt.push(Date.now()); });
  page.on("console", (message) => { if (/Content.Security.Policy/i.test(message.text())) problems.push(message.text()); });
  page.on("pageerror", (error) => problems.push(String(error)));
  const Status = () => page.evaluate(() => document.getElementById("class-status").textContent);
  await page.goto(base + "/?q");
  await page.waitForSelector("#class-name");
  await page.fill("#class-name", name);
  await page.click("#class-join button");
  // Offline once the trainer runs and the server has the recording's first lines.
  await page.waitForFunction((code) => {
    const link = window.zekClassLink;
    if (!link) return false;
    const session = link.session();
    const meta = JSON.parse(window.localStorage.getItem("zek.class." + code + ".m." + session) || "null");
    return meta !== null && meta.count > 0 && Number(window.localStorage.getItem("zek.class." + code + ".a." + session) || 0) >= meta.count;
  }, base.split("/").pop(), { timeout: 60000 });
  await context.setOffline(true);
  const offlineAt = Date.now();
  // The whole run offline: the quick start, a turn, the end of the run, the
  // end report and "another? no" (the session's last line).
  await Sleep(5500);
  await page.keyboard.type("360\n1\n360\n0\n" + answers.join("\n") + "\n", { delay: 20 });
  await Sleep(8000);
  await page.keyboard.type("h");
  await Sleep(500);
  await page.keyboard.type("250\n", { delay: 50 });
  await Sleep(25000);
  await EndRunAndTrainer(page);
  await Sleep(Math.max(0, offlineAt + offlineSeconds * 1000 - Date.now()));
  const whileOffline = await Status();
  const kept = await page.evaluate((code) => JSON.parse(window.localStorage.getItem("zek.class." + code + ".r") || "[]").length,
                                   base.split("/").pop());
  Check(/offline/.test(whileOffline) && /[1-9][0-9]* lines kept here/.test(whileOffline) && kept > 0,
        name + ": after a minute offline the page does not say it keeps lines and its result: " + whileOffline + ", " + kept + " results");
  // Tries spaced out, but never given up: waits of up to ten seconds (give or take a fifth).
  const tries = failedAt.filter((at) => at >= offlineAt);
  const gaps = tries.slice(1).map((at, i) => at - tries[i]);
  Check(tries.length >= 5 && tries.length <= 30 && Math.max(...gaps, 0) <= 16000 &&
        offlineAt + offlineSeconds * 1000 - tries[tries.length - 1] <= 16000,
        name + ": the page's tries while offline were not backed off sensibly: " + tries.length + " in " + offlineSeconds +
        " s, waits " + gaps.map((g) => (g / 1000).toFixed(1)).join(" ") + " s");
  await context.setOffline(false);
  const backAt = Date.now();
  let caughtUp = true;
  await page.waitForFunction((code) => /every line is with the server/.test(document.getElementById("class-status").textContent) &&
                                       JSON.parse(window.localStorage.getItem("zek.class." + code + ".r") || "[]").length === 0,
                             base.split("/").pop(), { timeout: 30000 })
    .catch(async () => { caughtUp = Check(false, name + ": back online, the page did not send everything: " + (await Status())); });
  const seconds = (Date.now() - backAt) / 1000;
  if (caughtUp) console.log(name + ": offline " + ((backAt - offlineAt) / 1000).toFixed(0) + " s, " + tries.length +
                            " tries meanwhile; back online, everything sent in " + seconds.toFixed(1) + " s");
  return { context, page, problems, flight: Promise.resolve(), name };
}

// A class of two exercises: after the name the page lists them by title (the
// board's choice selected), a title with markup shown as text; the student's
// choice opens the page on that exercise, which then starts without asking again.
async function ChooseExercise(browser) {
  const straight = fs.readFileSync(path.join(__dirname, "..", "..", "examples", "straight.toml"), "utf8");
  const titled = straight.replace(/^title = .*$/m, "title = \"<img src=x onerror='window.zekInjected = 3'> Second\"");
  fs.writeFileSync(path.join(work, "first.toml"), straight);
  fs.writeFileSync(path.join(work, "second.toml"), titled);
  const server = await S.StartServer(zek, path.join(work, "class-two"), ["--page", site, "--exercise", path.join(work, "first.toml"),
                                                                        "--exercise", path.join(work, "second.toml")]);
  const base = server.base + "/j/" + server.code;
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(String(error)));
  page.on("console", (message) => { if (/Content.Security.Policy/i.test(message.text())) problems.push(message.text()); });
  await page.goto(base + "/");
  await page.waitForSelector("#class-name");
  await page.fill("#class-name", "Chooser");
  await page.click("#class-join button");
  await page.waitForSelector("#class-exercise");
  const shown = await page.evaluate(() => ({
    labels: Array.from(document.querySelectorAll("#class-exercise label"), (label) => label.textContent),
    checked: Array.from(document.querySelectorAll("#class-exercise input"), (input) => input.checked),
    images: document.querySelectorAll("#class-exercise img").length,
  }));
  Check(JSON.stringify(shown.labels) === JSON.stringify([" Straight fix to fix (the instructor's choice)",
                                                         " <img src=x onerror='window.zekInjected = 3'> Second"]) &&
        JSON.stringify(shown.checked) === JSON.stringify([true, false]) && shown.images === 0,
        "the exercises are not offered by title, the board's choice selected: " + JSON.stringify(shown));
  await page.check("#class-exercise input[value='1']");
  await Promise.all([page.waitForNavigation(), page.click("#class-exercise button")]);
  await page.waitForSelector("#class-status");
  await Sleep(500);
  const opened = await page.evaluate(() => ({
    search: window.location.search, asked: document.getElementById("class-exercise") !== null,
    student: (document.getElementById("student") || {}).value, injected: window.zekInjected,
  }));
  Check(opened.search.startsWith("?exercise=") && decodeURIComponent(opened.search.slice(10)) === titled && !opened.asked &&
        opened.student === "Chooser" && opened.injected === undefined,
        "the choice did not open the page on the second exercise: " + JSON.stringify(opened).slice(0, 300));
  Check(problems.length === 0, "the page choosing its exercise: " + problems.join("; "));
  await context.close();

  // The board offers the same titles for the next runs, the markup as text.
  const boardContext = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
  const board = await boardContext.newPage();
  const boardProblems = [];
  board.on("pageerror", (error) => boardProblems.push(String(error)));
  board.on("console", (message) => { if (/Content.Security.Policy/i.test(message.text())) boardProblems.push(message.text()); });
  await board.goto(server.base + "/board?token=" + server.token);
  await board.waitForFunction(() => document.querySelectorAll("#exercise option").length === 3, null, { timeout: 20000 });
  const offered = await board.evaluate(() => ({
    options: Array.from(document.querySelectorAll("#exercise option"), (option) => option.textContent),
    images: document.querySelectorAll("#exercise img, img[src='x']").length, injected: window.zekInjected,
  }));
  Check(JSON.stringify(offered.options) === JSON.stringify(["Random exercises", "Straight fix to fix",
                                                           "<img src=x onerror='window.zekInjected = 3'> Second"]) &&
        offered.images === 0 && offered.injected === undefined,
        "the board does not offer the exercises by title, as text: " + JSON.stringify(offered));
  Check(boardProblems.length === 0, "the board of two exercises: " + boardProblems.join("; "));
  await boardContext.close();
  await S.StopServer(server, "SIGTERM");
}

async function main() {
  fs.mkdirSync(work, { recursive: true });
  const folder = path.join(work, "class");
  const recordings = path.join(work, "recordings");
  fs.rmSync(folder, { recursive: true, force: true });
  fs.rmSync(recordings, { recursive: true, force: true });
  fs.mkdirSync(recordings);

  // Fifty real recordings, each its own quick start.
  const texts = [];
  for (let i = 0; i < simulated; ++i) {
    const answers = [String(30 + 7 * i).padStart(3, "0"), String(10 + (i % 9)), String(180 + i).padStart(3, "0"),
                     String(3 + (i % 4)), String(60 + i).padStart(3, "0")];
    texts.push(S.MakeRecording(zek, recordings, "student-" + String(i + 1).padStart(2, "0"),
                               "Student " + String(i + 1).padStart(2, "0"), answers, String(70 + i).padStart(3, "0"),
                               20 + (i % 7) * 5));
  }

  let server = await S.StartServer(zek, folder, ["--page", site]);
  const port = server.port;
  const base = server.base + "/j/" + server.code;
  const browser = await LaunchChromium(chromiumPath);
  const students = texts.map((text, i) => new SimulatedStudent(i, text, port, server.code));

  // The board, open in the browser from the start.
  const boardContext = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
  const board = await boardContext.newPage();
  const boardProblems = [];
  board.on("pageerror", (error) => boardProblems.push(String(error)));
  board.on("console", (message) => { if (/Content.Security.Policy/i.test(message.text())) boardProblems.push(message.text()); });
  board.on("request", (request) => { if (!request.url().startsWith(server.base + "/")) boardProblems.push("fetched " + request.url()); });
  await board.goto(server.base + "/board?token=" + server.token);
  await board.waitForFunction(() => Number(document.body.dataset.updates || 0) > 0, null, { timeout: 20000 });

  // One page goes offline for a minute; the rest of the check goes on meanwhile.
  const offline = FlyOffline(browser, base, "Lt. Page Offline", ["120", "8", "240", "4", "150"]);
  offline.catch(() => {});
  // Three pages join and fly; one student's name carries markup.
  const pages = [
    await JoinAndFly(browser, base, "Lt. Page One", ["090", "10", "180", "3", "090"]),
    await JoinAndFly(browser, base, markupName, ["045", "12", "200", "4", "060"]),
    await JoinAndFly(browser, base, "Lt. Page Three", ["300", "15", "120", "5", "320"]),
  ];

  // Everyone streams; part-way the server is killed and started again.
  let killed = false;
  let ackedAtKill = null;
  const started = Date.now();
  let round = 0;
  while (Date.now() - started < 120000) {
    ++round;
    await Promise.all(students.map((student) => student.Step()));
    await Sleep(20);
    if (!killed && round === 12) {
      ackedAtKill = students.map((student) => student.acked);
      await S.StopServer(server, "SIGKILL");
      killed = true;
      await Sleep(5000);  // pages and students carry on without it
      server = await S.StartServer(zek, folder, ["--page", site], "127.0.0.1:" + port);
      Check(server.port !== 0, "the server did not start again");
    }
    const pagesDone = await Promise.all(pages.map((p) => p.page.evaluate(() => {
      const status = document.getElementById("class-status");
      return status !== null && /every line is with the server/.test(status.textContent) && /\u00b7/.test(status.textContent);
    })));
    if (killed && students.every((student) => student.done) && pagesDone.every(Boolean) && round > 20) break;
  }
  await Promise.all(pages.map((p) => p.flight));
  Check(killed, "the server was never killed");
  Check(students.every((student) => student.done), "not every simulated student got its recording and result through");

  // Every line acknowledged before the kill is in the store.
  const state = await S.BoardState(server);
  for (const student of students) {
    const stored = state.students.find((s) => s.name === student.name);
    Check(stored && stored.lines >= ackedAtKill[student.index] && stored.lines === student.lines.length,
          student.name + ": " + (stored ? stored.lines : "no") + " lines stored, " + ackedAtKill[student.index] +
          " acknowledged before the kill, " + student.lines.length + " in all");
  }

  // While the offline page waits out its minute: a class of two exercises.
  await ChooseExercise(browser);
  pages.push(await offline);

  // The pages' own recordings, from their download links, and the class debrief of everything.
  await Promise.all(pages.map((p) => p.page.waitForFunction(() => {
    const status = document.getElementById("class-status");
    return /every line is with the server/.test(status.textContent);
  }, null, { timeout: 60000 }).catch(() => Check(false, p.name + ": the page did not send every line: " +
                                                        p.page.evaluate(() => document.getElementById("class-status").textContent)))));
  for (const [index, p] of pages.entries()) {
    const download = p.page.waitForEvent("download");
    await p.page.click("#download-recording");
    const saved = path.join(recordings, "page-" + (index + 1) + ".zekrec");
    await (await download).saveAs(saved);
    Check(p.problems.length === 0, p.name + ": " + p.problems.join("; "));
    // The server holds the page's whole recording.
    const lines = S.Lines(fs.readFileSync(saved, "latin1")).length;
    const stored = (await S.BoardState(server)).students.find((s) => s.name === p.name);
    Check(stored && stored.lines === lines, p.name + ": " + (stored ? stored.lines : "no") + " lines stored of the page's " + lines);
  }
  const debrief = path.join(work, "debrief");
  const run = spawnSync(zek, ["--debrief", debrief, recordings]);
  Check(run.status === 0, "zek --debrief of the recordings failed: " + run.stderr);
  const expected = fs.readFileSync(path.join(debrief, "results.csv"), "utf8").split("\r\n").filter((l) => l !== "");
  const header = CsvFields(expected.shift());
  const column = (name) => header.indexOf(name);
  const wanted = expected.map((line) => {
    const f = CsvFields(line);
    return [f[column("student")], f[column("date_time")], f[column("exercise")], f[column("miss_nm")],
            f[column("time_flown_s")], f[column("ended")], f[column("pass_fail")] || ""].join("|");
  }).sort();

  // The board's table of finished runs, as the instructor sees it.
  // (A run replayed while its recording was still arriving is replayed again
  // when the rest has come: the table is looked at until it holds still.)
  let shown = [];
  for (let tries = 0; tries < 150; ++tries) {
    shown = (await board.evaluate(() => Array.from(document.querySelectorAll("#runs tbody tr"),
                                                   (tr) => Array.from(tr.cells, (td) => td.textContent).join("|")))).sort();
    if (JSON.stringify(shown) === JSON.stringify(wanted)) break;
    await Sleep(200);
  }
  Check(JSON.stringify(shown) === JSON.stringify(wanted),
        "the board's runs differ from --debrief's (" + shown.length + " shown, " + wanted.length + " by --debrief):\n" +
        shown.slice(0, 2).join("\n") + "\n" + wanted.slice(0, 2).join("\n") + "\n--- shown only:\n" +
        shown.filter((r) => !wanted.includes(r)).slice(0, 5).join("\n") + "\n--- not shown:\n" +
        wanted.filter((r) => !shown.includes(r)).slice(0, 5).join("\n"));
  Check(wanted.length === simulated + pages.length, wanted.length + " runs by --debrief, not " + (simulated + pages.length));

  // The map shows every student: a track and a legend entry each.
  const map = await board.evaluate(() => {
    const state = window.zekBoard.state();
    const tracks = window.zekBoard.tracks();
    const lastRuns = window.zekBoard.lastRuns();
    return { students: state.students.map((s) => ({ name: s.name, points: (tracks.get(s.id) || []).length +
                                                                        (lastRuns.has(s.id) ? lastRuns.get(s.id).path.length : 0) })),
             legend: Array.from(document.querySelectorAll("#legend li"), (li) => li.textContent) };
  });
  Check(map.students.length === simulated + pages.length, "the board knows " + map.students.length + " students");
  for (const student of map.students) Check(student.points > 0, student.name + " has no track on the map");
  Check(JSON.stringify(map.legend.slice().sort()) === JSON.stringify(map.students.map((s) => s.name).sort()),
        "the legend does not name every student");

  // The finished runs on one clock: the debrief's player on the board, with the
  // server's tracks of the exercise shown, and its aircraft move when played.
  await board.waitForFunction(() => document.querySelectorAll("#replay .overlay-aircraft").length > 0, null, { timeout: 20000 });
  const replay = await board.evaluate(async () => {
    const data = await (await fetch("tracks.json", { cache: "no-store" })).json();
    const shown = data.overlays[Number(document.getElementById("replay-exercise").value)];
    const dots = () => Array.from(document.querySelectorAll("#replay .overlay-aircraft"), (dot) => dot.dataset.x + "," + dot.dataset.y);
    const before = dots();
    document.querySelector("#replay .overlay-speed").value = "64";
    document.querySelector("#replay .overlay-play").click();
    await new Promise((resolve) => setTimeout(resolve, 1500));
    return { tracks: shown.tracks.length, runs: data.overlays.reduce((n, o) => n + o.tracks.length, 0), before: before, after: dots(),
             seconds: Number(document.querySelector("#replay .overlay-player").dataset.seconds),
             legend: Array.from(document.querySelectorAll("#replay .overlay-legend li"), (li) => li.textContent),
             labels: shown.tracks.map((t) => t.label) };
  });
  Check(replay.runs === wanted.length, "the board's player has " + replay.runs + " runs, not " + wanted.length);
  Check(replay.before.length === replay.tracks && replay.legend.length === replay.tracks &&
        replay.legend.every((text, i) => text.trim() === replay.labels[i]),
        "the board's player does not show its exercise's runs: " + JSON.stringify(replay).slice(0, 500));
  Check(replay.seconds > 0 && replay.after.some((at, i) => at !== replay.before[i]),
        "the board's player did not move: " + replay.seconds + " s, " + replay.before.slice(0, 3) + " -> " + replay.after.slice(0, 3));
  Check((await board.evaluate(() => document.querySelectorAll("#replay img, #replay script").length)) === 0,
        "a student's markup became elements in the board's player");

  // The markup name is text on the board, and none of it ran.
  const markup = await board.evaluate((name) => ({
    injected: window.zekInjected,
    cells: Array.from(document.querySelectorAll("#students tbody td")).filter((td) => td.textContent === name).length,
    elements: document.querySelectorAll("#students img, #legend img, #runs img, #students script, #legend script").length,
  }), markupName);
  Check(markup.injected === undefined, "a script in a student's name ran on the board");
  Check(markup.cells === 1 && markup.elements === 0, "the markup name is not shown as text: " + JSON.stringify(markup));
  Check(boardProblems.length === 0, "the board: " + boardProblems.join("; "));
  await board.screenshot({ path: path.join(work, "board.png") });
  await board.locator("#replays").screenshot({ path: path.join(work, "board-replay.png") });

  await browser.close();
  Check((await S.StopServer(server, "SIGINT")) === 0, "Ctrl-C did not stop the server cleanly");
  if (failures > 0) {
    console.error(server.output());
    process.exit(1);
  }
  console.log("class: " + simulated + " simulated students and " + pages.length + " pages, a SIGKILL part-way; " +
              wanted.length + " runs on the board as --debrief gives them (screenshot " + path.join(work, "board.png") + ")");
}

main().catch((error) => {
  console.error("FAIL: " + (error.stack || error));
  process.exit(1);
});
