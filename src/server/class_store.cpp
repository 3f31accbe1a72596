// The class folder's store: students, their sessions and every recording line acknowledged, in SQLite.
#include "server/class_store.h"

#include <filesystem>

#include <sqlite3.h>

#include "console/shown_text.h"

namespace {

// Keeps a class in one SQLite database, reached through a single connection that Open sets up and
// the destructor closes. Open must succeed before the other calls, and takes no lock itself. The
// calls after it work under one mutex, so the connection, its last inserted id and the two cached
// statements serve one caller at a time. Recording lines commit together with the chain they
// leave, so after a restart Sessions gives positions that were stored with the lines RecordingText
// joins.
constexpr int schemaVersion = 1;

// Run at every writable open, so each table is created only if absent. The key of lines is also
// its storage order: a session's lines lie together by number, and storing a number twice fails
// instead of replacing the text.
const char schema[] = R"(
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS exercises (position INTEGER PRIMARY KEY, name TEXT NOT NULL, text TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS students (
  id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, name TEXT NOT NULL, joined TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
  id INTEGER PRIMARY KEY, student INTEGER NOT NULL REFERENCES students(id), key TEXT NOT NULL UNIQUE,
  started TEXT NOT NULL, next_line INTEGER NOT NULL, crc INTEGER NOT NULL, bytes INTEGER NOT NULL,
  ended INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS lines (
  session INTEGER NOT NULL REFERENCES sessions(id), number INTEGER NOT NULL, text TEXT NOT NULL,
  PRIMARY KEY (session, number)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS page_results (
  session INTEGER NOT NULL REFERENCES sessions(id), run INTEGER NOT NULL, row TEXT NOT NULL,
  complete INTEGER NOT NULL, PRIMARY KEY (session, run));
)";

// A prepared statement that finalises itself.
class Statement {
 public:
  // When preparing fails, statement_ stays null; stepping it then reports an error and finalising
  // it does nothing, so callers need only test Ok before they trust a result.
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ok() const { return ok_; }
  void Bind(int at, std::int64_t value) { sqlite3_bind_int64(statement_, at, value); }
  void Bind(int at, const std::string& text) {
    // TRANSIENT has SQLite copy the text during the call, so a temporary string may be bound.
    sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  int Step() { return sqlite3_step(statement_); }
  void Reset() {
    // Resetting lets the statement run again but keeps its parameters; clearing sets them back to
    // NULL, so no value carries over to the next row.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  std::int64_t Integer(int column) { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) {
    // The text is fetched before its size, because the fetch may convert the value and the size
    // must be that of the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool ok_ = false;
};

std::string StoreError(sqlite3* db) { return std::string("the class store: ") + sqlite3_errmsg(db); }

// Runs one statement that writes, its parameters bound in order; false with
// the store's error.
template <typename... Values>
bool WriteOnce(sqlite3* db, const char* sql, std::string& error, const Values&... values) {
  Statement statement(db, sql);
  // The fold runs left to right, so the first value goes to ?1, the next to ?2. Numbered
  // parameters can recur: SetSetting binds two values, though its SQL names ?2 twice.
  int at = 0;
  (statement.Bind(++at, values), ...);
  // Only SQLITE_DONE counts as success, so a statement that returns rows does not belong here.
  if (statement.Ok() && statement.Step() == SQLITE_DONE) return true;
  error = StoreError(db);
  return false;
}

}  // namespace

ClassStore::~ClassStore() {
  // The cached statements go first: sqlite3_close refuses to close a connection that still has
  // statements. Finalising one that was never prepared does nothing.
  sqlite3_finalize(insertLine_);
  sqlite3_finalize(updateChain_);
  if (db_ != nullptr) sqlite3_close(db_);
}

// Takes no lock: callers other than Open already hold mutex_, which cannot be locked twice by one
// thread. The text may hold several statements, run in order up to the first that fails.
bool ClassStore::Execute(const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = std::string("the class store: ") + (message != nullptr ? message : sqlite3_errmsg(db_));
  sqlite3_free(message);
  return false;
}

bool ClassStore::Open(const std::string& folder, bool readOnly, std::string& error) {
  const std::string path = (std::filesystem::path(folder) / classStoreName).string();
  const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // NOFOLLOW: a link planted in the class folder does not lead the store elsewhere.
  if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the reason and is closed by the
    // destructor; it is null only when memory ran out.
    error = "cannot open the class store " + ShownText(path) + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory");
    return false;
  }
  // A lock held by another connection is waited for, up to five seconds, before a call fails as
  // busy.
  sqlite3_busy_timeout(db_, 5000);
  // A read-only open ends here, ahead of the steps that write: the journal mode, the tables and
  // the version.
  if (readOnly) return Execute("PRAGMA query_only = ON;", error);
  // Pages of 1 KiB (for a new store): a commit writes each page it changed
  // whole, one a session, and a second's lines of a session are a few hundred
  // bytes. WAL: readers do not stop the writer. FULL: every commit is synced
  // before it returns, so an acknowledged line is on the disk.
  if (!Execute("PRAGMA page_size = 1024; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;", error)) return false;
  // IMMEDIATE takes the write lock at once, so two programs opening the same new folder set it up
  // one after the other.
  if (!Execute("BEGIN IMMEDIATE;", error)) return false;
  if (!Execute(schema, error)) {
    std::string ignored;
    Execute("ROLLBACK;", ignored);
    return false;
  }
  {
    Statement version(db_, "PRAGMA user_version;");
    // A new database reports 0 and is accepted, as is 1. A failed read becomes -1, which the test
    // below refuses just as it refuses a 2.
    const std::int64_t found = version.Ok() && version.Step() == SQLITE_ROW ? version.Integer(0) : -1;
    if (found != 0 && found != schemaVersion) {
      std::string ignored;
      // Also undoes any table the schema step has just added, leaving a store of another version
      // as it was.
      Execute("ROLLBACK;", ignored);
      error = "the class store " + ShownText(path) + " is of schema version " + std::to_string(found) +
              "; this program keeps version " + std::to_string(schemaVersion);
      return false;
    }
  }
  const std::string setVersion = "PRAGMA user_version = " + std::to_string(schemaVersion) + ";";
  return Execute(setVersion.c_str(), error) && Execute("COMMIT;", error);
}

std::string ClassStore::Setting(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement select(db_, "SELECT value FROM settings WHERE key = ?1;");
  select.Bind(1, key);
  // A key never set, a stored empty value and a failed read all give "".
  return select.Ok() && select.Step() == SQLITE_ROW ? select.Text(0) : "";
}

bool ClassStore::SetSetting(const std::string& key, const std::string& value, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  return WriteOnce(db_, "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2;",
                   error, key, value);
}

std::vector<StoredStudent> ClassStore::Students() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<StoredStudent> students;
  Statement select(db_, "SELECT id, key, name, joined FROM students ORDER BY id;");
  while (select.Ok() && select.Step() == SQLITE_ROW)
    students.push_back({select.Integer(0), select.Text(1), select.Text(2), select.Text(3)});
  return students;
}

bool ClassStore::AddStudent(StoredStudent& student, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!WriteOnce(db_, "INSERT INTO students (key, name, joined) VALUES (?1, ?2, ?3);", error, student.key, student.name,
                 student.joined))
    return false;
  // The id is the connection's latest insert; the lock, still held, keeps another caller's insert
  // from coming between.
  student.id = sqlite3_last_insert_rowid(db_);
  return true;
}

bool ClassStore::RenameStudent(std::int64_t id, const std::string& name, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An id that no student has changes no row and still counts as success.
  return WriteOnce(db_, "UPDATE students SET name = ?2 WHERE id = ?1;", error, id, name);
}

std::vector<StoredSession> ClassStore::Sessions() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<StoredSession> sessions;
  Statement select(db_, "SELECT id, student, key, started, next_line, crc, bytes, ended FROM sessions ORDER BY id;");
  while (select.Ok() && select.Step() == SQLITE_ROW) {
    StoredSession session{select.Integer(0), select.Integer(1), select.Text(2), select.Text(3), {}};
    session.chain.next = select.Integer(4);
    // SQLite integers are signed 64-bit: the crc fits as it is, and the byte count returns to its
    // unsigned value through the reverse of the cast that stored it.
    session.chain.crc = static_cast<std::uint32_t>(select.Integer(5));
    session.chain.bytes = static_cast<std::uint64_t>(select.Integer(6));
    session.chain.ended = select.Integer(7) != 0;
    sessions.push_back(std::move(session));
  }
  return sessions;
}

