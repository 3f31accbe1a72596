// What the class server's checks share: starting zek --serve on a free loopback
// port, real recordings made by the headless front end, requests, the archive.
"use strict";

const { spawn, spawnSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");

// Starts zek --serve FOLDER on 127.0.0.1 and a free port; resolves with the
// process and what it printed: port, join code, board token.
function StartServer(zek, folder, extra, listen) {
  return new Promise((resolve, reject) => {
    const child = spawn(zek, ["--serve", folder, "--listen", listen || "127.0.0.1:0"].concat(extra || []),
                        { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    let err = "";
    const timer = setTimeout(() => { child.kill("SIGKILL"); reject(new Error("the server did not start: " + out + err)); }, 20000);
    child.stdout.on("data", (data) => {
      out += data;
      const student = /http:\/\/127\.0\.0\.1:(\d+)\/j\/([a-z0-9]+)\//.exec(out);
      const board = /\/board\?token=([0-9a-f]{32})/.exec(out);
      if (student && board && /Ctrl-C stops/.test(out)) {
        clearTimeout(timer);
        resolve({ child: child, port: Number(student[1]), code: student[2], token: board[1], output: () => out + err,
                  base: "http://127.0.0.1:" + student[1] });
      }
    });
    child.stderr.on("data", (data) => { err += data; });
    child.on("exit", (status) => { clearTimeout(timer); reject(new Error("the server ended (" + status + "): " + out + err)); });
  });
}

// Stops the server with a signal and waits for it to end.
function StopServer(server, signal) {
  return new Promise((resolve) => {
    if (server.child.exitCode !== null || server.child.signalCode !== null) return resolve(server.child.exitCode);
    server.child.removeAllListeners("exit");
    server.child.on("exit", (code, killedBy) => resolve(code === null ? killedBy : code));
    server.child.kill(signal || "SIGTERM");
  });
}

// One HTTP request with the path sent exactly as given; resolves { status, headers, body }.
function Request(port, method, target, body, headers) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? null : Buffer.isBuffer(body) ? body : Buffer.from(typeof body === "string" ? body : JSON.stringify(body));
    const request = http.request({ host: "127.0.0.1", port: port, method: method, path: target, agent: false,
                                   headers: Object.assign({ "Content-Type": "application/json" },
                                                          data ? { "Content-Length": data.length } : {}, headers || {}) },
                                 (response) => {
                                   const chunks = [];
                                   response.on("data", (chunk) => chunks.push(chunk));
                                   response.on("end", () => resolve({ status: response.statusCode, headers: response.headers,
                                                                      body: Buffer.concat(chunks) }));
                                 });
    request.on("error", reject);
    if (data) request.write(data);
    request.end();
  });
}

function Json(answer) {
  try {
    return JSON.parse(answer.body.toString("utf8"));
  } catch (notJson) {
    return {};
  }
}

// The first event of the board's stream, as JSON.
function BoardState(server) {
  return new Promise((resolve, reject) => {
    const request = http.get({ host: "127.0.0.1", port: server.port, path: "/b/" + server.token + "/events", agent: false },
                             (response) => {
                               let text = "";
                               response.on("data", (chunk) => {
                                 text += chunk;
                                 const end = text.indexOf("\n\n");
                                 if (end >= 0) {
                                   request.destroy();
                                   resolve(JSON.parse(text.slice(text.indexOf("data: ") + 6, end)));
                                 }
                               });
                             });
    request.on("error", (error) => { if (error.code !== "ECONNRESET") reject(error); });
  });
}

// A recording of a headless session: the quick start of the given answers
// (fix radial, DME, start radial, DME, heading), one heading change, the run
// ended with ESC after `seconds` of flight, "another? no".
function MakeRecording(zek, work, name, student, answers, headingChange, seconds) {
  const script = [
    "wait 4.5",
    "type 360\\n1\\n360\\n0\\n" + answers.join("\\n") + "\\n",
    "wait 5",
    "type h", "wait 0.5", "type " + headingChange + "\\n",
    "wait " + (seconds || 30),
    "key ESC", "wait 1", "type x", "wait 1", "type x", "wait 1", "type n\\n", "wait 2",
  ].join("\n") + "\n";
  const scriptFile = path.join(work, name + ".script");
  fs.writeFileSync(scriptFile, script);
  const recording = path.join(work, name + ".zekrec");
  const run = spawnSync(zek, ["--headless", "--script", scriptFile, "--record", recording, "--student", student,
                              "--clock", String(36000 + 60 * name.length), "q"], { cwd: work });
  if (run.status !== 0) throw new Error("the headless session did not run: " + run.stderr);
  return fs.readFileSync(recording, "latin1");
}

function Lines(text) { return text.match(/[^\n]*\n/g) || []; }

// The files of a zip archive (stored or deflated), by name.
function Unzip(buffer) {
  const files = new Map();
  let end = buffer.length - 22;
  while (end >= 0 && buffer.readUInt32LE(end) !== 0x06054b50) --end;
  if (end < 0) throw new Error("not a zip archive");
  const entries = buffer.readUInt16LE(end + 10);
  let at = buffer.readUInt32LE(end + 16);
  for (let i = 0; i < entries; ++i) {
    const method = buffer.readUInt16LE(at + 10);
    const compressed = buffer.readUInt32LE(at + 20);
    const nameLength = buffer.readUInt16LE(at + 28);
    const extraLength = buffer.readUInt16LE(at + 30);
    const commentLength = buffer.readUInt16LE(at + 32);
    const local = buffer.readUInt32LE(at + 42);
    const name = buffer.toString("utf8", at + 46, at + 46 + nameLength);
    const dataAt = local + 30 + buffer.readUInt16LE(local + 26) + buffer.readUInt16LE(local + 28);
    const data = buffer.subarray(dataAt, dataAt + compressed);
    files.set(name, method === 0 ? data : zlib.inflateRawSync(data));
    at += 46 + nameLength + extraLength + commentLength;
  }
  return files;
}

// A page folder with the files the server asks for, for checks that need no browser.
function FakePage(work) {
  const folder = path.join(work, "page");
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, "index.html"),
                   "<!DOCTYPE html><html><head><style>body{}</style></head><body><script src=\"page.js\"></script></body></html>");
  for (const name of ["page.js", "zek.js", "class_link.js", "board.js"]) fs.writeFileSync(path.join(folder, name), "\"use strict\";\n");
  fs.writeFileSync(path.join(folder, "zek.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  fs.writeFileSync(path.join(folder, "board.html"), "<!DOCTYPE html><html><body><script src=\"board.js\"></script></body></html>");
  return folder;
}

function Fail(message) {
  console.error("FAIL: " + message);
  process.exitCode = 1;
}

module.exports = { StartServer, StopServer, Request, Json, BoardState, MakeRecording, Lines, Unzip, FakePage, Fail };
