// The headless front end: a script, a virtual clock, PNG and text dumps.
#pragma once

#include <string>
#include <vector>

#include "console/shown_picture.h"

// Runs the whole program on the script read from scriptPath ("-": standard input)
// with the virtual clock starting at clockStart; returns the exit status. With
// recordPath (not "") the session is recorded into that file as it goes. The
// script's picture command draws the screen at the given proportions.
int RunHeadless(const std::string& scriptPath, double clockStart, const std::string& recordPath = "",
                ShownAspect aspect = ShownAspect::Round);

struct Screen;
struct ScriptCommand;

// Reads and checks a whole script ("-": standard input); false with the
// problem in error ("script line N: ...", "cannot read script FILE: ...").
bool ReadScriptCommands(const std::string& scriptPath, std::vector<ScriptCommand>& commands, std::string& error);

// What a screen, picture or text command of a script writes; "" when written,
// else what went wrong.
std::string CaptureScriptScreen(const ScriptCommand& command, const Screen& screen, ShownAspect aspect);
