// Replays a class's recordings in worker processes and writes their debrief site.
#include "hosts/class_debrief/class_debrief.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <thread>
#include <type_traits>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/files.h"
#include "console/shown_text.h"
#include "flow/run_watch.h"
#include "recording/replay.h"

namespace {

// What one replaying worker takes: the program itself, and the recording read
// whole and replayed. A replay holds the recording's text and reads its events
// from it as it goes (measured: the whole process's peak is 1.4 to 1.8 bytes a
// byte of recording, keys and all); four a byte leaves room for the runs' tracks.
constexpr std::uint64_t workerBaseMemory = 64ull << 20;
constexpr std::uint64_t replayMemoryPerByte = 4;
const char recordingSuffix[] = ".zekrec";

// ---- What a worker sends back: its recordings' results, in a plain byte form ----

class ByteWriter {
 public:
  // Copies the value's bytes as they lie in memory. That serves here because writer and reader are
  // the same program, one forked from the other, so sizes, padding and byte order agree.
  template <typename T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  // Being no template, this overload is the one chosen for a std::string. The length goes first,
  // so the text may hold any byte, zeros and line ends included.
  void Put(const std::string& text) {
    Put(static_cast<std::uint64_t>(text.size()));
    bytes_ += text;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Takes values back in the order ByteWriter put them. A Get that finds too few bytes left returns
// false, and the callers then give up the rest of the bytes.
class ByteReader {
 public:
  explicit ByteReader(const std::string& bytes) : bytes_(bytes) {}
  template <typename T>
  bool Get(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    // at_ never passes the end, so the subtraction cannot wrap. Comparing what is left, rather
    // than at_ plus a size, also keeps a huge length in the string overload from overflowing.
    if (bytes_.size() - at_ < sizeof value) return false;
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return true;
  }
  bool Get(std::string& text) {
    std::uint64_t size = 0;
    if (!Get(size) || bytes_.size() - at_ < size) return false;
    text.assign(bytes_, at_, size);
    at_ += size;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  // A reference, not a copy: the string must outlive the reader.
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// The order of the fields here is the format. GetRun must read the same fields with the same types
// in the same order, so a field added to one has to be added to the other at the same place.
void PutRun(ByteWriter& out, const RunRecord& run) {
  out.Put(run.number);
  out.Put(run.title);
  out.Put(run.student);
  // The scenario crosses as raw bytes, as do the path samples below. A std::string or vector
  // member added to either type would stop the build at the static_assert in Put.
  out.Put(run.scenario);
  for (const float value : {run.startRadial, run.startDme, run.initialHeading, run.initialCourse, run.initialBars,
                            run.missDistance, run.secondsFlown})
    out.Put(value);
  out.Put(run.startClock);
  out.Put(run.endClock);
  out.Put(run.ending);
  out.Put(run.headingChanges);
  out.Put(run.trackPoints);
  out.Put(static_cast<std::uint64_t>(run.path.size()));
  for (const PathSample& sample : run.path) out.Put(sample);
}

bool GetRun(ByteReader& in, RunRecord& run) {
  std::uint64_t samples = 0;
  // && runs left to right and stops at the first field that is missing, so this chain is the
  // reading order that mirrors PutRun.
  const bool read = in.Get(run.number) && in.Get(run.title) && in.Get(run.student) && in.Get(run.scenario) && in.Get(run.startRadial) &&
                    in.Get(run.startDme) && in.Get(run.initialHeading) && in.Get(run.initialCourse) &&
                    in.Get(run.initialBars) && in.Get(run.missDistance) && in.Get(run.secondsFlown) &&
                    in.Get(run.startClock) && in.Get(run.endClock) && in.Get(run.ending) &&
                    in.Get(run.headingChanges) && in.Get(run.trackPoints) && in.Get(samples);
  if (!read) return false;
  run.path.clear();
  // Nothing is reserved from the count. One larger than the samples present ends at the first Get
  // that fails.
  for (std::uint64_t k = 0; k < samples; ++k) {
    PathSample sample;
    if (!in.Get(sample)) return false;
    run.path.push_back(sample);
  }
  return true;
}

// The index is the recording's place in the whole list, which lets the parent file the answer
// whichever worker sent it. The source is not sent, as the parent's own entry has it.
void PutResult(ByteWriter& out, std::uint64_t index, const ReplayedRecording& result) {
  out.Put(index);
  out.Put(result.error);
  out.Put(result.stoppedEarly);
  out.Put(result.student);
  out.Put(result.date);
  out.Put(static_cast<std::uint64_t>(result.runs.size()));
  for (const RunRecord& run : result.runs) PutRun(out, run);
}

// Fills the recordings the bytes answer for; false when they stop part-way.
bool GetResults(const std::string& bytes, std::vector<ReplayedRecording>& recordings, std::vector<bool>& answered) {
  // Each turn of the loop reads one whole PutResult record. An entry is replaced after its record
  // has been read to the end, so a record cut short changes nothing, while the ones before it stay
  // filled in. No bytes at all gives true with nothing answered.
  ByteReader in(bytes);
  while (!in.AtEnd()) {
    std::uint64_t index = 0;
    std::uint64_t runs = 0;
    ReplayedRecording result;
    // The index is checked before anything else is read, since it later addresses both recordings
    // and answered.
    if (!in.Get(index) || index >= recordings.size() || !in.Get(result.error) || !in.Get(result.stoppedEarly) ||
        !in.Get(result.student) || !in.Get(result.date) || !in.Get(runs))
      return false;
    for (std::uint64_t k = 0; k < runs; ++k) {
      RunRecord run;
      if (!GetRun(in, run)) return false;
      result.runs.push_back(std::move(run));
    }
    // Carried over from the old entry before the next line overwrites it.
    result.source = recordings[index].source;
    recordings[index] = std::move(result);
    answered[index] = true;
  }
  return true;
}

std::string ReadAll(int descriptor) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // 0 means that the last write end of the pipe is closed, which also happens when the worker
    // dies. Another error ends the reading too, and what has arrived so far is returned.
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

bool IsRecordingName(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // sizeof counts the closing zero, hence the - 1: the suffix is 7 characters long. "ann.zekrec"
  // has 10, so the comparison starts at 3. A file named just ".zekrec" is not longer than the
  // suffix and does not count. Case matters.
  return name.size() > sizeof recordingSuffix - 1 &&
         name.compare(name.size() - (sizeof recordingSuffix - 1), sizeof recordingSuffix - 1, recordingSuffix) == 0;
}

// A non-empty error is what marks an entry as refused: ReplayRecordings passes over it, and
// RunClassDebriefOf prints it and returns 2.
ReplayedRecording Refused(const std::string& source, const std::string& error) {
  ReplayedRecording refused;
  refused.source = source;
  refused.error = error;
  return refused;
}

// One replay that cannot take the others down with it: anything it throws
// refuses that recording alone.
ReplayedRecording ReplayGuarded(const ReplayOneRecording& replay, const std::string& source) {
  ReplayedRecording result;
  try {
    result = replay(source);
  } catch (const std::exception& failure) {
    result = Refused(source, "recording " + ShownText(source) + ": the replay failed: " + failure.what());
  }
  // Set after the replay, so the entry keeps the name it has in the list whatever the replay
  // function put there.
  result.source = source;
  return result;
}


// Searches a folder and its subfolders for recordings. A subfolder that cannot
// be read, and a link to a folder (never followed: it may lead anywhere, or
// round in a loop), is named in refused with the reason.
void SearchFolder(const std::string& folder, std::vector<std::string>& found,
                  std::vector<ReplayedRecording>& refused) {
  std::vector<std::string> names;
  std::string reason;
  if (!FolderNames(folder, names, reason)) {
    refused.push_back(Refused(folder, "cannot search the folder " + ShownText(folder) + ": " + reason));
    return;
  }
  // Sorted within each folder, and a subfolder is searched where its own name falls: a.zekrec,
  // later/b.zekrec, z.zekrec come out in that order.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
    struct stat info {};
    // lstat looks at the link itself, so a link to a folder does not pass the S_ISDIR test below
    // and is not entered.
    if (::lstat(path.c_str(), &info) != 0) {
      refused.push_back(Refused(path, "cannot read " + ShownText(path) + ": " + std::strerror(errno)));
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      SearchFolder(path, found, refused);
      continue;
    }
    if (!IsRecordingName(path)) {
      // Other names are passed over without a word, unless they are links that lead to a folder,
      // whose recordings would otherwise be missed silently. A link that stat cannot follow is
      // passed over as well.
      struct stat followed {};
      if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &followed) == 0 && S_ISDIR(followed.st_mode))
        refused.push_back(Refused(path, "the folder " + ShownText(path) +
                                            " is a symbolic link and was not searched; name it on its own"));
      continue;
    }
    // A recording is read where it is found, through a link too; what it is
    // (a FIFO, a broken link) is said when it is read.
    found.push_back(path);
  }
}

}  // namespace

std::vector<ReplayedRecording> FindRecordings(const std::vector<std::string>& arguments) {
  std::vector<ReplayedRecording> found;
  for (const std::string& argument : arguments) {
    struct stat info {};
    // Unlike the search inside a folder, this follows links, so a linked folder given as an
    // argument is searched.
    if (::stat(argument.c_str(), &info) != 0) {
      found.push_back(Refused(argument, "cannot read recording " + ShownText(argument) + ": " + std::strerror(errno)));
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      // An empty error leaves the entry open for replay. The file's ending is not checked here: a
      // file named outright is taken whatever it is called.
      found.push_back({argument, "", "", "", "", {}});
      continue;
    }
    std::vector<std::string> inFolder;
    std::vector<ReplayedRecording> refused;
    SearchFolder(argument, inFolder, refused);
    // A folder where something was refused already has its message, so it is not reported as empty
    // too.
    if (inFolder.empty() && refused.empty()) {
      found.push_back(Refused(argument, "the folder " + ShownText(argument) + " holds no " + recordingSuffix +
                                            " recording"));
      continue;
    }
    // For each folder the recordings come first and the refusals after them; the arguments keep
    // their own order.
    for (const std::string& path : inFolder) found.push_back({path, "", "", "", "", {}});
    for (ReplayedRecording& refusal : refused) found.push_back(std::move(refusal));
  }
  return found;
}

namespace {

// A run counts once its report is shown (a session may end on it); the
// closing view completes the record. A run still in flight where the
// recording stops counts too, as unfinished.
class Runs : public RunWatcher {
 public:
  // current follows the run tick by tick, because the recording may stop after any of them and
  // RecordingStopped then needs the latest state.
  void RunStarted(const RunRecord& run) override { current = run; inFlight = true; }
  void RunTicked(const RunRecord& run) override { current = run; }
  void RunReported(const RunRecord& run) override {
    inFlight = false;
    runs.push_back(run);
  }
  void RunViewShown(const RunRecord& run) override { Complete(run); }
  void RunEnded(const RunRecord& run) override { Complete(run); }
  void Complete(const RunRecord& run) {
    // Replaces the entry RunReported added and never adds one, so a run that is reported, viewed
    // and ended still counts once. The number ties the record to its run.
    if (!runs.empty() && runs.back().number == run.number) runs.back() = run;
  }
  void RecordingStopped() {
    // A reported run is in the list already, and one without a path sample has no last position to
    // take the figures from.
    if (!inFlight || current.path.empty()) return;
    current.ending = RunEnding::Unfinished;
    current.missDistance = current.path.back().rangeToFix;
    current.secondsFlown = current.path.back().secondsFlown;
    runs.push_back(current);
    inFlight = false;
  }
  RunRecord current;
  bool inFlight = false;
  std::vector<RunRecord> runs;
};

}  // namespace

ReplayedRecording ReplayRecordingForDebrief(const std::string& path) {
  Runs watched;
  RecordingHeader header;
  ReplayedRecording result;
  result.source = path;
  if (!ReplayRecordingFile(path, &watched, header, result.stoppedEarly, result.error)) {
    // A failed replay must not come back with an empty error, or it would pass for a recording
    // that was read and had no runs.
    if (result.error.empty()) result.error = "recording " + ShownText(path) + ": refused";
    return result;
  }
  // Has to come before the runs are moved out below, as it may add the unfinished one.
  if (!result.stoppedEarly.empty()) watched.RecordingStopped();
  result.student = header.session.student;
  result.date = header.session.date;
  result.runs = std::move(watched.runs);
  return result;
}

// Follows ReplayRecordingForDebrief, but parses the text itself, so a parse problem gets its name
// put in front here, while a replay error is passed on as it stands.
ReplayedRecording ReplayRecordingTextForDebrief(const std::string& name, std::string_view text) {
  ReplayedRecording result;
  result.source = name;
  Recording recording;
  std::string problem;
  if (!ParseRecording(text, recording, problem)) {
    result.error = "recording " + ShownText(name) + " " + problem;
    return result;
  }
  Runs watched;
  ReplayOptions options;
  options.watcher = &watched;
  const ReplayOutcome outcome = ReplayRecording(recording, name, options);
  if (!outcome.error.empty()) {
    result.error = outcome.error;
    return result;
  }
  result.stoppedEarly = outcome.stoppedEarly;
  if (!result.stoppedEarly.empty()) watched.RecordingStopped();
  result.student = recording.header.session.student;
  result.date = recording.header.session.date;
  result.runs = std::move(watched.runs);
  return result;
}

int DebriefWorkers() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // The processors this process may run on (taskset, a container's share),
  // not the machine's count.
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  // Reached when the call fails, for instance where the machine has more processors than a
  // cpu_set_t can describe. hardware_concurrency may answer 0, hence the max.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::uint64_t AvailableMemory() {
  std::string text, reason;
  if (ReadFileBounded("/proc/meminfo", 1 << 16, text, reason) != FileRead::Read) return 0;
  const std::size_t at = text.find("MemAvailable:");
  if (at == std::string::npos) return 0;
  // 13 is the length of "MemAvailable:"; strtoull skips the blanks after it. The figure is in
  // units of 1024 bytes, so "2048000 kB" gives 2097152000.
  return std::strtoull(text.c_str() + at + 13, nullptr, 10) * 1024;
}

