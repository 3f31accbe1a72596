// The on-screen keys of the page: buttons outside the canvas for a touch screen.
//
// Shown on a touch screen (a coarse pointer), and elsewhere on request (the
// "Keys" button of the top bar; the choice is kept for the next visit). They
// offer the keys of the moment: digits, point, Backspace, ESC and Enter while
// the program asks for a number; Y, N, Backspace and Enter for a yes or no
// line; the flight commands H C B A S V R P G and ESC in flight; Enter and ESC,
// and a tap anywhere on the canvas (Enter), where any key goes on. During a
// pause the program times itself they stay as they are. The program says what
// it waits for at every wait (zekPage.awaiting, called from the wasm).
//
// Every button is named by its key (`0`...`9`, `.`, `Enter`, `Backspace`,
// `ESC`, `Y`, `N`, `H`...), so assistive technology and tests find it. A tap
// queues the key exactly where a typed key goes (zekPage.pressKey), so it is
// recorded, replayed and scored as if typed. The keys sit in a box of fixed
// size, so changing them never moves the canvas.
//
// For other parts of the page (a replay player), window.zekTouchKeys offers:
//   shown()                   true while the keys are on the screen
//   show(on)                  shows or hides them (as the "Keys" button does)
//   useKeys(keys)             replaces the program's keys by your own, until
//                             releaseKeys(): keys is a list of
//                             { name, label?, press } (name: the button's
//                             accessible name; label: its text, default the
//                             name; press(): called on a tap)
//   releaseKeys()             the program's keys again
//   keyOf(name)               the trainer's key string of a named key
//                             ("Enter" -> "\r", "ESC" -> "\x1b", "H" -> "H")
// and the page calls attach(zekPage) once and awaiting(what) at every change.
"use strict";

(function () {
  const storageKey = "zek.touchKeys";

  // The trainer's key for each button name.
  const keyStrings = { Enter: "\r", ESC: "\x1b", Backspace: "\b" };
  function KeyOf(name) {
    if (Object.prototype.hasOwnProperty.call(keyStrings, name)) return keyStrings[name];
    return name.length === 1 ? name : null;
  }

  // Button texts where the name is too long for a thumb-sized key.
  const labels = { Backspace: "\u232b" };

  const digits = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "0"];
  const layouts = {
    number: digits.concat([".", "Backspace", "ESC", "Enter"]),
    text: ["Y", "N", "Backspace", "Enter"],
    flight: ["H", "C", "B", "A", "S", "V", "R", "P", "G", "ESC"],
    key: ["Enter", "ESC"],
  };
  // What each moment's keys are for, said beside them.
  const captions = {
    number: "Type the number",
    text: "Answer",
    flight: "H heading \u00b7 C course \u00b7 B bars \u00b7 A airspeed \u00b7 S slew \u00b7 V vectors \u00b7 R range \u00b7 P pause \u00b7 G view",
    key: "Tap the screen to go on",
  };

  let page = null;
  let box = null;
  let toggle = null;
  let canvas = null;
  let awaited = "key";
  let ownKeys = null;  // keys given by useKeys, over the program's

  function TouchScreen() {
    return window.matchMedia("(pointer: coarse)").matches || (navigator.maxTouchPoints || 0) > 0;
  }

  function Requested() {
    try {
      const kept = window.localStorage.getItem(storageKey);
      if (kept === "on") return true;
      if (kept === "off") return false;
    } catch (unavailable) {
      // no storage: the screen decides
    }
    return TouchScreen();
  }

  function Button(name, label, press) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "touch-key";
    button.textContent = label;
    if (label !== name) button.setAttribute("aria-label", name);
    if (name === "Enter") button.classList.add("touch-key-enter");
    if (label.length > 1) button.classList.add("touch-key-long");
    // pointerdown: at once, without waiting to tell a tap from a double tap.
    button.addEventListener("pointerdown", function (event) {
      event.preventDefault();
      press();
    });
    // A key press on the focused button (assistive technology, a keyboard user).
    button.addEventListener("click", function (event) {
      if (event.detail === 0) press();
    });
    return button;
  }

  function Draw() {
    if (!box) return;
    box.textContent = "";
    const caption = document.createElement("span");
    caption.className = "touch-caption";
    const keys = ownKeys !== null ? ownKeys
      : (layouts[awaited] || layouts.key).map((name) => ({
          name: name,
          label: labels[name] || name,
          press: function () { if (page) page.pressKey(KeyOf(name)); },
        }));
    caption.textContent = ownKeys !== null ? "" : captions[awaited] || captions.key;
    for (const key of keys) box.appendChild(Button(key.name, key.label || key.name, key.press));
    box.appendChild(caption);
    box.dataset.awaiting = ownKeys !== null ? "own" : awaited;
  }

  function Show(on) {
    if (!box) return;
    box.hidden = !on;
    document.body.classList.toggle("with-touch-keys", on);
    if (toggle) toggle.setAttribute("aria-pressed", on ? "true" : "false");
    if (page) page.fitCanvas();
  }

  const api = {
    attach: function (zekPage) {
      page = zekPage;
      box = document.getElementById("touch-keys");
      toggle = document.getElementById("touch-keys-toggle");
      canvas = document.getElementById("screen");
      if (!box) return;
      Draw();
      Show(Requested());
      if (toggle) {
        toggle.addEventListener("click", function () {
          const on = box.hidden;
          try {
            window.localStorage.setItem(storageKey, on ? "on" : "off");
          } catch (unavailable) {
            // shown for this visit only
          }
          Show(on);
        });
      }
      // Where any key goes on, a tap on the canvas is that key.
      canvas.addEventListener("pointerdown", function (event) {
        if (ownKeys !== null || awaited !== "key" || event.pointerType === "mouse") return;
        event.preventDefault();
        page.pressKey(KeyOf("Enter"));
      });
    },
    awaiting: function (what) {
      if (what === "none" || what === awaited) return;  // a timed pause keeps the keys as they are
      awaited = what;
      Draw();
    },
    shown: function () { return box !== null && !box.hidden; },
    show: Show,
    useKeys: function (keys) {
      ownKeys = keys.slice();
      Draw();
    },
    releaseKeys: function () {
      ownKeys = null;
      Draw();
    },
    keyOf: KeyOf,
  };
  window.zekTouchKeys = api;
})();
