// Browser test of the class debrief's site: opened from the file system, sorted, its images loaded.
//
//   node debrief_test.js --site DIR --chromium CHROMIUM --runs N --exercise TITLE
//
// Opens DIR/index.html as a file:// address, sorts the table of runs by miss
// distance both ways and by student, and checks the rows come in order; every
// image on the page must load, every row must name the exercise TITLE, every debrief map linked from a row must open
// as an SVG document, and nothing may be asked of any address outside DIR.
"use strict";

const path = require("path");
const { pathToFileURL } = require("url");
const { LaunchChromium } = require("./serve_site");

function Argument(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`${name} is missing`);
  return process.argv[at + 1];
}

function Check(condition, message) {
  if (!condition) throw new Error(message);
}

// The table's column of that heading, as the rows stand now.
async function Column(page, heading) {
  return page.evaluate((heading) => {
    const table = document.getElementById("runs");
    const headings = Array.from(table.tHead.rows[0].cells).map((cell) => cell.textContent.trim());
    const column = headings.findIndex((text) => text.replace(/[\u25B2\u25BC]/g, "").trim() === heading);
    if (column < 0) return null;
    return Array.from(table.tBodies[0].rows).map((row) => row.cells[column].textContent.trim());
  }, heading);
}

async function SortBy(page, heading) {
  // The arrow a sorted column shows is part of the button's name, so match its start.
  const escaped = heading.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  await page.locator("#runs thead button", { hasText: new RegExp(`^${escaped}`) }).click();
}

function InOrder(values, compare) {
  for (let i = 1; i < values.length; ++i) if (compare(values[i - 1], values[i]) > 0) return false;
  return true;
}

async function Main() {
  const site = path.resolve(Argument("--site"));
  const runs = Number(Argument("--runs"));
  const exercise = Argument("--exercise");
  const browser = await LaunchChromium(Argument("--chromium"));
  try {
    const page = await browser.newPage();
    const outside = [];
    const siteAddress = pathToFileURL(site).href + "/";
    page.on("request", (request) => {
      if (!request.url().startsWith(siteAddress) && !request.url().startsWith("data:")) outside.push(request.url());
    });
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(siteAddress + "index.html", { waitUntil: "load" });

    const misses = await Column(page, "Miss (NM)");
    Check(misses !== null, "the table has no column 'Miss (NM)'");
    Check(misses.length === runs, `the table has ${misses.length} rows, not ${runs}`);
    const byNumber = (a, b) => parseFloat(a) - parseFloat(b);
    // With two different distances, one of the two orders below differs from the page's own.
    Check(new Set(misses).size > 1, "every run has the same miss distance: a sort cannot be seen to work");

    await SortBy(page, "Miss (NM)");
    const ascending = await Column(page, "Miss (NM)");
    Check(InOrder(ascending, byNumber), `sorted by miss, the rows are ${ascending.join(", ")}`);
    Check([...ascending].sort().join() === [...misses].sort().join(), "sorting lost or changed rows");
    await SortBy(page, "Miss (NM)");
    const descending = await Column(page, "Miss (NM)");
    Check(InOrder(descending, (a, b) => byNumber(b, a)), `sorted again, the rows are ${descending.join(", ")}`);
    // Whole rows move: each student keeps that student's distance.
    const pairs = async () => {
      const students = await Column(page, "Student");
      const distances = await Column(page, "Miss (NM)");
      return students.map((s, i) => `${s}=${distances[i]}`).sort().join();
    };
    const pairsNow = await pairs();
    await SortBy(page, "Student");
    const students = await Column(page, "Student");
    Check(InOrder(students, (a, b) => a.toLowerCase().localeCompare(b.toLowerCase())),
          `sorted by student, the rows are ${students.join(", ")}`);
    Check((await pairs()) === pairsNow, "sorting split a row's cells");

    const titles = await Column(page, "Exercise");
    Check(titles.every((title) => title === exercise), `the rows name the exercises ${titles.join(", ")}`);

    // Every image on the page has loaded.
    const images = await page.evaluate(() =>
      Array.from(document.images).map((image) => ({ src: image.getAttribute("src"),
                                                     ok: image.complete && image.naturalWidth > 0 })));
    Check(images.length > 0, "the page shows no image");
    for (const image of images) Check(image.ok, `the image ${image.src} did not load`);

    // Every run's debrief map opens as an SVG document.
    const maps = await page.evaluate(() =>
      Array.from(document.querySelectorAll("#runs a")).map((link) => link.href));
    Check(maps.length === runs, `${maps.length} debrief maps are linked, not ${runs}`);
    for (const map of maps) {
      const view = await browser.newPage();
      const response = await view.goto(map);
      Check(response === null || response.ok(), `${map} did not open`);
      const root = await view.evaluate(() => document.documentElement.namespaceURI + " " +
                                             document.documentElement.localName);
      Check(root === "http://www.w3.org/2000/svg svg", `${map} opened as ${root}, not as SVG`);
      await view.close();
    }
    Check(errors.length === 0, `the page raised: ${errors.join("; ")}`);
    Check(outside.length === 0, `the page asked for addresses outside its folder: ${outside.join(", ")}`);
    console.log(`debrief page: ${runs} rows sorted by miss and student, ${images.length} images, ` +
                `${maps.length} maps: ok`);
  } finally {
    await browser.close();
  }
}

Main().catch((error) => {
  console.error(`FAIL: ${error.message}`);
  process.exit(1);
});
