// The class debrief: the static site made of every student's replayed recordings.
#pragma once

#include <string>
#include <vector>

#include "exercise/run_record.h"

// What one recording gave when it was replayed.
struct ReplayedRecording {
  std::string source;        // the file as it was named or found
  std::string error;         // why it was refused ("" when it was read)
  std::string stoppedEarly;  // what the replay said of a cut recording ("" when whole)
  std::string student;       // from the recording ("" when nobody said)
  std::string date;          // the session's local date, "YYYY-MM-DD"
  std::vector<RunRecord> runs;  // the runs that ended, in the order flown
};

struct SiteFile {
  std::string name;  // relative to the site's folder, '/' between folders
  std::string content;
};

// index.html (every run in a table sortable by each column, each exercise's
// best, median and worst miss with its overlay map, the recordings refused
// with their errors), a debrief map per run and an overlay map per exercise
// under maps/, and results.csv of the whole class. Nothing in
// the pages is fetched from elsewhere, so they read from a folder or a server.
std::vector<SiteFile> ClassSiteFiles(const std::vector<ReplayedRecording>& recordings);

// Writes the files as the folder's whole content (made if missing), all or
// none: the site is built beside the folder and put in its place with one
// rename, so when one file cannot be written the folder is left as it was. A
// folder that holds anything but an earlier site is refused, never replaced.
// False with a one-line error naming the file or folder and the reason.
bool WriteSiteFiles(const std::string& folder, const std::vector<SiteFile>& files, std::string& error);

// The exercises the class flew: runs of the same title and values fly the same
// exercise. Each holds indices into the list of runs given, in order.
struct ExerciseRuns {
  std::string title;
  std::vector<int> runs;
};
std::vector<ExerciseRuns> GroupByExercise(const std::vector<const RunRecord*>& runs);

// The median of the values that are finite numbers (the mean of the middle two
// for an even count); 0 for none.
double Median(std::vector<double> values);
