// What the fuzz targets share: a check that stops the run with the broken rule named.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/shown_text.h"

// Stops the fuzzer with the rule that failed and the value that broke it; the
// fuzzer then writes the input that did it beside itself.
inline void FuzzCheck(bool holds, const char* rule, const std::string& shown = "") {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s %s\n", rule, ShownText(shown).c_str());
  std::abort();
}
