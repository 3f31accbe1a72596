// The page as a unit of a learning management system (LMS).
//
// Launched by a cmi5 LMS (the address carries endpoint, fetch, actor,
// registration and activityId), the page reports each session to the LMS's
// learning record store as xAPI statements: "initialized" when it is ready,
// for each run "passed" or "failed" (the run's score, success, duration and
// ZEK's own figures, with the run's recording attached), "completed" once,
// and "terminated" when the trainer ends or the page is closed. Launched by a
// SCORM 1.2 LMS (an API object in a parent or opener window, and no cmi5
// parameters), it sets the SCO's score, status and session time instead.
// Anywhere else it does nothing.
//
// Nothing waits on the network. Every statement is kept in local storage
// (zek.lms.outbox) until the record store acknowledges it, and sent again with
// a growing pause (1 s doubling to a minute, and at once when the browser comes
// back online); the page says in one line (#lms-status) what it could not do,
// and the trainer flies on.
//
// The recording of the last run reported in a registration of a unit (the one
// sent with that run's statement) stays in local storage (zek.lms.recording:
// registration:activityId), whatever the record store answered. A launch in
// cmi5's Review mode plays it with the page's player (player.js): the page
// loads once more with it and sends only initialized and terminated.
//
// The page calls zekLms.isLaunchPart(part) to keep the launch parameters out
// of the exercise and the command-line text, zekLms.runReported(run, recording)
// when a run's report is shown (run: the program's figures of the run) and
// zekLms.sessionEnded() when the trainer ends.
"use strict";

