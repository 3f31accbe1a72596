// The window's opening size, and its remembered size and full-screen state in the XDG config folder.
#include "hosts/sdl/window_settings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hosts/sdl/picture_layout.h"

namespace {

// Keeps the window's size for each of the two proportions, and its full-screen state, in a small
// text file of "key = value" lines. WindowSettingsPath finds the file, ReadWindowSettings loads it
// through WindowSettingsFromText, and WriteWindowSettings stores what WindowSettingsText produces,
// so the last two text functions must agree on keys and format. Whatever cannot be read or
// understood is passed over rather than reported; only writing returns an error. OpeningSize then
// decides whether a remembered size still fits the desktop.
constexpr std::size_t largestSettingsFile = 4096;  // a few lines; anything larger is not ours
constexpr int largestRememberedSide = 16384;
constexpr const char* folderName = "zek";
constexpr const char* fileName = "window.conf";
constexpr const char* roundKey = "window";
constexpr const char* fourByThreeKey = "window_4:3";
constexpr const char* fullscreenKey = "fullscreen";

// Carriage return is among the trimmed characters, so a file with CR LF line ends reads the same.
// Text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// "1280x875": two whole numbers of sound size.
std::optional<WindowSize> ParseSize(const std::string& text) {
  const std::size_t cross = text.find('x');
  if (cross == std::string::npos) return std::nullopt;
  WindowSize size;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  auto [widthEnd, widthError] = std::from_chars(begin, begin + cross, size.width);
  auto [heightEnd, heightError] = std::from_chars(begin + cross + 1, end, size.height);
  // Each number must fill its side of the 'x' completely. from_chars skips no blanks, so "1280 x
  // 875" is refused because the width ends before the cross, and "1280x875px" because characters
  // are left over. A number too large for int comes back as an error.
  if (widthError != std::errc() || heightError != std::errc() || widthEnd != begin + cross ||
      heightEnd != end || cross == 0) {
    return std::nullopt;
  }
  // from_chars accepts a minus sign, so zero and negative sides are turned away here, together
  // with those above the limit.
  if (size.width < 1 || size.height < 1 || size.width > largestRememberedSide ||
      size.height > largestRememberedSide) {
    return std::nullopt;
  }
  return size;
}

std::string SizeText(const WindowSize& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A path directly under the root, such as "/a", gives an empty folder, which MakeFolders takes as
// already there.
std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Makes a folder and those above it that are missing (0700, as the XDG folders are).
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  struct stat info{};
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::size_t slash = folder.rfind('/');
  // Parents come first, since mkdir makes only the last folder of a path. The test for slash > 0
  // ends the recursion below the root.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
  // EEXIST counts as success: another process may have made the folder since the stat, or a
  // trailing slash let the recursion make it already.
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

// Returns a reference into the settings, so the caller can both read and replace the size for that
// aspect; it is valid only as long as the settings object is.
std::optional<WindowSize>& RememberedSize(WindowSettings& settings, ShownAspect aspect) {
  return aspect == ShownAspect::FourByThree ? settings.fourByThree : settings.round;
}

std::string WindowSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // Only an absolute path is accepted; an unset, empty or relative value falls back to .config
  // under HOME. If HOME is not absolute either, the empty result tells the reader to use defaults
  // and the writer to report an error.
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return "";
    folder = std::string(home) + "/.config";
  }
  return folder + "/" + folderName + "/" + fileName;
}

WindowSettings WindowSettingsFromText(const std::string& text) {
  WindowSettings settings;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::string content = Trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    const std::size_t equals = content.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trimmed(content.substr(0, equals));
    const std::string value = Trimmed(content.substr(equals + 1));
    // Unknown keys are ignored, and the last line for a key wins. That holds for a bad value too:
    // an unreadable size clears an earlier good one, and anything but exactly "yes" means not full
    // screen.
    if (key == roundKey) {
      settings.round = ParseSize(value);
    } else if (key == fourByThreeKey) {
      settings.fourByThree = ParseSize(value);
    } else if (key == fullscreenKey) {
      settings.fullscreen = value == "yes";
    }
  }
  return settings;
}

