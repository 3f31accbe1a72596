// The page around the trainer: canvas, keys, clock and the test session, for zek.js.
//
// The program (zek.js and zek.wasm, built by tools/build_web.sh) reaches the
// page only through Module.zekPage below. The address's query is the
// command-line text: index.html?q is the quick start. One part of the query is
// the page's own: aspect=4:3 shows the picture at the classic 4:3 proportions
// instead of with round instruments (index.html?q&aspect=4:3).
//
// Exercises: index.html?exercise=URL-ENCODED-TOML, or the short form
// index.html?fix=090/30&start=180/60&wind=270/30&seed=1234 with the same keys,
// which the page writes as the same TOML text (one key a line, in the order of
// the address) for the program to read. The exercise's title and notes are
// shown beside the canvas. Every run's results row is kept in local storage
// (zek.results) and listed beside the canvas, newest first, with a CSV
// download and a button that clears them.
//
// Every session on the keyboard is recorded: the program hands each line of
// its recording to recordLine, and the "Download recording" link gives them
// as one file; debriefMap offers each run's map as a link beside it.
//
// Test session: a test that sets window.zekTestSession = { script, clock }
// before this file runs (Playwright's addInitScript) replaces the keyboard by
// that key script, run with the headless front end's rules on a virtual clock
// starting at clock (seconds since midnight, default 43200). Its screen and
// picture and text commands do not write files: each adds { kind: "screen",
// name, clock, rgba } (rgba: the canvas's 640x350 RGBA bytes), { kind:
// "picture", name, clock, width, height, rgb } (the screen as shown at the
// page's proportions, 8-bit RGB) or { kind: "text", name, clock, text } to
// zekTestSession.captures. When the program ends,
// zekTestSession.status (0, or 2 for a bad script) and zekTestSession.error
// are set and zekTestSession.ended becomes true. A test session runs the
// program of zek-test.js, which is zek.js's with the test session added.
// Without zekTestSession the page is the trainer on the keyboard.
"use strict";

