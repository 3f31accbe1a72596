// zek --serve: the class's HTTP server (cpp-httplib), its store (SQLite) and the board's live state.
//
// Addresses:
//   /j/CODE/...            the students' page and API, CODE the class's join code
//     GET  /j/CODE/        the web page (sent on to ?exercise=... of the class's exercise; index.html is not)
//     GET  /j/CODE/api/exercises  the class's exercises: {exercises: [{title, link}], chosen}
//     POST /j/CODE/api/join     {student, name}
//     POST /j/CODE/api/lines    {student, session, first, lines}: recording lines from line `first` on
//     POST /j/CODE/api/result   {student, session, run, row, complete}: a run's row as the page made it
//     POST /j/CODE/api/live     {student, session, state, run, t, range, points, fix, start}
//   /board?token=TOKEN     sends the instructor on to /b/TOKEN/
//   /b/TOKEN/...           the board: board.html, board.js, events (Server-Sent Events),
//                          results.csv, recordings.zip, debrief/..., joining, exercise
// Every answer of the API is JSON; a refusal is {"error": "..."} with its status.
#include "server/class_server.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <qrencode.h>
#include <zip.h>

#include "console/files.h"
#include "console/shown_text.h"
#include "debrief/class_site.h"
#include "debrief/overlay_player.h"
#include "exercise/exercise_file.h"
#include "exercise/results.h"
#include "exercise/session_time.h"
#include "flight/navigation.h"
#include "hosts/class_debrief/class_debrief.h"
#include "server/class_store.h"
#include "server/kept_open_server.h"
#include "recording/recording_format.h"
#include "server/recording_lines.h"

#ifndef ZEK_INSTALLED_PAGE
#define ZEK_INSTALLED_PAGE "../share/zek/web"
#endif

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// ---- Bounds: what one stranger on the network can make the server do ----
constexpr std::size_t largestBody = 1024 * 1024;        // bytes of one request
constexpr std::size_t longestName = 100;                // characters of a student's name
constexpr std::size_t mostStudents = 300;               // in one class
constexpr std::size_t mostSessionsPerStudent = 500;     // page loads of one student
constexpr std::size_t mostLinesPerRequest = 5000;
constexpr double linesPerSecond = 50;                   // a student's lines, kept up...
constexpr double lineBurst = 20000;                     // ...after a burst this large (a page back online)
constexpr double liveUpdatesPerSecond = 5;
constexpr double liveBurst = 20;
constexpr std::size_t mostPointsPerLive = 600;
constexpr std::size_t longestTrack = 4000;              // points kept of a run's live track
constexpr std::size_t longestResultRow = 8192;
constexpr int wrongCodesAllowed = 5;                    // per address in a minute, then it waits
constexpr int wrongCodeWindowSeconds = 60;
constexpr std::size_t mostBoards = 16;                  // board connections at once
constexpr double goneAfterSeconds = 15;                 // without a word from the page
// Lines are committed (and synced) at most this often: the lines of the
// requests arriving meanwhile share one sync.
constexpr auto commitEvery = std::chrono::milliseconds(25);
// A board's event stream holds a thread for as long as it is open; a
// student's request holds one only while it is answered.
constexpr int threads = static_cast<int>(mostBoards) + 48;

const char joinCodeAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";  // nothing read two ways
constexpr int joinCodeLength = 6;

// ---- Small pieces ----

bool RandomBytes(unsigned char* bytes, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t now = getrandom(bytes + got, count - got, 0);
    if (now < 0 && errno == EINTR) continue;
    if (now <= 0) return false;
    got += static_cast<std::size_t>(now);
  }
  return true;
}

std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> random(bytes);
  if (!RandomBytes(random.data(), bytes)) return "";
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char b : random) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

std::string RandomJoinCode() {
  std::string code;
  const std::size_t letters = sizeof joinCodeAlphabet - 1;
  while (code.size() < joinCodeLength) {
    unsigned char b = 0;
    if (!RandomBytes(&b, 1)) return "";
    if (b >= 256 / letters * letters) continue;  // no letter drawn more often than another
    code += joinCodeAlphabet[b % letters];
  }
  return code;
}

// Compares without leaking through its time how much of a secret matched.
bool SameSecret(const std::string& given, const std::string& secret) {
  if (given.size() != secret.size() || secret.empty()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < secret.size(); ++i)
    difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
  return difference == 0;
}

std::string UtcNowText() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

bool IsHexId(const std::string& text) {
  if (text.size() != 32) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Characters of UTF-8 text; -1 when it is not UTF-8 or holds a control character.
long NameLength(const std::string& text) {
  long characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      code = c;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3;
      code = c & 0x07;
    } else {
      return -1;
    }
    if (more > 0 && i + more >= text.size()) return -1;
    for (std::size_t k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return -1;
      code = (code << 6) | (next & 0x3F);
    }
    if ((more == 1 && code < 0x80) || (more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return -1;
    if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x2028 || code == 0x2029) return -1;
    i += more + 1;
    ++characters;
  }
  return characters;
}

// Lower-case ASCII letters and digits of a name, the rest as single hyphens.
std::string Slug(const std::string& text) {
  std::string slug;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 128 && std::isalnum(code)) {
      slug += static_cast<char>(std::tolower(code));
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
    if (slug.size() >= 32) break;
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "student" : slug;
}

std::string SessionFileName(std::int64_t session, const std::string& student) {
  char number[32];
  std::snprintf(number, sizeof number, "%05lld", static_cast<long long>(session));
  return std::string("session-") + number + "-" + Slug(student) + ".zekrec";
}

// The base64 SHA-256 of a text, as a Content-Security-Policy names an inline block.
std::string Sha256Base64(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) return "";
  std::string encoded(4 * ((size + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest, static_cast<int>(size));
  encoded.resize(static_cast<std::size_t>(length));
  return encoded;
}

// The hashes of a page's inline <tag>...</tag> blocks (those without src).
std::string InlineHashes(const std::string& html, const std::string& tag) {
  std::string hashes;
  const std::string open = "<" + tag;
  const std::string close = "</" + tag + ">";
  for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
    const std::size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    const std::string attributes = html.substr(at, end - at);
    const std::size_t stop = html.find(close, end);
    if (stop == std::string::npos) break;
    if (attributes.find("src=") != std::string::npos) continue;
    hashes += " 'sha256-" + Sha256Base64(html.substr(end + 1, stop - end - 1)) + "'";
  }
  return hashes;
}

// Nothing from elsewhere, no inline code but the page's own blocks, no framing.
std::string PagePolicy(const std::string& html) {
  return "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'" + InlineHashes(html, "script") +
         // Styles may be inline (the page's scripts add style sheets of their
         // own): a style runs nothing; no script but the page's own files runs.
         "; style-src 'self' 'unsafe-inline'"
         "; img-src 'self' data: blob:; connect-src 'self'; manifest-src 'self'; worker-src 'self'; "
         "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

const std::map<std::string, std::string> mediaTypes = {
    {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},         {".css", "text/css; charset=utf-8"},
    {".svg", "image/svg+xml"},             {".png", "image/png"},
    {".json", "application/json"},         {".webmanifest", "application/manifest+json"},
    {".csv", "text/csv; charset=utf-8"},   {".ico", "image/x-icon"},
    {".txt", "text/plain; charset=utf-8"}};

std::string MediaType(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  const auto found = mediaTypes.find(name.substr(dot));
  return found == mediaTypes.end() ? "" : found->second;
}

// A name of a file of the page: letters, digits, '.', '-', '_', not starting with '.'.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'; });
}

// The whole of a small file, through the program's one door for files; false
// with a one-line error when it cannot be read or is larger than limit.
bool ReadWholeFile(const std::string& path, std::size_t limit, std::string& text, std::string& error) {
  std::string reason;
  switch (ReadFileBounded(path, limit, text, reason)) {
    case FileRead::Read:
      return true;
    case FileRead::TooLarge:
      error = "cannot read " + ShownText(path) + ": larger than " + std::to_string(limit) + " bytes";
      return false;
    case FileRead::Failed:
      break;
  }
  error = "cannot read " + ShownText(path) + ": " + reason;
  return false;
}

// A recording that holds no more than its header, not ended: a page that
// stopped (or was stopped) before its session began. Nothing to replay yet.
bool NotYetASession(const std::string& text, bool ended) {
  if (ended) return false;
  Recording recording;
  std::string error;
  return !ParseRecording(text, recording, error) && std::count(text.begin(), text.end(), '\n') <= 8;
}