int WorkersForMemory(int workers, std::uint64_t largestRecording, std::uint64_t available) {
  if (available == 0) return std::max(1, workers);
  // Every worker is reckoned at the largest recording, as any of them may get it. With 16 MiB that
  // is 64 + 4 * 16 = 128 MiB each: 1 GiB available holds 8, so 12 workers become 8. With 100 MiB
  // available none fits, and the clamp still gives one.
  const std::uint64_t each = workerBaseMemory + replayMemoryPerByte * largestRecording;
  const std::uint64_t fit = available / each;
  // The smaller number is picked in 64 bits before the cast, so a very large fit cannot overflow
  // the int.
  return std::clamp(static_cast<int>(std::min<std::uint64_t>(fit, static_cast<std::uint64_t>(workers))), 1,
                    std::max(1, workers));
}

void ReplayRecordings(std::vector<ReplayedRecording>& recordings, const ReplayOneRecording& replay, int workers) {
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < recordings.size(); ++i)
    if (recordings[i].error.empty()) pending.push_back(i);
  // No more workers than recordings, so each has at least one. With nothing pending this is 1, and
  // the loop in this process has nothing to do.
  workers = std::clamp(workers, 1, std::max(1, static_cast<int>(pending.size())));

  struct Worker {
    pid_t process = -1;
    int output = -1;
  };
  std::vector<Worker> started;
  std::vector<bool> answered(recordings.size(), false);
  std::fflush(nullptr);  // nothing buffered is written twice by the children
  const pid_t parent = ::getpid();
  for (int w = 0; w < workers; ++w) {
    int ends[2];
    // A single worker needs no process of its own: started stays empty, which leads to the branch
    // that replays here.
    if (workers == 1 || ::pipe(ends) != 0) break;
    const pid_t process = ::fork();
    if (process < 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      break;
    }
    if (process == 0) {
      // A worker ends with the debrief that started it, killed or not.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      // If the parent died before prctl took effect, no signal will come; a changed parent process
      // shows that.
      if (::getppid() != parent) ::_exit(1);
      ::close(ends[0]);
      ByteWriter out;
      // Deals the recordings out in turn: of 7 among 3 workers, the first takes 0, 3 and 6, the
      // second 1 and 4, the third 2 and 5.
      for (std::size_t k = w; k < pending.size(); k += workers) 
        PutResult(out, pending[k], ReplayGuarded(replay, recordings[pending[k]].source));
      // The answers go out together once the whole share is replayed, so a worker that dies on one
      // recording leaves its whole share unanswered. _exit then skips the exit handlers and stdio
      // buffers copied from the parent.
      std::string reason;
      const bool sent = WriteAll(ends[1], out.Bytes(), reason);
      ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    started.push_back({process, ends[0]});
  }

  if (static_cast<int>(started.size()) == workers) {
    for (Worker& worker : started) {
      // Read to the end before waiting: a worker with more to send than the pipe holds cannot
      // finish until someone reads.
      const std::string bytes = ReadAll(worker.output);
      ::close(worker.output);
      int status = 0;
      while (::waitpid(worker.process, &status, 0) < 0 && errno == EINTR) {
      }
      // Neither the exit status nor the result is looked at. What came whole is kept, and answered
      // shows below what is missing.
      GetResults(bytes, recordings, answered);
    }
  } else {
    // Not every worker could start: replay here, one after the other, after the
    // ones that did start have finished.
    for (Worker& worker : started) {
      ::close(worker.output);
      int status = 0;
      while (::waitpid(worker.process, &status, 0) < 0 && errno == EINTR) {
      }
    }
    // Goes through the whole pending list, the shares of the workers that did start included,
    // since their output was closed unread.
    for (const std::size_t index : pending) {
      recordings[index] = ReplayGuarded(replay, recordings[index].source);
      answered[index] = true;
    }
  }
  for (const std::size_t index : pending)
    if (!answered[index])
      recordings[index].error = "recording " + ShownText(recordings[index].source) +
                                ": the replay ended without an answer (the program stopped part-way)";
}