std::string WindowSettingsText(const WindowSettings& settings) {
  std::string text = "# The ZEK window as it was last closed; written by zek.\n";
  // A size that was never set gets no line, so reading the text back leaves it unset again. The
  // full-screen line is always written.
  if (settings.round) text += std::string(roundKey) + " = " + SizeText(*settings.round) + "\n";
  if (settings.fourByThree) {
    text += std::string(fourByThreeKey) + " = " + SizeText(*settings.fourByThree) + "\n";
  }
  text += std::string(fullscreenKey) + " = " + (settings.fullscreen ? "yes" : "no") + "\n";
  return text;
}

WindowSettings ReadWindowSettings(const std::string& path) {
  if (path.empty()) return {};
  // Not through a link, never blocking on a pipe, only a small regular file.
  const int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return {};
  struct stat info{};
  std::string text;
  if (fstat(file, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::size_t>(info.st_size) <= largestSettingsFile) {
    // One byte more than the limit, to notice a file that grew after fstat: 4096 bytes are
    // accepted, but a read that reaches 4097 leaves the text empty and so gives the defaults.
    char buffer[largestSettingsFile + 1];
    std::size_t got = 0;
    for (;;) {
      const ssize_t n = read(file, buffer + got, sizeof buffer - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
      if (got == sizeof buffer) break;
    }
    if (got <= largestSettingsFile) text.assign(buffer, got);
  }
  close(file);
  return WindowSettingsFromText(text);
}

bool WriteWindowSettings(const std::string& path, const WindowSettings& settings, std::string& error) {
  if (path.empty()) {
    error = "no config folder (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  const std::string folder = Folder(path);
  if (!MakeFolders(folder)) {
    error = "cannot make the folder for " + path + ": " + std::strerror(errno);
    return false;
  }
  // The new text goes to a temporary file in the same folder, and rename then puts it in place of
  // the old one in a single step. A reader thus finds either the old settings or the new, and a
  // failed write leaves the old file as it was. The same folder matters because rename cannot
  // cross file systems.
  std::string temporary = path + ".XXXXXX";
  const int file = mkstemp(temporary.data());
  if (file < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = WindowSettingsText(settings);
  std::size_t written = 0;
  bool failed = false;
  // write may take only part of the text, so the loop goes on from what was written; an
  // interrupting signal just repeats the call.
  while (written < text.size()) {
    const ssize_t n = write(file, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = true;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // Saved before close, which may change errno, so that a failed write is reported with its own
  // reason.
  const int savedErrno = errno;
  if (close(file) != 0) failed = true;
  if (failed || rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(failed ? savedErrno : errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Takes the remembered size if it fits, else the largest picture that does. For round instruments
// on a 1920x1080 area without a frame, a remembered 1280x875 is kept, while 2560x1750 is too large
// and gives 1580x1080.
WindowSize OpeningSize(int areaWidth, int areaHeight, const FrameExtents& frame, ShownAspect aspect,
                       const std::optional<WindowSize>& remembered) {
  const int smallestHeight = ShownHeightAt(screenWidth, aspect);
  // The frame's borders take up room outside the picture. Negative extents count as zero, so they
  // cannot make the area look larger than it is.
  const int width = areaWidth - std::max(0, frame.left) - std::max(0, frame.right);
  const int height = areaHeight - std::max(0, frame.top) - std::max(0, frame.bottom);
  if (remembered && remembered->width <= width && remembered->height <= height &&
      remembered->width >= screenWidth && remembered->height >= smallestHeight) {
    return *remembered;
  }
  const PictureLayout largest = FitPicture(width, height, aspect);
  // The window never opens narrower than the picture's own width, even where the area is smaller
  // and the window will overhang it.
  if (largest.width < screenWidth) return {screenWidth, smallestHeight};
  return {largest.width, largest.height};
}
