// Measures how much CPU the page uses during a run with no keys pressed: a figure, not a test.
//
//   node measure_idle.js --site DIR --chromium CHROMIUM [--seconds 30] [--screenshots DIR]
//
// Opens the live page (real clock, real keys), presses its way through the
// instruction pages into a run, then reads Chromium's Performance metrics
// (TaskDuration, ScriptDuration) before and after the given seconds of idle
// flight. With --screenshots it also saves the page at two window sizes.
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
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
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
    const seconds = Number(options.seconds);
    await page.waitForTimeout(seconds * 1000);
    const after = await Metrics(session);
    const task = after.TaskDuration - before.TaskDuration;
    const script = after.ScriptDuration - before.ScriptDuration;
    const wall = after.Timestamp - before.Timestamp;
    console.log("idle run for " + wall.toFixed(1) + " s: TaskDuration " + (task * 1000).toFixed(1) + " ms (" +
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
