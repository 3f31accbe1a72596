// Fuzz target: the key script reader, fed any text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "hosts/scripted/script.h"

// Parses the input as a key script and checks the outcome. A refused script must give a message
// that starts with its line and must leave the command list empty; an accepted one is walked
// command by command, each kind against its own rule, while the waits are summed for a last check
// against the script's bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptCommand> commands;
  std::string error;
  if (!ParseScript(text, commands, error)) {
    FuzzCheck(error.rfind("script line ", 0) == 0, "an error names its line:", error);
    FuzzCheck(!HasControlCharacter(error), "an error quotes no raw control character:", error);
    FuzzCheck(commands.empty(), "a refused script gives no commands");
    return 0;
  }
  double waited = 0;
  int lastLine = 0;
  for (const ScriptCommand& command : commands) {
    // Starting from 0, this asks for line numbers from 1 up and for at most one command on a line.
    FuzzCheck(command.line > lastLine, "commands come in line order");
    lastLine = command.line;
    switch (command.kind) {
      case ScriptCommand::Kind::Type:
      case ScriptCommand::Kind::Key:
        for (const std::string& key : command.keys) {
          // One ordinary key, or character 0 and a scan code: what the console queues.
          const bool ordinary = key.size() == 1 && key[0] != '\0';
          // A character 0 needs a second byte other than 0: alone it fits neither form, and
          // neither does a pair of zeros.
          const bool extended = key.size() == 2 && key[0] == '\0' && key[1] != '\0';
          FuzzCheck(ordinary || extended, "a key is one character or an extended key:", key);
        }
        break;
      case ScriptCommand::Kind::Wait:
        FuzzCheck(std::isfinite(command.seconds) && command.seconds >= 0, "a wait is finite and >= 0");
        waited += command.seconds;
        break;
      case ScriptCommand::Kind::Screen:
      case ScriptCommand::Kind::Picture:
      case ScriptCommand::Kind::Text:
        FuzzCheck(!command.file.empty() && !HasControlCharacter(command.file),
                  "a file name is not empty and holds no control character:", command.file);
        break;
      case ScriptCommand::Kind::Quit:
        break;
    }
  }
  // The bound is on the sum, so many short waits count as much as one long wait.
  FuzzCheck(waited <= scriptWaitLimit, "the waits of a script stay within the bound");
  return 0;
}
