// Browser test of zek --link: each link it prints opens the page on the exercise of the file.
//
//   node link_test.js --site DIR --zek ZEK --chromium CHROMIUM --work DIR EXERCISE.toml...
//
// Serves DIR on a free loopback port, asks zek --link for the links of each
// exercise with that address as --site, opens every link with a test session
// that goes through the title and instruction pages to the setup menu, and
// compares the menu's text with the headless front end's for the same file:
// the page got the exercise's values from the link. Also the title the page
// shows beside the canvas.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const { ServeSite, LaunchChromium } = require("./serve_site");

const pageTimeoutMs = 60000;
const clock = 43200;
const script = "wait 4.5\ntype abcd\nwait 0.5\ntext menu.txt\n";

function Argument(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`${name} is missing`);
  return process.argv[at + 1];
}

function Exercises() {
  const taken = new Set(["--site", "--zek", "--chromium", "--work"]);
  const files = [];
  for (let i = 2; i < process.argv.length; ++i) {
    if (taken.has(process.argv[i])) ++i;
    else files.push(process.argv[i]);
  }
  return files;
}

function Run(program, args, cwd) {
  const result = childProcess.spawnSync(program, args, { cwd: cwd, encoding: "utf8", timeout: pageTimeoutMs });
  if (result.status !== 0) throw new Error(program + " " + args.join(" ") + " ended with " + (result.status ?? result.signal) + ": " + result.stderr);
  return result.stdout;
}

async function Main() {
  const zek = path.resolve(Argument("--zek"));
  const work = path.resolve(Argument("--work"));
  const server = await ServeSite(path.resolve(Argument("--site")));
  const base = "http://127.0.0.1:" + server.address().port;
  const browser = await LaunchChromium(Argument("--chromium"));
  let failures = 0;
  try {
    for (const file of Exercises()) {
      const name = path.basename(file, ".toml");
      const folder = path.join(work, name);
      fs.mkdirSync(folder, { recursive: true });
      fs.writeFileSync(path.join(folder, "menu.script"), script);
      Run(zek, ["--headless", "--script", "menu.script", "--clock", String(clock), "--exercise", path.resolve(file)], folder);
      const expected = fs.readFileSync(path.join(folder, "menu.txt"), "utf8");
      const title = /^title = "(.*)"$/m.exec(fs.readFileSync(file, "utf8"))[1];
      const links = Run(zek, ["--link", path.resolve(file), "--site", base + "/index.html"], folder).trim().split("\n");
      if (links.length !== 2) {
        console.error("FAIL: " + name + ": zek --link printed " + links.length + " links, not the whole and the short one");
        ++failures;
      }
      for (const [index, link] of links.entries()) {
        const form = index === 0 ? "whole" : "short";
        const page = await browser.newPage();
        const messages = [];
        page.on("pageerror", (error) => messages.push(String(error)));
        page.on("request", (request) => {
          if (!request.url().startsWith(base + "/") && !request.url().startsWith("data:")) messages.push("fetched " + request.url());
        });
        await page.addInitScript((given) => { window.zekTestSession = given; }, { script: script, clock: clock });
        await page.goto(link);
        await page.waitForFunction(() => window.zekTestSession.ended === true, null, { timeout: pageTimeoutMs });
        const outcome = await page.evaluate(() => ({
          status: window.zekTestSession.status,
          error: window.zekTestSession.error,
          text: window.zekTestSession.captures.length === 1 ? window.zekTestSession.captures[0].text : null,
          title: document.getElementById("exercise-title").textContent,
        }));
        let problem = "";
        if (outcome.status !== 0) problem = "the session ended with status " + outcome.status + ": " + outcome.error;
        else if (outcome.text !== expected) problem = "the setup menu differs from the headless one for the file:\n" + outcome.text;
        else if (outcome.title !== title) problem = "the page shows the title " + JSON.stringify(outcome.title);
        else if (messages.length > 0) problem = messages.join("; ");
        if (problem) {
          console.error("FAIL: " + name + ", " + form + " link: " + problem);
          ++failures;
        } else {
          console.log(name + ", " + form + " link (" + link.length + " characters): the setup menu shows the file's values");
        }
        await page.close();
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (failures > 0) process.exit(1);
}

Main().catch((error) => {
  console.error("FAIL: " + error.message);
  process.exit(1);
});
