// The one door for files: bounded reads, checked writes, folders written all or nothing.
#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "console/shown_text.h"

namespace {

// Opens, reads and writes files through POSIX calls and turns a failure into a short reason or a
// one-line error. OpenChecked stands before the whole-file reads and writes and admits regular
// files alone; ReadDescriptorBounded and WriteAll then loop over partial transfers. A StagedFolder
// runs Begin, then Write for its files, then Commit: the files gather in a temporary sibling of
// the target, and Commit renames that folder, or the files one by one, into place. The flock held
// on the temporary folder tells RemoveLeftoverStaging in another run that it is still in use.
const char stagingMark[] = ".partial-";
// RemoveLeftoverStaging knows a leftover by its exact length, so this must match the X's handed to
// mkdtemp: for target "site", 4 + 9 + 6 = 19 characters.
constexpr std::size_t stagingRandomLength = 6;  // the XXXXXX of mkdtemp

std::string Reason(int error) { return std::strerror(error); }

// What a name that is not a regular file is, for a message.
std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return Reason(EISDIR);
  if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
  if (S_ISSOCK(mode)) return "not a regular file (a socket)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
  return "not a regular file";
}

// Opens without blocking (a FIFO would wait for its other end), checks that it
// is a regular file, then clears O_NONBLOCK for the reads and writes after.
int OpenChecked(const std::string& path, int flags, mode_t mode, std::string& reason) {
  const int descriptor = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (descriptor < 0) {
    // A FIFO opened for writing without blocking fails with ENXIO when it has no reader, so there
    // is no descriptor to fstat and the FIFO wording is chosen here.
    reason = errno == ENXIO ? NotRegular(S_IFIFO) : Reason(errno);
    return -1;
  }
  struct stat info {};
  // Asks about the descriptor, not the path, so the file judged is the one later read or written
  // even if the name changes in between.
  if (::fstat(descriptor, &info) != 0) {
    reason = Reason(errno);
    ::close(descriptor);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = NotRegular(info.st_mode);
    ::close(descriptor);
    return -1;
  }
  const int status = ::fcntl(descriptor, F_GETFL);
  // Only O_NONBLOCK is taken out; other status flags, such as O_APPEND from the caller, are set
  // again as they were.
  if (status < 0 || ::fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) != 0) {
    reason = Reason(errno);
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

// "site//" becomes "site", and "/" stays "/". Begin appends the staging mark to the result; a
// slash left at the end would put the temporary folder inside the target instead of beside it.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The folder a path's last name is in, and that name.
void SplitPath(const std::string& path, std::string& parent, std::string& name) {
  // "site" gives "." and "site", "/site" gives "/" and "site", "/a/site" gives "/a" and "site". A
  // trailing slash would give an empty name, so callers strip it first.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    parent = ".";
    name = path;
  } else {
    parent = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// Checks the name part by part between slashes. "maps/new.svg" passes; "a//b" and "a/" fail on an
// empty part, and "maps/../x" fails on its second part, so a passing name cannot climb out of the
// folder it is joined to.
bool SafeRelativeName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

mode_t CurrentUmask() {
  // umask tells the old mask only while setting a new one, so a second call puts it back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Best effort: a failure is dropped, because callers use this for clean-up that must not change
// their own result.
void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);  // removes links, never what they point to
}

}  // namespace

// Success is known only at the read that returns 0, so a text of exactly limit bytes is accepted.
// On TooLarge the text can exceed the limit by up to one buffer; on Failed it holds what came
// before the error.
FileRead ReadDescriptorBounded(int descriptor, std::size_t limit, std::string& text, std::string& reason) {
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = Reason(errno);
      return FileRead::Failed;
    }
    if (got == 0) return FileRead::Read;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > limit) return FileRead::TooLarge;
  }
}

