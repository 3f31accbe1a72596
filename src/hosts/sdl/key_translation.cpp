// Keyboard events of the window turned into the console's key texts.
#include "hosts/sdl/key_translation.h"

#include "console/key_codes.h"

namespace {


// The keypad's digits and point when NumLock is off act as the keys printed
// under them; with NumLock on they type their characters through text input.
int KeypadScan(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_KP_7: return scanHome;
    case SDL_SCANCODE_KP_8: return scanUp;
    case SDL_SCANCODE_KP_9: return scanPageUp;
    case SDL_SCANCODE_KP_4: return scanLeft;
    case SDL_SCANCODE_KP_6: return scanRight;
    case SDL_SCANCODE_KP_1: return scanEnd;
    case SDL_SCANCODE_KP_2: return scanDown;
    case SDL_SCANCODE_KP_3: return scanPageDown;
    case SDL_SCANCODE_KP_0: return scanInsert;
    case SDL_SCANCODE_KP_PERIOD: return scanDelete;
    default: return 0;
  }
}

int ExtendedScan(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return scanUp;
    case SDLK_DOWN: return scanDown;
    case SDLK_LEFT: return scanLeft;
    case SDLK_RIGHT: return scanRight;
    case SDLK_HOME: return scanHome;
    case SDLK_END: return scanEnd;
    case SDLK_PAGEUP: return scanPageUp;
    case SDLK_PAGEDOWN: return scanPageDown;
    case SDLK_INSERT: return scanInsert;
    case SDLK_DELETE: return scanDelete;
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return scanF1 + static_cast<int>(key - SDLK_F1);
  return 0;
}

KeyTranslation TranslateKeyDown(const SDL_KeyboardEvent& press) {
  KeyTranslation result;
  const SDL_Keycode key = press.keysym.sym;
  const bool enter = key == SDLK_RETURN || key == SDLK_RETURN2 || key == SDLK_KP_ENTER ||
                     press.keysym.scancode == SDL_SCANCODE_KP_ENTER;
  if (key == SDLK_F11 || (enter && (press.keysym.mod & KMOD_ALT) != 0)) {
    // Holding the keys down must not flip the window back and forth.
    result.toggleFullScreen = press.repeat == 0;
    return result;
  }
  if (enter) {
    result.keys.push_back("\r");
  } else if (key == SDLK_ESCAPE) {
    result.keys.push_back("\x1b");
  } else if (key == SDLK_BACKSPACE) {
    result.keys.push_back("\b");
  } else if (key == SDLK_TAB) {
    result.keys.push_back("\t");
  } else if (const int keypad = KeypadScan(press.keysym.scancode); keypad != 0) {
    if ((press.keysym.mod & KMOD_NUM) == 0) result.keys.push_back(ExtendedKey(static_cast<unsigned char>(keypad)));
  } else if (const int scan = ExtendedScan(key); scan != 0) {
    result.keys.push_back(ExtendedKey(static_cast<unsigned char>(scan)));
  }
  return result;
}

}  // namespace

KeyTranslation TranslateKeyEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) return TranslateKeyDown(event.key);
  KeyTranslation result;
  if (event.type != SDL_TEXTINPUT) return result;
  // Text comes as UTF-8; only the printable ASCII characters are keys of the
  // trainer, so every byte of a multi-byte character is left out.
  for (const char* c = event.text.text; *c != '\0' && c < event.text.text + sizeof event.text.text; ++c) {
    const auto code = static_cast<unsigned char>(*c);
    if (code >= 32 && code <= 126) result.keys.push_back(std::string(1, *c));
  }
  return result;
}