// ---- The board's view of the class ----

struct LiveStudent {
  StoredStudent stored;
  std::string state = "joined";   // as the page last said
  Clock::time_point lastContact{};
  bool everHeard = false;         // since this server started
  int run = 0;
  double secondsFlown = 0;
  double range = 0;
  bool hasPosition = false;
  double x = 0, y = 0;
  double fixX = 0, fixY = 0, startX = 0, startY = 0;
  bool hasFix = false;
  std::vector<std::array<float, 2>> track;
  std::uint64_t trackEpoch = 0;  // a new run starts a new track
  double lineTokens = lineBurst;
  double liveTokens = liveBurst;
  Clock::time_point tokensAt = Clock::now();
  std::size_t sessions = 0;
  std::uint64_t lines = 0;  // stored, of every session
};

struct LiveSession {
  StoredSession stored;            // as the store has it: on the disk
  LineChain accepted;              // with the lines waiting for the next commit too
  std::uint64_t lastBatch = 0;     // the commit its last accepted lines wait for
  bool replayWanted = false;
  std::int64_t replayedThrough = 0;  // lines replayed last
  ReplayedRecording replayed;        // what that replay gave
  bool replayedOnce = false;
};

// Answers of the API.
void Answer(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& reason, Json extra = Json::object()) {
  extra["error"] = reason;
  Answer(res, status, extra);
}

class ClassServer final : public LoopWork {
 public:
  explicit ClassServer(const ServeOptions& options) : options_(options), http_(static_cast<std::size_t>(threads), *this) {}
  int Run();

  // The loop's work: the next commit, when it is due.
  Clock::time_point Due() override;
  void DoDue(bool force) override;

 private:
  bool Prepare(std::string& error);
  bool LoadPage(std::string& error);
  void Route(const httplib::Request& req, httplib::Response& res);
  void Student(const std::vector<std::string>& parts, const httplib::Request& req, httplib::Response& res);
  void Board(const std::vector<std::string>& parts, const httplib::Request& req, httplib::Response& res);
  void ServePageFile(const std::string& name, const httplib::Request& req, httplib::Response& res);
  void Join(const Json& body, httplib::Response& res);
  void Lines(const Json& body, httplib::Response& res);
  struct AcceptedLines;
  bool AcceptLines(const Json& body, httplib::Response& res, std::unique_lock<std::mutex>& lock, AcceptedLines& accepted);
  void AnswerLines(const AcceptedLines& accepted, httplib::Response& res);
  void Result(const Json& body, httplib::Response& res);
  void Live(const Json& body, httplib::Response& res);
  void Events(httplib::Response& res);
  std::string BoardState(std::map<std::int64_t, std::pair<std::uint64_t, std::size_t>>& sent, std::uint64_t& runsSent);
  std::vector<ReplayedRecording> Replayed();
  void ReplayLoop();
  bool TooManyWrongSecrets(const std::string& address, int& waitSeconds);
  void WrongSecret(const std::string& address);
  void RefillTokens(LiveStudent& student);
  std::string ExerciseQuery();
  std::string ExerciseQuery(std::size_t index);
  void Exercises(httplib::Response& res);
  void Changed();
  Clock::time_point NextCommit() const;
  void CommitNow(std::unique_lock<std::mutex>& lock);
  void WaitForCommit(std::unique_lock<std::mutex>& lock, std::uint64_t number);
  void BoardLoop();
  void PrintAddresses(int port);

  ServeOptions options_;
  ClassStore store_;
  std::string code_;
  std::string token_;
  std::map<std::string, std::string> page_;  // the page's files by name
  std::map<std::string, std::string> policies_;  // CSP of its HTML files
  std::vector<StoredExercise> exercises_;
  std::vector<std::string> exerciseTitles_;  // the exercises' titles, as the students choose among them
  KeptOpenServer http_;

  std::mutex mutex_;  // everything below
  std::map<std::int64_t, LiveStudent> students_;   // by id
  std::map<std::string, std::int64_t> studentKeys_;
  std::map<std::string, std::int64_t> sessionKeys_;
  std::map<std::int64_t, LiveSession> sessions_;   // by id
  bool joining_ = true;
  int exercise_ = -1;  // the exercise of the next runs (-1: none, random exercises)
  std::uint64_t runsVersion_ = 1;
  std::map<std::string, std::deque<Clock::time_point>> wrongSecrets_;
  std::size_t boards_ = 0;
  std::condition_variable replayWanted_;
  bool stopping_ = false;
  std::uint64_t version_ = 0;
  // Group commit: the lines of every request that arrives while the store
  // syncs (or within commitEvery) are written in one transaction and one sync.
  // Each request is answered once the commit its lines wait for is over, from
  // what the store then holds: nothing is acknowledged before it is on disk.
  // The loop commits when a commit is due; so does a thread of the pool whose
  // request waits for one.
  std::vector<LineBatch> batch_;       // accepted, not yet committed
  std::uint64_t openBatch_ = 1;        // the number of the commit batch_ goes into
  std::uint64_t doneBatch_ = 0;        // every commit up to this one is over
  bool committingNow_ = false;         // a thread is committing (the store unlocked)
  Clock::time_point lastCommit_{};
  std::condition_variable batchDone_;
  std::string commitError_;            // of the last commit that failed
  // The board's events: one message a second, made once for every board open.
  std::uint64_t tick_ = 0;
  std::shared_ptr<const std::string> tickMessage_;
  std::map<std::int64_t, std::pair<std::uint64_t, std::size_t>> tickSent_;  // tracks as far as the ticks gave them
  std::uint64_t tickRunsSent_ = 0;
  std::condition_variable ticked_;
};

// ---- Start ----

bool ClassServer::LoadPage(std::string& error) {
  namespace fs = std::filesystem;
  std::string folder = options_.page;
  if (folder.empty()) {
    std::error_code failure;
    const fs::path self = fs::read_symlink("/proc/self/exe", failure);
    folder = (self.parent_path() / ZEK_INSTALLED_PAGE).lexically_normal().string();
  }
  for (const char* needed : {"index.html", "page.js", "zek.js", "zek.wasm", "class_link.js", "board.html", "board.js"}) {
    std::string text;
    if (!ReadWholeFile((fs::path(folder) / needed).string(), 64u * 1024 * 1024, text, error)) {
      error = "the web page is not in " + ShownText(folder) + " (" + error + "); build it with make web, or name its folder with --page";
      return false;
    }
  }
  std::error_code failure;
  for (const auto& entry : fs::directory_iterator(folder, failure)) {
    const std::string name = entry.path().filename().string();
    std::error_code kind;
    if (!IsPlainFileName(name) || MediaType(name).empty() || !entry.is_regular_file(kind) || entry.is_symlink(kind)) continue;
    std::string text;
    if (!ReadWholeFile(entry.path().string(), 64u * 1024 * 1024, text, error)) return false;
    if (name.size() > 5 && name.substr(name.size() - 5) == ".html") policies_[name] = PagePolicy(text);
    page_[name] = std::move(text);
  }
  if (failure) {
    error = "cannot read the folder " + ShownText(folder) + ": " + failure.message();
    return false;
  }
  return true;
}