FileRead ReadFileBounded(const std::string& path, std::size_t limit, std::string& text, std::string& reason) {
  const int descriptor = OpenChecked(path, O_RDONLY, 0, reason);
  if (descriptor < 0) return FileRead::Failed;
  // Read even when it is too large (the text then holds a little more than the
  // limit, for a reader that words its own refusal), never more than that.
  struct stat info {};
  // Only saves reallocations. The size may change while reading, so the limit is enforced in the
  // read loop and not here.
  if (::fstat(descriptor, &info) == 0 && info.st_size > 0 && static_cast<unsigned long long>(info.st_size) <= limit)
    text.reserve(static_cast<std::size_t>(info.st_size));
  const FileRead read = ReadDescriptorBounded(descriptor, limit, text, reason);
  ::close(descriptor);
  return read;
}

int OpenRegularFile(const std::string& path, int flags, std::string& reason) {
  // The mode counts only when flags include O_CREAT, and the umask still narrows it. The caller
  // owns the descriptor and must close it.
  return OpenChecked(path, flags, 0666, reason);
}

bool WriteAll(int descriptor, std::string_view bytes, std::string& reason) {
  std::size_t written = 0;
  // A write may take only part of the bytes; the next one starts where it stopped. Empty input
  // makes no call and succeeds.
  while (written < bytes.size()) {
    const ssize_t now = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (now < 0 && errno == EINTR) continue;
    if (now < 0) {
      reason = Reason(errno);
      return false;
    }
    // Zero bytes taken sets no errno, and retrying could loop forever, so it is reported as a full
    // disk.
    if (now == 0) {
      reason = Reason(ENOSPC);
      return false;
    }
    written += static_cast<std::size_t>(now);
  }
  return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
  std::string reason;
  // O_TRUNC empties an existing file at once and the bytes go in place, without the staging that
  // folders get.
  const int descriptor = OpenChecked(path, O_WRONLY | O_CREAT | O_TRUNC, 0666, reason);
  if (descriptor < 0) {
    error = "cannot write " + ShownText(path) + ": " + reason;
    return false;
  }
  bool fine = WriteAll(descriptor, bytes, reason);
  // Some file systems report a failed write only at close, so its result counts too. The close
  // runs in either case, but an earlier write error keeps its own reason.
  if (::close(descriptor) != 0 && fine) {
    reason = Reason(errno);
    fine = false;
  }
  if (!fine) error = "cannot write " + ShownText(path) + ": " + reason;
  return fine;
}

// Appends to names without clearing it, so after a failure it may hold part of the listing.
bool FolderNames(const std::string& folder, std::vector<std::string>& names, std::string& reason) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    reason = Reason(errno);
    return false;
  }
  // readdir returns null both at the end and on an error; only errno, zeroed beforehand, tells
  // them apart. It is saved before closedir can change it.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int failure = errno;
  ::closedir(listing);
  if (failure != 0) {
    reason = Reason(failure);
    return false;
  }
  return true;
}

// ---- The staged folder ----

void RemoveLeftoverStaging(const std::string& target) {
  std::string parent;
  std::string name;
  SplitPath(WithoutTrailingSlashes(target), parent, name);
  const std::string prefix = name + stagingMark;
  std::vector<std::string> names;
  std::string ignored;
  if (!FolderNames(parent, names, ignored)) return;
  for (const std::string& entry : names) {
    // The full length and the prefix must both match: "site.partial-AbC123" has 19 characters and
    // goes on, "site.partial-toolong" has 20 and is skipped.
    if (entry.size() != prefix.size() + stagingRandomLength || entry.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = (parent == "/" ? "" : parent) + "/" + entry;
    struct stat info {};
    // lstat does not follow links, so a link with a matching name is no folder here. Folders of
    // other users are left alone.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    // A running program holds a lock on its own: only an unheld one is left over.
    const int held = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0) continue;
    // The system drops an flock when its holder dies, so getting it at once means no running
    // program holds the folder. It stays locked during the removal.
    if (::flock(held, LOCK_EX | LOCK_NB) == 0) RemoveTree(path);
    ::close(held);
  }
}

