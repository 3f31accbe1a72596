// The one door for files: bounded reads of regular files, whole writes, folders written all or nothing.
//
// Every file the program reads or writes for a person goes through here, so
// that each rule holds everywhere at once:
//   - a read takes at most a stated number of bytes, and only from a regular
//     file: a FIFO, a device or a folder is refused at once, never waited on
//     (the file is opened without blocking, checked, then read normally);
//   - a write is made with as few write calls as the system allows, each one
//     checked, so a full disk is reported with the system's own reason;
//   - a temporary file or folder is made under a fresh name (O_CREAT|O_EXCL,
//     mkdtemp) and never through a symbolic link planted at a name the
//     program would use;
//   - a folder of files is built beside its place and put there with one
//     rename, so a reader sees the old folder or the new one, never a mix; a
//     temporary folder that a killed run left behind is removed by the next.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class FileRead { Read, TooLarge, Failed };

// Reads the whole regular file at path into text, when it holds at most limit
// bytes. Failed with the system's reason (or "not a regular file (a FIFO)",
// and the like) in reason.
FileRead ReadFileBounded(const std::string& path, std::size_t limit, std::string& text, std::string& reason);

// The same from an open descriptor of any kind (standard input): reads to its
// end or to one byte past the limit.
FileRead ReadDescriptorBounded(int descriptor, std::size_t limit, std::string& text, std::string& reason);

// Opens path for writing (flags as for open(2), O_NONBLOCK is added while
// opening and cleared after), refusing anything but a regular file; -1 with
// the reason when it cannot.
int OpenRegularFile(const std::string& path, int flags, std::string& reason);

// Writes all of bytes to the descriptor; false with the system's reason (a
// write that stops short without one is "the disk is full").
bool WriteAll(int descriptor, std::string_view bytes, std::string& reason);

// Writes bytes to path, made or replaced (a regular file only); false with a
// one-line error "cannot write PATH: reason".
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

// The names in a folder, "." and ".." left out, in the order the system gives
// them; false with the system's reason when it cannot be read.
bool FolderNames(const std::string& folder, std::vector<std::string>& names, std::string& reason);

// A folder built beside the one it is for, under a fresh temporary name, then
// put in place at Commit. Destroyed without a Commit it removes what it made.
class StagedFolder {
 public:
  enum class Placing {
    // The new folder replaces the old one whole, with one rename. The old one
    // may hold only names the new one would write (see Replaceable).
    Replace,
    // The files are moved into the folder (made when missing), beside what it
    // holds already; files of the same name are replaced.
    AddTo,
  };

  StagedFolder() = default;
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Makes the temporary folder beside target, after removing the ones that
  // earlier runs for the same target left behind. false with a one-line error.
  bool Begin(const std::string& target, Placing placing, std::string& error);
  // Writes one file, name relative to the folder ('/' between subfolders).
  bool Write(const std::string& name, std::string_view content, std::string& error);
  // Replace: the top-level names the folder being replaced may hold besides
  // those written (an older run's files that this one no longer writes).
  void AlsoReplaceable(std::vector<std::string> names) { replaceable_ = std::move(names); }
  // Puts the folder in place; false with a one-line error, the target as it was.
  bool Commit(std::string& error);
  // Removes the temporary folder and everything in it.
  void Discard();

  const std::string& Target() const { return target_; }

 private:
  bool CommitReplace(std::string& error);
  bool CommitAddTo(std::string& error);

  std::string target_;
  std::string staging_;  // the temporary folder, "" when none
  int lock_ = -1;        // the temporary folder held open and locked while it is in use
  Placing placing_ = Placing::Replace;
  std::vector<std::string> written_;  // relative names, in the order written
  std::vector<std::string> replaceable_;
};

// The temporary folders of earlier runs for target that no running program
// holds: removed. (Begin calls it; a test can call it alone.)
void RemoveLeftoverStaging(const std::string& target);
