// The window's keyboard events as the console's key texts, and the keys that only toggle full screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hosts/sdl/key_translation.h"

namespace {

// Builds SDL events by hand and checks what TranslateKeyEvent makes of them, so no window or
// SDL_Init is needed. KeyDown makes key presses and Typed makes text input, both from a zeroed
// event, while Ext spells the two-byte text expected for a key without a character. The first test
// runs a table of such events and compares both the key texts and the full-screen flag. The second
// feeds in events that must give no key, and a text buffer without an end.
SDL_Event KeyDown(SDL_Keycode key, SDL_Scancode scan, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scan;
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event Typed(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // At most one byte less than the buffer is copied, so the last byte keeps its zero from the
  // initialisation and the text is terminated even if it was cut.
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  return event;
}

// The braces build the string from its two characters, so the leading zero byte counts: Ext(72)
// has size 2. Built from a C string it would end at that zero and be empty.
std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// One row of the table: the event, the key texts it must give in order, and whether it must toggle
// full screen. An empty list means that the event gives no key.
struct KeyCase {
  const char* what;
  SDL_Event event;
  std::vector<std::string> keys;
  bool toggles;
};

// A printable key arrives twice, as a press and as text, and only the text may count, or each
// letter would be doubled. The keypad follows the same rule: 8 gives Ext(72) with NumLock off, but
// nothing with KMOD_NUM, because its digit comes as text. Alt turns Enter from "\r" into a toggle,
// and a repeat of that press gives neither.
TEST(SdlKeys, EventsTranslateToKeyTextsInTypingOrder) {
  const std::vector<KeyCase> cases = {
      {"letter", Typed("a"), {"a"}, false},
      {"shifted letter", Typed("A"), {"A"}, false},
      {"blank", Typed(" "), {" "}, false},
      {"tilde, last printable", Typed("~"), {"~"}, false},
      {"two characters at once", Typed("12"), {"1", "2"}, false},
      {"non-ASCII letter", Typed("\xC3\xA9"), {}, false},
      {"printable around non-ASCII", Typed("a\xE2\x82\xAC" "b"), {"a", "b"}, false},
      {"DEL character", Typed("\x7f"), {}, false},
      {"a letter's key press itself", KeyDown(SDLK_a, SDL_SCANCODE_A), {}, false},
      {"Enter", KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN), {"\r"}, false},
      {"keypad Enter", KeyDown(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), {"\r"}, false},
      {"Ctrl+Enter is still Enter", KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL), {"\r"}, false},
      {"Escape", KeyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), {"\x1b"}, false},
      {"Backspace", KeyDown(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), {"\b"}, false},
      {"Tab", KeyDown(SDLK_TAB, SDL_SCANCODE_TAB), {"\t"}, false},
      {"Up", KeyDown(SDLK_UP, SDL_SCANCODE_UP), {Ext(72)}, false},
      {"Down", KeyDown(SDLK_DOWN, SDL_SCANCODE_DOWN), {Ext(80)}, false},
      {"Left", KeyDown(SDLK_LEFT, SDL_SCANCODE_LEFT), {Ext(75)}, false},
      {"Right", KeyDown(SDLK_RIGHT, SDL_SCANCODE_RIGHT), {Ext(77)}, false},
      {"Home", KeyDown(SDLK_HOME, SDL_SCANCODE_HOME), {Ext(71)}, false},
      {"End", KeyDown(SDLK_END, SDL_SCANCODE_END), {Ext(79)}, false},
      {"Page Up", KeyDown(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP), {Ext(73)}, false},
      {"Page Down", KeyDown(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN), {Ext(81)}, false},
      {"Insert", KeyDown(SDLK_INSERT, SDL_SCANCODE_INSERT), {Ext(82)}, false},
      {"Delete", KeyDown(SDLK_DELETE, SDL_SCANCODE_DELETE), {Ext(83)}, false},
      {"F1", KeyDown(SDLK_F1, SDL_SCANCODE_F1), {Ext(59)}, false},
      {"F5", KeyDown(SDLK_F5, SDL_SCANCODE_F5), {Ext(63)}, false},
      {"F10", KeyDown(SDLK_F10, SDL_SCANCODE_F10), {Ext(68)}, false},
      {"held Up repeats", KeyDown(SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, 1), {Ext(72)}, false},
      {"keypad 8, NumLock off", KeyDown(SDLK_KP_8, SDL_SCANCODE_KP_8), {Ext(72)}, false},
      {"keypad 7, NumLock off", KeyDown(SDLK_KP_7, SDL_SCANCODE_KP_7), {Ext(71)}, false},
      {"keypad 3, NumLock off", KeyDown(SDLK_KP_3, SDL_SCANCODE_KP_3), {Ext(81)}, false},
      {"keypad 0, NumLock off", KeyDown(SDLK_KP_0, SDL_SCANCODE_KP_0), {Ext(82)}, false},
      {"keypad point, NumLock off", KeyDown(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD), {Ext(83)}, false},
      {"keypad 8, NumLock on: its digit comes as text", KeyDown(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), {}, false},
      {"keypad 5 has no extended meaning", KeyDown(SDLK_KP_5, SDL_SCANCODE_KP_5), {}, false},
      {"Shift alone", KeyDown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), {}, false},
      {"Alt alone", KeyDown(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), {}, false},
      {"Ctrl alone", KeyDown(SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL), {}, false},
      {"F12 means nothing", KeyDown(SDLK_F12, SDL_SCANCODE_F12), {}, false},
      {"F11", KeyDown(SDLK_F11, SDL_SCANCODE_F11), {}, true},
      {"Alt+Enter", KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), {}, true},
      {"AltGr+keypad Enter", KeyDown(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT), {}, true},
      {"Alt+Enter held: no flicker, no key", KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 1), {}, false},
  };
  // Both results are checked for each row, so a toggling key that also leaked a key text would
  // fail. The row's label in the message tells which event was wrong.
  for (const KeyCase& c : cases) {
    const KeyTranslation got = TranslateKeyEvent(c.event);
    EXPECT_EQ(got.keys, c.keys) << c.what;
    EXPECT_EQ(got.toggleFullScreen, c.toggles) << c.what;
  }
}

TEST(SdlKeys, OtherEventsAndUnterminatedTextGiveNothingWrong) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  EXPECT_TRUE(TranslateKeyEvent(motion).keys.empty());

  SDL_Event release = KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
  // Only the type differs from the Enter press that gives "\r" in the table above, so an empty
  // result shows that the release itself is ignored.
  release.type = SDL_KEYUP;
  EXPECT_TRUE(TranslateKeyEvent(release).keys.empty());

  // A text buffer filled to the brim without its terminating zero is read no further than its size.
  SDL_Event full{};
  full.type = SDL_TEXTINPUT;
  std::memset(full.text.text, 'x', sizeof full.text.text);
  const KeyTranslation got = TranslateKeyEvent(full);
  // Each 'x' gives one key, so the count equals the buffer's size exactly: fewer would mean lost
  // characters, more a read past the end.
  EXPECT_EQ(got.keys.size(), sizeof full.text.text);
}

}  // namespace
