// Prints a script of the page made small for the browser: terser's compressor
// and its renaming of local names (global and property names are kept, since
// the page's scripts and zek.js share them).
//   node minify_js.js FILE
"use strict";
const fs = require("fs");
const { minify } = require("terser");

async function Main() {
  if (process.argv.length !== 3) {
    console.error("usage: minify_js.js FILE");
    process.exit(2);
  }
  const file = process.argv[2];
  const result = await minify(fs.readFileSync(file, "utf8"), { compress: true, mangle: true });
  if (typeof result.code !== "string") throw new Error(`${file}: terser gave no code`);
  process.stdout.write(result.code + "\n");
}

Main().catch((error) => {
  console.error(`minify_js: ${process.argv[2]}: ${error.message}`);
  process.exit(1);
});