bool ClassServer::Prepare(std::string& error) {
  namespace fs = std::filesystem;
  // Everything the server writes is the class's: readable by its owner alone.
  umask(077);
  std::error_code failure;
  const fs::file_status status = fs::symlink_status(options_.folder, failure);
  if (!fs::exists(status)) {
    if (::mkdir(options_.folder.c_str(), 0700) != 0) {
      error = "cannot make the class folder " + ShownText(options_.folder) + ": " + std::strerror(errno);
      return false;
    }
  } else if (!fs::is_directory(status)) {
    error = "the class folder " + ShownText(options_.folder) + " is not a folder";
    return false;
  }
  if (!store_.Open(options_.folder, false, error)) return false;

  // Exercises given now replace those kept; none given keeps the class's.
  if (!options_.exercises.empty()) {
    std::vector<StoredExercise> given;
    // A folder gives each of its .toml files, in name order.
    std::vector<std::string> paths;
    for (const std::string& path : options_.exercises) {
      std::error_code kind;
      if (!fs::is_directory(path, kind)) {
        paths.push_back(path);
        continue;
      }
      std::vector<std::string> inFolder;
      for (const auto& entry : fs::directory_iterator(path, kind))
        if (entry.path().extension() == ".toml") inFolder.push_back(entry.path().string());
      if (kind || inFolder.empty()) {
        error = "the folder " + ShownText(path) + " holds no .toml exercise";
        return false;
      }
      std::sort(inFolder.begin(), inFolder.end());
      paths.insert(paths.end(), inFolder.begin(), inFolder.end());
    }
    for (const std::string& path : paths) {
      std::string text;
      if (!ReadWholeFile(path, exerciseSizeLimit, text, error)) return false;
      Exercise exercise;
      const std::string name = fs::path(path).filename().string();
      if (!ReadExercise(text, name, exercise, error)) return false;
      given.push_back({name, text});
    }
    if (!store_.ReplaceExercises(given, error)) return false;
  }
  exercises_ = store_.Exercises();
  for (const StoredExercise& stored : exercises_) {
    Exercise exercise;
    std::string unread;
    const bool read = ReadExercise(stored.text, stored.name, exercise, unread);
    exerciseTitles_.push_back(read && !exercise.title.empty() ? exercise.title : stored.name);
  }

  // The join code and the board's token are kept with the class: a server
  // started again after a crash or a reboot keeps the addresses the pages and
  // the board already have, and the pages carry on.
  code_ = store_.Setting("join_code");
  token_ = store_.Setting("board_token");
  if (code_.empty()) {
    code_ = RandomJoinCode();
    if (code_.empty() || !store_.SetSetting("join_code", code_, error)) {
      if (error.empty()) error = "no random numbers for the join code";
      return false;
    }
  }
  if (token_.empty()) {
    token_ = RandomHex(16);
    if (token_.empty() || !store_.SetSetting("board_token", token_, error)) {
      if (error.empty()) error = "no random numbers for the board's token";
      return false;
    }
  }
  joining_ = store_.Setting("joining") != "closed";
  const std::string chosen = store_.Setting("exercise");
  exercise_ = exercises_.empty() ? -1 : 0;
  if (!chosen.empty()) {
    const int index = std::atoi(chosen.c_str());
    if (index >= -1 && index < static_cast<int>(exercises_.size())) exercise_ = index;
  }

  for (StoredStudent& student : store_.Students()) {
    LiveStudent live;
    live.stored = student;
    studentKeys_[student.key] = student.id;
    students_[student.id] = std::move(live);
  }
  for (StoredSession& session : store_.Sessions()) {
    LiveSession live;
    live.stored = session;
    live.replayWanted = session.chain.next > 1;
    live.accepted = session.chain;
    sessionKeys_[session.key] = session.id;
    if (auto found = students_.find(session.student); found != students_.end()) {
      ++found->second.sessions;
      found->second.lines += static_cast<std::uint64_t>(session.chain.next - 1);
    }
    sessions_[session.id] = std::move(live);
  }
  return LoadPage(error);
}

// ---- Addresses and the QR code ----

struct ListenAddress {
  std::string host;  // as bound
  int port = 0;
};

bool ParseListen(const std::string& text, ListenAddress& address) {
  std::string host;
  std::string port;
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
    in6_addr probe{};
    if (inet_pton(AF_INET6, host.c_str(), &probe) != 1) return false;
  } else {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    in_addr probe{};
    if (inet_pton(AF_INET, host.c_str(), &probe) != 1) return false;
  }
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  address.host = host;
  address.port = std::atoi(port.c_str());
  return address.port <= 65535;
}

bool IsPrivateIpv4(std::uint32_t a) {
  return (a >> 24) == 10 || (a >> 20) == ((172u << 4) | 1) || (a >> 16) == ((192u << 8) | 168);
}

// The addresses students can open, the classroom's network first.
std::vector<std::string> ReachableHosts(const std::string& bound) {
  std::vector<std::pair<int, std::string>> ranked;
  const bool anyV4 = bound == "0.0.0.0";
  const bool anyV6 = bound == "::";
  if (!anyV4 && !anyV6) return {bound.find(':') != std::string::npos ? "[" + bound + "]" : bound};
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0) continue;
      char text[INET6_ADDRSTRLEN] = "";
      if (entry->ifa_addr->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        const std::uint32_t a = ntohl(in->sin_addr.s_addr);
        const int rank = (entry->ifa_flags & IFF_LOOPBACK) ? 3 : IsPrivateIpv4(a) ? 0 : 1;
        ranked.push_back({rank, text});
      } else if (entry->ifa_addr->sa_family == AF_INET6 && anyV6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
        if (IN6_IS_ADDR_LINKLOCAL(&in->sin6_addr)) continue;  // needs a zone no browser takes
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        ranked.push_back({(entry->ifa_flags & IFF_LOOPBACK) ? 4 : 2, "[" + std::string(text) + "]"});
      }
    }
    freeifaddrs(list);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> hosts;
  for (const auto& [rank, host] : ranked)
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(host);
  if (hosts.empty()) hosts.push_back(anyV6 ? "[::1]" : "127.0.0.1");
  return hosts;
}

// The QR code of text in the terminal: two rows of modules a line, dark on light.
std::string QrCodeText(const std::string& text, bool colours) {
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (code == nullptr) return "";
  const int quiet = 2;
  const int size = code->width;
  auto dark = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= size || y >= size) return false;
    return (code->data[y * size + x] & 1) != 0;
  };
  std::string out;
  for (int y = -quiet; y < size + quiet; y += 2) {
    out += "  ";
    if (colours) out += "\x1b[30;107m";
    for (int x = -quiet; x < size + quiet; ++x) {
      const bool top = dark(x, y);
      const bool bottom = dark(x, y + 1);
      out += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
    }
    if (colours) out += "\x1b[0m";
    out += "\n";
  }
  QRcode_free(code);
  return out;
}

void ClassServer::PrintAddresses(int port) {
  ListenAddress listen;
  ParseListen(options_.listen, listen);
  const std::vector<std::string> hosts = ReachableHosts(listen.host);
  const std::string path = "/j/" + code_ + "/";
  std::printf("ZEK class server: class folder %s (%zu students, %zu sessions kept)\n", ShownText(options_.folder).c_str(),
              students_.size(), sessions_.size());
  if (exercise_ >= 0) std::printf("Exercise for the next runs: %s\n", ShownText(exercises_[exercise_].name).c_str());
  std::printf("Students: open this address (join code %s):\n", code_.c_str());
  for (const std::string& host : hosts) std::printf("  http://%s:%d%s\n", host.c_str(), port, path.c_str());
  std::printf("%s", QrCodeText("http://" + hosts.front() + ":" + std::to_string(port) + path, isatty(STDOUT_FILENO) != 0).c_str());
  // The board is for this machine: its loopback address where the server listens on it.
  std::string boardHost = hosts.front();
  for (const std::string& host : hosts)
    if (host == "127.0.0.1" || host == "[::1]") boardHost = host;
  std::printf("Instructor's board (keep this address to yourself):\n  http://%s:%d/board?token=%s\n", boardHost.c_str(), port,
              token_.c_str());
  std::printf("Ctrl-C stops the server; every line acknowledged is kept in the class folder.\n");
  std::fflush(stdout);
}

// ---- Limits ----

bool ClassServer::TooManyWrongSecrets(const std::string& address, int& waitSeconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = wrongSecrets_.find(address);
  if (found == wrongSecrets_.end()) return false;
  const auto now = Clock::now();
  auto& times = found->second;
  while (!times.empty() && now - times.front() > std::chrono::seconds(wrongCodeWindowSeconds)) times.pop_front();
  if (times.empty()) {
    wrongSecrets_.erase(found);
    return false;
  }
  if (static_cast<int>(times.size()) < wrongCodesAllowed) return false;
  waitSeconds = 1 + static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::seconds(wrongCodeWindowSeconds) - (now - times.front())).count());
  return true;
}

void ClassServer::WrongSecret(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (wrongSecrets_.size() > 10000) wrongSecrets_.clear();  // a flood of addresses forgets, it does not grow
  auto& times = wrongSecrets_[address];
  times.push_back(Clock::now());
  while (times.size() > static_cast<std::size_t>(wrongCodesAllowed) * 2) times.pop_front();
}

void ClassServer::RefillTokens(LiveStudent& student) {
  const auto now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - student.tokensAt).count();
  student.tokensAt = now;
  student.lineTokens = std::min(lineBurst, student.lineTokens + seconds * linesPerSecond);
  student.liveTokens = std::min(liveBurst, student.liveTokens + seconds * liveUpdatesPerSecond);
}

void ClassServer::Changed() { ++version_; }

// ---- Routing ----