int RunClassDebrief(const std::string& outdir, const std::vector<std::string>& arguments,
                    const ReplayOneRecording& replay, int jobs) {
  return RunClassDebriefOf(outdir, FindRecordings(arguments), replay, jobs);
}

int RunClassDebriefOf(const std::string& outdir, std::vector<ReplayedRecording> recordings,
                      const ReplayOneRecording& replay, int jobs) {
  // Refused entries and files that stat cannot read do not count towards the largest size.
  std::uint64_t largest = 0;
  for (const ReplayedRecording& recording : recordings) {
    struct stat info {};
    if (recording.error.empty() && ::stat(recording.source.c_str(), &info) == 0)
      largest = std::max<std::uint64_t>(largest, static_cast<std::uint64_t>(info.st_size));
  }
  ReplayRecordings(recordings, replay,
                   WorkersForMemory(jobs > 0 ? jobs : DebriefWorkers(), largest, AvailableMemory()));
  // Reported after all replays are done, in list order. A refusal does not hold back the site: the
  // whole list goes to ClassSiteFiles, and the status still becomes 2.
  bool refused = false;
  for (const ReplayedRecording& recording : recordings) {
    if (recording.error.empty()) continue;
    std::fprintf(stderr, "zek: %s\n", recording.error.c_str());
    refused = true;
  }
  std::string error;
  if (!WriteSiteFiles(outdir, ClassSiteFiles(recordings), error)) {
    std::fprintf(stderr, "zek: %s\n", error.c_str());
    return 2;
  }
  return refused ? 2 : 0;
}
