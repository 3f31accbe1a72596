// Measures how much CPU the page uses during a run with no keys pressed: a figure, not a test.
//
//   node measure_idle.js --site DIR --chromium CHROMIUM [--seconds 30] [--screenshots DIR]
//
// First the baseline: about:blank for the given seconds. Then the live page (real
// clock, real keys): it presses its way through the instruction pages into a run
// and measures the same seconds of idle flight. Each figure is the CPU time of all
// of the browser's processes (the browser, its renderers, GPU and utility
// processes: every process under this one) from /proc, and for the page also
// Chromium's own TaskDuration of its main thread. With --screenshots it also saves
// the page at a few window sizes.
"use strict";

const fs = require("fs");
const path = require("path");
const { ServeSite, LaunchChromium } = require("./serve_site");

function Arguments() {
  const options = { seconds: "30" };
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) options[argv[i].replace(/^--/, "")] = argv[i + 1];
  if (!options.site || !options.chromium) throw new Error("usage: measure_idle.js --site DIR --chromium CHROMIUM [--seconds 30] [--screenshots DIR]");
  return options;
}


// user + system CPU seconds of every process descended from this one (the browser's).
function BrowserCpuSeconds() {
  const ticksPerSecond = 100;  // USER_HZ on Linux
  const parents = new Map(), cpu = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync("/proc/" + name + "/stat", "utf8");
    } catch (error) {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    parents.set(Number(name), Number(fields[1]));
    cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
  }
  let total = 0, processes = 0;
  for (const [pid, seconds] of cpu) {
    for (let up = parents.get(pid); up !== undefined && up > 1; up = parents.get(up)) {
      if (up === process.pid) {
        total += seconds;
        processes += 1;
        break;
      }
    }
  }
  return { seconds: total, processes };
}

async function IdleCpu(what, seconds) {
  const before = BrowserCpuSeconds();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = BrowserCpuSeconds();
  const used = after.seconds - before.seconds;
  console.log(what + ": " + used.toFixed(2) + " s of CPU in " + seconds + " s over " + after.processes +
              " browser processes: " + (100 * used / seconds).toFixed(2) + "% of one core");
  return used;
}

async function Metrics(session) {
  const { metrics } = await session.send("Performance.getMetrics");
  const byName = {};
  for (const metric of metrics) byName[metric.name] = metric.value;
  return byName;
}

async function Main() {
  const options = Arguments();
  const server = await ServeSite(options.site);
  const base = "http://127.0.0.1:" + server.address().port;
  const browser = await LaunchChromium(options.chromium);
  try {
    const seconds = Number(options.seconds);
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.goto("about:blank");
    await page.waitForTimeout(3000);  // the browser settles
    const blank = await IdleCpu("about:blank (baseline)", seconds);
    await page.goto(base + "/index.html");
    await page.waitForTimeout(4500);  // the title
    for (const key of ["x", "x", "x", "x"]) {  // the four instruction pages
      await page.keyboard.press(key);
      await page.waitForTimeout(300);
    }
    await page.keyboard.type("12");
    await page.keyboard.press("Enter");
    await page.waitForTimeout(7000);  // the run's first picture and its first ticks

    const session = await page.context().newCDPSession(page);
    await session.send("Performance.enable");
    const before = await Metrics(session);
    const run = await IdleCpu("the page in an idle run", seconds);
    const after = await Metrics(session);
    console.log("the page above the baseline: " + (100 * (run - blank) / seconds).toFixed(2) + "% of one core");
    const task = after.TaskDuration - before.TaskDuration;
    const script = after.ScriptDuration - before.ScriptDuration;
    const wall = after.Timestamp - before.Timestamp;
    console.log("the page's main thread alone over " + wall.toFixed(1) + " s: TaskDuration " + (task * 1000).toFixed(1) + " ms (" +
                (100 * task / wall).toFixed(2) + "% of one core), ScriptDuration " + (script * 1000).toFixed(1) + " ms");

    if (options.screenshots) {
      fs.mkdirSync(options.screenshots, { recursive: true });
      for (const [width, height] of [[1280, 800], [1400, 1100], [700, 520]]) {
        await page.setViewportSize({ width: width, height: height });
        await page.waitForTimeout(1200);
        const file = path.join(options.screenshots, "page-" + width + "x" + height + ".png");
        await page.screenshot({ path: file });
        console.log("screenshot " + file);
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
}

Main().catch((error) => {
  console.error(error && error.stack ? error.stack : error);
  process.exit(1);
});