std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 1;
  while (at <= path.size()) {
    const std::size_t slash = path.find('/', at);
    parts.push_back(path.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return parts;
}

void SecurityHeaders(httplib::Response& res) {
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("X-Frame-Options", "DENY");
  res.set_header("Cross-Origin-Opener-Policy", "same-origin");
  res.set_header("Cross-Origin-Resource-Policy", "same-origin");
}

// Who sent a request, for the count of wrong codes: the peer, or behind a
// reverse proxy on this machine the address the proxy says it came from.
std::string ClientAddress(const httplib::Request& req) {
  if (req.remote_addr != "127.0.0.1" && req.remote_addr != "::1" && req.remote_addr != "::ffff:127.0.0.1")
    return req.remote_addr;
  const std::string forwarded = req.get_header_value("X-Forwarded-For");
  if (forwarded.empty()) return req.remote_addr;
  std::string last = forwarded.substr(forwarded.rfind(',') == std::string::npos ? 0 : forwarded.rfind(',') + 1);
  last.erase(0, last.find_first_not_of(' '));
  return last.substr(0, 64);
}

// GET, or HEAD: the library answers a HEAD as the GET it names, without its body.
bool IsRead(const httplib::Request& req) { return req.method == "GET" || req.method == "HEAD"; }

// The requests a page in flight sends every second, answered on the loop:
// they write nothing but through the group commit.
bool IsQuickRequest(const httplib::Request& req, const std::vector<std::string>& parts) {
  return req.method == "POST" && parts.size() == 4 && parts[0] == "j" && parts[2] == "api" &&
         (parts[3] == "lines" || parts[3] == "live");
}

void ClassServer::Route(const httplib::Request& req, httplib::Response& res) {
  SecurityHeaders(res);
  LoopTurn* turn = LoopTurn::Current();
  if (turn != nullptr && turn->Answering()) return turn->GiveAnswer(res);
  const std::vector<std::string> parts = PathParts(req.path);
  if (turn != nullptr && !IsQuickRequest(req, parts)) return turn->HandOver();
  for (const std::string& part : parts)
    if (part == "." || part == ".." || part.find('\\') != std::string::npos || part.find('\0') != std::string::npos)
      return Refuse(res, 400, "the address holds a path trick ('.', '..' or '\\')");
  if (parts.size() >= 2 && parts[0] == "j") return Student(parts, req, res);
  if (parts.size() >= 2 && parts[0] == "b") return Board(parts, req, res);
  if (parts.size() == 1 && parts[0] == "board") {
    int wait = 0;
    if (TooManyWrongSecrets(ClientAddress(req), wait))
      return Refuse(res, 429, "too many wrong tokens from this address: wait " + std::to_string(wait) + " s");
    if (!SameSecret(req.get_param_value("token"), token_)) {
      WrongSecret(ClientAddress(req));
      return Refuse(res, 403, "the board needs the token the server printed at its start");
    }
    res.status = 303;
    res.set_header("Location", "/b/" + token_ + "/");
    res.set_header("Cache-Control", "no-store");
    return;
  }
  Refuse(res, 403, "this address needs the class's join code (ask the instructor for the students' address)");
}

std::string ClassServer::ExerciseQuery() {
  if (exercise_ < 0) return "";
  return ExerciseQuery(static_cast<std::size_t>(exercise_));
}

std::string ClassServer::ExerciseQuery(std::size_t index) {
  return "?exercise=" + httplib::detail::encode_query_param(exercises_[index].text);
}

// The students choose among the class's exercises by title; each comes with
// the query that opens the page on it, and `chosen` is the board's choice for
// the next runs (-1: none, random exercises).
void ClassServer::Exercises(httplib::Response& res) {
  Json list = Json::array();
  for (std::size_t i = 0; i < exercises_.size(); ++i)
    list.push_back({{"title", exerciseTitles_[i]}, {"link", ExerciseQuery(i)}});
  int chosen = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    chosen = exercise_;
  }
  Answer(res, 200, {{"exercises", list}, {"chosen", chosen}});
}

void ClassServer::ServePageFile(const std::string& name, const httplib::Request& req, httplib::Response& res) {
  (void)req;
  const auto found = page_.find(name);
  if (found == page_.end() || !IsPlainFileName(name)) return Refuse(res, 404, "no such file");
  res.status = 200;
  const auto policy = policies_.find(name);
  if (policy != policies_.end()) res.set_header("Content-Security-Policy", policy->second);
  res.set_header("Cache-Control", "no-cache");
  res.set_content(found->second, MediaType(name).c_str());
}

void ClassServer::Student(const std::vector<std::string>& parts, const httplib::Request& req, httplib::Response& res) {
  int wait = 0;
  if (TooManyWrongSecrets(ClientAddress(req), wait)) {
    res.set_header("Retry-After", std::to_string(wait));
    return Refuse(res, 429, "too many wrong join codes from this address: wait " + std::to_string(wait) + " s");
  }
  if (!SameSecret(parts[1], code_)) {
    WrongSecret(ClientAddress(req));
    return Refuse(res, 403, "wrong join code");
  }
  if (parts.size() == 2) {  // /j/CODE without its slash
    res.status = 303;
    res.set_header("Location", "/j/" + code_ + "/");
    return;
  }
  if (IsRead(req) && parts.size() == 4 && parts[2] == "api" && parts[3] == "exercises") return Exercises(res);
  if (IsRead(req)) {
    if (parts.size() != 3) return Refuse(res, 404, "no such file");
    std::string name = parts[2].empty() ? "index.html" : parts[2];
    // Only the bare address is sent on: index.html itself is the page, as the
    // page's service worker keeps it (a kept redirect would fail every later visit).
    if (parts[2].empty() && req.params.empty() && req.target.find('?') == std::string::npos) {
      std::lock_guard<std::mutex> lock(mutex_);
      const std::string query = ExerciseQuery();
      if (!query.empty()) {
        res.status = 303;
        res.set_header("Location", "/j/" + code_ + "/" + query);
        res.set_header("Cache-Control", "no-store");
        return;
      }
    }
    return ServePageFile(name, req, res);
  }
  if (req.method != "POST" || parts.size() != 4 || parts[2] != "api") return Refuse(res, 404, "no such request");
  if (req.body.size() > largestBody) return Refuse(res, 413, "the request is larger than 1 MiB");
  const Json body = Json::parse(req.body, nullptr, false);
  if (!body.is_object()) return Refuse(res, 400, "the request is not a JSON object");
  try {
    if (parts[3] == "join") return Join(body, res);
    if (parts[3] == "lines") return Lines(body, res);
    if (parts[3] == "result") return Result(body, res);
    if (parts[3] == "live") return Live(body, res);
  } catch (const Json::exception&) {
    return Refuse(res, 400, "the request's fields are not of the kinds expected");
  }
  Refuse(res, 404, "no such request");
}

// ---- The students' API ----

