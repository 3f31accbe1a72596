// The page's player of recordings: open a .zekrec (its button or a drop on the
// page) and the page starts again playing it on the canvas, with the replay's
// keys (Space, + and -, the arrows, PgUp/PgDn, Home/End, N and Shift+N, T, ESC)
// and buttons for them (on a touch screen also as the page's on-screen keys),
// and a time bar below the canvas. The program asks for
// the recording when it starts (window.zekPlayer.recording()) and shows its bar
// through window.zekPlayer.bar(); the buttons queue the keys as if typed.
// window.zekPlayer.playText(text) plays a recording the page has kept.
(function () {
  "use strict";

  const storageKey = "zek-replay";        // the recording to play, for the page loaded next
  const largestRecording = 16 * 1024 * 1024;  // as the program reads recordings

  // Taken once: a reload after the replay is a live session again.
  let recording = "";
  try {
    recording = window.sessionStorage.getItem(storageKey) || "";
    window.sessionStorage.removeItem(storageKey);
  } catch (error) {
    recording = "";
  }

  let page = null;  // window.zekPage, once the page is attached

  function Say(text) {
    const status = document.getElementById("status");
    if (status) status.textContent = text;
  }

  // Keeps a recording's text for the next page and loads the page again;
  // false when the browser's page storage cannot hold it.
  function PlayText(text) {
    try {
      window.sessionStorage.setItem(storageKey, text);
    } catch (error) {
      return false;
    }
    window.location.reload();
    return true;
  }

  // Keeps the file's text for the next page and loads the page again.
  function Play(file) {
    if (!file) return;
    if (file.size > largestRecording) {
      Say("The recording " + file.name + " is larger than 16 MB, more than the trainer records in a day.");
      return;
    }
    file.text().then(function (text) {
      if (!text.startsWith("zek-recording ")) {
        Say("The file " + file.name + " is not a ZEK recording (.zekrec).");
        return;
      }
      if (!PlayText(text)) Say("The recording " + file.name + " is too large for this browser's page storage.");
    }, function () {
      Say("The recording " + file.name + " could not be read.");
    });
  }

  // ---- Opening: the button beside the title, or a file dropped on the page ----
  const tools = document.getElementById("session-tools");
  const open = document.createElement("label");
  open.id = "player-open";
  open.className = "player-open";
  open.textContent = "Play recording";
  open.title = "Open a .zekrec recording and play it here";
  const input = document.createElement("input");
  input.type = "file";
  input.accept = ".zekrec,text/plain";
  input.id = "player-file";
  input.hidden = true;
  input.addEventListener("change", function () { Play(input.files[0]); });
  open.append(input);
  if (tools) tools.prepend(open);
  document.addEventListener("dragover", function (event) {
    if (event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files")) event.preventDefault();
  });
  document.addEventListener("drop", function (event) {
    if (!event.dataTransfer || event.dataTransfer.files.length === 0) return;
    event.preventDefault();
    Play(event.dataTransfer.files[0]);
  });

  // ---- Playing: the bar and the buttons, shown only while a recording plays ----
  // [label, action, key it queues, title]
  const controls = [
    ["\u23ee", "start", "\0G", "To the start (Home)"],
    ["\u21e4 run", "previous-run", "N", "The previous run's start (Shift+N)"],
    ["\u22121 min", "back-minute", "\0I", "One minute back (PgUp)"],
    ["\u221210 s", "back", "\0K", "10 seconds back (\u2190)"],
    ["\u23ef", "pause", " ", "Pause and play (Space)"],
    ["+10 s", "on", "\0M", "10 seconds on (\u2192)"],
    ["+1 min", "on-minute", "\0Q", "One minute on (PgDn)"],
    ["run \u21e5", "next-run", "n", "The next run's start (N)"],
    ["\u23ed", "end", "\0O", "To the end (End)"],
    ["slower", "slower", "-", "Slower (\u2212)"],
    ["faster", "faster", "+", "Faster (+)"],
    ["Take over", "take-over", "t", "Take the controls from this moment (T)"],
  ];
  const bar = document.createElement("div");
  bar.id = "player";
  bar.hidden = true;
  const track = document.createElement("div");
  track.id = "player-track";
  const mark = document.createElement("div");
  mark.id = "player-mark";
  track.append(mark);
  const words = document.createElement("div");
  words.id = "player-text";
  const buttons = document.createElement("div");
  buttons.id = "player-buttons";
  for (const [label, action, key, title] of controls) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.title = title;
    button.dataset.action = action;
    button.addEventListener("click", function () { if (page) page.pressKey(key); });
    buttons.append(button);
  }
  bar.append(track, words, buttons);
  // Under the canvas, in the hint's place of the layout.
  const hint = document.getElementById("hint");
  if (hint) hint.prepend(bar);
  const style = document.createElement("style");
  style.textContent =
    "#player{margin:0 auto 0.3em;max-width:100%;font:13px monospace;color:#aaa;text-align:left}" +
    "#player-track{position:relative;height:6px;background:#555}" +
    "#player-track .run{position:absolute;top:0;height:6px;background:#0aa}" +
    "#player-mark{position:absolute;top:-3px;width:3px;height:12px;background:#fff;margin-left:-1px;z-index:1}" +
    "#player-text{margin:0.2em 0}#player-buttons button{margin:0 0.2em 0.2em 0}" +
    ".player-open{cursor:pointer;text-decoration:underline;color:#5ff;margin-right:0.8em}";
  document.head.append(style);

  // On a touch screen the page's on-screen keys (touch_keys.js) offer the
  // player's keys while the replay plays, and the trainer's again once it is
  // taken over.
  let onScreenKeys = "";  // "", "player" or "trainer"
  function UseOnScreenKeys(live) {
    const keys = window.zekTouchKeys;
    if (!keys || !page) return;
    const wanted = live ? "trainer" : "player";
    if (onScreenKeys === wanted) return;
    onScreenKeys = wanted;
    if (live) {
      keys.releaseKeys();
      return;
    }
    keys.useKeys(controls.map(([label, action, key, title]) => ({
      name: title.replace(/ \(.*\)$/, ""), label: label, press: function () { page.pressKey(key); },
    })).concat([{ name: "End the replay", label: "ESC", press: function () { page.pressKey("\x1b"); } }]));
  }

  let shownRuns = "";
  function ShowBar(text, position, runs) {
    const hidden = text === "";
    if (bar.hidden !== hidden) {
      bar.hidden = hidden;
      if (page) page.fitCanvas();
    }
    if (hidden) return;
    UseOnScreenKeys(/taken over/.test(text));
    words.textContent = text;
    mark.style.left = (Math.max(0, Math.min(1, position)) * 100) + "%";
    if (runs !== shownRuns) {
      for (const old of track.querySelectorAll(".run")) old.remove();
      for (const span of runs.split(" ").filter(Boolean)) {
        const [from, to] = span.split("-").map(Number);
        const run = document.createElement("div");
        run.className = "run";
        run.style.left = (from * 100) + "%";
        run.style.width = (Math.max(0, to - from) * 100) + "%";
        track.append(run);
      }
      shownRuns = runs;
    }
  }

  window.zekPlayer = {
    recording: function () { return recording; },
    bar: ShowBar,
    attach: function (zekPage) { page = zekPage; },
    play: Play,
    playText: PlayText,  // a recording the page kept (lms.js: a launch in Review mode)
  };
})();