(function () {
  const launchNames = ["endpoint", "fetch", "actor", "registration", "activityId"];
  const xapiVersion = "1.0.3";
  const outboxKey = "zek.lms.outbox";
  const zekExtension = "https://zek-trainer.org/xapi/extensions/";
  const recordingUsage = "https://zek-trainer.org/xapi/attachments/recording";
  const cmi5Category = "https://w3id.org/xapi/cmi5/context/categories/cmi5";
  const moveOnCategory = "https://w3id.org/xapi/cmi5/context/categories/moveon";
  const sessionIdExtension = "https://w3id.org/xapi/cmi5/context/extensions/sessionid";
  const masteryExtension = "https://w3id.org/xapi/cmi5/context/extensions/masteryscore";
  const verbs = {
    initialized: "http://adlnet.gov/expapi/verbs/initialized",
    passed: "http://adlnet.gov/expapi/verbs/passed",
    failed: "http://adlnet.gov/expapi/verbs/failed",
    completed: "http://adlnet.gov/expapi/verbs/completed",
    terminated: "http://adlnet.gov/expapi/verbs/terminated",
  };
  const firstPauseMs = 1000;
  const longestPauseMs = 60000;

  function Decode(text) {
    try {
      return decodeURIComponent(text.replace(/\+/g, " "));
    } catch (malformed) {
      return text;
    }
  }

  function IsLaunchPart(part) {
    const equals = part.indexOf("=");
    return launchNames.includes(Decode(equals < 0 ? part : part.slice(0, equals)));
  }

  // ---- The one line the page says about the LMS ----

  function Say(text) {
    const line = document.getElementById("lms-status");
    if (!line) return;
    line.textContent = text;
    line.hidden = text === "";
  }

  // ---- Small tools: identifiers, durations, SHA-256 ----

  function Uuid() {
    if (window.crypto && typeof window.crypto.randomUUID === "function") return window.crypto.randomUUID();
    const bytes = new Uint8Array(16);
    window.crypto.getRandomValues(bytes);
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
    return hex.slice(0, 8) + "-" + hex.slice(8, 12) + "-" + hex.slice(12, 16) + "-" + hex.slice(16, 20) + "-" + hex.slice(20);
  }

  // ISO 8601 duration of a number of seconds, to the hundredth: "PT12.5S".
  function Duration(seconds) {
    const hundredths = Math.max(0, Math.round(seconds * 100));
    return "PT" + (hundredths / 100) + "S";
  }

  // SHA-256 of bytes as lower-case hex. The record store's checksum of an
  // attachment; written out because crypto.subtle exists only on secure pages.
  const sha256K = new Uint32Array([
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
  ]);
  function Sha256Hex(bytes) {
    const bitLength = bytes.length * 8;
    const padded = new Uint8Array(((bytes.length + 9 + 63) >> 6) << 6);
    padded.set(bytes);
    padded[bytes.length] = 0x80;
    const view = new DataView(padded.buffer);
    view.setUint32(padded.length - 8, Math.floor(bitLength / 0x100000000));
    view.setUint32(padded.length - 4, bitLength >>> 0);
    const h = new Uint32Array([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]);
    const w = new Uint32Array(64);
    const rotate = (x, n) => (x >>> n) | (x << (32 - n));
    for (let block = 0; block < padded.length; block += 64) {
      for (let i = 0; i < 16; ++i) w[i] = view.getUint32(block + i * 4);
      for (let i = 16; i < 64; ++i) {
        const s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >>> 3);
        const s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >>> 10);
        w[i] = (w[i - 16] + s0 + w[i - 7] + s1) >>> 0;
      }
      let [a, b, c, d, e, f, g, k] = h;
      for (let i = 0; i < 64; ++i) {
        const t1 = (k + (rotate(e, 6) ^ rotate(e, 11) ^ rotate(e, 25)) + ((e & f) ^ (~e & g)) + sha256K[i] + w[i]) >>> 0;
        const t2 = ((rotate(a, 2) ^ rotate(a, 13) ^ rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) >>> 0;
        k = g; g = f; f = e; e = (d + t1) >>> 0; d = c; c = b; b = a; a = (t1 + t2) >>> 0;
      }
      h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += k;
    }
    return Array.from(h, (x) => x.toString(16).padStart(8, "0")).join("");
  }

  // ---- Local storage: what the record store has not acknowledged ----

  function Stored(key, fallback) {
    try {
      const value = JSON.parse(window.localStorage.getItem(key) || "null");
      return value === null ? fallback : value;
    } catch (unreadable) {
      return fallback;
    }
  }
  function Store(key, value) {
    try {
      window.localStorage.setItem(key, JSON.stringify(value));
      return true;
    } catch (full) {
      return false;
    }
  }

  // Results come first: with storage full, the recordings kept for Review
  // (all but the one named) make room.
  const recordingPrefix = "zek.lms.recording:";
  function DropKeptRecordings(except) {
    try {
      const keys = [];
      for (let i = 0; i < window.localStorage.length; ++i) {
        const key = window.localStorage.key(i);
        if (key.startsWith(recordingPrefix) && key !== except) keys.push(key);
      }
      for (const key of keys) window.localStorage.removeItem(key);
      return keys.length > 0;
    } catch (noStorage) {
      return false;
    }
  }

  // ---- cmi5 ----

  function ReadLaunch() {
    const query = new URLSearchParams(window.location.search);
    if (!launchNames.every((name) => query.has(name))) return null;
    const launch = {};
    for (const name of launchNames) launch[name] = query.get(name);
    try {
      launch.actor = JSON.parse(launch.actor);
    } catch (notJson) {
      return { problem: "the LMS's actor is not JSON" };
    }
    if (!/^https?:\/\//i.test(launch.endpoint) || !/^https?:\/\//i.test(launch.fetch))
      return { problem: "the LMS's endpoint and fetch are not web addresses" };
    if (!launch.endpoint.endsWith("/")) launch.endpoint += "/";
    return launch;
  }

  function Cmi5Unit(launch) {
    const unit = {
      mode: "cmi5",
      launch: launch,
      auth: null,
      launchData: null,
      started: Date.now(),
      events: [],     // what happened before the launch data came, in order
      judged: false,  // this session has its cmi5 passed or failed
      ended: false,
      pauseMs: firstPauseMs,
      timer: null,
      sending: false,
      problem: "",
    };
    const registrationKey = "zek.lms.registration:" + launch.registration + ":" + launch.activityId;
    const recordingKey = recordingPrefix + launch.registration + ":" + launch.activityId;

    function Headers(extra) {
      return Object.assign({ "X-Experience-API-Version": xapiVersion, Authorization: "Basic " + unit.auth }, extra || {});
    }

    function AgentQuery() {
      return "agent=" + encodeURIComponent(JSON.stringify(launch.actor));
    }

    // A request answered, with its body as JSON (null for none); throws with
    // the reason when there is no answer or the answer is not a success.
    async function Ask(url, options, missingIsFine) {
      const response = await fetch(url, options);
      if (missingIsFine && response.status === 404) return null;
      if (!response.ok) {
        const error = new Error("the LMS answered " + response.status);
        error.status = response.status;
        throw error;
      }
      const text = await response.text();
      return text === "" ? null : JSON.parse(text);
    }

    // Waits the pause and doubles it for the next time, up to a minute.
    function Pause() {
      const ms = unit.pauseMs;
      unit.pauseMs = Math.min(longestPauseMs, unit.pauseMs * 2);
      return new Promise((resolve) => setTimeout(resolve, ms));
    }

    // The token from the fetch address, asked once per launch: a reload of
    // the page takes it from the session's storage.
    async function Token() {
      const key = "zek.lms.token:" + launch.fetch;
      try {
        const kept = window.sessionStorage.getItem(key);
        if (kept) return kept;
      } catch (noStorage) {
        // asked again below
      }
      for (;;) {
        let answer;
        try {
          answer = await Ask(launch.fetch, { method: "POST" });
        } catch (unreachable) {
          if (unreachable.status) throw new Error("the LMS refused the launch token (" + unreachable.message + ")");
          Say("The LMS cannot be reached for this launch's token; trying again. You can fly meanwhile.");
          await Pause();
          continue;
        }
        if (!answer || typeof answer["auth-token"] !== "string") {
          const said = answer && answer["error-text"] ? ": " + String(answer["error-text"]).replace(/\.+$/, "") : "";
          throw new Error("the LMS gave no launch token" + said);
        }
        try {
          window.sessionStorage.setItem(key, answer["auth-token"]);
        } catch (noStorage) {
          // only a reload would need it
        }
        return answer["auth-token"];
      }
    }

    async function Settle(what) {
      for (;;) {
        try {
          return await what();
        } catch (failure) {
          if (failure.status && failure.status !== 429 && failure.status < 500) throw failure;
          Say("The learning record store cannot be reached (" + (failure.message || failure) + "); trying again. You can fly meanwhile.");
          await Pause();
        }
      }
    }

    function Context(cmi5Defined, moveOn, masteryUsed) {
      const template = unit.launchData.contextTemplate || {};
      const context = JSON.parse(JSON.stringify(template));
      context.registration = launch.registration;
      context.contextActivities = context.contextActivities || {};
      const categories = (context.contextActivities.category || []).slice();
      if (cmi5Defined) categories.push({ id: cmi5Category, objectType: "Activity" });
      if (cmi5Defined && moveOn) categories.push({ id: moveOnCategory, objectType: "Activity" });
      if (categories.length > 0) context.contextActivities.category = categories;
      if (masteryUsed !== null) {
        context.extensions = Object.assign({}, context.extensions || {});
        context.extensions[masteryExtension] = masteryUsed;
      }
      return context;
    }

    function Statement(verb, at, result, cmi5Defined, masteryUsed) {
      const moveOn = result !== null && (result.success !== undefined || result.completion !== undefined);
      const statement = {
        id: Uuid(),
        actor: launch.actor,
        verb: { id: verbs[verb], display: { "en-US": verb } },
        object: { id: launch.activityId, objectType: "Activity" },
        context: Context(cmi5Defined, moveOn, masteryUsed),
        timestamp: new Date(at).toISOString(),
      };
      if (result !== null) statement.result = result;
      return statement;
    }

    function Queue(statement, recording) {
      const item = { endpoint: launch.endpoint, auth: unit.auth, statement: statement, recording: null };
      if (recording !== null) {
        const bytes = new TextEncoder().encode(recording);
        const sha2 = Sha256Hex(bytes);
        statement.attachments = [{
          usageType: recordingUsage,
          display: { "en-US": "ZEK recording of the session up to this run's report" },
          description: { "en-US": "Replay it with: zek --replay FILE" },
          contentType: "text/plain",
          length: bytes.length,
          sha2: sha2,
        }];
        item.recording = recording;
      }
      const outbox = Stored(outboxKey, []);
      outbox.push(item);
      if (!Store(outboxKey, outbox) && !(DropKeptRecordings("") && Store(outboxKey, outbox))) {
        // No room in storage: it goes in this page's memory, sent all the same.
        unit.memory = (unit.memory || []).concat([item]);
      }
      Send();
    }

    // The judgement of a run: the LMS's masteryScore where it gives one, else
    // the exercise's pass distance, else whether the run got to the fix.
    function Judge(run) {
      const mastery = unit.launchData.masteryScore;
      if (typeof mastery === "number" && mastery >= 0 && mastery <= 1)
        return { success: Math.round(run.score * 10000) >= Math.round(mastery * 10000), mastery: mastery };
      if (run.pass_fail === "pass" || run.pass_fail === "fail") return { success: run.pass_fail === "pass", mastery: null };
      return { success: run.ended === "passed the fix", mastery: null };
    }

    function RunStatements(event) {
      const run = event.run;
      const judged = Judge(run);
      const registration = Stored(registrationKey, {});
      // One cmi5 passed or failed per session, none after a pass in the
      // registration; the session's later runs go as cmi5 allowed statements,
      // with the same figures, so the record store has every run.
      const cmi5Defined = !unit.judged && !registration.passed;
      const extensions = {};
      extensions[zekExtension + "run"] = run.number;
      extensions[zekExtension + "exercise"] = run.title;
      extensions[zekExtension + "miss-nm"] = run.miss_nm;
      extensions[zekExtension + "time-flown-s"] = run.time_flown_s;
      extensions[zekExtension + "ended"] = run.ended;
      extensions[zekExtension + "forecast-wind"] = run.forecast_wind;
      extensions[zekExtension + "actual-wind"] = run.actual_wind;
      extensions[zekExtension + "airspeed-kt"] = run.airspeed_kt;
      extensions[zekExtension + "slew"] = run.slew;
      extensions[zekExtension + "heading-changes"] = run.heading_changes;
      if (run.pass_nm !== null) extensions[zekExtension + "pass-nm"] = run.pass_nm;
      const result = {
        score: { scaled: run.score },
        success: judged.success,
        duration: Duration(run.time_flown_s),
        extensions: extensions,
      };
      Queue(Statement(judged.success ? "passed" : "failed", event.at, result, cmi5Defined,
                      cmi5Defined ? judged.mastery : null), event.recording);
      if (cmi5Defined) {
        unit.judged = true;
        if (judged.success) registration.passed = true;
      }
      if (!registration.completed) {
        registration.completed = true;
        Queue(Statement("completed", event.at + 1, { completion: true, duration: Duration((event.at - unit.started) / 1000) },
                        true, null), null);
      }
      Store(registrationKey, registration);
    }

    function Happen(event) {
      if (unit.problem) return;
      if (unit.launchData === null) {
        unit.events.push(event);
        return;
      }
      const reporting = unit.launchData.launchMode === "Normal" || unit.launchData.launchMode === undefined;
      if (event.kind === "run" && reporting) RunStatements(event);
      if (event.kind === "end") {
        Queue(Statement("terminated", event.at, { duration: Duration((event.at - unit.started) / 1000) }, true, null), null);
      }
    }

    function Outbox() {
      return Stored(outboxKey, []).concat(unit.memory || []);
    }

    function Drop(item) {
      if (unit.memory && unit.memory.includes(item)) {
        unit.memory = unit.memory.filter((other) => other !== item);
        return;
      }
      const outbox = Stored(outboxKey, []);
      const at = outbox.findIndex((other) => other.statement.id === item.statement.id);
      if (at >= 0) outbox.splice(at, 1);
      Store(outboxKey, outbox);
    }

    function Body(item) {
      const json = JSON.stringify(item.statement);
      if (item.recording === null) return { type: "application/json", body: json };
      const boundary = "zek-" + item.statement.id;
      const attachment = item.statement.attachments[0];
      const body = "--" + boundary + "\r\nContent-Type: application/json\r\n\r\n" + json + "\r\n" +
                   "--" + boundary + "\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: binary\r\n" +
                   "X-Experience-API-Hash: " + attachment.sha2 + "\r\n\r\n" + item.recording + "\r\n" +
                   "--" + boundary + "--\r\n";
      return { type: "multipart/mixed; boundary=" + boundary, body: new Blob([body]) };
    }

    function SayOutbox() {
      const waiting = Outbox().length;
      if (unit.problem) return;
      if (waiting === 0) Say(unit.modeLine || "Reported to the LMS: everything is sent.");
    }

    // Sends what the record store has not acknowledged, oldest first.
    async function Send() {
      if (unit.sending || unit.auth === null) return;
      unit.sending = true;
      clearTimeout(unit.timer);
      try {
        for (;;) {
          const item = Outbox()[0];
          if (item === undefined) break;
          const { type, body } = Body(item);
          let response = null;
          let reason = "";
          try {
            response = await fetch(item.endpoint + "statements", {
              method: "POST", headers: Object.assign(Headers({ "Content-Type": type }), { Authorization: "Basic " + item.auth }),
              body: body, keepalive: item.recording === null,
            });
            // A statement kept from an earlier launch whose token has expired: this launch's token.
            if ((response.status === 401 || response.status === 403) && item.auth !== unit.auth && item.endpoint === launch.endpoint) {
              response = await fetch(item.endpoint + "statements", { method: "POST", headers: Headers({ "Content-Type": type }), body: body });
            }
          } catch (unreachable) {
            reason = "cannot be reached";
          }
          if (response !== null && (response.ok || response.status === 409)) {
            // 409: the store holds a statement of this id already.
            Drop(item);
            unit.pauseMs = firstPauseMs;
            continue;
          }
          if (response !== null && response.status === 400) {
            // Refused as it stands: sending it again would not change that. Kept aside, never thrown away.
            const refused = Stored("zek.lms.refused", []);
            refused.push(item);
            Store("zek.lms.refused", refused);
            Drop(item);
            Say("The learning record store refused a statement (kept in this browser as zek.lms.refused).");
            continue;
          }
          if (reason === "") reason = "answered " + response.status;
          const waiting = Outbox().length;
          Say("The learning record store " + reason + ": " + waiting + (waiting === 1 ? " result" : " results") +
              " kept in this browser, sent again when it answers. You can keep flying.");
          unit.timer = setTimeout(Send, unit.pauseMs);
          unit.pauseMs = Math.min(longestPauseMs, unit.pauseMs * 2);
          return;
        }
        SayOutbox();
      } finally {
        unit.sending = false;
      }
    }

    async function Start() {
      Say("Connecting to the learning management system...");
      try {
        unit.auth = await Token();
        unit.pauseMs = firstPauseMs;
        const stateUrl = launch.endpoint + "activities/state?stateId=LMS.LaunchData&activityId=" +
                         encodeURIComponent(launch.activityId) + "&" + AgentQuery() + "&registration=" +
                         encodeURIComponent(launch.registration);
        const launchData = await Settle(() => Ask(stateUrl, { headers: Headers() }));
        if (!launchData || typeof launchData !== "object") throw new Error("the LMS gave no launch data");
        // Learner preferences are read as cmi5 asks; the trainer has one language and no sound.
        await Settle(() => Ask(launch.endpoint + "agents/profile?profileId=cmi5LearnerPreferences&" + AgentQuery(),
                               { headers: Headers() }, true));
        unit.pauseMs = firstPauseMs;
        unit.launchData = launchData;
      } catch (failure) {
        unit.problem = "Not reported to the LMS: " + (failure.message || failure) + ". Your flights are kept on this page.";
        Say(unit.problem);
        return;
      }
      const mode = unit.launchData.launchMode;
      const flags = SessionFlags();
      if (flags.terminated) {
        unit.problem = "This LMS launch has ended; launch the exercise again from the LMS to report flights.";
        Say(unit.problem);
        return;
      }
      if (mode === "Review" && ReplayForReview()) return;
      if (!flags.initialized) {
        Queue(Statement("initialized", unit.started, null, true, null), null);
        flags.initialized = true;
        SaveSessionFlags(flags);
      }
      unit.judged = Boolean(flags.judged);
      unit.modeLine = mode === "Review" ? Review() : mode && mode !== "Normal" ? ModeLine(mode) : "";
      if (unit.modeLine) Say(unit.modeLine);
      const events = unit.events;
      unit.events = [];
      for (const event of events) Happen(event);
      Send();
    }

    function SessionId() {
      const template = unit.launchData && unit.launchData.contextTemplate;
      return template && template.extensions ? String(template.extensions[sessionIdExtension] || "") : "";
    }
    function SessionFlags() { return Stored("zek.lms.session:" + SessionId(), {}); }
    function SaveSessionFlags(flags) { Store("zek.lms.session:" + SessionId(), flags); }

    // Review: the page loads again to play the registration's last recording,
    // once per session (true when it goes); the loaded page reports the session.
    function ReplayForReview() {
      if (window.zekPlayer && window.zekPlayer.recording() !== "") return false;
      const kept = Stored(recordingKey, null);
      if (!kept || typeof kept.recording !== "string" || !window.zekPlayer) return false;
      const triedKey = "zek.lms.review:" + SessionId();
      try {
        if (window.sessionStorage.getItem(triedKey)) return false;
        window.sessionStorage.setItem(triedKey, "1");
      } catch (noStorage) {
        return false;
      }
      if (!window.zekPlayer.playText(kept.recording)) return false;
      unit.ended = true;  // loading the page again does not end the session
      return true;
    }
    function Review() {
      const tail = "; the LMS records no results of this launch.";
      if (window.zekPlayer && window.zekPlayer.recording() !== "") return "Review: replaying your last recording of this unit" + tail;
      if (Stored(recordingKey, null)) return "Review: your last recording of this unit cannot be played on this page; fly as you like" + tail;
      return "Review: this browser has no recording of your flights in this unit; fly as you like" + tail;
    }

    // The run's recording, for a later launch in Review mode.
    function KeepRecording(recording) {
      if (typeof recording !== "string" || recording === "") return;
      if (unit.launchData !== null && unit.launchData.launchMode === "Review") return;
      const kept = { at: Date.now(), recording: recording };
      if (Store(recordingKey, kept) || (DropKeptRecordings(recordingKey) && Store(recordingKey, kept))) return;
      try {
        window.localStorage.removeItem(recordingKey);  // an earlier run's is not the last recording
      } catch (noStorage) {
        // nothing kept then
      }
    }

    unit.runReported = function (run, recording) {
      if (unit.ended) return;
      KeepRecording(recording);
      Happen({ kind: "run", at: Date.now(), run: run, recording: recording });
      if (unit.launchData !== null) {
        const flags = SessionFlags();
        flags.judged = unit.judged;
        SaveSessionFlags(flags);
      }
    };
    unit.sessionEnded = function () {
      if (unit.ended) return;
      unit.ended = true;
      Happen({ kind: "end", at: Date.now() });
      if (unit.launchData !== null) {
        const flags = SessionFlags();
        flags.terminated = true;
        SaveSessionFlags(flags);
      }
    };
    unit.resend = Send;
    unit.waiting = function () { return Outbox().length; };
    unit.start = Start;
    window.addEventListener("online", () => { unit.pauseMs = firstPauseMs; Send(); });
    return unit;
  }

  function ModeLine(mode) {
    if (mode === "Browse") return "Browse: fly as you like; the LMS records no results of this launch.";
    return "";
  }

  // ---- SCORM 1.2 ----

  // The LMS's API object: in this window's parents, then its opener's.
  function FindScormApi() {
    function Search(start) {
      let win = start;
      for (let tries = 0; win && tries < 8; ++tries) {
        try {
          if (win.API && typeof win.API.LMSInitialize === "function") return win.API;
        } catch (otherOrigin) {
          return null;
        }
        if (!win.parent || win.parent === win) break;
        win = win.parent;
      }
      return null;
    }
    return Search(window) || (window.opener ? Search(window.opener) : null);
  }

  // "HHHH:MM:SS.SS", the SCORM 1.2 time span.
  function ScormTime(seconds) {
    const hundredths = Math.max(0, Math.round(seconds * 100));
    const h = Math.floor(hundredths / 360000);
    const m = Math.floor((hundredths % 360000) / 6000);
    const s = (hundredths % 6000) / 100;
    return String(h).padStart(4, "0") + ":" + String(m).padStart(2, "0") + ":" + s.toFixed(2).padStart(5, "0");
  }

  function ScormUnit(api) {
    const unit = { mode: "scorm12", started: Date.now(), ended: false, best: null, passed: false };
    function Check(done, what) {
      if (done === true || done === "true") return true;
      let code = "";
      try {
        code = api.LMSGetLastError();
      } catch (broken) {
        code = "?";
      }
      Say("The LMS did not take " + what + " (SCORM error " + code + "). Your flights are kept on this page.");
      return false;
    }
    unit.start = function () {
      if (!Check(api.LMSInitialize(""), "the start of this session")) return;
      unit.live = true;
      const status = api.LMSGetValue("cmi.core.lesson_status");
      if (status === "not attempted" || status === "") api.LMSSetValue("cmi.core.lesson_status", "incomplete");
      api.LMSCommit("");
    };
    unit.runReported = function (run) {
      if (!unit.live || unit.ended) return;
      const raw = Math.round(run.score * 100);
      // The session's best run is its score; a run passes by the LMS's mastery
      // score where it gives one, else by the exercise's pass distance, else
      // by getting to the fix.
      unit.best = unit.best === null ? raw : Math.max(unit.best, raw);
      const masteryText = api.LMSGetValue("cmi.student_data.mastery_score");
      const mastery = masteryText === "" ? NaN : Number(masteryText);
      const success = !Number.isNaN(mastery) ? raw >= mastery
                    : run.pass_fail ? run.pass_fail === "pass" : run.ended === "passed the fix";
      unit.passed = unit.passed || success;
      api.LMSSetValue("cmi.core.score.min", "0");
      api.LMSSetValue("cmi.core.score.max", "100");
      api.LMSSetValue("cmi.core.score.raw", String(unit.best));
      api.LMSSetValue("cmi.core.lesson_status", unit.passed ? "passed" : "failed");
      api.LMSSetValue("cmi.core.session_time", ScormTime((Date.now() - unit.started) / 1000));
      Check(api.LMSCommit(""), "this run's result");
    };
    unit.sessionEnded = function () {
      if (!unit.live || unit.ended) return;
      unit.ended = true;
      api.LMSSetValue("cmi.core.session_time", ScormTime((Date.now() - unit.started) / 1000));
      api.LMSSetValue("cmi.core.exit", "");
      api.LMSCommit("");
      Check(api.LMSFinish(""), "the end of this session");
    };
    unit.waiting = function () { return 0; };
    return unit;
  }

  // ---- Which LMS launched the page ----

  const launch = ReadLaunch();
  let unit = null;
  if (launch && launch.problem) {
    Say("Not reported to the LMS: " + launch.problem + ".");
  } else if (launch) {
    unit = Cmi5Unit(launch);
  } else {
    const api = FindScormApi();
    if (api) unit = ScormUnit(api);
  }

  window.zekLms = {
    mode: unit ? unit.mode : "",
    isLaunchPart: IsLaunchPart,
    runReported: function (run, recording) { if (unit) unit.runReported(run, recording); },
    sessionEnded: function () { if (unit) unit.sessionEnded(); },
    waiting: function () { return unit ? unit.waiting() : 0; },
    sha256Hex: Sha256Hex,
  };

  if (unit) {
    document.addEventListener("DOMContentLoaded", function () { unit.start(); });
    if (document.readyState !== "loading") unit.start();
    // Closing the page ends the session; what is not acknowledged stays in storage.
    window.addEventListener("pagehide", function (event) {
      if (!event.persisted) unit.sessionEnded();
    });
  }
})();
