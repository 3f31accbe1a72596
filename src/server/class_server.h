// zek --serve: the classroom's server. Students fly the web page and stream
// their recordings to it; the instructor watches the class live on the board.
#pragma once

#include <string>
#include <vector>

// Where the server listens when --listen is not given: every IPv4 address of
// the machine (the classroom's network among them) on port 8038.
constexpr const char* defaultListen = "0.0.0.0:8038";

struct ServeOptions {
  std::string folder;                  // the class folder
  std::vector<std::string> exercises;  // exercise files, in the order given
  std::string listen = defaultListen;  // ADDRESS:PORT, [IPv6]:PORT; port 0 picks a free one
  std::string page;                    // the built web page's folder ("" the installed one)
};

// Runs the server until SIGINT or SIGTERM; 0 after a clean stop, 2 (with one
// line on standard error) when it cannot start.
int RunClassServer(const ServeOptions& options);

// zek --debrief OUTDIR with class folders among the arguments: their stored
// recordings are replayed with the recording files and folders named beside them.
// jobs as for RunClassDebrief.
int RunClassDebriefWithClasses(const std::string& outdir, const std::vector<std::string>& arguments, int jobs = 0);