std::string Field(const Json& body, const char* name) {
  const auto found = body.find(name);
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void ClassServer::Join(const Json& body, httplib::Response& res) {
  const std::string key = Field(body, "student");
  std::string name = Field(body, "name");
  if (!IsHexId(key)) return Refuse(res, 400, "the student's id is not 32 hex digits");
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  const long length = NameLength(name);
  if (length < 0) return Refuse(res, 400, "the name holds a control character or is not UTF-8 text");
  if (length == 0) return Refuse(res, 400, "the name is empty");
  if (static_cast<std::size_t>(length) > longestName) return Refuse(res, 413, "the name is longer than 100 characters");
  std::unique_lock<std::mutex> lock(mutex_);
  const auto known = studentKeys_.find(key);
  std::string error;
  if (known == studentKeys_.end()) {
    if (!joining_) return Refuse(res, 403, "joining is closed: the instructor has closed the class to new students");
    if (students_.size() >= mostStudents)
      return Refuse(res, 429, "the class is full: " + std::to_string(mostStudents) + " students have joined");
    StoredStudent student{0, key, name, UtcNowText()};
    if (!store_.AddStudent(student, error)) return Refuse(res, 500, "the server could not keep the student: " + error);
    LiveStudent live;
    live.stored = student;
    live.lastContact = Clock::now();
    live.everHeard = true;
    studentKeys_[key] = student.id;
    students_[student.id] = std::move(live);
  } else {
    LiveStudent& live = students_[known->second];
    if (live.stored.name != name) {
      if (!store_.RenameStudent(live.stored.id, name, error))
        return Refuse(res, 500, "the server could not keep the name: " + error);
      live.stored.name = name;
    }
    live.lastContact = Clock::now();
    live.everHeard = true;
  }
  Changed();
  Answer(res, 200, {{"joined", true}, {"name", name}});
}

// What a request of lines left for its answer, which waits for their commit.
struct ClassServer::AcceptedLines {
  std::int64_t session = 0;
  std::int64_t first = 0;
  std::int64_t end = 0;       // the line after those of this request the server takes
  bool outOfOrder = false;
  std::string problem;        // of the first line refused
  std::uint64_t waitFor = 0;  // the commit of the session's lines accepted so far (this request's and any before)
};

void ClassServer::Lines(const Json& body, httplib::Response& res) {
  std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
  AcceptedLines accepted;
  if (!AcceptLines(body, res, lock, accepted)) return;
  if (LoopTurn* turn = LoopTurn::Current(); turn != nullptr && doneBatch_ < accepted.waitFor) {
    // On the loop: answered once the commit is over.
    const std::uint64_t waitFor = accepted.waitFor;
    turn->Defer(
        [this, waitFor] {
          std::lock_guard<std::mutex> ready(mutex_);
          return doneBatch_ >= waitFor;
        },
        [this, accepted](httplib::Response& answer) {
          std::lock_guard<std::mutex> done(mutex_);
          AnswerLines(accepted, answer);
        });
    return;
  }
  WaitForCommit(lock, accepted.waitFor);
  AnswerLines(accepted, res);
}

// Checks a request of lines and takes those that follow what the server has
// into the next commit; false when it is answered already (a refusal). The
// lock is held when it returns true.
bool ClassServer::AcceptLines(const Json& body, httplib::Response& res, std::unique_lock<std::mutex>& lock,
                              AcceptedLines& accepted) {
  const auto refuse = [&res](int status, const std::string& reason, Json extra = Json::object()) {
    Refuse(res, status, reason, std::move(extra));
    return false;
  };
  const std::string key = Field(body, "student");
  const std::string sessionKey = Field(body, "session");
  if (!IsHexId(key) || !IsHexId(sessionKey)) return refuse(400, "the student's and the session's ids are not 32 hex digits");
  const auto firstField = body.find("first");
  const auto linesField = body.find("lines");
  if (firstField == body.end() || !firstField->is_number_integer() || linesField == body.end() || !linesField->is_array())
    return refuse(400, "the request needs first (a line number) and lines (texts)");
  const std::int64_t first = firstField->get<std::int64_t>();
  if (first < 1) return refuse(400, "line numbers start at 1");
  if (linesField->size() > mostLinesPerRequest)
    return refuse(413, "more than " + std::to_string(mostLinesPerRequest) + " lines in one request");
  std::vector<std::string> lines;
  for (const Json& line : *linesField) {
    if (!line.is_string()) return refuse(400, "a line is not a text");
    lines.push_back(line.get<std::string>());
  }

  lock.lock();
  const auto knownStudent = studentKeys_.find(key);
  if (knownStudent == studentKeys_.end()) return refuse(403, "this student has not joined the class");
  LiveStudent& student = students_[knownStudent->second];
  student.lastContact = Clock::now();
  student.everHeard = true;
  RefillTokens(student);
  std::string error;
  auto knownSession = sessionKeys_.find(sessionKey);
  if (knownSession == sessionKeys_.end()) {
    // A new session is written at once: not on the loop.
    if (LoopTurn* turn = LoopTurn::Current(); turn != nullptr) {
      turn->HandOver();
      return false;
    }
    if (first != 1)
      return refuse(404, "unknown session: send its recording from line 1", {{"next", 1}});
    if (student.sessions >= mostSessionsPerStudent)
      return refuse(429, "this student has " + std::to_string(mostSessionsPerStudent) + " sessions already");
    if (lines.empty()) {
      Answer(res, 200, {{"next", 1}});
      return false;
    }
    // A session is kept only once its first line is good.
    LineChain probe;
    const std::string problem = CheckNextLine(probe, lines[0]);
    if (!problem.empty()) return refuse(400, "line 1: " + problem, {{"line", 1}, {"next", 1}});
    StoredSession session;
    session.student = student.stored.id;
    session.key = sessionKey;
    session.started = UtcNowText();
    if (!store_.AddSession(session, error)) return refuse(500, "the server could not keep the session: " + error);
    LiveSession live;
    live.stored = session;
    live.accepted = session.chain;
    sessions_[session.id] = std::move(live);
    knownSession = sessionKeys_.emplace(sessionKey, session.id).first;
    ++student.sessions;
  }
  LiveSession& session = sessions_[knownSession->second];
  if (session.stored.student != student.stored.id) return refuse(403, "this session is another student's");
  const std::int64_t sessionId = knownSession->second;
  LineChain chain = session.accepted;
  std::size_t good = 0;
  std::string problem;
  std::int64_t end = first;  // the line after those of this request the server takes
  const bool outOfOrder = first > chain.next;
  if (!outOfOrder) {
    // Lines the server already has (an answer lost on its way) are skipped.
    const std::size_t skip =
        static_cast<std::size_t>(std::min<std::int64_t>(chain.next - first, static_cast<std::int64_t>(lines.size())));
    std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(skip), lines.end());
    if (static_cast<double>(fresh.size()) > student.lineTokens) {
      res.set_header("Retry-After", "2");
      return refuse(429, "more lines a second than a session writes: send again in a moment", {{"next", session.stored.chain.next}});
    }
    student.lineTokens -= static_cast<double>(fresh.size());
    for (; good < fresh.size(); ++good) {
      problem = CheckNextLine(chain, fresh[good]);
      if (!problem.empty()) break;
    }
    fresh.resize(good);
    end = chain.next;
    if (!fresh.empty()) {
      batch_.push_back(LineBatch{sessionId, session.accepted.next, std::move(fresh), chain});
      session.accepted = chain;
      session.lastBatch = openBatch_;
    }
  }
  // Every answer says where the store stands: it waits for the commit of the
  // session's lines accepted so far (this request's and any before).
  accepted.session = sessionId;
  accepted.first = first;
  accepted.end = end;
  accepted.outOfOrder = outOfOrder;
  accepted.problem = problem;
  accepted.waitFor = session.lastBatch;
  return true;
}

void ClassServer::AnswerLines(const AcceptedLines& accepted, httplib::Response& res) {
  const std::int64_t next = sessions_[accepted.session].stored.chain.next;
  if (accepted.outOfOrder)
    return Refuse(res, 409,
                  "line " + std::to_string(accepted.first) + " is out of order: the server has the lines before " +
                      std::to_string(next),
                  {{"next", next}});
  if (next < accepted.end)
    return Refuse(res, 500, "the server could not keep the lines: " + commitError_, {{"next", next}});
  if (!accepted.problem.empty())
    return Refuse(res, 400, "line " + std::to_string(accepted.end) + ": " + accepted.problem,
                  {{"line", accepted.end}, {"next", next}});
  Answer(res, 200, {{"next", next}});
}

void ClassServer::Result(const Json& body, httplib::Response& res) {
  const std::string key = Field(body, "student");
  const std::string sessionKey = Field(body, "session");
  const std::string row = Field(body, "row");
  if (!IsHexId(key) || !IsHexId(sessionKey)) return Refuse(res, 400, "the student's and the session's ids are not 32 hex digits");
  const auto run = body.find("run");
  if (run == body.end() || !run->is_number_integer() || run->get<std::int64_t>() < 1 || run->get<std::int64_t>() > 100000)
    return Refuse(res, 400, "the request needs run, a run number");
  if (row.size() > longestResultRow) return Refuse(res, 413, "the results row is longer than 8 KiB");
  const bool complete = body.value("complete", false);
  std::unique_lock<std::mutex> lock(mutex_);
  const auto knownStudent = studentKeys_.find(key);
  if (knownStudent == studentKeys_.end()) return Refuse(res, 403, "this student has not joined the class");
  const auto knownSession = sessionKeys_.find(sessionKey);
  if (knownSession == sessionKeys_.end()) return Refuse(res, 404, "unknown session: send its recording first", {{"next", 1}});
  LiveSession& session = sessions_[knownSession->second];
  if (session.stored.student != knownStudent->second) return Refuse(res, 403, "this session is another student's");
  std::string error;
  if (!store_.KeepPageResult(session.stored.id, static_cast<int>(run->get<std::int64_t>()), row, complete, error))
    return Refuse(res, 500, "the server could not keep the result: " + error);
  students_[knownStudent->second].lastContact = Clock::now();
  session.replayWanted = true;
  replayWanted_.notify_one();
  Answer(res, 200, {{"kept", true}});
}

