// A host for the console's own tests: a virtual clock, keys that arrive at set
// times, and a record of every wait and every Present.
#pragma once

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/host.h"

class FakeHost : public Host {
 public:
  double now = 0;
  // Keys typed while the program waits: each arrives at its time, one per wait.
  std::deque<std::pair<double, std::string>> arriving;
  // When set, every wait sleeps this long whatever its deadline (a host that
  // oversleeps); a key due meanwhile still arrives.
  double oversleep = 0;

  std::vector<WaitRequest> waits;
  int presents = 0;

  void TypeAt(double time, std::string key) { arriving.emplace_back(time, std::move(key)); }
  void TypeEach(double time, const std::string& keys) {
    for (char k : keys) TypeAt(time, std::string(1, k));
  }

  double Now() override { return now; }

  void Wait(const WaitRequest& request) override {
    waits.push_back(request);
    double until = oversleep > 0 ? now + oversleep : request.deadline;
    if (!arriving.empty() && arriving.front().first <= until) {
      now = std::max(now, arriving.front().first);
      PushKey(arriving.front().second);
      arriving.pop_front();
      return;
    }
    // Nothing left that could end a wait for a key only: the test is over.
    if (!std::isfinite(until)) throw ProgramEnded{};
    now = std::max(now, until);
  }

  void Present(const Screen&) override { ++presents; }
};

// Each test starts a fresh console on its own fake host.
#include <gtest/gtest.h>

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OverrideRandom({});
    StartConsole(host);
  }
  void TearDown() override { OverrideRandom({}); }

  // Row of the character grid, 80 characters, blanks for empty cells.
  static std::string Row(int row) {
    std::string text;
    for (int column = 0; column < textColumns; ++column) {
      const char c = CurrentScreen().cells[row - 1][column];
      text += c ? c : ' ';
    }
    return text;
  }
  // The start of a row without its trailing blanks.
  static std::string RowText(int row) {
    std::string text = Row(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  FakeHost host;
};
