// The instructor's board: the class's live state from the server's events
// (Server-Sent Events, at least once a second), its tables sortable by any
// column, and a north-up map of every student's aircraft and track.
// Every text a student sent is shown with textContent, never as markup.
"use strict";

(function () {
  const studentsBody = document.querySelector("#students tbody");
  const runsBody = document.querySelector("#runs tbody");
  const connection = document.getElementById("connection");
  const joiningButton = document.getElementById("joining");
  const exerciseSelect = document.getElementById("exercise");
  const canvas = document.getElementById("map");
  const context = canvas.getContext("2d");
  const legend = document.getElementById("legend");

  const tracks = new Map();  // student id -> [[x, y], ...]: the run under way, as the page sends it
  const lastRuns = new Map();  // student id -> { path, fix, start }: the last finished run, as replayed
  let state = { students: [], joining: true, exercise: -1, exercises: [] };
  let header = [];
  let runRows = [];
  let overlays = [];  // the finished runs on one clock, exercise by exercise (tracks.json)
  let overlaysFor = "";  // the runs and exercise they were fetched for
  let picked = false;  // the instructor chose an exercise to watch: kept while it has runs

  // A colour of its own for every student: hues a golden angle apart.
  function Colour(index) { return "hsl(" + ((index * 137.508) % 360).toFixed(1) + ", 85%, 62%)"; }

  // The fields of one RFC 4180 line.
  function CsvFields(line) {
    const fields = [""];
    let quoted = false;
    const text = line.replace(/\r?\n$/, "");
    for (let i = 0; i < text.length; ++i) {
      const c = text[i];
      if (quoted) {
        if (c === "\"" && text[i + 1] === "\"") { fields[fields.length - 1] += c; ++i; }
        else if (c === "\"") quoted = false;
        else fields[fields.length - 1] += c;
      } else if (c === "\"") quoted = true;
      else if (c === ",") fields.push("");
      else fields[fields.length - 1] += c;
    }
    return fields;
  }

  function Cell(text, number) {
    const td = document.createElement("td");
    td.textContent = text;
    if (number !== undefined) {
      td.className = "number";
      td.dataset.sort = String(number);
    }
    return td;
  }

  function Clock(seconds) {
    const whole = Math.max(0, Math.round(seconds));
    return Math.floor(whole / 60) + ":" + String(whole % 60).padStart(2, "0");
  }

  // ---- Sorting: a click on a heading sorts by it, a second turns it round ----

  const sortOf = new Map();  // table -> { column, ascending }
  function SortKey(row, column, numeric) {
    const cell = row.cells[column];
    const text = cell.dataset.sort !== undefined ? cell.dataset.sort : cell.textContent;
    return numeric ? (parseFloat(text) || 0) : text.toLowerCase();
  }
  function Sort(table) {
    const order = sortOf.get(table);
    if (!order) return;
    const heading = table.tHead.rows[0].cells[order.column];
    const numeric = heading.dataset.type === "number";
    const body = table.tBodies[0];
    const rows = Array.from(body.rows);
    rows.forEach((row, index) => { row.originalIndex = index; });
    rows.sort((a, b) => {
      const x = SortKey(a, order.column, numeric), y = SortKey(b, order.column, numeric);
      const by = x < y ? -1 : x > y ? 1 : a.originalIndex - b.originalIndex;
      return order.ascending ? by : -by;
    });
    rows.forEach((row) => body.appendChild(row));
    Array.from(table.tHead.rows[0].cells).forEach((cell, index) => {
      if (index === order.column) cell.setAttribute("aria-sort", order.ascending ? "ascending" : "descending");
      else cell.removeAttribute("aria-sort");
    });
  }
  for (const table of [document.getElementById("students"), document.getElementById("runs")]) {
    Array.from(table.tHead.rows[0].cells).forEach((cell, column) => {
      cell.querySelector("button").addEventListener("click", () => {
        const now = sortOf.get(table);
        sortOf.set(table, { column: column, ascending: !(now && now.column === column && now.ascending) });
        Sort(table);
      });
    });
  }

  // ---- The tables ----

  function ShowStudents() {
    studentsBody.textContent = "";
    const finished = new Map();
    for (const fields of runRows) finished.set(fields.student, (finished.get(fields.student) || 0) + 1);
    state.students.forEach((student, index) => {
      const tr = document.createElement("tr");
      tr.dataset.student = String(student.id);
      const nameCell = Cell("");
      const swatch = document.createElement("span");
      swatch.className = "swatch";
      swatch.style.background = Colour(index);
      nameCell.append(swatch, document.createTextNode(student.name));
      const stateCell = Cell(student.state);
      stateCell.className = "state-" + student.state.replace(/ /g, "-");
      const inRun = student.state === "flying" || student.state === "end report";
      tr.append(nameCell, stateCell, Cell(student.run > 0 ? String(student.run) : "", student.run),
                Cell(inRun ? Clock(student.t) : "", student.t),
                Cell(inRun ? student.range.toFixed(1) : "", student.range),
                Cell(String(finished.get(student.name) || 0), finished.get(student.name) || 0));
      studentsBody.appendChild(tr);
    });
    Sort(document.getElementById("students"));
  }

  function ShowRuns() {
    runsBody.textContent = "";
    for (const fields of runRows) {
      const tr = document.createElement("tr");
      tr.className = "run";
      const miss = parseFloat(fields.miss_nm);
      const passCell = Cell(fields.pass_fail || "");
      if (fields.pass_fail === "pass" || fields.pass_fail === "fail") passCell.className = fields.pass_fail;
      tr.append(Cell(fields.student), Cell(fields.date_time), Cell(fields.exercise), Cell(fields.miss_nm, miss),
                Cell(fields.time_flown_s, parseFloat(fields.time_flown_s)), Cell(fields.ended), passCell);
      runsBody.appendChild(tr);
    }
    Sort(document.getElementById("runs"));
  }

  // ---- The map ----

  function DrawMap() {
    const size = canvas.width;
    context.setLineDash([]);
    context.fillStyle = "#000";
    context.fillRect(0, 0, size, size);
    // Everything to show: the station, the fixes and starts, the tracks.
    let extent = 10;
    const grow = (x, y) => { extent = Math.max(extent, Math.abs(x), Math.abs(y)); };
    for (const student of state.students) {
      if (student.fix) grow(student.fix[0], student.fix[1]);
      if (student.start) grow(student.start[0], student.start[1]);
      if (student.at) grow(student.at[0], student.at[1]);
      for (const point of tracks.get(student.id) || []) grow(point[0], point[1]);
      const last = lastRuns.get(student.id);
      if (last) {
        for (const point of last.path) grow(point[0], point[1]);
        grow(last.fix[0], last.fix[1]);
      }
    }
    extent *= 1.1;
    const scale = size / 2 / extent;
    const X = (x) => size / 2 + x * scale;
    const Y = (y) => size / 2 - y * scale;  // north up
    // Range rings every so many NM from the station.
    const step = [5, 10, 20, 50, 100, 200, 500].find((s) => extent / s <= 5) || 1000;
    context.strokeStyle = "#1c3a3a";
    context.lineWidth = 1;
    context.fillStyle = "#3a6a6a";
    context.font = "20px system-ui, sans-serif";
    for (let r = step; r <= extent * 1.42; r += step) {
      context.beginPath();
      context.arc(X(0), Y(0), r * scale, 0, 2 * Math.PI);
      context.stroke();
      context.fillText(r + " NM", X(0) + 4, Y(r) - 4);
    }
    context.fillText("N", X(0) - 6, 22);
    context.strokeStyle = "#aaaaaa";
    context.lineWidth = 2;
    context.beginPath();
    context.moveTo(X(0) - 10, Y(0)); context.lineTo(X(0) + 10, Y(0));
    context.moveTo(X(0), Y(0) - 10); context.lineTo(X(0), Y(0) + 10);
    context.stroke();
    context.beginPath();
    context.arc(X(0), Y(0), 7, 0, 2 * Math.PI);
    context.stroke();

    const drawn = new Set();
    for (const student of state.students) {
      const last = lastRuns.get(student.id);
      const fix = student.fix || (last && last.fix);
      const start = student.start || (last && last.start);
      if (!fix || !start) continue;
      const key = fix.join(",") + "/" + start.join(",");
      if (drawn.has(key)) continue;
      drawn.add(key);
      context.strokeStyle = "#ffffff";
      context.strokeRect(X(fix[0]) - 7, Y(fix[1]) - 7, 14, 14);
      context.beginPath();
      context.arc(X(start[0]), Y(start[1]), 7, 0, 2 * Math.PI);
      context.stroke();
    }
    state.students.forEach((student, index) => {
      const colour = Colour(index);
      let track = tracks.get(student.id) || [];
      context.strokeStyle = colour;
      context.lineWidth = 2;
      context.setLineDash([]);
      if (track.length < 2 && lastRuns.has(student.id)) {
        // Between runs: the last finished run, dashed.
        track = lastRuns.get(student.id).path;
        context.setLineDash([8, 6]);
      }
      if (track.length > 1) {
        context.beginPath();
        context.moveTo(X(track[0][0]), Y(track[0][1]));
        for (const point of track) context.lineTo(X(point[0]), Y(point[1]));
        context.stroke();
      }
      if (student.at && student.state !== "gone") {
        context.fillStyle = colour;
        context.beginPath();
        context.arc(X(student.at[0]), Y(student.at[1]), 7, 0, 2 * Math.PI);
        context.fill();
      }
    });
  }

  function ShowLegend() {
    legend.textContent = "";
    state.students.forEach((student, index) => {
      const li = document.createElement("li");
      li.dataset.student = String(student.id);
      const swatch = document.createElement("span");
      swatch.className = "swatch";
      swatch.style.background = Colour(index);
      li.append(swatch, document.createTextNode(student.name));
      legend.appendChild(li);
    });
  }

  function ShowControls() {
    joiningButton.textContent = state.joining ? "Close joining" : "Open joining";
    const options = ["Random exercises"].concat(state.exercises);
    if (exerciseSelect.options.length !== options.length) {
      exerciseSelect.textContent = "";
      options.forEach((text, index) => {
        const option = document.createElement("option");
        option.value = String(index - 1);
        option.textContent = text;
        exerciseSelect.appendChild(option);
      });
    }
    exerciseSelect.value = String(state.exercise);
  }

  // ---- Events ----

  function Take(message) {
    state = message;
    for (const student of state.students) {
      // The points from trackFrom on: those the board has beyond it came in an
      // earlier message already and are sent again.
      const kept = (tracks.get(student.id) || []).slice(0, student.trackFrom);
      tracks.set(student.id, kept.concat(student.track));
      if (Array.isArray(student.lastRun))
        lastRuns.set(student.id, { path: student.lastRun, fix: student.lastFix, start: student.lastStart });
    }
    if (Array.isArray(message.runs)) {
      header = CsvFields(message.header || "");
      runRows = message.runs.map((row) => {
        const fields = CsvFields(row);
        const named = {};
        header.forEach((name, index) => { named[name] = fields[index] === undefined ? "" : fields[index]; });
        return named;
      });
      ShowRuns();
    }
    ShowStudents();
    ShowLegend();
    ShowControls();
    DrawMap();
    FetchReplays();
    document.body.dataset.updates = String(Number(document.body.dataset.updates || 0) + 1);
  }

  // The debrief's overlay player for the finished runs of one exercise: the
  // exercise chosen for the next runs first, else the one the instructor picked.
  const replays = document.getElementById("replays");
  const replaySelect = document.getElementById("replay-exercise");
  const replay = document.getElementById("replay");
  function ShowReplay() {
    replay.textContent = "";
    const overlay = overlays[Number(replaySelect.value)];
    if (!overlay || typeof window.zekOverlayPlayer !== "function") return;
    const place = document.createElement("div");
    place.className = "overlay-player";
    place.id = overlay.id + "-player";
    replay.append(place);
    window.zekOverlayPlayer(overlay);
  }
  async function FetchReplays() {
    const wanted = JSON.stringify(runRows) + "|" + state.exercise;
    if (wanted === overlaysFor) return;
    overlaysFor = wanted;
    try {
      const response = await fetch("tracks.json", { cache: "no-store" });
      if (!response.ok) return;
      const data = await response.json();
      const previous = overlays[Number(replaySelect.value)];
      overlays = Array.isArray(data.overlays) ? data.overlays : [];
      let chosen = -1;
      if (picked && previous) chosen = overlays.findIndex((o) => o.title === previous.title);
      if (chosen < 0) chosen = overlays.findIndex((o) => o.title === data.current && data.current !== "");
      if (chosen < 0 && previous) chosen = overlays.findIndex((o) => o.title === previous.title);
      replaySelect.textContent = "";
      overlays.forEach((overlay, index) => replaySelect.append(new Option(overlay.title, String(index))));
      replaySelect.value = String(Math.max(0, chosen));
      replays.hidden = overlays.length === 0;
      ShowReplay();
    } catch (unreachable) {
      overlaysFor = "";
    }
  }
  replaySelect.addEventListener("change", () => { picked = true; ShowReplay(); });

  function Connect() {
    const events = new EventSource("events");
    events.onopen = () => { connection.textContent = ""; };
    events.onmessage = (event) => {
      try {
        Take(JSON.parse(event.data));
      } catch (unreadable) {
        connection.textContent = "The server sent something this board cannot read.";
      }
    };
    events.onerror = () => { connection.textContent = "The server cannot be reached: trying again."; };
  }

  async function Send(what, body) {
    try {
      const response = await fetch(what, { method: "POST", headers: { "Content-Type": "application/json" },
                                           body: JSON.stringify(body), cache: "no-store" });
      if (!response.ok) connection.textContent = (await response.json()).error || "The server refused.";
    } catch (unreachable) {
      connection.textContent = "The server cannot be reached.";
    }
  }
  joiningButton.addEventListener("click", () => Send("joining", { open: !state.joining }));
  exerciseSelect.addEventListener("change", () => Send("exercise", { exercise: Number(exerciseSelect.value) }));

  window.zekBoard = { runRows: () => runRows, state: () => state, tracks: () => tracks, lastRuns: () => lastRuns };
  DrawMap();
  Connect();
})();
