// A stand-in learning management system and learning record store for the
// page's tests: the requests a cmi5 unit makes (the one-time token fetch, the
// LMS.LaunchData state, the learner preferences agent profile, statements as
// JSON or multipart/mixed with attachments), on 127.0.0.1 at a free port.
// It fails on demand (failing = true: every record store request's connection
// is cut) and checks what it is sent: the token, the xAPI version header, each
// attachment's SHA-256 against its statement's sha2.
"use strict";

const crypto = require("crypto");
const http = require("http");

const bodyLimit = 16 * 1024 * 1024;

// The parts of a multipart/mixed body: { headers (lower-case names), body (Buffer) }.
function MultipartParts(body, boundary) {
  const delimiter = Buffer.from("--" + boundary);
  const parts = [];
  let at = body.indexOf(delimiter);
  if (at < 0) throw new Error("no boundary " + boundary + " in the body");
  for (;;) {
    at += delimiter.length;
    if (body.slice(at, at + 2).toString() === "--") break;
    if (body.slice(at, at + 2).toString() !== "\r\n") throw new Error("a boundary not followed by CRLF");
    at += 2;
    const next = body.indexOf(Buffer.concat([Buffer.from("\r\n"), delimiter]), at);
    if (next < 0) throw new Error("a part without its closing boundary");
    const part = body.slice(at, next);
    const split = part.indexOf("\r\n\r\n");
    if (split < 0) throw new Error("a part without headers");
    const headers = {};
    for (const line of part.slice(0, split).toString().split("\r\n")) {
      const colon = line.indexOf(":");
      headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
    }
    parts.push({ headers: headers, body: part.slice(split + 4) });
    at = next + 2;
  }
  return parts;
}