bool ClassStore::AddSession(StoredSession& session, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!WriteOnce(db_,
                 "INSERT INTO sessions (student, key, started, next_line, crc, bytes, ended) "
                 "VALUES (?1, ?2, ?3, 1, 0, 0, 0);",
                 error, session.student, session.key, session.started))
    return false;
  session.id = sqlite3_last_insert_rowid(db_);
  // Whatever chain the caller passed is dropped. The fresh one must agree with the 1, 0, 0, 0 just
  // inserted, or memory and store would start the recording differently.
  session.chain = LineChain{};
  return true;
}

bool ClassStore::AppendLines(std::int64_t session, std::int64_t first, const std::vector<std::string>& lines,
                             const LineChain& after, std::string& error) {
  // The lock is left to AppendLineBatches; taking it here as well would deadlock.
  return AppendLineBatches({LineBatch{session, first, lines, after}}, error);
}

bool ClassStore::AppendLineBatches(const std::vector<LineBatch>& batches, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Prepared at the first append and kept until the destructor. A failed attempt leaves the
  // pointer null, so the next call tries again.
  if (insertLine_ == nullptr &&
      sqlite3_prepare_v3(db_, "INSERT INTO lines (session, number, text) VALUES (?1, ?2, ?3);", -1, SQLITE_PREPARE_PERSISTENT,
                         &insertLine_, nullptr) != SQLITE_OK) {
    error = StoreError(db_);
    return false;
  }
  if (updateChain_ == nullptr &&
      sqlite3_prepare_v3(db_, "UPDATE sessions SET next_line = ?2, crc = ?3, bytes = ?4, ended = ?5 WHERE id = ?1;", -1,
                         SQLITE_PREPARE_PERSISTENT, &updateChain_, nullptr) != SQLITE_OK) {
    error = StoreError(db_);
    return false;
  }
  if (!Execute("BEGIN IMMEDIATE;", error)) return false;
  bool ok = true;
  // A session's chain is written once, as its last batch leaves it.
  std::vector<const LineBatch*> lastOfSession;
  for (const LineBatch& batch : batches) {
    for (std::size_t i = 0; ok && i < batch.lines.size(); ++i) {
      sqlite3_bind_int64(insertLine_, 1, batch.session);
      // A batch with first 10 and three lines stores numbers 10, 11 and 12; a following batch of
      // that session must start at 13 to leave no gap.
      sqlite3_bind_int64(insertLine_, 2, batch.first + static_cast<std::int64_t>(i));
      // STATIC spares a copy of each line: the batches outlive the step that reads them.
      sqlite3_bind_text(insertLine_, 3, batch.lines[i].data(), static_cast<int>(batch.lines[i].size()), SQLITE_STATIC);
      ok = sqlite3_step(insertLine_) == SQLITE_DONE;
      // Done after a failed step too, since a statement that is not reset cannot be bound again.
      sqlite3_reset(insertLine_);
    }
    if (!ok) break;
    bool replaced = false;
    for (const LineBatch*& last : lastOfSession)
      if (last->session == batch.session) {
        // last refers to the list's own entry, so this replaces it. Batches of sessions 7, 8, 7
        // leave the second 7 and the 8: two updates, not three.
        last = &batch;
        replaced = true;
      }
    if (!replaced) lastOfSession.push_back(&batch);
  }
  for (std::size_t i = 0; ok && i < lastOfSession.size(); ++i) {
    const LineBatch& batch = *lastOfSession[i];
    sqlite3_bind_int64(updateChain_, 1, batch.session);
    sqlite3_bind_int64(updateChain_, 2, batch.after.next);
    sqlite3_bind_int64(updateChain_, 3, static_cast<std::int64_t>(batch.after.crc));
    sqlite3_bind_int64(updateChain_, 4, static_cast<std::int64_t>(batch.after.bytes));
    sqlite3_bind_int64(updateChain_, 5, batch.after.ended ? 1 : 0);
    ok = sqlite3_step(updateChain_) == SQLITE_DONE;
    sqlite3_reset(updateChain_);
  }
  // A reset keeps bindings, so the pointer to the last line's text is dropped before the caller
  // frees it. The chain update binds only integers.
  sqlite3_clear_bindings(insertLine_);
  if (!ok) {
    // Read before the rollback, which would overwrite the connection's message.
    error = StoreError(db_);
    std::string ignored;
    Execute("ROLLBACK;", ignored);
    return false;
  }
  if (Execute("COMMIT;", error)) return true;
  std::string ignored;
  // A failed commit can leave the transaction open, and the next BEGIN would then fail. The
  // commit's own message stays in error.
  Execute("ROLLBACK;", ignored);
  return false;
}

