// Course packages an LMS imports: the web page and one unit per exercise, as cmi5 or SCORM 1.2.
#pragma once

#include <string>
#include <vector>

#include "course/course_format.h"
#include "exercise/exercise_file.h"

struct CourseExercise {
  std::string text;   // the exercise file's TOML, as the page takes it in its address
  Exercise exercise;  // as read from it
};

// One file of the package: its path inside the zip and its bytes.
struct PackageFile {
  std::string path;
  std::string bytes;
};

// The address of the unit of an exercise, relative to the package's root:
// the page with the exercise's text in its query (index.html?exercise=...).
std::string UnitUrl(const CourseExercise& exercise);

// The masteryScore an exercise's pass distance gives: the score of a run
// whose reported miss is the pass distance, 1 - pass_nm / 10, as the text a
// course file holds ("0.75"); "" without a pass distance or when it is 10 NM
// or more (every score would pass, though a miss over pass_nm fails).
std::string MasteryScoreText(const Exercise& exercise);

// The course structure (cmi5.xml) of these exercises.
std::string Cmi5CourseXml(const std::vector<CourseExercise>& exercises);
// The SCORM 1.2 manifest (imsmanifest.xml): one SCO per exercise, each listing
// the page's files.
std::string Scorm12ManifestXml(const std::vector<CourseExercise>& exercises,
                               const std::vector<std::string>& pageFiles);

// The page's files read from the folder make web builds (index.html, page.js,
// zek.js, zek.wasm and what else it holds, sub-folders too), in name order.
// Only regular files are taken; a symbolic link, a device or a FIFO in the
// folder is refused. False with one line in error naming the problem.
bool ReadPageFolder(const std::string& folder, std::vector<PackageFile>& files, std::string& error);

// Writes the zip of the page and the course file of the format into out:
// whole or not at all. False with one line in error.
bool WriteCoursePackage(const std::string& out, CourseFormat format, const std::vector<CourseExercise>& exercises,
                        const std::vector<PackageFile>& page, std::string& error);
