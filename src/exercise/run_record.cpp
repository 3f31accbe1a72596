// How a run ended, in words.
#include "exercise/run_record.h"

const char* RunEndingText(RunEnding ending) {
  switch (ending) {
    case RunEnding::PassedFix: return "passed the fix";
    case RunEnding::Escape: return "ESC";
    case RunEnding::BeyondLimit: return "beyond 450 NM";
  }
  return "ESC";
}
