// The class server's API on loopback: a student joins and streams a real
// recording, the board's results equal zek --debrief of the same recording,
// the archive holds it byte for byte; then a table of bad requests, each with
// its status and nothing stored; the class folder reopened as it was.
//   node server_api_test.js ZEK WORK
"use strict";

const { spawnSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const path = require("path");
const assert = require("assert");
const vm = require("vm");
const S = require("./class_support.js");

const [zek, work] = process.argv.slice(2);
const folder = path.join(work, "class");
const alice = "a".repeat(32);
const aliceSession = "1".repeat(32);
const bob = "b".repeat(32);

function Check(condition, message) {
  if (!condition) S.Fail(message);
  return condition;
}

// What the board says the store holds: students, their sessions and lines.
async function Stored(server) {
  const state = await S.BoardState(server);
  return JSON.stringify(state.students.map((s) => [s.id, s.name, s.sessions, s.lines]));
}

// One request on a kept-open connection (agent), resolving { status, body }.
function Kept(port, agent, target, body) {
  return new Promise((resolve, reject) => {
    const data = Buffer.from(JSON.stringify(body));
    const request = http.request({ host: "127.0.0.1", port: port, method: "POST", path: target, agent: agent,
                                   headers: { "Content-Type": "application/json", "Content-Length": data.length } },
                                 (response) => {
                                   const chunks = [];
                                   response.on("data", (chunk) => chunks.push(chunk));
                                   response.on("end", () => resolve({ status: response.statusCode, body: Buffer.concat(chunks),
                                                                      kept: response.headers.connection !== "close" }));
                                 });
    request.on("error", reject);
    request.end(data);
  });
}

// Lines of many students at once, on a few kept-open connections, the chunks
// of one session racing each other: the server stores each recording exactly,
// in order, and every line it acknowledged before a SIGKILL is there after it.
// Two requests written at once on one connection are both answered.
async function Together(page) {
  const lines = S.Lines(S.MakeRecording(zek, work, "together", "Together", ["200", "20", "020", "4", "270"], "300", 200));
  const folder = path.join(work, "class-together");
  let server = await S.StartServer(zek, folder, ["--page", page]);
  const api = "/j/" + server.code + "/api/";
  const agent = new http.Agent({ keepAlive: true, maxSockets: 6 });
  const students = Array.from({ length: 20 }, (_, i) => ({ id: (i + 1).toString(16).padStart(32, "d"),
                                                            session: (i + 1).toString(16).padStart(32, "f"), acked: 0 }));
  const joined = await Promise.all(students.map((s, i) => Kept(server.port, agent, api + "join", { student: s.id, name: "Together " + i })));
  Check(joined.every((answer) => answer.status === 200 && answer.kept), "joining on kept-open connections: " +
        joined.map((answer) => answer.status).join(" "));
  // Every chunk of every session from where the server stands, all at once.
  let wrong = "";
  let answered = 0;
  let onAnswer = () => {};
  async function Round(port) {
    await Promise.all(students.map((s) => {
      const sends = [];
      for (let first = s.acked + 1; first <= lines.length && sends.length < 8; first += 5)
        sends.push(Kept(port, agent, api + "lines", { student: s.id, session: s.session, first: first,
                                                     lines: lines.slice(first - 1, first + 4) }).then((answer) => {
          ++answered;
          onAnswer();
          const next = S.Json(answer).next;
          if (answer.status === 200 && !(next >= Math.min(first + 5, lines.length + 1))) wrong = "200 for lines " + first + "+ with next " + next;
          if ([200, 409, 404].includes(answer.status) && Number.isInteger(next)) s.acked = Math.max(s.acked, next - 1);
          else if (answer.status !== 500) wrong = "lines from " + first + ": " + answer.status + " " + answer.body;
        }, () => {}));  // the server killed under it
      return Promise.all(sends);
    }));
  }
  for (let round = 0; round < 2; ++round) await Round(server.port);
  // Killed while the next round's lines are under way, right after the first
  // few answers: lines acknowledged a moment before the kill.
  answered = 0;
  const fewAnswered = new Promise((resolve) => { onAnswer = () => { if (answered >= 10) resolve(); }; });
  const racing = Round(server.port);
  await fewAnswered;
  await S.StopServer(server, "SIGKILL");
  onAnswer = () => {};
  await racing;
  agent.destroy();
  const ackedAtKill = students.map((s) => s.acked);
  server = await S.StartServer(zek, folder, ["--page", page]);
  const stored = (await S.BoardState(server)).students;
  students.forEach((s, i) => {
    const kept = stored.find((entry) => entry.name === "Together " + i);
    Check(kept && kept.lines >= ackedAtKill[i], "Together " + i + ": " + (kept ? kept.lines : "no") + " lines stored after the kill, " +
          ackedAtKill[i] + " acknowledged before it");
  });
  for (let round = 0; round < 200 && students.some((s) => s.acked < lines.length); ++round) await Round(server.port);
  Check(wrong === "", "a racing request was answered wrongly: " + wrong);
  const archive = S.Unzip((await S.Request(server.port, "GET", "/b/" + server.token + "/recordings.zip")).body);
  const recording = lines.join("");
  Check(archive.size === students.length && Array.from(archive.values()).every((text) => text.toString("latin1") === recording),
        "the racing sessions were not stored exactly: " + Array.from(archive.values()).map((t) => t.length).join(" ") + " of " + recording.length);

  // Two requests in one write on one connection: two answers, in order.
  const net = require("net");
  const answers = await new Promise((resolve, reject) => {
    const socket = net.connect(server.port, "127.0.0.1");
    const body = JSON.stringify({ student: students[0].id, name: "Together 0" });
    const request = "POST " + api + "join HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                    body.length + "\r\n\r\n" + body;
    let text = "";
    socket.on("data", (data) => {
      text += data;
      if ((text.match(/HTTP\/1\.1 200/g) || []).length === 2 && /"joined":true[^]*"joined":true/.test(text)) socket.end();
    });
    socket.on("end", () => resolve(text));
    socket.on("error", reject);
    socket.setTimeout(10000, () => { socket.destroy(); resolve(text); });
    socket.write(request + request);
  });
  Check((answers.match(/HTTP\/1\.1 200/g) || []).length === 2, "two requests in one write did not get two answers:\n" + answers);

  // On one kept connection: a HEAD (an answer of headers with the page's
  // length and no body after them), then a GET of the same page, sent once
  // the first answer is in: that one whole, body and all.
  const pagePath = "/j/" + server.code + "/index.html";
  const headThenGet = await new Promise((resolve, reject) => {
    const socket = net.connect(server.port, "127.0.0.1");
    let text = "";
    let sentGet = false;
    socket.on("data", (data) => {
      text += data.toString("latin1");
      if (!sentGet && text.includes("\r\n\r\n")) {
        sentGet = true;
        socket.write("GET " + pagePath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
      }
      const second = text.indexOf("HTTP/1.1", 1);
      const length = second > 0 ? /\r\nContent-Length: (\d+)\r\n/i.exec(text.slice(second)) : null;
      const bodyAt = second > 0 ? text.indexOf("\r\n\r\n", second) : -1;
      if (length && bodyAt > 0 && text.length - bodyAt - 4 >= Number(length[1])) socket.end();
    });
    socket.on("end", () => resolve(text));
    socket.on("error", reject);
    socket.setTimeout(10000, () => { socket.destroy(); resolve(text); });
    socket.write("HEAD " + pagePath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  });
  const headAnswer = headThenGet.slice(0, headThenGet.indexOf("\r\n\r\n") + 4);
  const getAnswer = headThenGet.slice(headAnswer.length);
  const pageText = (await S.Request(server.port, "GET", pagePath)).body.toString("latin1");
  const headLength = /\r\nContent-Length: (\d+)\r\n/i.exec(headAnswer);
  Check(pageText.length > 0 && /^HTTP\/1\.1 200 /.test(headAnswer) && headLength && Number(headLength[1]) === pageText.length &&
        /^HTTP\/1\.1 200/.test(getAnswer) &&
        getAnswer.slice(getAnswer.indexOf("\r\n\r\n") + 4) === pageText,
        "a HEAD then a GET on one connection were not answered as they should be:\n" + headThenGet.slice(0, 2000));

  // One connection, kept open after its first request: two requests of lines
  // in one write, a request whose body comes a moment after its headers, and
  // lines followed in the same write by a request of another kind. Each is
  // answered, in order, and the session holds exactly the lines sent.
  const session = "e".repeat(32);
  const Lines = (first, count) => {
    const body = JSON.stringify({ student: students[0].id, session: session, first: first, lines: lines.slice(first - 1, first - 1 + count) });
    return ["POST " + api + "lines HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
            Buffer.byteLength(body) + "\r\n\r\n", body];
  };
  const socket = net.connect(server.port, "127.0.0.1");
  let received = "";
  let waiting = null;
  socket.on("data", (data) => { received += data.toString("latin1"); if (waiting) waiting(); });
  // The next count whole answers (status and body), or what came when they do not.
  async function Answers(count) {
    const deadline = Date.now() + 10000;
    for (;;) {
      const answers = [];
      let at = 0;
      while (answers.length < count) {
        const end = received.indexOf("\r\n\r\n", at);
        if (end < 0) break;
        const length = Number((/\r\nContent-Length: (\d+)\r\n/i.exec(received.slice(at, end + 2)) || [0, 0])[1]);
        if (received.length < end + 4 + length) break;
        answers.push({ status: Number(received.slice(at + 9, at + 12)), body: received.slice(end + 4, end + 4 + length) });
        at = end + 4 + length;
      }
      if (answers.length === count) {
        received = received.slice(at);
        return answers;
      }
      if (Date.now() > deadline) return answers.concat([{ status: 0, body: "(not answered) " + received.slice(0, 300) }]);
      await new Promise((resolve) => { waiting = resolve; setTimeout(resolve, 100); });
    }
  }
  const nextOf = (answer) => answer.status === 200 && JSON.parse(answer.body).next;
  socket.write(Lines(1, 5).join(""));
  const opened = await Answers(1);
  socket.write(Lines(6, 5).join("") + Lines(11, 5).join(""));
  const pipelined = await Answers(2);
  const [head, body] = Lines(16, 5);
  socket.write(head + body.slice(0, 10));
  await new Promise((resolve) => setTimeout(resolve, 300));
  socket.write(body.slice(10));
  const split = await Answers(1);
  socket.write(Lines(21, 5).join("") + "GET " + api + "exercises HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  const mixed = await Answers(2);
  socket.destroy();
  Check(nextOf(opened[0]) === 6 && pipelined.map(nextOf).join() === "11,16" && nextOf(split[0]) === 21 &&
        nextOf(mixed[0]) === 26 && mixed[1].status === 200 && Array.isArray(JSON.parse(mixed[1].body).exercises),
        "requests on one kept connection were not answered in order: " +
        JSON.stringify([opened, pipelined, split, mixed].flat()).slice(0, 2000));

  // Bad requests on a kept connection, after a good one: each answered with
  // its status (or the connection closed), and the server answers after them.
  const liveRequest = (t) => {
    const body = JSON.stringify({ student: students[0].id, session: session, state: "flying", run: 1, t: t, range: 3, points: [[1, 2]] });
    return "POST " + api + "live HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " + body.length + "\r\n\r\n" + body;
  };
  // (A line that is no request is answered 400, and so is each that follows it.)
  const answersAre = (expected) => (statuses) => statuses.join(" ") === expected;
  const all400 = (statuses) => statuses.length > 0 && statuses.every((status) => status === "400");
  const badOnKept = [
    ["not HTTP", "GARBAGE\r\n\r\n", all400],
    ["a chunked body that is not JSON",
     "POST " + api + "lines HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", answersAre("400")],
    ["an address of 100 000 bytes", "GET /" + "a".repeat(100000) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", answersAre("414")],
    ["bytes that are no request", Buffer.from(Array.from({ length: 5000 }, (_, i) => (i * 7919) % 256)), all400],
    ["a request cut short", "POST " + api + "live HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n{\"a\"", answersAre("")],
    // A burst of 20 is allowed, then five a second (the first took one): however slowly a
    // busy server works through them, most are refused.
    ["a hundred live updates in one write", liveRequest(1).repeat(100),
     (statuses) => statuses.length === 100 && statuses.every((status) => status === "200" || status === "429") &&
                   statuses.slice(0, 19).every((status) => status === "200") &&
                   statuses.filter((status) => status === "429").length >= 50],
  ];
  const badAnswers = [];
  for (const [what, bytes, expected] of badOnKept) {
    const statuses = await new Promise((resolve) => {
      const socket = net.connect(server.port, "127.0.0.1");
      let text = "";
      let sent = false;
      const answered = () => (text.match(/(^|\r\n\r\n|\})HTTP\/1\.1 (\d{3})/g) || []).slice(1).map((s) => s.slice(-3));
      let over = false;
      const done = () => {
        if (over) return;
        over = true;
        socket.destroy();
        resolve(answered());
      };
      socket.on("data", (data) => {
        text += data.toString("latin1");
        if (sent && expected(answered())) setTimeout(done, 50);  // and nothing after it
        if (!sent && text.includes("\r\n\r\n")) {
          sent = true;
          socket.write(bytes);
          setTimeout(done, 1000);
        }
      });
      socket.on("error", () => {});
      socket.write(liveRequest(0));
    });
    if (!expected(statuses)) badAnswers.push(what + ": " + (statuses.join(" ") || "no answer"));
  }
  Check(badAnswers.length === 0, "bad requests on a kept connection:\n" + badAnswers.join("\n"));
  const afterBad = await S.Request(server.port, "GET", api + "exercises");
  Check(afterBad.status === 200, "the server did not answer after the bad requests on kept connections: " + afterBad.status);
  const held = S.Unzip((await S.Request(server.port, "GET", "/b/" + server.token + "/recordings.zip")).body);
  Check(Array.from(held.values()).some((text) => text.toString("latin1") === lines.slice(0, 25).join("")),
        "the session sent on one kept connection was not stored exactly");
  await S.StopServer(server, "SIGTERM");
}

async function main() {
  const page = S.FakePage(work);
  const recording = S.MakeRecording(zek, work, "alice", "Lt. Alice", ["090", "10", "180", "3", "090"], "080");
  const lines = S.Lines(recording);
  let server = await S.StartServer(zek, folder, ["--page", page]);
  const api = "/j/" + server.code + "/api/";
  const post = (what, body) => S.Request(server.port, "POST", api + what, body);

  // ---- A student joins and streams a recording in pieces, one piece sent twice ----
  Check((await post("join", { student: alice, name: "Lt. Alice" })).status === 200, "the join was refused");
  let next = 1;
  for (const size of [1, 7, 30, 1000]) {
    const answer = await post("lines", { student: alice, session: aliceSession, first: next, lines: lines.slice(next - 1, next - 1 + size) });
    Check(answer.status === 200, "lines from " + next + " were refused: " + answer.body);
    const again = await post("lines", { student: alice, session: aliceSession, first: next, lines: lines.slice(next - 1, next - 1 + size) });
    next = S.Json(answer).next;
    Check(again.status === 200 && S.Json(again).next === next, "the same lines sent again were not taken as already there");
  }
  Check(next === lines.length + 1, "the server expects line " + next + " after " + lines.length + " lines");
  Check((await post("result", { student: alice, session: aliceSession, run: 1, row: "as the page made it\r\n", complete: true })).status === 200,
        "the run's row was refused");

  // The board's runs come from the replay: they equal --debrief of the recording.
  const debrief = path.join(work, "debrief-file");
  fs.writeFileSync(path.join(work, "alice-copy.zekrec"), recording, "latin1");
  const run = spawnSync(zek, ["--debrief", debrief, path.join(work, "alice-copy.zekrec")]);
  Check(run.status === 0, "zek --debrief of the recording failed: " + run.stderr);
  const expected = fs.readFileSync(path.join(debrief, "results.csv"), "utf8");
  let state = null;
  for (let tries = 0; tries < 100; ++tries) {
    state = await S.BoardState(server);
    if (state.runs && state.runs.length > 0) break;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  Check(state.runs && state.header + state.runs.join("") === expected,
        "the board's runs differ from --debrief's results:\n" + (state.runs || []).join("") + "\n" + expected);
  const csv = await S.Request(server.port, "GET", "/b/" + server.token + "/results.csv");
  Check(csv.status === 200 && csv.body.toString("utf8") === expected, "the class results differ from --debrief's");
  // The board's overlay player gets the same tracks as the debrief's page, as JSON.
  const debriefOverlays = { window: {} };
  for (const file of fs.readdirSync(path.join(debrief, "maps")).filter((f) => /-tracks\.js$/.test(f)).sort())
    vm.runInNewContext(fs.readFileSync(path.join(debrief, "maps", file), "utf8"), debriefOverlays);
  const tracks = await S.Request(server.port, "GET", "/b/" + server.token + "/tracks.json");
  Check(tracks.status === 200 && /^application\/json/.test(tracks.headers["content-type"]), "tracks.json: " + tracks.status);
  const boardOverlays = S.Json(tracks).overlays;
  Check(Array.isArray(debriefOverlays.window.zekOverlays) && debriefOverlays.window.zekOverlays.length === 1 &&
        debriefOverlays.window.zekOverlays[0].tracks[0].samples.length > 1,
        "the debrief wrote no tracks to compare with");
  try {
    assert.deepStrictEqual(boardOverlays, JSON.parse(JSON.stringify(debriefOverlays.window.zekOverlays)));
  } catch (difference) {
    S.Fail("the board's tracks differ from the debrief's: " + difference.message.slice(0, 2000));
  }
  const player = await S.Request(server.port, "GET", "/b/" + server.token + "/overlay_player.js");
  Check(player.status === 200 && player.body.toString("utf8") === fs.readFileSync(path.join(debrief, "maps", "overlay_player.js"), "utf8"),
        "the board's overlay player is not the debrief's");
  Check((await S.Request(server.port, "GET", "/b/" + "0".repeat(32) + "/tracks.json")).status === 403,
        "the tracks were given without the board's token");
  const archive = await S.Request(server.port, "GET", "/b/" + server.token + "/recordings.zip");
  const files = S.Unzip(archive.body);
  Check(files.size === 1 && files.has("recordings/session-00001-lt-alice.zekrec") &&
        files.get("recordings/session-00001-lt-alice.zekrec").toString("latin1") === recording,
        "the archive does not hold the recording byte for byte: " + Array.from(files.keys()));

  // ---- Bad requests: each refused with its status, nothing stored ----
  const big = "x".repeat(2 * 1024 * 1024);
  const broken = lines[1].replace(/[0-9a-f]{8}\n$/, (sum) => (sum[0] === "0" ? "1" : "0") + sum.slice(1));
  const cases = [
    ["no join code", "POST", "/api/lines", { student: alice, session: "2".repeat(32), first: 1, lines: lines.slice(0, 2) }, 403],
    ["a wrong join code", "POST", "/j/zzzzzz/api/lines", { student: alice, session: "2".repeat(32), first: 1, lines: lines.slice(0, 2) }, 403],
    ["a wrong token", "GET", "/b/" + "0".repeat(32) + "/results.csv", undefined, 403],
    ["no token", "GET", "/board", undefined, 403],
    ["a body over 1 MiB", "POST", api + "lines", JSON.stringify({ student: alice, session: "2".repeat(32), first: 1, lines: [big] }), 413],
    ["a broken checksum", "POST", api + "lines", { student: alice, session: "3".repeat(32), first: 1, lines: [lines[0], broken] }, 400],
    ["a line out of order", "POST", api + "lines", { student: alice, session: aliceSession, first: lines.length + 5, lines: [lines[3]] }, 409],
    ["a line after the end", "POST", api + "lines", { student: alice, session: aliceSession, first: lines.length + 1, lines: [lines[3]] }, 400],
    ["an unknown session", "POST", api + "lines", { student: alice, session: "4".repeat(32), first: 3, lines: [lines[2]] }, 404],
    ["a student who has not joined", "POST", api + "lines", { student: bob, session: "5".repeat(32), first: 1, lines: [lines[0]] }, 403],
    ["another student's session", "POST", api + "lines", { student: "c".repeat(32), session: aliceSession, first: 1, lines: [lines[0]] }, 403],
    ["../ in the page's file name", "GET", "/j/" + server.code + "/../class.sqlite", undefined, 400],
    ["an encoded ../ in a file name", "GET", "/j/" + server.code + "/..%2Fclass.sqlite", undefined, 400],
    ["an encoded ../ in the board's debrief", "GET", "/b/" + server.token + "/debrief/maps/..%2F..%2Fclass.sqlite", undefined, 400],
    ["../ as the session", "POST", api + "lines", { student: alice, session: "../../class.sqlite", first: 1, lines: [lines[0]] }, 400],
    ["../ as the student", "POST", api + "join", { student: "../../../../etc/passwd", name: "x" }, 400],
    ["a name of 101 characters", "POST", api + "join", { student: bob, name: "n".repeat(101) }, 413],
    ["a name with a line break", "POST", api + "join", { student: bob, name: "a\nb" }, 400],
    ["an empty name", "POST", api + "join", { student: bob, name: "  " }, 400],
    ["not JSON", "POST", api + "lines", "{lines:", 400],
    ["a first line that is not a recording's", "POST", api + "lines", { student: alice, session: "6".repeat(32), first: 1, lines: ["<script>alert(1)</script>\n"] }, 400],
    ["a line without its line break", "POST", api + "lines", { student: alice, session: "7".repeat(32), first: 1, lines: [lines[0].trim()] }, 400],
    ["an unknown request", "POST", api + "delete", {}, 404],
  ];
  // "c" joins so that "another student's session" is a joined student's request.
  Check((await post("join", { student: "c".repeat(32), name: "Third" })).status === 200, "the third student could not join");
  const before = await Stored(server);
  for (const [what, method, target, body, status] of cases) {
    const answer = await S.Request(server.port, method, target, body);
    Check(answer.status === status, what + ": status " + answer.status + ", not " + status + " (" + answer.body.toString().slice(0, 200) + ")");
    if (status >= 400 && answer.status === status && status !== 404 && target.startsWith(api))
      Check(typeof S.Json(answer).error === "string" && S.Json(answer).error.length > 0, what + ": no reason given");
  }
  const brokenAnswer = S.Json(await post("lines", { student: alice, session: "3".repeat(32), first: 1, lines: [lines[0], broken] }));
  Check(brokenAnswer.line === 2 && /line 2/.test(brokenAnswer.error), "the broken line is not named by its number: " + JSON.stringify(brokenAnswer));
  Check(S.Json(await post("lines", { student: alice, session: aliceSession, first: lines.length + 5, lines: [lines[3]] })).next === lines.length + 1,
        "an out-of-order line is not answered with the line the server expects");
  // A broken line stores nothing of itself: the session 3 holds only its good first line.
  const after = await Stored(server);
  const third = JSON.parse(after).find((s) => s[0] === 1);
  Check(third[3] === lines.length + 1, "the lines stored are " + third[3] + ", not the recording's " + lines.length +
                                        " and the one good line before a broken one");
  Check(JSON.stringify(JSON.parse(before).map((s) => [s[0], s[1]])) === JSON.stringify(JSON.parse(after).map((s) => [s[0], s[1]])),
        "a bad request changed the students: " + before + " / " + after);

  // A name with markup is kept as text, and so is a recording's student.
  const markup = "<script>alert('x')</script> & <b>";
  Check((await post("join", { student: "d".repeat(32), name: markup })).status === 200, "a name with markup was refused");
  const markedLines = S.Lines(S.MakeRecording(zek, work, "marked", markup, ["045", "20", "270", "5", "045"], "050"));
  const marked = await post("lines", { student: "d".repeat(32), session: "9".repeat(32), first: 1, lines: markedLines });
  Check(marked.status === 200, "the recording of a student named with markup was refused: " + marked.body);

  // Too many lines at once: refused with 429 and a reason, nothing stored.
  Check((await post("join", { student: "e".repeat(32), name: "Flood" })).status === 200, "the fifth student could not join");
  let limited = null;
  const junk = Array(5000).fill("zek-recording 1 zek 1\n");
  for (let i = 0; i < 6 && limited === null; ++i) {
    const answer = await post("lines", { student: "e".repeat(32), session: "8".repeat(32), first: 1, lines: junk });
    if (answer.status === 429) limited = answer;
  }
  Check(limited !== null && /lines a second/.test(S.Json(limited).error), "a flood of lines was not slowed down");

  // The pages are sent with a strict policy and nothing from elsewhere.
  const index = await S.Request(server.port, "GET", "/j/" + server.code + "/?q");
  const policy = index.headers["content-security-policy"] || "";
  Check(index.status === 200 && /default-src 'none'/.test(policy) && /script-src 'self' 'wasm-unsafe-eval'( |;)/.test(policy) &&
        !/script-src[^;]*unsafe-inline/.test(policy) && !/unsafe-eval'/.test(policy.replace("wasm-unsafe-eval", "")) &&
        /connect-src 'self'/.test(policy) && /frame-ancestors 'none'/.test(policy), "the page's policy: " + policy);
  const board = await S.Request(server.port, "GET", "/board?token=" + server.token);
  Check(board.status === 303 && board.headers.location === "/b/" + server.token + "/", "the board's address does not lead to the board");

  // Repeated wrong codes are slowed down: after a few, even the right one waits.
  let slowed = null;
  for (let i = 0; i < 8 && slowed === null; ++i) {
    const answer = await S.Request(server.port, "GET", "/j/wrong" + i + "/");
    if (answer.status === 429) slowed = answer;
  }
  Check(slowed !== null && /wait/.test(S.Json(slowed).error), "repeated wrong codes were not slowed down");
  Check((await S.Request(server.port, "GET", "/j/" + server.code + "/")).status === 429, "the right code right after a guessing run is not held back");

  // ---- Stopped with SIGTERM, started again: the class as it was ----
  const status = await S.StopServer(server, "SIGTERM");
  Check(status === 0, "SIGTERM did not stop the server cleanly: " + status);
  Check(/stopped/.test(server.output()), "the server did not say it stopped");
  Check(!server.output().includes(server.token) || server.output().split(server.token).length === 2,
        "the token was printed more than once");
  const mode = fs.statSync(path.join(folder, "class.sqlite")).mode & 0o777;
  Check(mode === 0o600, "the store is readable by others: " + mode.toString(8));
  Check(JSON.stringify(fs.readdirSync(folder).sort()) === JSON.stringify(["class.sqlite"]) ||
        fs.readdirSync(folder).every((name) => name.startsWith("class.sqlite")), "the class folder holds more: " + fs.readdirSync(folder));
  const again = await S.StartServer(zek, folder, ["--page", page]);
  Check(again.code === server.code && again.token === server.token, "the join code or the token changed at a restart");
  server = again;
  const reopened = await S.BoardState(server);
  Check(reopened.students.length === 4 && reopened.students[0].lines === lines.length + 1,
        "the reopened class differs: " + JSON.stringify(reopened.students));
  const classDebrief = path.join(work, "debrief-class");
  await S.StopServer(server, "SIGINT");
  const fromClass = spawnSync(zek, ["--debrief", classDebrief, folder]);
  Check(fromClass.status === 0, "zek --debrief of the class folder failed: " + fromClass.stderr);
  const classResults = fs.readFileSync(path.join(classDebrief, "results.csv"), "utf8");
  Check(classResults.startsWith(expected) && classResults.split("\r\n").length === expected.split("\r\n").length + 1 &&
        classResults.includes("\"<script>alert('x')</script> & <b>\"") === false && classResults.includes("<script>alert('x')</script> & <b>"),
        "--debrief of the class folder differs:\n" + classResults);
  const site = fs.readFileSync(path.join(classDebrief, "index.html"), "utf8");
  Check(!site.includes("<script>alert"), "a student's markup reached the debrief page unescaped");

  // ---- A class of several exercises: the students choose among them by title ----
  const straight = fs.readFileSync(path.join(__dirname, "..", "..", "examples", "straight.toml"), "utf8");
  const titled = straight.replace(/^title = .*$/m, 'title = "<b>Arc & \\"entry\\"</b> 50%"');
  fs.writeFileSync(path.join(work, "first.toml"), straight);
  fs.writeFileSync(path.join(work, "second.toml"), titled);
  server = await S.StartServer(zek, path.join(work, "class-two"),
                               ["--page", page, "--exercise", path.join(work, "first.toml"), "--exercise", path.join(work, "second.toml")]);
  const listed = await S.Request(server.port, "GET", "/j/" + server.code + "/api/exercises");
  const list = listed.status === 200 ? S.Json(listed) : {};
  Check(JSON.stringify((list.exercises || []).map((e) => e.title)) === JSON.stringify(["Straight fix to fix", '<b>Arc & "entry"</b> 50%']) &&
        list.chosen === 0, "the class's exercises are not listed by title: " + listed.status + " " + listed.body);
  // Each link opens the page on its exercise's own text.
  for (const [i, text] of [straight, titled].entries()) {
    const link = (list.exercises || [])[i] ? list.exercises[i].link : "";
    Check(link.startsWith("?exercise=") && decodeURIComponent(link.slice(10)) === text, "exercise " + i + "'s link: " + link.slice(0, 80));
  }
  Check((await S.Request(server.port, "GET", "/j/zzzzzz/api/exercises")).status === 403, "the exercises were listed without the join code");
  // The board names them by the same titles, in the same order.
  const boardExercises = (await S.BoardState(server)).exercises;
  Check(JSON.stringify(boardExercises) === JSON.stringify(["Straight fix to fix", '<b>Arc & "entry"</b> 50%']),
        "the board does not list the exercises by title: " + JSON.stringify(boardExercises));
  // The board's choice is the one the list names, and the bare address opens it.
  const choose = await S.Request(server.port, "POST", "/b/" + server.token + "/exercise", { exercise: 1 });
  Check(choose.status === 200, "the board could not choose the second exercise: " + choose.body);
  const relisted = S.Json(await S.Request(server.port, "GET", "/j/" + server.code + "/api/exercises"));
  const bare = await S.Request(server.port, "GET", "/j/" + server.code + "/");
  Check(relisted.chosen === 1 && bare.status === 303 && bare.headers.location === "/j/" + server.code + "/" + relisted.exercises[1].link,
        "the board's choice and the list disagree: " + relisted.chosen + " " + bare.status + " " + bare.headers.location);
  // index.html itself is the page, never sent on: the page's service worker keeps it.
  const named = await S.Request(server.port, "GET", "/j/" + server.code + "/index.html");
  Check(named.status === 200 && /src="page\.js"/.test(named.body.toString()), "index.html is not the page when an exercise is chosen: " + named.status);
  await S.StopServer(server, "SIGTERM");

  await Together(page);

  if (process.exitCode) console.error(server.output());
  else console.log("server API: every check passed (" + cases.length + " bad requests)");
}

main().catch((error) => {
  S.Fail(error.stack || String(error));
});
