// How a run ended, in words, and how it scored.
#include "exercise/run_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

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

double ReportedMiss(const RunRecord& run) {
  // A run that ended without its report has no miss to judge: it fails and scores 0.
  if (!EndedWithReport(run.ending)) return std::numeric_limits<double>::quiet_NaN();
  const double miss = run.missDistance;
  if (!std::isfinite(miss)) return miss;
  // The report's figures, read back: what the student saw is what is judged.
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", miss);
  return std::strtod(text, nullptr);
}

double ScaledScore(const RunRecord& run) {
  const double miss = ReportedMiss(run);
  if (!(miss >= 0) || !std::isfinite(miss)) return 0;
  return std::max(0.0, 1.0 - miss / scoreRadiusNm);
}

std::optional<bool> RunPassed(const RunRecord& run) {
  if (!run.passNm) return std::nullopt;
  const double miss = ReportedMiss(run);
  // Both as floats, the pass distance's own precision: a miss reported as
  // 0.12 passes pass_nm = 0.12, whose float lies a little below the decimal.
  return std::isfinite(miss) && static_cast<float>(miss) <= *run.passNm;
}

std::string PassFailText(const RunRecord& run) {
  const std::optional<bool> passed = RunPassed(run);
  if (!passed) return "";
  return *passed ? "pass" : "fail";
}

std::string ScoreText(double score) {
  if (!(score >= 0)) score = 0;
  if (score > 1) score = 1;
  char text[32];
  // Hundredths of a mile are thousandths of the score: rounding at the
  // fourth decimal keeps 1 - 2.53 / 10 from showing as 0.746999.
  std::snprintf(text, sizeof text, "%.3f", std::nearbyint(score * 1000) / 1000);
  return text;
}
