// Chromium's PDF of a page as it prints: A4 portrait, its own @page rules, backgrounds.
//
//   node print_test.js --page FILE --pdf OUT.pdf --chromium CHROMIUM
"use strict";

const path = require("path");
const { pathToFileURL } = require("url");
const { LaunchChromium } = require("./serve_site");

function Argument(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`${name} is missing`);
  return process.argv[at + 1];
}

async function Main() {
  const browser = await LaunchChromium(Argument("--chromium"));
  try {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(path.resolve(Argument("--page"))).href, { waitUntil: "load" });
    await page.pdf({ path: Argument("--pdf"), format: "A4", preferCSSPageSize: true, printBackground: true });
  } finally {
    await browser.close();
  }
}

Main().catch((error) => {
  console.error("FAIL: " + error.message);
  process.exit(1);
});
