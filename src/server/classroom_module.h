// The classroom module, zek-classroom.so: the class server, the debrief of class folders and the
// course packages, with the libraries only they need (HTTP, TLS, SQLite, zip, QR codes). zek loads it
// only for --serve, --course and a --debrief given a class folder; every other start loads none of
// those libraries. The module takes the core and the headless hosts from the executable that loads it.
#pragma once

#include <string>
#include <vector>

#include "course/course_package.h"
#include "server/class_server.h"

extern "C" {
// RunClassServer.
int ZekServe(const ServeOptions* options);
// RunClassDebriefWithClasses.
int ZekDebriefWithClasses(const char* outdir, const std::vector<std::string>* arguments, int jobs);
// The page's files read from the folder, then the package written (ReadPageFolder, WriteCoursePackage):
// false with one line in *error.
bool ZekWriteCourse(const char* out, CourseFormat format, const std::vector<CourseExercise>* exercises,
                    const char* pageFolder, std::string* error);
}