double Number(const Json& body, const char* name) {
  const auto found = body.find(name);
  if (found == body.end() || !found->is_number()) return 0;
  const double value = found->get<double>();
  return std::isfinite(value) ? std::clamp(value, -1e6, 1e6) : 0;
}

void ClassServer::Live(const Json& body, httplib::Response& res) {
  const std::string key = Field(body, "student");
  if (!IsHexId(key)) return Refuse(res, 400, "the student's id is not 32 hex digits");
  const std::string state = Field(body, "state");
  static const std::set<std::string> states = {"setup", "flying", "end report", "gone"};
  if (states.count(state) == 0) return Refuse(res, 400, "state is one of setup, flying, end report, gone");
  std::unique_lock<std::mutex> lock(mutex_);
  const auto knownStudent = studentKeys_.find(key);
  if (knownStudent == studentKeys_.end()) return Refuse(res, 403, "this student has not joined the class");
  LiveStudent& student = students_[knownStudent->second];
  RefillTokens(student);
  if (student.liveTokens < 1) {
    res.set_header("Retry-After", "1");
    return Refuse(res, 429, "more than five live updates a second");
  }
  student.liveTokens -= 1;
  student.lastContact = Clock::now();
  student.everHeard = true;
  student.state = state;
  const int run = static_cast<int>(Number(body, "run"));
  if (run != student.run) {
    student.run = run;
    student.track.clear();
    ++student.trackEpoch;
  }
  student.secondsFlown = Number(body, "t");
  student.range = Number(body, "range");
  const auto fix = body.find("fix");
  const auto start = body.find("start");
  if (fix != body.end() && fix->is_array() && fix->size() == 2 && (*fix)[0].is_number() && (*fix)[1].is_number() &&
      start != body.end() && start->is_array() && start->size() == 2 && (*start)[0].is_number() && (*start)[1].is_number()) {
    student.hasFix = true;
    student.fixX = std::clamp((*fix)[0].get<double>(), -1e4, 1e4);
    student.fixY = std::clamp((*fix)[1].get<double>(), -1e4, 1e4);
    student.startX = std::clamp((*start)[0].get<double>(), -1e4, 1e4);
    student.startY = std::clamp((*start)[1].get<double>(), -1e4, 1e4);
  }
  const auto points = body.find("points");
  if (points != body.end() && points->is_array()) {
    if (points->size() > mostPointsPerLive) return Refuse(res, 413, "more than 600 points in one live update");
    for (const Json& point : *points) {
      if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) continue;
      const double x = point[0].get<double>();
      const double y = point[1].get<double>();
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      student.x = std::clamp(x, -1e4, 1e4);
      student.y = std::clamp(y, -1e4, 1e4);
      student.hasPosition = true;
      if (student.track.size() >= longestTrack) {
        // Every other point goes: the track keeps its whole length, more coarsely.
        std::vector<std::array<float, 2>> thinner;
        for (std::size_t i = 0; i < student.track.size(); i += 2) thinner.push_back(student.track[i]);
        student.track = std::move(thinner);
        ++student.trackEpoch;
      }
      student.track.push_back({static_cast<float>(student.x), static_cast<float>(student.y)});
    }
  }
  Changed();
  Answer(res, 200, {{"ok", true}});
}

// ---- Group commit ----

// Commits what waits, with the lock held on entry and on return (not while
// the store writes).
void ClassServer::CommitNow(std::unique_lock<std::mutex>& lock) {
  committingNow_ = true;
  std::vector<LineBatch> batch;
  batch.swap(batch_);
  const std::uint64_t number = openBatch_++;
  lastCommit_ = Clock::now();
  lock.unlock();
  std::string error;
  const bool kept = store_.AppendLineBatches(batch, error);
  lock.lock();
  committingNow_ = false;
  if (kept) {
    bool ended = false;
    for (const LineBatch& lines : batch) {
      LiveSession& session = sessions_[lines.session];
      session.stored.chain = lines.after;  // batches of a session come in order: its last one stays
      students_[session.stored.student].lines += lines.lines.size();
      if (lines.after.ended) {
        session.replayWanted = true;
        ended = true;
      }
    }
    if (ended) replayWanted_.notify_one();
    Changed();
    doneBatch_ = number;
  } else {
    // None of it is kept: the sessions go back to what the store has, and
    // lines accepted since on top of these are let go too; every request
    // concerned is told where the store stands, and its page sends again.
    commitError_ = error;
    std::set<std::int64_t> failed;
    for (const LineBatch& lines : batch) {
      failed.insert(lines.session);
      LiveSession& session = sessions_[lines.session];
      session.accepted = session.stored.chain;
    }
    batch_.erase(std::remove_if(batch_.begin(), batch_.end(), [&failed](const LineBatch& lines) { return failed.count(lines.session) > 0; }),
                 batch_.end());
    doneBatch_ = number;
    if (batch_.empty()) doneBatch_ = openBatch_++;  // nothing left for the waiters of the next one
  }
  batchDone_.notify_all();
  http_.Wake();  // the loop answers the requests that waited for it
}

// A thread of the pool waits for a commit, and makes it when it is due and
// no other thread is at it.
void ClassServer::WaitForCommit(std::unique_lock<std::mutex>& lock, std::uint64_t number) {
  while (doneBatch_ < number) {
    const auto due = NextCommit();
    if (due == Clock::time_point::max()) batchDone_.wait(lock);
    else if (Clock::now() >= due) CommitNow(lock);
    else batchDone_.wait_until(lock, due);
  }
}

// When the next commit is due (the lock held): max() when nothing waits for
// one, or another thread is at it.
Clock::time_point ClassServer::NextCommit() const {
  if (batch_.empty() || committingNow_) return Clock::time_point::max();
  return lastCommit_ + commitEvery;
}

Clock::time_point ClassServer::Due() {
  std::lock_guard<std::mutex> lock(mutex_);
  return NextCommit();
}

void ClassServer::DoDue(bool force) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!force) {
    if (Clock::now() >= NextCommit()) CommitNow(lock);
    return;
  }
  while (!batch_.empty() || committingNow_) {
    if (committingNow_) batchDone_.wait(lock);
    else CommitNow(lock);
  }
}

// ---- Replays: a finished run's numbers, exactly as --debrief gives them ----

void ClassServer::ReplayLoop() {
  for (;;) {
    std::int64_t id = 0;
    std::string name;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      replayWanted_.wait(lock, [this] {
        if (stopping_) return true;
        for (const auto& [sessionId, session] : sessions_)
          if (session.replayWanted) return true;
        return false;
      });
      if (stopping_) return;
      for (auto& [sessionId, session] : sessions_) {
        if (!session.replayWanted) continue;
        session.replayWanted = false;
        id = sessionId;
        name = SessionFileName(sessionId, students_[session.stored.student].stored.name);
        break;
      }
    }
    const std::string text = store_.RecordingText(id);
    bool ended = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended = sessions_[id].stored.chain.ended;
    }
    if (NotYetASession(text, ended)) continue;
    ReplayedRecording replayed;
    try {
      replayed = ReplayRecordingTextForDebrief(name, text);
    } catch (const std::exception& failure) {
      replayed.source = name;
      replayed.error = "recording " + name + ": the replay failed: " + failure.what();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    LiveSession& session = sessions_[id];
    session.replayed = std::move(replayed);
    session.replayedOnce = true;
    ++runsVersion_;
    Changed();
  }
}

std::vector<ReplayedRecording> ClassServer::Replayed() {
  std::vector<ReplayedRecording> recordings;
  for (const auto& [id, session] : sessions_)
    if (session.replayedOnce) recordings.push_back(session.replayed);
  return recordings;
}

// ---- The board ----

// Once a second while a board is open: the class's state, made once for every
// board (the tracks' points since the last tick).
void ClassServer::BoardLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  auto next = Clock::now();
  while (!stopping_) {
    next += std::chrono::seconds(1);
    if (Clock::now() > next) next = Clock::now();
    ticked_.wait_until(lock, next, [this] { return stopping_; });
    if (stopping_) break;
    if (boards_ == 0) {
      // Nobody watches: the next board starts from a state of its own.
      tickMessage_.reset();
      continue;
    }
    tickMessage_ = std::make_shared<const std::string>("data: " + BoardState(tickSent_, tickRunsSent_) + "\n\n");
    ++tick_;
    ticked_.notify_all();
  }
  ticked_.notify_all();
}

