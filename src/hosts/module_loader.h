// zek's modules: parts of the program with libraries of their own (the window's SDL and Xlib, the
// classroom's HTTP, TLS, SQLite and zip), loaded only by the options that need them, so that every
// other start loads none of those libraries.
#pragma once

// One of zek's modules: its file and how a refusal names it.
struct ZekModule {
  const char* file;  // "zek-window.so"
  const char* kind;  // "window module", in the line that says it is missing
  const char* hint;  // "" or "; ..." after that line
  bool bindNow;      // every symbol bound at loading, so a module that does not fit is refused then
};

// The entry point of that name in the module, which is looked for beside the running executable (the
// build tree) and in ../lib/zek from its folder (an installed PREFIX/bin/zek finds PREFIX/lib/zek),
// loaded on first use and kept to the end. Null when it cannot be had, with one line on standard
// error: "zek: cannot ACTION: " and the problem.
void* ZekModuleEntry(const ZekModule& module, const char* action, const char* entryPoint);
