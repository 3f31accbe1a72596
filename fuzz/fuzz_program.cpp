// Fuzz target: the whole program on the headless host, driven by any script, with bounded virtual time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "exercise/session_inputs.h"
#include "flow/driver.h"
#include "fuzz_check.h"
#include "hosts/scripted/headless_host.h"
#include "hosts/scripted/script.h"

namespace {

// Enough for a few runs; more only slows each execution down.
constexpr double fuzzWaitLimit = 1800;
constexpr std::size_t fuzzKeyLimit = 4000;

// The session's start, from comment lines the script reader skips: "#q" for the
// quick start, "#clock SECONDS" for the clock at start.
void ReadStart(std::string_view text, bool& quickStart, double& clockStart) {
  quickStart = text.rfind("#q", 0) == 0 || text.find("\n#q") != std::string_view::npos;
  const std::size_t at = text.find("#clock ");
  if (at != std::string_view::npos) {
    double seconds = 0;
    std::string_view value = text.substr(at + 7);
    value = value.substr(0, value.find_first_of("\r\n"));
    if (ParseClockStart(value, seconds)) clockStart = seconds;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptCommand> script;
  std::string error;
  if (!ParseScript(text, script, error)) return 0;
  double waited = 0;
  std::size_t keys = 0;
  for (const ScriptCommand& command : script) {
    waited += command.seconds;
    keys += command.keys.size();
  }
  if (waited > fuzzWaitLimit || keys > fuzzKeyLimit) return -1;  // not worth keeping

  bool quickStart = false;
  double clockStart = 43200;
  ReadStart(text, quickStart, clockStart);
  SetCommandLineText(quickStart ? "q" : "");
  Session().date = "2026-01-01";
  int captures = 0;
  HeadlessHost host(std::move(script), clockStart, [&](const ScriptCommand&, const Screen&, double) {
    ++captures;
    FuzzCheck(ScreenMode() == 0 || ScreenMode() == 9, "the screen mode is 0 or 9");
    return std::string();
  });
  RunProgramOn(host);
  FuzzCheck(ScreenMode() == 0 || ScreenMode() == 9, "the screen mode is 0 or 9");
  FuzzCheck(host.Now() >= clockStart, "the clock never goes back");
  return 0;
}
