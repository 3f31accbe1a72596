// The page in a class: joins the class server it was loaded from (zek --serve)
// and sends it, line by line, the recording the page writes, each run's
// results row and the run under way (state, time flown, range, positions).
//
// The page is in a class when its address is /j/CODE/ (CODE the class's join
// code); anywhere else this file does nothing and the page is as it always is.
// In a class the student gives a name once before the trainer starts: the page
// keeps it, and an id of the student, in local storage, so a reload or a second
// tab joins as the same student (the name field then stays as joined).
//
// Nothing waits on the network. Every line is kept in local storage first
// (zek.class.CODE.l.SESSION.CHUNK, a hundred lines a chunk) and sent after; the
// server answers with the next line it expects, so a page that was offline, or
// a server started again, carries on from where the server stands. Lines of
// earlier sessions the server has not got (a page closed while offline) are
// sent at the next visit. The status beside the name says how far it is.
//
// A class with several exercises: after the name, the student chooses one by
// title. The list keeps the instructor's order; the exercise the instructor
// chose on the board for the next runs is selected and marked, so Enter flies
// it. The choice opens the page on that exercise (as the exercise's link does),
// and the page so opened starts without asking again; a reload asks again.
"use strict";

(function () {
  const where = /^\/j\/([a-z0-9]{1,32})\/(index\.html)?$/.exec(window.location.pathname);
  if (!where) {
    window.zekClassLink = null;
    return;
  }
  const code = where[1];
  const api = "/j/" + code + "/api/";
  const prefix = "zek.class." + code + ".";
  const linesPerChunk = 100;
  const largestBatchBytes = 256 * 1024;
  const mostLinesPerBatch = 2000;
  const liveEveryMilliseconds = 1000;
  const heartbeatMilliseconds = 5000;
  const longestWaitMilliseconds = 10000;
  const sessionsKept = 20;

  // ---- Storage: local storage where it works, memory where it does not ----

  const memory = new Map();
  let storageFull = false;
  function Get(key) {
    try {
      const value = window.localStorage.getItem(key);
      if (value !== null) return value;
    } catch (unavailable) {
      // the memory copy below
    }
    return memory.has(key) ? memory.get(key) : null;
  }
  function Put(key, value) {
    memory.set(key, value);
    try {
      window.localStorage.setItem(key, value);
      memory.delete(key);
    } catch (refused) {
      storageFull = true;
    }
  }
  function Remove(key) {
    memory.delete(key);
    try {
      window.localStorage.removeItem(key);
    } catch (unavailable) {
      // nothing kept
    }
  }
  function GetJson(key, otherwise) {
    try {
      const value = JSON.parse(Get(key) || "null");
      return value === null ? otherwise : value;
    } catch (unreadable) {
      return otherwise;
    }
  }
  function Keys() {
    const keys = new Set(memory.keys());
    try {
      for (let i = 0; i < window.localStorage.length; ++i) keys.add(window.localStorage.key(i));
    } catch (unavailable) {
      // memory only
    }
    return Array.from(keys).filter((key) => key !== null && key.startsWith(prefix));
  }

  function RandomId() {
    const bytes = new Uint8Array(16);
    window.crypto.getRandomValues(bytes);
    return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
  }

  let student = Get(prefix + "student");
  if (!/^[0-9a-f]{32}$/.test(student || "")) {
    student = RandomId();
    Put(prefix + "student", student);
  }
  let name = Get(prefix + "name") || "";
  const session = RandomId();  // this page load's recording
  const startedAt = Date.now();

  // ---- The session's lines ----

  // { count, ended, at } of a session, as the page that wrote it keeps it.
  function Meta(id) { return GetJson(prefix + "m." + id, { count: 0, ended: false, at: 0 }); }
  function Acked(id) { return Number(Get(prefix + "a." + id) || 0); }
  function SetAcked(id, acked) {
    if (acked > Acked(id)) Put(prefix + "a." + id, String(acked));
  }
  let count = 0;
  let ended = false;
  let chunk = [];

  function KeepLine(line) {
    chunk.push(line);
    Put(prefix + "l." + session + "." + Math.floor(count / linesPerChunk), JSON.stringify(chunk));
    ++count;
    if (count % linesPerChunk === 0) chunk = [];
    if (/(^| )end [0-9a-f]{8}\n$/.test(line)) ended = true;
    Put(prefix + "m." + session, JSON.stringify({ count: count, ended: ended, at: startedAt }));
  }

  // Lines from index `from` (0-based) on, as many as one request takes.
  function LinesFrom(id, from, total) {
    const lines = [];
    let bytes = 0;
    let index = from;
    while (index < total && lines.length < mostLinesPerBatch && bytes < largestBatchBytes) {
      const stored = GetJson(prefix + "l." + id + "." + Math.floor(index / linesPerChunk), []);
      const line = stored[index % linesPerChunk];
      if (typeof line !== "string") break;  // lost from storage: the server keeps what it has
      lines.push(line);
      bytes += line.length;
      ++index;
    }
    return lines;
  }

  // Sessions of earlier visits the server has all of, beyond the last few, are let go.
  function Tidy() {
    const metas = Keys().filter((key) => key.startsWith(prefix + "m.")).map((key) => key.slice(prefix.length + 2));
    const done = metas.map((id) => ({ id: id, meta: Meta(id) }))
      .filter((s) => s.id !== session && s.meta.ended && Acked(s.id) >= s.meta.count)
      .sort((a, b) => b.meta.at - a.meta.at);
    for (const old of done.slice(sessionsKept)) {
      for (const key of Keys())
        if (key.startsWith(prefix + "l." + old.id + ".") || key === prefix + "m." + old.id || key === prefix + "a." + old.id)
          Remove(key);
    }
  }

  // ---- Results rows and the run under way ----

  let results = GetJson(prefix + "r", []);  // rows not yet acknowledged
  let runNumber = 0;
  let live = { state: "setup", run: 0, t: 0, range: 0, fix: null, start: null };
  let points = [];
  let liveChanged = true;
  let lastLiveSent = 0;

  function KeepResult(header, row, complete) {
    const run = Math.max(1, runNumber);
    results = results.filter((r) => !(r.session === session && r.run === run));
    results.push({ session: session, run: run, row: row, complete: complete });
    Put(prefix + "r", JSON.stringify(results));
    Kick();
  }

  function Run(info) {
    const states = ["setup", "flying", "end report"];
    runNumber = info.run;
    live = { state: states[info.state] || "setup", run: info.run, t: info.t, range: info.range, fix: info.fix,
             start: info.start };
    if (info.state === 1 && points.length < 600) points.push([info.x, info.y]);
    liveChanged = true;
  }

  // ---- Talking to the server ----

  let joined = false;   // the server has the student, this visit
  let refused = "";     // a refusal that sending again cannot mend
  let offline = "";
  let waitUntil = 0;
  let sending = false;
  let timer = null;
  let backoff = 1000;

  class Offline extends Error {}

  async function Post(what, body) {
    let response;
    try {
      response = await fetch(api + what, { method: "POST", headers: { "Content-Type": "application/json" },
                                           body: JSON.stringify(body), cache: "no-store", credentials: "omit" });
    } catch (unreachable) {
      throw new Offline("the server cannot be reached");
    }
    let answer = {};
    try {
      answer = await response.json();
    } catch (notJson) {
      answer = {};
    }
    if (response.status >= 500) throw new Offline("the server had a problem (" + response.status + ")");
    if (response.status === 429) {
      const seconds = Number(response.headers.get("Retry-After")) || 2;
      waitUntil = Date.now() + seconds * 1000;
      throw new Offline("the server asks to wait " + seconds + " s");
    }
    return { status: response.status, answer: answer };
  }

  function Kick(delay) {
    if (timer !== null) return;
    timer = setTimeout(Pump, Math.max(delay || 0, waitUntil - Date.now(), 0));
  }

  function Pending() {
    let lines = 0;
    for (const key of Keys()) {
      if (!key.startsWith(prefix + "m.")) continue;
      const id = key.slice(prefix.length + 2);
      lines += Math.max(0, (id === session ? count : Meta(id).count) - Acked(id));
    }
    return lines;
  }

  async function SendLines() {
    const ids = Keys().filter((key) => key.startsWith(prefix + "m.")).map((key) => key.slice(prefix.length + 2));
    // This session first, then those of earlier visits.
    ids.sort((a, b) => (a === session ? -1 : b === session ? 1 : 0));
    for (const id of ids) {
      const total = id === session ? count : Meta(id).count;
      for (let rounds = 0; Acked(id) < total && rounds < 50; ++rounds) {
        const from = Acked(id);
        const lines = LinesFrom(id, from, total);
        if (lines.length === 0) break;
        const { status, answer } = await Post("lines", { student: student, session: id, first: from + 1, lines: lines });
        if (status === 200 || status === 409 || status === 404) {
          // The server says where it stands: it has every line before `next`.
          if (Number.isInteger(answer.next)) {
            if (answer.next - 1 < from) Put(prefix + "a." + id, String(answer.next - 1));
            else SetAcked(id, answer.next - 1);
          }
          if (status !== 200 && !Number.isInteger(answer.next)) break;
          continue;
        }
        if (status === 403 && !joined) return false;
        // A line the server refuses would be refused again: this session stops here.
        refused = answer.error || ("the server refused the recording (" + status + ")");
        break;
      }
    }
    return true;
  }

  async function SendResults() {
    for (const result of results.slice()) {
      if (Acked(result.session) < (result.session === session ? count : Meta(result.session).count)) continue;
      const { status } = await Post("result", { student: student, session: result.session, run: result.run,
                                                row: result.row, complete: result.complete });
      if (status === 200 || status === 400 || status === 413 || status === 404) {
        results = results.filter((r) => r !== result);
        Put(prefix + "r", JSON.stringify(results));
      }
    }
  }

  async function SendLive(force) {
    const now = Date.now();
    if (!force && !(liveChanged && now - lastLiveSent >= liveEveryMilliseconds) && now - lastLiveSent < heartbeatMilliseconds)
      return;
    const body = { student: student, session: session, state: live.state, run: live.run, t: live.t, range: live.range,
                   points: points };
    if (live.fix && live.start) {
      body.fix = live.fix;
      body.start = live.start;
    }
    const sent = points;
    points = [];
    liveChanged = false;
    lastLiveSent = now;
    try {
      await Post("live", body);
    } catch (unsent) {
      // The points go with the next update (the newest kept when there are too many).
      points = sent.concat(points).slice(-600);
      throw unsent;
    }
  }

  async function Pump() {
    timer = null;
    if (sending || !name) return;
    sending = true;
    try {
      if (!joined) {
        const { status, answer } = await Post("join", { student: student, name: name });
        if (status !== 200) {
          refused = answer.error || ("the server refused to let this student join (" + status + ")");
          return;
        }
        joined = true;
        refused = "";
      }
      if (!(await SendLines())) {
        joined = false;
        Kick(backoff);
        return;
      }
      await SendResults();
      await SendLive(false);
      offline = "";
      backoff = 1000;
    } catch (problem) {
      offline = problem.message || String(problem);
      // Offline, or something unforeseen: either way, try again a little later,
      // each time later up to ten seconds; a little earlier or later at random,
      // so that a class's pages do not all come back in the same instant.
      backoff = Math.min(longestWaitMilliseconds, backoff * 2);
      Kick(backoff * (0.8 + 0.4 * Math.random()));
    } finally {
      sending = false;
      ShowStatus();
      if (!offline && (Pending() > 0 || results.length > 0)) Kick(50);
    }
  }

  // ---- What the student sees ----

  let statusLine = null;
  function ShowStatus() {
    if (statusLine === null) return;
    const pending = Pending();
    let text = "Class: " + name;
    if (refused) text += " \u00b7 " + refused;
    else if (offline) text += " \u00b7 offline (" + offline + "): " + pending + " lines kept here, sent when the server is back";
    else if (pending > 0) text += " \u00b7 sending " + pending + " lines";
    else if (joined) text += " \u00b7 every line is with the server";
    if (storageFull) text += " \u00b7 this browser keeps no more: do not close the page while offline";
    statusLine.textContent = text;
  }

  function NameOf(text) { return text.replace(/[\x00-\x1f\x7f]/g, " ").replace(/\s+/g, " ").trim().slice(0, 100); }

  let joinForm = null;
  function Overlay(id) {
    const form = document.createElement("form");
    form.id = id;
    Object.assign(form.style, { position: "fixed", inset: "0", display: "flex", flexDirection: "column",
                                alignItems: "center", justifyContent: "center", gap: "0.8em",
                                background: "rgba(16,16,16,0.94)", color: "#e0e0e0", font: "16px system-ui, sans-serif",
                                zIndex: "10" });
    return form;
  }

  function AskName(then) {
    const form = Overlay("class-join");
    const title = document.createElement("h2");
    title.textContent = "Join the class";
    const label = document.createElement("label");
    label.textContent = "Your name ";
    label.htmlFor = "class-name";
    const field = document.createElement("input");
    field.id = "class-name";
    field.maxLength = 100;
    field.autocomplete = "name";
    field.required = true;
    Object.assign(field.style, { font: "inherit", padding: "2px 6px", width: "16em" });
    const button = document.createElement("button");
    button.type = "submit";
    button.textContent = "Join";
    Object.assign(button.style, { font: "inherit", padding: "2px 12px" });
    const note = document.createElement("p");
    note.textContent = "The instructor sees your name, your runs and your aircraft on the class board.";
    const row = document.createElement("div");
    row.append(label, field, " ", button);
    form.append(title, row, note);
    form.addEventListener("submit", function (event) {
      event.preventDefault();
      const given = NameOf(field.value);
      if (!given) return;
      name = given;
      Put(prefix + "name", name);
      form.remove();
      joinForm = null;
      then();
    });
    joinForm = form;
    document.body.appendChild(form);
    field.focus();
  }

  // With several exercises in the class, the student chooses one; then() flies
  // the page's own exercise (one exercise, the list out of reach, or this page
  // opened by the choice).
  const pickedKey = prefix + "picked";
  async function ChooseExercise(then) {
    try {
      if (window.sessionStorage.getItem(pickedKey) !== null) {
        window.sessionStorage.removeItem(pickedKey);
        return then();
      }
    } catch (unavailable) {
      return then();  // the choice could not be kept across the page it opens
    }
    let list = null;
    try {
      const response = await fetch(api + "exercises", { cache: "no-store", credentials: "omit" });
      if (response.ok) list = await response.json();
    } catch (unreachable) {
      list = null;
    }
    const exercises = list && Array.isArray(list.exercises) ? list.exercises : [];
    const chosen = list && Number.isInteger(list.chosen) ? list.chosen : -1;
    function Open(link) {
      if (!/^(\?exercise=[^#]*)?$/.test(link)) return then();  // only this page, on one of the class's exercises
      try {
        window.sessionStorage.setItem(pickedKey, "1");
      } catch (unavailable) {
        return then();
      }
      window.location.assign("/j/" + code + "/" + link);
    }
    if (exercises.length < 2) {
      // The bare address answered by the page's service worker comes without
      // the class's exercise: open it as the server would have.
      if (window.location.search === "" && chosen >= 0 && exercises[chosen]) return Open(String(exercises[chosen].link));
      return then();
    }
    const form = Overlay("class-exercise");
    const title = document.createElement("h2");
    title.textContent = "Choose the exercise";
    const choices = document.createElement("div");
    Object.assign(choices.style, { display: "flex", flexDirection: "column", gap: "0.4em" });
    const options = exercises.map((exercise) => ({ title: String(exercise.title), link: String(exercise.link) }));
    // Random exercises are the instructor's choice too: offered when chosen.
    if (chosen < 0) options.unshift({ title: "Random exercises", link: "", random: true });
    const selected = chosen < 0 ? 0 : Math.min(chosen, options.length - 1);
    const radios = options.map((option, index) => {
      const label = document.createElement("label");
      const radio = document.createElement("input");
      radio.type = "radio";
      radio.name = "class-exercise";
      radio.value = String(index);
      radio.checked = index === selected;
      label.append(radio, " " + option.title + (index === selected ? " (the instructor's choice)" : ""));
      choices.append(label);
      return radio;
    });
    const button = document.createElement("button");
    button.type = "submit";
    button.textContent = "Fly";
    Object.assign(button.style, { font: "inherit", padding: "2px 12px", alignSelf: "center" });
    form.append(title, choices, button);
    form.addEventListener("submit", function (event) {
      event.preventDefault();
      const radio = radios.find((r) => r.checked) || radios[selected];
      form.remove();
      joinForm = null;
      Open(options[Number(radio.value)].link);
    });
    joinForm = form;
    document.body.appendChild(form);
    radios[selected].focus();
  }

  // The name goes into the page's student field before the trainer reads it.
  function Started(start) {
    const field = document.getElementById("student");
    if (field) {
      field.value = name;
      field.readOnly = true;
      field.title = "Joined the class as " + name;
      try {
        window.localStorage.setItem("zek.student", name);
      } catch (unavailable) {
        // the field holds it for this visit
      }
    }
    ShowStatus();
    Kick();
    setInterval(function () { Kick(); }, liveEveryMilliseconds);
    start();
    const screen = document.getElementById("screen");
    if (screen) screen.focus({ preventScroll: true });
  }

  window.addEventListener("pagehide", function () {
    if (!name || !navigator.sendBeacon) return;
    const body = JSON.stringify({ student: student, session: session, state: "gone", run: live.run, t: live.t,
                                  range: live.range, points: [] });
    navigator.sendBeacon(api + "live", new Blob([body], { type: "application/json" }));
  });
  // The browser is back on a network: try at once rather than after the wait.
  window.addEventListener("online", function () {
    backoff = 1000;
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
    Kick();
  });

  window.zekClassLink = {
    // Called by page.js when the trainer may start; start() starts it.
    beforeStart: function (start) {
      statusLine = document.createElement("span");
      statusLine.id = "class-status";
      const status = document.getElementById("status");
      if (status && status.parentNode) status.parentNode.insertBefore(statusLine, status.nextSibling);
      Tidy();
      const fly = function () { Started(start); };
      const choose = function () { ChooseExercise(fly); };
      if (name) choose();
      else AskName(choose);
    },
    line: function (line) {
      KeepLine(line);
      Kick();
    },
    result: KeepResult,
    run: Run,
    // The join form's field and button take the mouse and the keys.
    takesInput: function (target) { return joinForm !== null && joinForm.contains(target); },
    student: function () { return student; },
    session: function () { return session; },
  };
})();
