// The class debrief front end: finds the recordings, replays them side by side, writes the site.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "debrief/class_site.h"

// The recordings the arguments name: a file as it stands, a folder searched
// (with its subfolders) for files ending in .zekrec, in name order. A name
// that is neither, or a folder with none, comes back as a refused entry.
std::vector<ReplayedRecording> FindRecordings(const std::vector<std::string>& arguments);

// Replays one recording and keeps what it gave.
using ReplayOneRecording = std::function<ReplayedRecording(const std::string& path)>;

// Replays the recording file headless at once and keeps the runs that ended in
// it, with the student and date it names: the replay the debrief uses.
ReplayedRecording ReplayRecordingForDebrief(const std::string& path);

// The same replay of a recording held in memory (text), named name in its messages.
ReplayedRecording ReplayRecordingTextForDebrief(const std::string& name, std::string_view text);

// Replays every recording not yet refused, in up to `workers` processes at once
// (each replay has the program to itself), and gives the results in the order
// of the list. A worker that ends without an answer leaves its recordings
// refused with a note saying so.
void ReplayRecordings(std::vector<ReplayedRecording>& recordings, const ReplayOneRecording& replay, int workers);

// The processes a debrief uses by default: one per processor this process may
// run on (sched_getaffinity, so taskset and containers count).
int DebriefWorkers();

// The bytes of memory available now (MemAvailable), 0 when not known.
std::uint64_t AvailableMemory();

// At most workers, and no more than the available memory holds when each
// replays a recording of largestRecording bytes (0 available: no bound); at least one.
int WorkersForMemory(int workers, std::uint64_t largestRecording, std::uint64_t available);

// zek --debrief OUTDIR [--jobs N] ARGUMENTS...: every refused recording named
// on standard error; 2 if any was refused or the site could not be written,
// else 0. jobs 0: DebriefWorkers(); either way bounded by memory.
int RunClassDebrief(const std::string& outdir, const std::vector<std::string>& arguments,
                    const ReplayOneRecording& replay, int jobs = 0);

// The same for a list already found (entries with an error are refused as they stand).
int RunClassDebriefOf(const std::string& outdir, std::vector<ReplayedRecording> recordings,
                      const ReplayOneRecording& replay, int jobs = 0);