// Starts the stand-in. launches: activityId -> the LMS.LaunchData document.
// Resolves to the stand-in: { endpoint, fetchUrl(key), statements (in the order
// stored, each { statement, attachments: [Buffer] }), fetches, requests,
// failing, close() }.
function StartLms() {
  const lms = {
    statements: [],
    fetches: 0,
    requests: [],
    failing: false,
    launchData: new Map(),   // activityId -> document
    tokens: new Map(),       // fetch key -> token
    usedKeys: new Set(),
    refusedFetchKeys: new Set(),
    problems: [],
  };

  function Send(response, status, body, type) {
    response.writeHead(status, {
      "Content-Type": type || "application/json",
      "Access-Control-Allow-Origin": "*",
      "Access-Control-Allow-Headers": "Authorization, Content-Type, X-Experience-API-Version",
      "Access-Control-Allow-Methods": "GET, POST, PUT, OPTIONS",
      "X-Experience-API-Version": "1.0.3",
    });
    response.end(body === undefined ? "" : typeof body === "string" ? body : JSON.stringify(body));
  }

  function Authorized(request) {
    const header = request.headers.authorization || "";
    const token = header.startsWith("Basic ") ? header.slice(6) : "";
    return [...lms.tokens.values()].includes(token);
  }

  function Statements(request, body, response) {
    const type = request.headers["content-type"] || "";
    let statements;
    const attachments = new Map();
    if (type.startsWith("application/json")) {
      statements = JSON.parse(body.toString("utf8"));
    } else if (type.startsWith("multipart/mixed")) {
      const boundary = /boundary=("?)([^";]+)\1/.exec(type);
      if (!boundary) return Send(response, 400, { error: "multipart/mixed without a boundary" });
      const parts = MultipartParts(body, boundary[2]);
      if (!(parts[0].headers["content-type"] || "").startsWith("application/json"))
        return Send(response, 400, { error: "the first part is not the statement" });
      statements = JSON.parse(parts[0].body.toString("utf8"));
      for (const part of parts.slice(1)) {
        const hash = part.headers["x-experience-api-hash"];
        const actual = crypto.createHash("sha256").update(part.body).digest("hex");
        if (hash !== actual) return Send(response, 400, { error: "an attachment's hash is " + actual + ", its header says " + hash });
        if (part.headers["content-transfer-encoding"] !== "binary")
          return Send(response, 400, { error: "an attachment without Content-Transfer-Encoding: binary" });
        attachments.set(hash, part.body);
      }
    } else {
      return Send(response, 400, { error: "statements in " + type });
    }
    if (!Array.isArray(statements)) statements = [statements];
    const ids = [];
    for (const statement of statements) {
      const kept = lms.statements.find((s) => s.statement.id === statement.id);
      if (kept) {
        if (JSON.stringify(kept.statement) !== JSON.stringify(statement)) return Send(response, 409, { error: "another statement has this id" });
        ids.push(statement.id);
        continue;
      }
      const own = [];
      for (const attachment of statement.attachments || []) {
        if (!attachments.has(attachment.sha2)) return Send(response, 400, { error: "no part for attachment " + attachment.sha2 });
        own.push(attachments.get(attachment.sha2));
      }
      lms.statements.push({ statement: statement, attachments: own, contentType: type });
      ids.push(statement.id);
    }
    Send(response, 200, ids);
  }

  function Handle(request, response, body) {
    const url = new URL(request.url, "http://127.0.0.1");
    lms.requests.push(request.method + " " + url.pathname);
    if (request.method === "OPTIONS") return Send(response, 204);
    if (url.pathname.startsWith("/fetch/") && request.method === "POST") {
      const key = url.pathname.slice(7);
      lms.fetches += 1;
      if (lms.refusedFetchKeys.has(key) || !lms.tokens.has(key))
        return Send(response, 200, { "error-code": "2", "error-text": "This launch is not known." });
      if (lms.usedKeys.has(key)) return Send(response, 200, { "error-code": "1", "error-text": "The authorization token has already been returned." });
      lms.usedKeys.add(key);
      return Send(response, 200, { "auth-token": lms.tokens.get(key) });
    }
    if (!url.pathname.startsWith("/xapi/")) return Send(response, 404, { error: "not here" });
    if (lms.failing) {
      request.socket.destroy();
      return undefined;
    }
    if (request.headers["x-experience-api-version"] !== "1.0.3") return Send(response, 400, { error: "no X-Experience-API-Version: 1.0.3" });
    if (!Authorized(request)) return Send(response, 401, { error: "no or a wrong token" });
    const path = url.pathname.slice(6);
    if (path === "activities/state" && request.method === "GET") {
      const document = lms.launchData.get(url.searchParams.get("activityId"));
      if (url.searchParams.get("stateId") !== "LMS.LaunchData" || document === undefined) return Send(response, 404, { error: "no such state" });
      JSON.parse(url.searchParams.get("agent"));
      if (!url.searchParams.get("registration")) return Send(response, 400, { error: "no registration" });
      return Send(response, 200, document);
    }
    if (path === "agents/profile" && request.method === "GET") {
      if (url.searchParams.get("profileId") !== "cmi5LearnerPreferences") return Send(response, 404, { error: "no such profile" });
      return Send(response, 200, { languagePreference: "en-US", audioPreference: "off" });
    }
    if (path === "statements" && (request.method === "POST" || request.method === "PUT")) return Statements(request, body, response);
    return Send(response, 404, { error: "not a request of this stand-in" });
  }

  const server = http.createServer((request, response) => {
    const chunks = [];
    let size = 0;
    request.on("data", (chunk) => {
      size += chunk.length;
      if (size > bodyLimit) {
        Send(response, 413, { error: "too large" });
        request.destroy();
      } else {
        chunks.push(chunk);
      }
    });
    request.on("end", () => {
      if (response.writableEnded) return;
      try {
        Handle(request, response, Buffer.concat(chunks));
      } catch (failure) {
        lms.problems.push(failure.message);
        Send(response, 400, { error: failure.message });
      }
    });
  });

  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const base = "http://127.0.0.1:" + server.address().port;
      lms.endpoint = base + "/xapi/";
      // A launch: its one-time fetch address, with a token of its own behind it.
      lms.newLaunch = function (activityId, launchData) {
        const key = crypto.randomBytes(8).toString("hex");
        lms.tokens.set(key, crypto.randomBytes(12).toString("base64"));
        lms.launchData.set(activityId, launchData);
        return base + "/fetch/" + key;
      };
      lms.refusedFetch = function () {
        const key = "refused-" + crypto.randomBytes(4).toString("hex");
        lms.refusedFetchKeys.add(key);
        return base + "/fetch/" + key;
      };
      lms.close = () => new Promise((done) => { server.closeAllConnections(); server.close(done); });
      resolve(lms);
    });
  });
}

module.exports = { StartLms, MultipartParts };
