// How a run ended, in words.
#include "exercise/run_record.h"

const char* RunEndingText(RunEnding ending) {
  switch (ending) {
    case RunEnding::PassedFix: return "passed the fix";
    case RunEnding::Escape: return "ESC";
    case RunEnding::BeyondLimit: return "beyond 450 NM";
    case RunEnding::WindowClosed: return "window closed";
    case RunEnding::Unfinished: return "unfinished";
  }
  return "ESC";
}

bool EndedWithReport(RunEnding ending) {
  return ending == RunEnding::PassedFix || ending == RunEnding::Escape || ending == RunEnding::BeyondLimit;
}