std::string ClassServer::BoardState(std::map<std::int64_t, std::pair<std::uint64_t, std::size_t>>& sent,
                                    std::uint64_t& runsSent) {
  const auto now = Clock::now();
  // With the runs, the path of each student's last finished run as the replay
  // gave it: the map shows it when no live track is there (a server started
  // again knows no live track until the page sends one).
  const bool withRuns = runsSent != runsVersion_;
  std::map<std::int64_t, const RunRecord*> lastRuns;
  if (withRuns)
    for (const auto& [sessionId, session] : sessions_)
      if (session.replayedOnce && session.replayed.error.empty() && !session.replayed.runs.empty())
        lastRuns[session.stored.student] = &session.replayed.runs.back();
  Json students = Json::array();
  for (auto& [id, student] : students_) {
    const bool gone = !student.everHeard || student.state == "gone" ||
                      std::chrono::duration<double>(now - student.lastContact).count() > goneAfterSeconds;
    Json entry = {{"id", id},
                  {"name", student.stored.name},
                  {"state", gone ? "gone" : student.state},
                  {"run", student.run},
                  {"t", student.secondsFlown},
                  {"range", student.range},
                  {"sessions", student.sessions},
                  {"lines", student.lines}};
    if (student.hasPosition) entry["at"] = {student.x, student.y};
    if (student.hasFix) {
      entry["fix"] = {student.fixX, student.fixY};
      entry["start"] = {student.startX, student.startY};
    }
    auto& [epoch, count] = sent[id];
    if (epoch != student.trackEpoch + 1 || count > student.track.size()) {
      epoch = student.trackEpoch + 1;
      count = 0;
      entry["trackFrom"] = 0;
    } else {
      entry["trackFrom"] = count;
    }
    Json points = Json::array();
    for (std::size_t i = count; i < student.track.size(); ++i) points.push_back({student.track[i][0], student.track[i][1]});
    count = student.track.size();
    entry["track"] = std::move(points);
    if (const auto last = lastRuns.find(id); last != lastRuns.end()) {
      Json path = Json::array();
      for (const PathSample& sample : last->second->path) path.push_back({sample.x, sample.y});
      entry["lastRun"] = std::move(path);
      const PlanePoint fix = PlanePosition(last->second->scenario.fixRadial, last->second->scenario.fixDme);
      const PlanePoint start = PlanePosition(last->second->startRadial, last->second->startDme);
      entry["lastFix"] = {fix.x, fix.y};
      entry["lastStart"] = {start.x, start.y};
    }
    students.push_back(std::move(entry));
  }
  Json state = {{"students", students},
                {"joining", joining_},
                {"exercise", exercise_}};
  Json exercises = Json::array();
  // By title, as the students see them (the file's name when it has none).
  for (const std::string& title : exerciseTitles_) exercises.push_back(title);
  state["exercises"] = exercises;
  if (withRuns) {
    runsSent = runsVersion_;
    const std::vector<ReplayedRecording> recordings = Replayed();
    // The class's results as the debrief writes them, one row a run.
    Json rows = Json::array();
    for (const ReplayedRecording& recording : recordings) {
      if (!recording.error.empty()) continue;
      for (const RunRecord& run : recording.runs)
        rows.push_back(ResultsCsvRow(run, LocalDateTimeText(recording.date, run.startClock), run.student));
    }
    state["header"] = ResultsCsvHeader();
    state["runs"] = rows;
  }
  return state.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void ClassServer::Events(httplib::Response& res) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (boards_ >= mostBoards) return Refuse(res, 429, "the board is open in 16 places already");
    ++boards_;
  }
  res.set_header("Cache-Control", "no-store");
  // The tick this board had last; none at first: it gets a state of its own,
  // as does a board that missed a tick (its tracks would have a gap).
  auto last = std::make_shared<std::uint64_t>(0);
  auto started = std::make_shared<bool>(false);
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, last, started](std::size_t, httplib::DataSink& sink) {
        std::shared_ptr<const std::string> message;
        {
          std::unique_lock<std::mutex> lock(mutex_);
          if (*started) ticked_.wait_for(lock, std::chrono::seconds(2), [this, last] { return stopping_ || tick_ != *last; });
          if (stopping_) {
            sink.done();
            return false;
          }
          if (*started && tick_ == *last) return true;  // no tick yet: wait again
          if (*started && tick_ == *last + 1 && tickMessage_) {
            message = tickMessage_;
          } else {
            std::map<std::int64_t, std::pair<std::uint64_t, std::size_t>> sent;
            std::uint64_t runsSent = 0;
            message = std::make_shared<const std::string>("data: " + BoardState(sent, runsSent) + "\n\n");
          }
          *last = tick_;
          *started = true;
        }
        return sink.write(message->data(), message->size());
      },
      [this](bool) {
        std::lock_guard<std::mutex> lock(mutex_);
        --boards_;
      });
}

// A zip archive of every recording the server holds; "" when it cannot be made.
std::string RecordingsArchive(ClassStore& store, const std::vector<std::pair<std::int64_t, std::string>>& sessions) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) return "";
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    zip_source_free(buffer);
    return "";
  }
  zip_source_keep(buffer);
  std::vector<std::string> texts;
  texts.reserve(sessions.size());
  for (const auto& [id, name] : sessions) {
    texts.push_back(store.RecordingText(id));
    zip_source_t* file = zip_source_buffer(archive, texts.back().data(), texts.back().size(), 0);
    if (file == nullptr || zip_file_add(archive, ("recordings/" + name).c_str(), file, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(file);
      zip_discard(archive);
      zip_source_free(buffer);
      return "";
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    zip_source_free(buffer);
    return "";
  }
  std::string bytes;
  zip_stat_t stat;
  if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
    bytes.resize(stat.size);
    const zip_int64_t got = zip_source_read(buffer, bytes.data(), stat.size);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return bytes;
}

void ClassServer::Board(const std::vector<std::string>& parts, const httplib::Request& req, httplib::Response& res) {
  int wait = 0;
  if (TooManyWrongSecrets(ClientAddress(req), wait))
    return Refuse(res, 429, "too many wrong tokens from this address: wait " + std::to_string(wait) + " s");
  if (!SameSecret(parts[1], token_)) {
    WrongSecret(ClientAddress(req));
    return Refuse(res, 403, "the board needs the token the server printed at its start");
  }
  res.set_header("Cache-Control", "no-store");
  const std::string what = parts.size() >= 3 ? parts[2] : "";
  if (IsRead(req) && parts.size() == 3 && (what.empty() || what == "board.html"))
    return ServePageFile("board.html", req, res);
  if (IsRead(req) && parts.size() == 3 && what == "board.js") return ServePageFile("board.js", req, res);
  if (req.method == "GET" && parts.size() == 3 && what == "events") return Events(res);  // no HEAD: a stream
  if (IsRead(req) && parts.size() == 3 && what == "overlay_player.js") {
    res.set_content(OverlayPlayerScript(), MediaType(what).c_str());
    return;
  }
  if (IsRead(req) && parts.size() == 3 && what == "tracks.json") {
    // The finished runs on one clock, exercise by exercise, as the debrief's
    // overlay player has them; `current` is the title of the exercise chosen
    // for the next runs (empty with random exercises), which the board shows first.
    std::vector<ReplayedRecording> recordings;
    std::string current;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      recordings = Replayed();
      if (exercise_ >= 0) {
        Exercise exercise;
        std::string error;
        if (ReadExercise(exercises_[exercise_].text, exercises_[exercise_].name, exercise, error)) current = exercise.title;
      }
    }
    Json overlays = Json::array();
    try {
      for (const SiteFile& file : ClassSiteFiles(recordings)) {
        const std::string suffix = "-tracks.json";
        if (file.name.size() > suffix.size() && file.name.compare(file.name.size() - suffix.size(), suffix.size(), suffix) == 0)
          overlays.push_back(Json::parse(file.content));
      }
      res.set_content(Json({{"current", current}, {"overlays", overlays}}).dump(-1, ' ', false, Json::error_handler_t::replace),
                      MediaType(what).c_str());
    } catch (const Json::exception& failure) {
      return Refuse(res, 500, std::string("the tracks could not be written: ") + failure.what());
    }
    return;
  }
  if (IsRead(req) && parts.size() == 3 && what == "results.csv") {
    std::vector<ReplayedRecording> recordings;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      recordings = Replayed();
    }
    std::string csv = ResultsCsvHeader();
    for (const ReplayedRecording& recording : recordings) {
      if (!recording.error.empty()) continue;
      for (const RunRecord& run : recording.runs)
        csv += ResultsCsvRow(run, LocalDateTimeText(recording.date, run.startClock), run.student);
    }
    res.set_header("Content-Disposition", "attachment; filename=\"class-results.csv\"");
    res.set_content(csv, "text/csv; charset=utf-8");
    return;
  }
  if (IsRead(req) && parts.size() == 3 && what == "recordings.zip") {
    std::vector<std::pair<std::int64_t, std::string>> sessions;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& [id, session] : sessions_)
        sessions.push_back({id, SessionFileName(id, students_[session.stored.student].stored.name)});
    }
    const std::string bytes = RecordingsArchive(store_, sessions);
    if (bytes.empty() && !sessions.empty()) return Refuse(res, 500, "the archive could not be made");
    res.set_header("Content-Disposition", "attachment; filename=\"class-recordings.zip\"");
    res.set_content(bytes, "application/zip");
    return;
  }
  if (IsRead(req) && parts.size() >= 4 && what == "debrief") {
    std::vector<ReplayedRecording> recordings;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      recordings = Replayed();
    }
    std::string name = parts[3].empty() ? "index.html" : parts[3];
    if (parts.size() == 5 && parts[3] == "maps") name = "maps/" + parts[4];
    else if (parts.size() != 4) return Refuse(res, 404, "no such file");
    for (const SiteFile& file : ClassSiteFiles(recordings)) {
      if (file.name != name) continue;
      if (name == "index.html") res.set_header("Content-Security-Policy", PagePolicy(file.content));
      res.set_content(file.content, MediaType(name).c_str());
      return;
    }
    return Refuse(res, 404, "no such file in the debrief");
  }
  if (req.method == "POST" && parts.size() == 3 && (what == "joining" || what == "exercise")) {
    if (req.body.size() > 4096) return Refuse(res, 413, "the request is larger than 4 KiB");
    const Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_object()) return Refuse(res, 400, "the request is not a JSON object");
    std::lock_guard<std::mutex> lock(mutex_);
    std::string error;
    if (what == "joining") {
      const auto open = body.find("open");
      if (open == body.end() || !open->is_boolean()) return Refuse(res, 400, "the request needs open, true or false");
      if (!store_.SetSetting("joining", open->get<bool>() ? "open" : "closed", error)) return Refuse(res, 500, error);
      joining_ = open->get<bool>();
    } else {
      const auto index = body.find("exercise");
      if (index == body.end() || !index->is_number_integer() || index->get<std::int64_t>() < -1 ||
          index->get<std::int64_t>() >= static_cast<std::int64_t>(exercises_.size()))
        return Refuse(res, 400, "the request needs exercise, the number of one of the class's exercises (-1: random)");
      if (!store_.SetSetting("exercise", std::to_string(index->get<std::int64_t>()), error)) return Refuse(res, 500, error);
      exercise_ = static_cast<int>(index->get<std::int64_t>());
    }
    Changed();
    return Answer(res, 200, {{"joining", joining_}, {"exercise", exercise_}});
  }
  Refuse(res, 404, "no such request");
}

