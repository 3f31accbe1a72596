// The page host: waits sleep on the page until a key or the deadline, frames go to the canvas.
#include "hosts/web/web_host.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "exercise/session_inputs.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/page_recording.h"

namespace {

// A program that keeps polling with its deadline already passed still lets the
// browser draw and deliver keys this often.
constexpr double longestStretchWithoutYield = 0.05;  // seconds

// The page's name for what a wait wants, for its on-screen keys.
const char* KeysWantedName(KeysWanted keys) {
  switch (keys) {
    case KeysWanted::Number: return "number";
    case KeysWanted::Text: return "text";
    case KeysWanted::Flight: return "flight";
    case KeysWanted::None: return "none";
    case KeysWanted::Any: break;
  }
  return "key";
}

}  // namespace

void ConvertToCanvasFrame(const Screen& screen, CanvasFrame& frame) {
  std::uint32_t palette[16];
  for (int colour = 0; colour < 16; ++colour) palette[colour] = PaletteRgb(colour);
  std::uint8_t* out = frame.data();
  for (int row = 0; row < screenHeight; ++row) {
    for (int column = 0; column < screenWidth; ++column) {
      const std::uint32_t rgb = palette[screen.pixels[row][column] & 15];
      *out++ = static_cast<std::uint8_t>(rgb >> 16);
      *out++ = static_cast<std::uint8_t>(rgb >> 8);
      *out++ = static_cast<std::uint8_t>(rgb);
      *out++ = 255;
    }
  }
}

double WebHost::Now() { return PageClock(); }

bool WebHost::TakePageKeys() {
  bool any = false;
  std::string key;
  while (PageTakeKey(key)) {
    if (keyHandler_) {
      const auto handler = keyHandler_;  // the handler may hand the keys back meanwhile
      if (handler(key)) any = true;
      continue;
    }
    PushKey(key);
    any = true;
  }
  return any;
}

void WebHost::SendKeysTo(std::function<bool(const std::string& key)> handler) {
  keyHandler_ = std::move(handler);
  if (keyHandler_) followStudentField_ = false;
}

void WebHost::ShowPlayerBar(std::function<PlayerBar()> bar) {
  bar_ = std::move(bar);
  barShown_ = false;
}

void WebHost::ShowBar() {
  if (!bar_) return;
  const PlayerBar bar = bar_();
  if (barShown_ && bar == shownBar_) return;
  std::string runs;
  for (const auto& [from, to] : bar.runs) {
    if (!runs.empty()) runs += ' ';
    runs += std::to_string(from) + "-" + std::to_string(to);
  }
  PagePlayerBar(bar.text, bar.position, runs);
  shownBar_ = bar;
  barShown_ = true;
}

void WebHost::Wait(const WaitRequest& request) {
  // While a replay plays, the trainer takes no keys: the on-screen keys offer none.
  const KeysWanted wanted = keyHandler_ ? KeysWanted::None : request.keys;
  if (!keysTold_ || wanted != keysShown_) {
    PageAwaiting(KeysWantedName(wanted));
    keysShown_ = wanted;
    keysTold_ = true;
  }
  ShowBar();
  WaitOnPage(request);
  ShowBar();
  if (!followStudentField_) return;
  const std::string student = PageStudentName();
  if (student != Session().student) Session().student = student;
}

void WebHost::WaitOnPage(const WaitRequest& request) {
  if (TakePageKeys()) return;
  const double now = Now();
  const double deadline = std::isnan(request.deadline) ? std::numeric_limits<double>::infinity()
                                                       : request.deadline;
  if (deadline <= now) {
    // A poll: nothing to sleep for, but the page must not freeze under it.
    if (now - lastYield_ >= longestStretchWithoutYield) {
      PageYield();
      lastYield_ = Now();
      TakePageKeys();
    }
    return;
  }
  const double milliseconds = std::isinf(deadline) ? deadline : (deadline - now) * 1000.0;
  PageSleep(milliseconds, request.showCursor ? BlinkCursor::Yes : BlinkCursor::No, request.cursorRow,
            request.cursorColumn);
  lastYield_ = Now();
  TakePageKeys();
}

void WebHost::Present(const Screen& screen) {
  ConvertToCanvasFrame(screen, frame_);
  PagePresent(frame_.data());
}
