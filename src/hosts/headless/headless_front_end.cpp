// The headless front end: reads the script, runs the program on the headless host, writes the dumps.
#include "hosts/headless/headless_front_end.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "console/files.h"
#include "console/shown_text.h"
#include "flow/driver.h"
#include "flow/exercise_choice.h"
#include "hosts/scripted/headless_host.h"
#include "hosts/headless/png.h"
#include "hosts/scripted/script.h"
#include "console/text_dump.h"
#include "recording/recording_host.h"

namespace {

// Commands are read and parsed in full before the program starts, then moved into a HeadlessHost
// whose callback hands each capture to CaptureScriptScreen. Problems travel as strings, "" meaning
// none, and RunHeadless turns the first it meets into a line on stderr and status 2. The limit
// holds for script files and standard input alike; ReadScript's message spells out 16 MB, so
// change both together.
constexpr std::size_t scriptSizeLimit = 16 * 1024 * 1024;


std::string WriteText(const Screen& screen, const std::string& file) {
  const std::string dump = TextDump(screen);
  std::string error;
  if (file == "-") {
    // WriteAll goes to the descriptor, past stdio's buffer; without the flush, text printed
    // earlier could come out after the dump.
    std::fflush(stdout);
    if (!WriteAll(STDOUT_FILENO, dump, error)) return "cannot write standard output: " + error;
    return "";
  }
  if (!WriteWholeFile(file, dump, error)) return error;
  return "";
}

}  // namespace

std::string CaptureScriptScreen(const ScriptCommand& command, const Screen& screen, ShownAspect aspect) {
  if (command.kind == ScriptCommand::Kind::Text) return WriteText(screen, command.file);
  // The PNG writers' results are not looked at, so an error left empty is what tells the caller
  // the file was written.
  std::string error;
  if (command.kind == ScriptCommand::Kind::Picture) {
    WriteShownPng(screen, aspect, command.file, error);
  } else {
    WritePng(screen, command.file, error);
  }
  return error;
}

namespace {

// The whole script file; false with the problem in error.
bool ReadScript(const std::string& path, std::string& text, std::string& error) {
  const bool fromInput = path == "-";
  const std::string name = fromInput ? "standard input" : ShownText(path);
  std::string reason;
  const FileRead read = fromInput ? ReadDescriptorBounded(STDIN_FILENO, scriptSizeLimit, text, reason)
                                  : ReadFileBounded(path, scriptSizeLimit, text, reason);
  if (read == FileRead::TooLarge) {
    error = "script " + name + " is larger than 16 MB";
    return false;
  }
  if (read == FileRead::Failed) {
    error = "cannot read script " + name + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace

bool ReadScriptCommands(const std::string& scriptPath, std::vector<ScriptCommand>& commands, std::string& error) {
  std::string text;
  // Parsing is skipped when the read fails, so error keeps the read problem.
  return ReadScript(scriptPath, text, error) && ParseScript(text, commands, error);
}

int RunHeadless(const std::string& scriptPath, double clockStart, const std::string& recordPath, ShownAspect aspect) {
  std::string error;
  std::vector<ScriptCommand> commands;
  if (!ReadScriptCommands(scriptPath, commands, error)) {
    std::fprintf(stderr, "zek: %s\n", error.c_str());
    return 2;
  }

  RecordingFile recording;
  // Opened only once the script has parsed, so a bad script leaves an existing recording
  // untouched.
  if (!recordPath.empty() && !recording.Open(recordPath, error)) {
    std::fprintf(stderr, "zek: %s\n", error.c_str());
    return 2;
  }
  HeadlessHost host(std::move(commands), clockStart,
                    [aspect](const ScriptCommand& command, const Screen& screen, double) {
                      return CaptureScriptScreen(command, screen, aspect);
                    });
  // The script's first keys choose among the exercises of a folder, if any.
  const bool chosen = ChooseExerciseBeforeSession(host);
  if (chosen && recordPath.empty()) {
    RunProgramOn(host);
  } else if (chosen) {
    // The writer comes in only here, after the choice, so the keys spent on the list are not
    // handed to it.
    RunRecordedProgramOn(host, recording.Writer());
  } else {
    recording.RemoveIfEmpty();  // the script ended on the list: no session to replay
  }
  // Looked at only after the run has ended; if a capture and the recording both failed, just the
  // capture is reported.
  if (!host.CaptureError().empty()) {
    std::fprintf(stderr, "zek: %s\n", host.CaptureError().c_str());
    return 2;
  }
  if (!recording.WriteError().empty()) {
    std::fprintf(stderr, "zek: %s\n", recording.WriteError().c_str());
    return 2;
  }
  return 0;
}