(function () {
  const screenWidth = 640;
  const screenHeight = 350;
  const cellWidth = 8;
  const cellHeight = 14;
  const keyQueueCapacity = 256;
  // As in the desktop window: a light grey underline on lines 11 and 12 of
  // the cell, lit for half a second, then dark for half a second.
  const cursorBlinkMilliseconds = 500;
  const cursorFirstLine = 11;
  const cursorLines = 2;
  const cursorColour = "#aaaaaa";

  // web/class_link.js: the page in a class (zek --serve), null or undefined elsewhere.
  const classLink = window.zekClassLink || null;

  const canvas = document.getElementById("screen");
  const status = document.getElementById("status");
  const context = canvas.getContext("2d", { alpha: false });
  const frame = context.createImageData(screenWidth, screenHeight);

  // ---- Clock: the local time of day at load, then the monotonic clock ----

  const loaded = new Date();
  const clockAtLoad = loaded.getHours() * 3600 + loaded.getMinutes() * 60 + loaded.getSeconds() +
                      loaded.getMilliseconds() / 1000;
  const performanceAtLoad = performance.now();
  function Clock() { return clockAtLoad + (performance.now() - performanceAtLoad) / 1000; }
  // The local date of that moment, YYYY-MM-DD: the date of the session.
  function SessionDate() {
    const two = (n) => String(n).padStart(2, "0");
    return String(loaded.getFullYear()).padStart(4, "0") + "-" + two(loaded.getMonth() + 1) + "-" +
           two(loaded.getDate());
  }

  // ---- The address's query: the page's aspect=, and the command-line text ----

  // The query split at "&" into its aspect= parts, which are the page's own,
  // and the rest: an exercise link, or, decoded, the command-line text.
  function ReadQuery() {
    const parts = window.location.search.replace(/^\?/, "").split("&");
    const isAspect = (part) => /^aspect=/i.test(part);
    // LMS hook: the launch parameters of a learning management system (lms.js) are its own.
    const isLms = (part) => window.zekLms !== undefined && window.zekLms.isLaunchPart(part);
    return { rest: parts.filter((part) => !isAspect(part) && !isLms(part)).join("&"),
             aspects: parts.filter(isAspect).map((part) => DecodeQueryPart(part.slice(7))) };
  }
  const query = ReadQuery();

  function CommandLineText() {
    if (exerciseLink.isExercise) return exerciseLink.commandLine;
    return DecodeQueryPart(query.rest);
  }

  // "4:3" or "" (round instruments); a value the page does not know is
  // refused on the status line, and the picture keeps its round instruments.
  let aspectRefusal = "";
  const aspect = (function () {
    if (query.aspects.length === 0) return "";
    const given = query.aspects[query.aspects.length - 1];
    if (query.aspects.length === 1 && given === "4:3") return "4:3";
    aspectRefusal = query.aspects.length > 1
      ? "aspect= is given " + query.aspects.length + " times; the picture keeps its round instruments"
      : "aspect= takes only 4:3, not " + JSON.stringify(given) + "; the picture keeps its round instruments";
    return "";
  })();
  function Aspect() { return aspect; }

  // ---- Exercise links ----

  const exerciseKeys = ["title", "notes", "airspeed", "slew", "fix", "start", "wind", "actual_wind",
                        "seed", "heading", "course", "bars", "pass_nm"];
  // Keys whose value is a number in the file; the others are texts.
  const numberKeys = ["airspeed", "slew", "seed", "pass_nm"];

  function DecodeQueryPart(text) {
    const spaced = text.replace(/\+/g, " ");
    try {
      return decodeURIComponent(spaced);
    } catch (malformed) {
      return spaced;  // a stray % is taken as it stands
    }
  }

  // A TOML basic string holding the text exactly.
  function TomlString(text) {
    let out = "\"";
    for (const c of text) {
      const code = c.codePointAt(0);
      if (c === "\"" || c === "\\") out += "\\" + c;
      else if (code < 0x20 || code === 0x7f) out += "\\u" + code.toString(16).padStart(4, "0");
      else out += c;
    }
    return out + "\"";
  }

  // The exercise of the address: { isExercise, text, commandLine }. A query
  // is an exercise link when one of its parts names a key of an exercise (or
  // "exercise"); its other parts go into the text too, so that the program
  // refuses an unknown key by name, except a lone q, which stays the
  // command-line text (and is refused with the exercise).
  function ExerciseOfAddress(search) {
    const parts = search.replace(/^\?/, "").split("&").filter((part) => part !== "");
    const named = parts.map((part) => {
      const equals = part.indexOf("=");
      return equals < 0 ? { name: DecodeQueryPart(part), value: null }
                        : { name: DecodeQueryPart(part.slice(0, equals)), value: DecodeQueryPart(part.slice(equals + 1)) };
    });
    const isExercise = named.some((p) => p.value !== null && (p.name === "exercise" || exerciseKeys.includes(p.name)));
    if (!isExercise) return { isExercise: false, text: "", commandLine: "" };
    let text = "";
    let commandLine = "";
    for (const p of named) {
      if (p.name === "exercise" && p.value !== null) {
        text += p.value.endsWith("\n") ? p.value : p.value + "\n";
      } else if (p.value === null) {
        commandLine = commandLine ? commandLine + " " + p.name : p.name;
      } else {
        // A number as TOML writes it bare (signed, inf and nan too), so the reader
        // judges its value as it would in a file, not its type.
        const bare = numberKeys.includes(p.name) && /^([+-]?(0|[1-9][0-9]*)(\.[0-9]+)?|[+-]?(inf|nan))$/.test(p.value);
        const key = /^[A-Za-z0-9_-]+$/.test(p.name) ? p.name : TomlString(p.name);
        text += key + " = " + (bare ? p.value : TomlString(p.value)) + "\n";
      }
    }
    return { isExercise: true, text: text, commandLine: commandLine };
  }

  const exerciseLink = ExerciseOfAddress(query.rest);

  function ExerciseText() { return exerciseLink.text; }

  function ShowExercise(title, notes) {
    const panel = document.getElementById("exercise");
    document.getElementById("exercise-title").textContent = title;
    document.getElementById("exercise-notes").textContent = notes;
    panel.hidden = false;
    ShowSidePanel();
  }

  // ---- Results: local storage, the table, the CSV download ----

  const resultsKey = "zek.results";
  const tableColumns = ["date_time", "student", "exercise", "miss_nm", "time_flown_s", "ended", "pass_fail", "score"];
  // This page's row still waiting for its run's closing view.
  let provisionalId = null;
  const pageLoadId = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2, 8);
  let runsKept = 0;

  function StoredResults() {
    try {
      const stored = JSON.parse(window.localStorage.getItem(resultsKey) || "null");
      if (stored && typeof stored.header === "string" && Array.isArray(stored.rows)) return stored;
    } catch (unreadable) {
      // no storage, or not ours: start afresh
    }
    return { header: "", rows: [] };
  }

  function StoreResults(results) {
    try {
      window.localStorage.setItem(resultsKey, JSON.stringify(results));
      return true;
    } catch (refused) {
      document.getElementById("results-note").textContent = "This browser does not keep results: " + refused.message;
      return false;
    }
  }

  function KeepResult(header, row, complete) {
    const results = StoredResults();
    results.header = header;
    let entry = provisionalId === null ? undefined : results.rows.find((r) => r.id === provisionalId);
    if (entry === undefined) {
      entry = { id: pageLoadId + ":" + (++runsKept), row: row };
      results.rows.push(entry);
    }
    entry.row = row;
    provisionalId = complete ? null : entry.id;
    StoreResults(results);
    ShowResults();
    if (classLink) classLink.result(header, row, complete);  // class hook
  }

  // The fields of one RFC 4180 line, with the text that was written in them:
  // the quote mark put before a text a spreadsheet would take for a formula
  // (a quoted field of quote marks and then =, +, -, @, tab or CR) taken away.
  function CsvFields(line) {
    return CsvQuotedFields(line).map((f) => (f.quoted && /^'+[=+\-@\t\r]/.test(f.text) ? f.text.slice(1) : f.text));
  }

  function CsvQuotedFields(line) {
    const fields = [{ text: "", quoted: false }];
    let quoted = false;
    const text = line.replace(/\r?\n$/, "");
    for (let i = 0; i < text.length; ++i) {
      const c = text[i];
      const field = fields[fields.length - 1];
      if (quoted) {
        if (c === "\"" && text[i + 1] === "\"") { field.text += c; ++i; }
        else if (c === "\"") quoted = false;
        else field.text += c;
      } else if (c === "\"") { quoted = true; field.quoted = true; }
      else if (c === ",") fields.push({ text: "", quoted: false });
      else field.text += c;
    }
    return fields;
  }

  function ResultsCsv(results) {
    return results.header + results.rows.map((r) => r.row).join("");
  }

  function ShowResults() {
    const results = StoredResults();
    const panel = document.getElementById("results");
    const body = document.querySelector("#results-table tbody");
    body.textContent = "";
    if (results.rows.length === 0) {
      panel.hidden = true;
      return;
    }
    const names = CsvFields(results.header);
    const columns = tableColumns.map((name) => names.indexOf(name));
    for (const entry of results.rows.slice().reverse()) {
      const fields = CsvFields(entry.row);
      const tr = document.createElement("tr");
      for (let i = 0; i < columns.length; ++i) {
        const td = document.createElement("td");
        const text = columns[i] >= 0 && columns[i] < fields.length ? fields[columns[i]] : "";
        // The date and the time of day on lines of their own where the column is narrow.
        td.textContent = tableColumns[i] === "date_time" ? text.replace("T", " ") : text;
        tr.appendChild(td);
      }
      body.appendChild(tr);
    }
    const download = document.getElementById("results-download");
    download.href = "data:text/csv;charset=utf-8," + encodeURIComponent(ResultsCsv(results));
    panel.hidden = false;
    ShowSidePanel();
  }

  // "Clear results" asks first, on the page itself (a dialog box may be refused
  // where the page is framed), and says how many rows would go.
  function AskToClearResults() {
    const count = StoredResults().rows.length;
    document.getElementById("results-confirm-text").textContent =
      "Delete " + (count === 1 ? "the one result" : "all " + count + " results") + " kept in this browser?";
    document.getElementById("results-clear").hidden = true;
    document.getElementById("results-confirm").hidden = false;
    document.getElementById("results-clear-no").focus({ preventScroll: true });
  }

  function CloseClearQuestion() {
    document.getElementById("results-clear").hidden = false;
    document.getElementById("results-confirm").hidden = true;
    FocusCanvas();
  }

  function ClearResults() {
    try {
      window.localStorage.removeItem(resultsKey);
    } catch (refused) {
      // nothing kept, nothing to clear
    }
    provisionalId = null;
    ShowResults();
  }

  function ShowSidePanel() {
    const side = document.getElementById("side");
    const wasHidden = side.hidden;
    side.hidden = ["exercise", "results", "maps"].every((id) => document.getElementById(id).hidden);
    if (side.hidden !== wasHidden) FitCanvas();
  }

  // ---- Keys, exactly as the desktop window delivers them ----

  const namedKeys = { Enter: "\r", Escape: "\x1b", Backspace: "\b", Tab: "\t" };
  // Extended keys arrive as character 0 and the key's PC scan code.
  const scanCodes = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79,
    PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  };

  // The trainer's key for a keydown event, or null when the trainer has no use
  // for it (the browser then keeps it: Ctrl+R, F11, F12 and the like).
  function KeyFor(event) {
    if (event.isComposing || event.metaKey) return null;
    const key = event.key;
    if (typeof key !== "string") return null;
    if (key.length === 1) {
      // Ctrl or Alt alone is a browser shortcut; Ctrl+Alt together is AltGr.
      if (event.ctrlKey !== event.altKey) return null;
      const code = key.charCodeAt(0);
      return code >= 0x20 && code <= 0x7e ? key : null;
    }
    if (event.ctrlKey || event.altKey) return null;
    if (Object.prototype.hasOwnProperty.call(namedKeys, key)) return namedKeys[key];
    if (Object.prototype.hasOwnProperty.call(scanCodes, key)) return "\0" + String.fromCharCode(scanCodes[key]);
    return null;
  }

  const keyQueue = [];
  let wakeSleeper = null;  // set while the program sleeps
  let programEnded = false;  // then the browser has all its keys back

  function OnKeyDown(event) {
    if (testSession || programEnded) return;
    const key = KeyFor(event);
    if (key === null) return;
    event.preventDefault();
    event.stopPropagation();
    QueueKey(key);
  }

  // A key for the trainer, typed or tapped on the on-screen keys: both go this one way.
  function QueueKey(key) {
    if (testSession || programEnded) return;
    if (keyQueue.length >= keyQueueCapacity) return;  // as the console's own buffer does
    keyQueue.push(key);
    if (wakeSleeper) wakeSleeper();
  }

  function TakeKey() { return keyQueue.length > 0 ? keyQueue.shift() : null; }

  // ---- Canvas ----

  function Present(rgba) {
    frame.data.set(rgba);
    context.putImageData(frame, 0, 0);
  }

  // The text cursor of an open entry blinks over the frame, never in it.
  function DrawCursor(cursor, visible) {
    const x = (cursor.column - 1) * cellWidth;
    const y = (cursor.row - 1) * cellHeight;
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) return;
    context.putImageData(frame, 0, 0, x, y, cellWidth, cellHeight);
    if (visible) {
      context.fillStyle = cursorColour;
      context.fillRect(x, y + cursorFirstLine, cellWidth, cursorLines);
    }
  }

  // Resolves wake when a key is queued or the milliseconds have passed
  // (Infinity: only a key). Nothing runs meanwhile but the cursor's blink.
  function Sleep(milliseconds, cursor, wake) {
    if (keyQueue.length > 0) {
      wake();
      return;
    }
    let timer = null;
    let blink = null;
    let cursorVisible = true;
    if (cursor) {
      DrawCursor(cursor, true);
      blink = setInterval(function () {
        cursorVisible = !cursorVisible;
        DrawCursor(cursor, cursorVisible);
      }, cursorBlinkMilliseconds);
    }
    wakeSleeper = function () {
      wakeSleeper = null;
      if (timer !== null) clearTimeout(timer);
      if (blink !== null) clearInterval(blink);
      if (cursor) DrawCursor(cursor, false);
      // The program goes on after the event that woke it has been handled.
      Promise.resolve().then(wake);
    };
    if (Number.isFinite(milliseconds)) {
      timer = setTimeout(function () { if (wakeSleeper) wakeSleeper(); }, Math.max(0, Math.ceil(milliseconds)));
    }
  }

  // ---- Layout: at the chosen proportions and as large as the window allows ----

  // A whole multiple of 640 device pixels keeps every column of the screen
  // equally wide; it is taken when it fills nearly all the room, else the canvas
  // fills the room and columns differ by a device pixel.
  const smallestFillForWholeSteps = 0.95;
  // Width over height of the picture as shown: pixels 1.25 times as tall as
  // wide (1280x875) so the instrument is round, or the classic 4:3 (1280x960).
  const shownRatio = aspect === "4:3" ? 1280 / 960 : 1280 / 875;

  // The canvas fills its stage (the grid cell the layout gives it in
  // index.html) at the shown proportions. On an upright screen the stage is as
  // high as the canvas, which is then as wide as the page, but never so high
  // that the top bar and the on-screen keys leave the first screen.
  function FitCanvas() {
    const stage = document.getElementById("stage");
    const style = getComputedStyle(stage);
    const padding = (side) => parseFloat(style["padding" + side]) || 0;
    const availableWidth = Math.max(1, stage.clientWidth - padding("Left") - padding("Right"));
    const upright = window.matchMedia("(max-aspect-ratio: 1/1)").matches;
    const otherRows = document.getElementById("top").offsetHeight + document.getElementById("touch-keys").offsetHeight;
    const availableHeight = Math.max(1, upright ? window.innerHeight - otherRows - padding("Top") - padding("Bottom")
                                                : stage.clientHeight - padding("Top") - padding("Bottom"));
    const ratio = window.devicePixelRatio || 1;
    let width = Math.min(availableWidth, availableHeight * shownRatio);
    const steps = Math.floor(width * ratio / screenWidth);
    const wholeStepsWidth = steps * screenWidth / ratio;
    if (steps >= 1 && wholeStepsWidth >= smallestFillForWholeSteps * width) width = wholeStepsWidth;
    canvas.style.width = width + "px";
    canvas.style.height = (width / shownRatio) + "px";
  }

  // ---- Focus: on the canvas from the start and after any click ----

  function FocusCanvas() { canvas.focus({ preventScroll: true }); }

  // ---- Test session ----

  // A malformed session never starts the program: the page shows why, and an
  // object given as the session gets ended, status 2 and the reason as well.
  let testSession = null;
  let refusal = "";
  const requested = window.zekTestSession;
  const requestedObject = requested !== null && typeof requested === "object";
  if (requested !== undefined) {
    if (!requestedObject || typeof requested.script !== "string") {
      refusal = "zekTestSession needs a script text";
    } else if (requested.clock !== undefined &&
               !(typeof requested.clock === "number" && Number.isFinite(requested.clock) && requested.clock >= 0)) {
      refusal = "zekTestSession.clock must be seconds since midnight, a number >= 0";
    } else {
      testSession = requested;
      testSession.captures = [];
      testSession.ended = false;
    }
  }

  function CaptureCanvas(name, clock) {
    const image = context.getImageData(0, 0, screenWidth, screenHeight);
    testSession.captures.push({ kind: "screen", name: name, clock: clock, rgba: new Uint8Array(image.data) });
  }

  // The screen as shown at the page's proportions, drawn by the program: 8-bit RGB rows.
  function CapturePicture(name, rgb, width, height, clock) {
    testSession.captures.push({ kind: "picture", name: name, clock: clock, width: width, height: height, rgb: rgb });
  }

  function CaptureText(name, text, clock) {
    testSession.captures.push({ kind: "text", name: name, clock: clock, text: text });
  }

  // ---- Recording: every session on the keyboard is kept, line by line, for download ----

  // The student field keeps its name for the next visit. The program reads it
  // at the start and after every wait: a name typed during the session counts
  // from then on, and the recording writes the change down.
  const studentField = document.getElementById("student");
  const studentKey = "zek.student";
  try {
    studentField.value = window.localStorage.getItem(studentKey) || "";
  } catch (unavailable) {
    // No storage (a private window, a file address): the field starts empty.
  }
  studentField.addEventListener("input", function () {
    try {
      window.localStorage.setItem(studentKey, studentField.value);
    } catch (unavailable) {
      // Not kept for the next visit, nothing more.
    }
  });
  // ENTER or ESC in the field hands the keyboard back to the trainer.
  studentField.addEventListener("keydown", function (event) {
    if (event.key === "Enter" || event.key === "Escape") {
      event.preventDefault();
      FocusCanvas();
    }
  });
  // Control characters have no place in a name (a pasted tab or line break).
  function StudentName() { return studentField.value.replace(/[\x00-\x1f\x7f]/g, " ").trim(); }
  // Why the program did not take the name typed ("" when it took it).
  const studentProblem = document.getElementById("student-problem");
  function StudentRefused(reason) {
    studentProblem.textContent = reason;
    studentProblem.hidden = reason === "";
    studentField.setAttribute("aria-invalid", reason === "" ? "false" : "true");
  }

  const recordingLines = [];
  function RecordLine(line) {
    recordingLines.push(line);
    if (classLink) classLink.line(line);  // class hook
  }

  const two = (n) => String(n).padStart(2, "0");
  // zek-Lt-Kim-2026-12-22-1430: the student's name as it stands (letters and
  // digits, anything else a dash; left out when there is none), the session's
  // local date and the time it started, so two students' files never collide.
  function SessionStamp() {
    const name = StudentName().normalize("NFC").replace(/[^\p{L}\p{N}]+/gu, "-").replace(/^-+|-+$/g, "")
      .slice(0, 40).replace(/-+$/, "");
    return "zek-" + (name ? name + "-" : "") + SessionDate() + "-" + two(loaded.getHours()) + two(loaded.getMinutes());
  }

  // The link is made at the moment of the click, so it holds every line so far.
  const downloadLink = document.getElementById("download-recording");
  let recordingUrl = null;
  downloadLink.addEventListener("click", function () {
    if (recordingUrl !== null) URL.revokeObjectURL(recordingUrl);
    recordingUrl = URL.createObjectURL(new Blob(recordingLines, { type: "text/plain" }));
    downloadLink.href = recordingUrl;
    downloadLink.download = SessionStamp() + ".zekrec";
  });

  // After each run: a link to its debrief map.
  const debriefLinks = document.getElementById("debrief-links");
  function DebriefMap(run, svg) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
    link.download = SessionStamp() + "-run-" + run + "-debrief.svg";
    link.textContent = "Run " + run + " debrief map";
    link.className = "debrief-link";
    debriefLinks.append(link);
    document.getElementById("maps").hidden = false;
    ShowSidePanel();
  }

  // ---- The end ----

  function Ended(code, reason) {
    programEnded = true;
    if (window.zekLms) window.zekLms.sessionEnded();  // LMS hook: the session's end
    if (testSession) {
      testSession.status = code;
      testSession.error = reason;
      testSession.ended = true;
    }
    status.textContent = code === 0 ? "The trainer has ended. Reload the page to start again."
                                    : "The trainer stopped: " + reason;
  }

  window.zekPage = {
    clock: Clock,
    sessionDate: SessionDate,
    commandLineText: CommandLineText,
    aspect: Aspect,
    exerciseText: ExerciseText,
    showExercise: ShowExercise,
    keepResult: KeepResult,
    resultsCsv: function () { return ResultsCsv(StoredResults()); },
    present: Present,
    takeKey: TakeKey,
    sleep: Sleep,
    ended: Ended,
    testSession: testSession,
    captureCanvas: CaptureCanvas,
    capturePicture: CapturePicture,
    captureText: CaptureText,
    keyFor: KeyFor,
    studentName: StudentName,
    studentRefused: StudentRefused,
    recordLine: RecordLine,
    debriefMap: DebriefMap,
    // For the on-screen keys (touch_keys.js): what the program waits for
    // ("number", "text", "key", "flight", "none"), a key to queue as if typed,
    // and a new fit of the canvas when the keys take or give back room.
    awaiting: function (what) { if (window.zekTouchKeys) window.zekTouchKeys.awaiting(what); },
    pressKey: QueueKey,
    fitCanvas: FitCanvas,
    classRun: function (run) { if (classLink) classLink.run(run); },  // class hook
    // LMS hook: a run's figures when its report is shown, with the recording so far.
    runReported: function (json) {
      if (window.zekLms) window.zekLms.runReported(JSON.parse(json), recordingLines.join(""));
    },
    // Player hooks (player.js): the recording to play instead of a live session, and the time bar.
    replayText: function () { return window.zekPlayer && !testSession ? window.zekPlayer.recording() : ""; },
    playerBar: function (text, position, runs) { if (window.zekPlayer) window.zekPlayer.bar(text, position, runs); },
  };

  canvas.addEventListener("keydown", OnKeyDown);
  document.addEventListener("mousedown", function (event) {
    if (event.target === studentField) return;  // the one field that takes typing
    if (classLink && classLink.takesInput(event.target)) return;  // class hook: the join form
    event.preventDefault();
    FocusCanvas();
  });
  window.addEventListener("focus", function () {
    if (!(classLink && classLink.takesInput(document.activeElement))) FocusCanvas();
  });
  window.addEventListener("resize", FitCanvas);
  document.getElementById("results-clear").addEventListener("click", AskToClearResults);
  document.getElementById("results-clear-yes").addEventListener("click", function () {
    ClearResults();
    CloseClearQuestion();
  });
  document.getElementById("results-clear-no").addEventListener("click", CloseClearQuestion);
  if (window.zekTouchKeys) window.zekTouchKeys.attach(window.zekPage);
  if (window.zekPlayer) window.zekPlayer.attach(window.zekPage);  // player hook
  ShowResults();
  FitCanvas();
  FocusCanvas();
  if (aspectRefusal) status.textContent = aspectRefusal;

  if (refusal) {
    if (requestedObject) {
      requested.captures = [];
      requested.status = 2;
      requested.error = refusal;
      requested.ended = true;
    }
    programEnded = true;
    status.textContent = "The trainer did not start: " + refusal;
    return;
  }

  // From the file system the browser will not hand the program its wasm: say how to open the page instead.
  if (window.location.protocol === "file:") {
    programEnded = true;
    status.textContent = "Opened as a file the trainer cannot start: serve this folder (e.g. python3 -m http.server) " +
                         "and open its address, or use the trainer's web site.";
    return;
  }

  function StartProgram() {
    window.Module = {
      zekPage: window.zekPage,
      locateFile: function (path) { return path; },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      onAbort: function (what) { Ended(1, "internal error: " + what); },
    };
    // A test session runs in zek-test.js (with zek-test.wasm): the program of
    // zek.js with the test session, which the page students open does without.
    const program = document.createElement("script");
    program.src = testSession ? "zek-test.js" : "zek.js";
    program.onerror = function () { Ended(1, program.src.replace(/.*\//, "") + " could not be loaded"); };
    document.body.appendChild(program);
  }
  // Class hook: in a class the student gives a name before the trainer starts.
  if (classLink && !testSession) classLink.beforeStart(StartProgram);
  else StartProgram();
})();