StagedFolder::~StagedFolder() { Discard(); }

bool StagedFolder::Begin(const std::string& target, Placing placing, std::string& error) {
  // Lets one object be used again: an unfinished earlier folder is removed first. The names given
  // to AlsoReplaceable are kept, so they may be set before Begin.
  Discard();
  target_ = WithoutTrailingSlashes(target);
  placing_ = placing;
  written_.clear();
  struct stat info {};
  if (::lstat(target_.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode) && placing == Placing::Replace) {
      error = "cannot write into " + ShownText(target) + ": it is a symbolic link; name the folder itself";
      return false;
    }
    struct stat followed {};
    // stat follows links, so with AddTo a link to a folder is accepted, while a dangling link or a
    // plain file is refused.
    if (::stat(target_.c_str(), &followed) != 0 || !S_ISDIR(followed.st_mode)) {
      error = "cannot write into " + ShownText(target) + ": it is not a folder";
      return false;
    }
  } else if (errno != ENOENT) {
    error = "cannot write into " + ShownText(target) + ": " + Reason(errno);
    return false;
  }
  RemoveLeftoverStaging(target_);
  std::string pattern = target_ + stagingMark + std::string(stagingRandomLength, 'X');
  // mkdtemp overwrites the X's in place, so it needs a writable buffer with its own terminating
  // zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    error = "cannot write into " + ShownText(target) + ": " + Reason(errno);
    return false;
  }
  staging_ = name.data();
  lock_ = ::open(staging_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
  return true;
}

bool StagedFolder::Write(const std::string& name, std::string_view content, std::string& error) {
  const std::string shown = ShownText(target_ + "/" + name);
  if (staging_.empty()) {
    error = "cannot write " + shown + ": the folder was not begun";
    return false;
  }
  if (!SafeRelativeName(name)) {
    error = "cannot write " + shown + ": not a name inside the folder";
    return false;
  }
  // Subfolders inside the temporary folder, which nobody else can write into.
  for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
    const std::string folder = staging_ + "/" + name.substr(0, slash);
    // For "a/b/c.svg" this makes "a", then "a/b". EEXIST is normal from the second file of a
    // subfolder on.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot write " + shown + ": " + Reason(errno);
      return false;
    }
  }
  const std::string path = staging_ + "/" + name;
  // O_EXCL makes a second Write of the same name fail instead of overwriting the first.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    error = "cannot write " + shown + ": " + Reason(errno);
    return false;
  }
  written_.push_back(name);
  std::string reason;
  bool fine = WriteAll(descriptor, content, reason);
  if (::close(descriptor) != 0 && fine) {
    reason = Reason(errno);
    fine = false;
  }
  if (!fine) error = "cannot write " + shown + ": " + reason;
  return fine;
}

bool StagedFolder::Commit(std::string& error) {
  if (staging_.empty()) {
    error = "cannot write into " + ShownText(target_) + ": the folder was not begun";
    return false;
  }
  // mkdtemp made the folder for its owner alone; the folder in place gets the
  // permissions any folder made here would have.
  if (::chmod(staging_.c_str(), 0777 & ~CurrentUmask()) != 0) {
    error = "cannot write into " + ShownText(target_) + ": " + Reason(errno);
    return false;
  }
  const bool placed = placing_ == Placing::Replace ? CommitReplace(error) : CommitAddTo(error);
  // Runs after success and failure alike, so a further Write or Commit needs a new Begin. When the
  // folder itself was moved, staging_ is already empty and only the lock is closed.
  Discard();
  return placed;
}

