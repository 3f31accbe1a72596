// The class server under a full class: STUDENTS simulated students (default
// 200) each streaming a real recording one line a second, with a live position
// a second as a page in flight sends it, and the board open (its event
// stream read as a browser would). Reports the server's CPU (share of one
// core), its memory (resident set, largest) and the acknowledgement latency
// of the lines (p50, p99), over SECONDS (default 60) after a warm-up.
//   node class_server_bench.js ZEK WORK [STUDENTS] [SECONDS] [live] [fresh]
// Without "live" the students send their lines only; with it, a live position
// too. Each student keeps its connection open between requests, as a browser
// does; with "fresh" it opens one for every request.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const S = require("../tests/server/class_support.js");

const [zekGiven, work, studentsGiven, secondsGiven] = process.argv.slice(2);
const zek = path.resolve(zekGiven);
const studentCount = Number(studentsGiven || 200);
const seconds = Number(secondsGiven || 60);
const withLive = process.argv.slice(6).includes("live");
const freshConnections = process.argv.slice(6).includes("fresh");
const warmUp = 5;

const Sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function ProcessTimes(pid) {
  const stat = fs.readFileSync("/proc/" + pid + "/stat", "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime + stime, in clock ticks of 1/100 s
}
function Memory(pid) {
  const status = fs.readFileSync("/proc/" + pid + "/status", "utf8");
  const kb = (name) => Number((new RegExp(name + ":\\s+(\\d+)").exec(status) || [0, 0])[1]);
  return { rss: kb("VmRSS"), peak: kb("VmHWM") };
}
function Percentile(sorted, p) { return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))]; }

async function main() {
  fs.mkdirSync(work, { recursive: true });
  const recordings = path.join(work, "recordings");
  fs.mkdirSync(recordings, { recursive: true });
  // A few long real recordings (minutes of flight), shared round the class: each student streams its own copy.
  const texts = [];
  for (let i = 0; i < 8; ++i)
    texts.push(S.Lines(S.MakeRecording(zek, recordings, "bench-" + i, "Bench " + i,
                                       [String(40 * i + 10).padStart(3, "0"), "60", "180", "5", "090"], "100", 600)));
  const folder = path.join(work, "class");
  fs.rmSync(folder, { recursive: true, force: true });
  const page = S.FakePage(work);
  const server = await S.StartServer(zek, folder, ["--page", page]);
  const pid = server.child.pid;
  const api = "/j/" + server.code + "/api/";

  // The board, reading its events for the whole run.
  let boardMessages = 0;
  const board = http.get({ host: "127.0.0.1", port: server.port, path: "/b/" + server.token + "/events" }, (response) => {
    response.on("data", (chunk) => { boardMessages += (chunk.toString().match(/\n\n/g) || []).length; });
  });
  board.on("error", () => {});

  // A kept-open connection the server has just closed is taken again once.
  async function Post(what, body, studentAgent) {
    try {
      return await PostOnce(what, body, studentAgent);
    } catch (closed) {
      return PostOnce(what, body, studentAgent);
    }
  }
  function PostOnce(what, body, studentAgent) {
    const data = Buffer.from(JSON.stringify(body));
    return new Promise((resolve, reject) => {
      const request = http.request({ host: "127.0.0.1", port: server.port, method: "POST", path: api + what, agent: studentAgent,
                                     headers: { "Content-Type": "application/json", "Content-Length": data.length } },
                                   (response) => {
                                     const chunks = [];
                                     response.on("data", (c) => chunks.push(c));
                                     response.on("end", () => resolve({ status: response.statusCode, body: Buffer.concat(chunks) }));
                                   });
      request.on("error", reject);
      request.end(data);
    });
  }

  const latencies = [];
  let measuring = false;
  let refused = 0;
  let stop = false;
  const students = [];
  for (let i = 0; i < studentCount; ++i) {
    const student = { id: (i + 1).toString(16).padStart(32, "b"), session: (i + 1).toString(16).padStart(32, "c"),
                      lines: texts[i % texts.length], next: 1,
                      agent: freshConnections ? false : new http.Agent({ keepAlive: true, maxSockets: 1 }) };
    students.push(student);
  }
  await Promise.all(students.map((s, i) => Post("join", { student: s.id, name: "Bench student " + (i + 1) }, s.agent)));
  // The header at once, as a page sends it at its start.
  await Promise.all(students.map(async (s) => {
    const answer = await Post("lines", { student: s.id, session: s.session, first: 1, lines: s.lines.slice(0, 8) }, s.agent);
    s.next = JSON.parse(answer.body).next;
  }));

  async function Stream(student, offset) {
    await Sleep(offset);
    let tick = 0;
    while (!stop && student.next <= student.lines.length) {
      const began = process.hrtime.bigint();
      const answer = await Post("lines", { student: student.id, session: student.session, first: student.next,
                                           lines: [student.lines[student.next - 1]] }, student.agent);
      const took = Number(process.hrtime.bigint() - began) / 1e6;
      if (answer.status === 200) {
        student.next = JSON.parse(answer.body).next;
        if (measuring) latencies.push(took);
      } else {
        ++refused;
      }
      ++tick;
      if (withLive) await Post("live", { student: student.id, session: student.session, state: "flying", run: 1, t: tick, range: 20,
                           points: [[Math.cos(tick / 30) * 20, Math.sin(tick / 30) * 20]], fix: [0, 20], start: [0, -5] },
                 student.agent);
      await Sleep(Math.max(0, 1000 - took));
    }
  }
  const streams = students.map((s, i) => Stream(s, (1000 * i) / studentCount));
  await Sleep(warmUp * 1000);
  measuring = true;
  const cpuBefore = ProcessTimes(pid);
  const wallBefore = Date.now();
  let peakRss = 0;
  for (let t = 0; t < seconds; ++t) {
    await Sleep(1000);
    peakRss = Math.max(peakRss, Memory(pid).rss);
  }
  const cpu = (ProcessTimes(pid) - cpuBefore) / ((Date.now() - wallBefore) / 1000);
  measuring = false;
  stop = true;
  await Promise.all(streams);
  board.destroy();
  for (const student of students) if (student.agent) student.agent.destroy();
  const memory = Memory(pid);
  await S.StopServer(server, "SIGTERM");
  latencies.sort((a, b) => a - b);
  const report = {
    students: studentCount,
    livePositions: withLive,
    connections: freshConnections ? "one per request" : "kept open",
    seconds: seconds,
    linesAcknowledged: latencies.length,
    linesRefused: refused,
    boardMessages: boardMessages,
    cpuOfOneCorePercent: +(cpu * 100).toFixed(2),
    residentMB: +(peakRss / 1024).toFixed(1),
    peakResidentMB: +(memory.peak / 1024).toFixed(1),
    ackLatencyMs: { p50: +Percentile(latencies, 0.5).toFixed(2), p99: +Percentile(latencies, 0.99).toFixed(2),
                    max: +latencies[latencies.length - 1].toFixed(2) },
  };
  console.log(JSON.stringify(report, null, 2));
}

main().catch((error) => {
  console.error("class_server_bench: " + (error.stack || error));
  process.exit(1);
});