std::string ClassStore::RecordingText(std::int64_t session) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text;
  // The texts are joined with nothing between them, so line ends appear only where they were
  // stored. An unknown session gives "".
  Statement select(db_, "SELECT text FROM lines WHERE session = ?1 ORDER BY number;");
  select.Bind(1, session);
  while (select.Ok() && select.Step() == SQLITE_ROW) text += select.Text(0);
  return text;
}

bool ClassStore::KeepPageResult(std::int64_t session, int run, const std::string& row, bool complete,
                                std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A run's result sent again replaces the earlier row, so each run of a session has one.
  return WriteOnce(db_,
                   "INSERT INTO page_results (session, run, row, complete) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT(session, run) DO UPDATE SET row = ?3, complete = ?4;",
                   error, session, static_cast<std::int64_t>(run), row, static_cast<std::int64_t>(complete ? 1 : 0));
}

std::vector<StoredExercise> ClassStore::Exercises() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<StoredExercise> exercises;
  Statement select(db_, "SELECT name, text FROM exercises ORDER BY position;");
  while (select.Ok() && select.Step() == SQLITE_ROW) exercises.push_back({select.Text(0), select.Text(1)});
  return exercises;
}

bool ClassStore::ReplaceExercises(const std::vector<StoredExercise>& exercises, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The old list is deleted inside the transaction, so a failed insert brings it back. An empty
  // list simply clears the table.
  if (!Execute("BEGIN IMMEDIATE; DELETE FROM exercises;", error)) return false;
  bool ok = true;
  {
    Statement insert(db_, "INSERT INTO exercises (position, name, text) VALUES (?1, ?2, ?3);");
    // The block finalises the insert before the transaction is committed or rolled back.
    ok = insert.Ok();
    for (std::size_t i = 0; ok && i < exercises.size(); ++i) {
      insert.Bind(1, static_cast<std::int64_t>(i));
      insert.Bind(2, exercises[i].name);
      insert.Bind(3, exercises[i].text);
      ok = insert.Step() == SQLITE_DONE;
      insert.Reset();
    }
  }
  if (!ok) {
    error = StoreError(db_);
    std::string ignored;
    Execute("ROLLBACK;", ignored);
    return false;
  }
  return Execute("COMMIT;", error);
}
