// The window's size when it opens, and the size and full-screen state it remembers between sessions.
#pragma once

#include <optional>
#include <string>

#include "console/shown_picture.h"

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// What the window remembers: its last size in a window (for each of the two
// proportions, since a size is chosen for one), and whether it was full screen.
struct WindowSettings {
  std::optional<WindowSize> round;        // ShownAspect::Round
  std::optional<WindowSize> fourByThree;  // ShownAspect::FourByThree
  bool fullscreen = false;
};

std::optional<WindowSize>& RememberedSize(WindowSettings& settings, ShownAspect aspect);

// The settings file: zek/window.conf in $XDG_CONFIG_HOME, or in ~/.config when
// that is unset, empty or not an absolute path; "" when neither can be found.
std::string WindowSettingsPath();

// The settings a file holds. A missing, unreadable or oversized file, and any
// line that is not "key = value" with a known key and a sound value, count as
// not remembered: the window then opens as it would the first time.
WindowSettings ReadWindowSettings(const std::string& path);
// The settings as the file's text, and read back from such a text.
std::string WindowSettingsText(const WindowSettings& settings);
WindowSettings WindowSettingsFromText(const std::string& text);
// Writes the file whole (a new file renamed over the old one), making its folder
// when missing. False, with the reason, when it cannot.
bool WriteWindowSettings(const std::string& path, const WindowSettings& settings, std::string& error);

// The window manager's frame around the window, in pixels.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The size the window opens at on a work area of areaWidth × areaHeight with a
// frame around it: the remembered size when it fits, or else the largest size
// at the picture's proportions that fits, but never below the smallest window
// (the picture at its own width).
WindowSize OpeningSize(int areaWidth, int areaHeight, const FrameExtents& frame, ShownAspect aspect,
                       const std::optional<WindowSize>& remembered);
