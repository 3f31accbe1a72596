// What a keyboard event of the window means to the trainer: key texts for the console, or a window action.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

struct KeyTranslation {
  // In typing order: one printable character, "\r" ESC BACKSPACE TAB as their
  // codes, or character 0 plus a PC scan code for an extended key.
  std::vector<std::string> keys;
  // F11 or Alt+Enter: the window goes to or leaves full screen; no key.
  bool toggleFullScreen = false;
};

// Called by the window's wait for every event; anything that is not a key or
// typed text translates to nothing. Pure: needs no display.
KeyTranslation TranslateKeyEvent(const SDL_Event& event);
