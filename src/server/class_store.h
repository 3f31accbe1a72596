// The class folder's store: students, their sessions and every recording line acknowledged, in SQLite.
//
// One file, class.sqlite, in the class folder (its schema is described in
// docs/class-store.md). The journal is a write-ahead log and every commit is
// synced to the disk before it returns (synchronous=FULL), so a line the
// server has acknowledged survives the server being killed or the power going.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "server/recording_lines.h"

struct sqlite3;
struct sqlite3_stmt;

constexpr const char* classStoreName = "class.sqlite";

struct StoredStudent {
  std::int64_t id = 0;
  std::string key;   // the page's own id for the student
  std::string name;  // as typed at joining
  std::string joined;  // UTC, ISO 8601
};

struct StoredSession {
  std::int64_t id = 0;
  std::int64_t student = 0;
  std::string key;      // the page's id for the session
  std::string started;  // UTC, ISO 8601
  LineChain chain;      // where its recording stands
};

// Lines of one session, numbered from first on, and the chain they leave.
struct LineBatch {
  std::int64_t session = 0;
  std::int64_t first = 0;
  std::vector<std::string> lines;
  LineChain after;
};

struct StoredExercise {
  std::string name;  // the file's name as given
  std::string text;  // its TOML
};

class ClassStore {
 public:
  ClassStore() = default;
  ~ClassStore();
  ClassStore(const ClassStore&) = delete;
  ClassStore& operator=(const ClassStore&) = delete;

  // Opens (creating when new) the store of the folder; false with a one-line
  // error. readOnly opens an existing store without writing to it.
  bool Open(const std::string& folder, bool readOnly, std::string& error);

  // A setting of the class ("" when never set).
  std::string Setting(const std::string& key);
  bool SetSetting(const std::string& key, const std::string& value, std::string& error);

  std::vector<StoredStudent> Students();
  bool AddStudent(StoredStudent& student, std::string& error);  // fills student.id
  bool RenameStudent(std::int64_t id, const std::string& name, std::string& error);

  std::vector<StoredSession> Sessions();
  bool AddSession(StoredSession& session, std::string& error);  // fills session.id

  // Stores lines numbered from first on in one transaction with the chain
  // they leave, synced before it returns true.
  bool AppendLines(std::int64_t session, std::int64_t first, const std::vector<std::string>& lines,
                   const LineChain& after, std::string& error);
  // Stores the lines of several requests, of any sessions, in one transaction
  // and one sync: all of them or (false) none.
  bool AppendLineBatches(const std::vector<LineBatch>& batches, std::string& error);
  // The session's recording as stored, every line in order.
  std::string RecordingText(std::int64_t session);

  // A results row as the page computed it at the end of a run.
  bool KeepPageResult(std::int64_t session, int run, const std::string& row, bool complete, std::string& error);

  std::vector<StoredExercise> Exercises();
  bool ReplaceExercises(const std::vector<StoredExercise>& exercises, std::string& error);

 private:
  bool Execute(const char* sql, std::string& error);
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  // Kept prepared: the two statements every line takes.
  sqlite3_stmt* insertLine_ = nullptr;
  sqlite3_stmt* updateChain_ = nullptr;
};

// True when folder holds a class store. Inline: zek asks it of every --debrief argument before it
// loads the classroom module, and SQLite with it, for a class folder.
inline bool IsClassFolder(const std::string& folder) {
  std::error_code failure;
  return std::filesystem::is_regular_file(std::filesystem::path(folder) / classStoreName, failure);
}
