// What the page tells a class server live: the state of the run under way and the aircraft's positions.
#pragma once

#include "flow/run_watch.h"

// Hands every run's start, each tick's position and its end to the page's
// class link (web/class_link.js), which sends them on when the page is in a
// class; elsewhere the page ignores them. Reads only: the program runs the same.
class PageClassWatch : public RunWatcher {
 public:
  void RunStarted(const RunRecord& run) override;
  void RunTicked(const RunRecord& run) override;
  void RunReported(const RunRecord& run) override;
  void RunEnded(const RunRecord& run) override;
};