bool StagedFolder::CommitReplace(std::string& error) {
  struct stat info {};
  if (::lstat(target_.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      error = "cannot write into " + ShownText(target_) + ": " + Reason(errno);
      return false;
    }
    if (::rename(staging_.c_str(), target_.c_str()) != 0) {
      error = "cannot write into " + ShownText(target_) + ": " + Reason(errno);
      return false;
    }
    staging_.clear();
    return true;
  }
  // The folder there is replaced whole only when it holds nothing but what
  // this program writes: a folder of anything else is never thrown away.
  std::vector<std::string> names;
  std::string reason;
  if (!FolderNames(target_, names, reason)) {
    error = "cannot write into " + ShownText(target_) + ": " + reason;
    return false;
  }
  std::vector<std::string> ours = replaceable_;
  // Only top-level names are compared: "maps/new.svg" counts as "maps", so an old "maps" is
  // replaced with all it holds.
  for (const std::string& name : written_) ours.push_back(name.substr(0, name.find('/')));
  for (const std::string& name : names) {
    if (std::find(ours.begin(), ours.end(), name) != ours.end()) continue;
    error = "cannot write into " + ShownText(target_) + ": it holds " + ShownText(name) +
            ", which this program did not write; give a new or empty folder";
    return false;
  }
#ifdef RENAME_EXCHANGE
  // Swaps the two names in one step, so the target name exists throughout.
  if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    RemoveTree(staging_);  // now the old folder
    staging_.clear();
    return true;
  }
  // These two errors mean the exchange is not supported here, and the slower way below is tried;
  // others are final.
  if (errno != EINVAL && errno != ENOSYS) {
    error = "cannot write into " + ShownText(target_) + ": " + Reason(errno);
    return false;
  }
#endif
  // A file system that cannot exchange two names: the old folder steps aside
  // under a temporary name of its own (a later run removes it if this one is
  // stopped here), the new one takes its place.
  std::string pattern = target_ + stagingMark + std::string(stagingRandomLength, 'X');
  std::vector<char> aside(pattern.begin(), pattern.end());
  aside.push_back('\0');
  // rename may put a folder over an empty one, so mkdtemp's folder reserves the name. If mkdtemp
  // fails, the target is not touched.
  if (::mkdtemp(aside.data()) == nullptr || ::rename(target_.c_str(), aside.data()) != 0) {
    error = "cannot write into " + ShownText(target_) + ": " + Reason(errno);
    ::rmdir(aside.data());
    return false;
  }
  // On failure the old folder is moved back to its name; the message is built first, while errno
  // is still this rename's.
  if (::rename(staging_.c_str(), target_.c_str()) != 0) {
    error = "cannot write into " + ShownText(target_) + ": " + Reason(errno);
    ::rename(aside.data(), target_.c_str());
    return false;
  }
  staging_.clear();
  RemoveTree(aside.data());
  return true;
}

bool StagedFolder::CommitAddTo(std::string& error) {
  struct stat info {};
  if (::stat(target_.c_str(), &info) != 0) {
    // With no target yet, the whole folder is renamed into place. If that rename fails, errno is
    // already its own for the message below.
    if (errno == ENOENT && ::rename(staging_.c_str(), target_.c_str()) == 0) {
      staging_.clear();
      return true;
    }
    error = "cannot write into " + ShownText(target_) + ": " + Reason(errno);
    return false;
  }
  for (const std::string& name : written_) {
    const std::string from = staging_ + "/" + name;
    const std::string to = target_ + "/" + name;
    // Results are ignored: the subfolder often exists already, and a real failure shows in the
    // rename that follows.
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      ::mkdir((target_ + "/" + name.substr(0, slash)).c_str(), 0777);
    if (::rename(from.c_str(), to.c_str()) != 0) {
      error = "cannot write " + ShownText(to) + ": " + Reason(errno);
      return false;
    }
  }
  // staging_ stays set, so Commit's Discard removes the emptied temporary folder and its
  // subfolders.
  return true;
}

void StagedFolder::Discard() {
  // The tree goes before the lock is released, so another run does not take it for a leftover
  // meanwhile.
  if (!staging_.empty()) RemoveTree(staging_);
  staging_.clear();
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}