// The HTTP library listens with a backlog of 5 connections: a class whose
// pages all send at once would see connections dropped and tried again a
// second later. The listening socket on port gets the system's largest.
void WidenListenBacklog(int port) {
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failure)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    int listening = 0;
    socklen_t size = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) continue;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
    const int bound = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                                    : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (bound == port) ::listen(fd, SOMAXCONN);
  }
}

// ---- Running ----

int ClassServer::Run() {
  std::string error;
  ListenAddress listen;
  if (!ParseListen(options_.listen, listen)) {
    std::fprintf(stderr, "zek: --listen takes ADDRESS:PORT (such as 0.0.0.0:8038, 127.0.0.1:0 or [::]:8038), not '%s'\n",
                 ShownText(options_.listen).c_str());
    return 2;
  }
  if (!Prepare(error)) {
    std::fprintf(stderr, "zek: %s\n", error.c_str());
    return 2;
  }

  // SIGINT and SIGTERM are taken by one thread that stops the server; every
  // other thread has them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  http_.set_payload_max_length(largestBody);
  // Idle kept-open connections are watched by one thread (KeptOpenServer);
  // these two only name the limits in the answers' Keep-Alive header.
  http_.set_keep_alive_max_count(KeptOpenServer::mostRequestsPerConnection);
  http_.set_keep_alive_timeout(KeptOpenServer::keptOpenSeconds);
  http_.set_read_timeout(10);
  http_.set_write_timeout(10);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { Route(req, res); };
  http_.Get(".*", handler);
  http_.Post(".*", handler);
  http_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    SecurityHeaders(res);
    if (res.status == 413) Refuse(res, 413, "the request is larger than 1 MiB");
    else if (res.status == 404) Refuse(res, 404, "no such request");
    else Refuse(res, res.status, "the request was refused");
  });
  int port = listen.port;
  if (port == 0) {
    port = http_.bind_to_any_port(listen.host);
    if (port <= 0) {
      std::fprintf(stderr, "zek: cannot listen on %s: %s\n", ShownText(options_.listen).c_str(), std::strerror(errno));
      return 2;
    }
  } else if (!http_.bind_to_port(listen.host, port)) {
    std::fprintf(stderr, "zek: cannot listen on %s (is another server on that port? choose one with --listen): %s\n",
                 ShownText(options_.listen).c_str(), std::strerror(errno));
    return 2;
  }
  WidenListenBacklog(port);
  if (!http_.StartWatching()) {
    std::fprintf(stderr, "zek: cannot watch the connections: %s\n", std::strerror(errno));
    return 2;
  }
  PrintAddresses(port);

  std::thread replays([this] { ReplayLoop(); });
  std::thread ticks([this] { BoardLoop(); });
  std::thread stopper([this, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
      ticked_.notify_all();
      replayWanted_.notify_all();
    }
    http_.stop();
  });
  const bool listened = http_.listen_after_bind();
  // Every request is answered by now (the loop stops with the library's
  // threads; here too when the library did not start them).
  http_.StopWatching();
  DoDue(true);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    ticked_.notify_all();
    replayWanted_.notify_all();
  }
  replays.join();
  ticks.join();
  // The stopper waits for a signal: one sent to this process ends it at once.
  if (stopper.joinable()) {
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  std::printf("ZEK class server stopped.\n");
  std::fflush(stdout);
  return listened || stopping_ ? 0 : 2;
}

}  // namespace

int RunClassServer(const ServeOptions& options) {
  ClassServer server(options);
  return server.Run();
}

int RunClassDebriefWithClasses(const std::string& outdir, const std::vector<std::string>& arguments, int jobs) {
  // Class folders give their stored recordings (read, never written); the
  // other arguments are found as --debrief finds them.
  auto texts = std::make_shared<std::map<std::string, std::string>>();
  std::vector<ReplayedRecording> recordings;
  std::vector<std::string> others;
  auto flushOthers = [&] {
    if (others.empty()) return;
    for (ReplayedRecording& found : FindRecordings(others)) recordings.push_back(std::move(found));
    others.clear();
  };
  for (const std::string& argument : arguments) {
    if (!IsClassFolder(argument)) {
      others.push_back(argument);
      continue;
    }
    flushOthers();
    ClassStore store;
    std::string error;
    if (!store.Open(argument, true, error)) {
      ReplayedRecording refused;
      refused.source = argument;
      refused.error = error;
      recordings.push_back(refused);
      continue;
    }
    std::map<std::int64_t, std::string> names;
    for (const StoredStudent& student : store.Students()) names[student.id] = student.name;
    for (const StoredSession& session : store.Sessions()) {
      if (session.chain.next <= 1) continue;
      const std::string name = (std::filesystem::path(argument) / SessionFileName(session.id, names[session.student])).string();
      std::string text = store.RecordingText(session.id);
      if (NotYetASession(text, session.chain.ended)) continue;
      (*texts)[name] = std::move(text);
      ReplayedRecording entry;
      entry.source = name;
      recordings.push_back(entry);
    }
  }
  flushOthers();
  return RunClassDebriefOf(outdir, std::move(recordings), [texts](const std::string& source) {
    const auto found = texts->find(source);
    if (found != texts->end()) return ReplayRecordingTextForDebrief(source, found->second);
    return ReplayRecordingForDebrief(source);
  }, jobs);
}
