// The entry points of the classroom module.
#include "server/classroom_module.h"

#include "course/course_package.h"
#include "server/class_server.h"

extern "C" {

// Exports plain C names that a program loading the module can look up, and forwards each call to
// the C++ function behind it, turning pointers into references, so those pointers must not be
// null.
__attribute__((visibility("default"))) int ZekServe(const ServeOptions* options) { return RunClassServer(*options); }

__attribute__((visibility("default"))) int ZekDebriefWithClasses(const char* outdir,
                                                                 const std::vector<std::string>* arguments, int jobs) {
  return RunClassDebriefWithClasses(outdir, *arguments, jobs);
}

__attribute__((visibility("default"))) bool ZekWriteCourse(const char* out, CourseFormat format,
                                                           const std::vector<CourseExercise>* exercises,
                                                           const char* pageFolder, std::string* error) {
  std::vector<PackageFile> files;
  // The page is read first; if that fails, no package is begun and *error keeps the reader's
  // message.
  return ReadPageFolder(pageFolder, files, *error) && WriteCoursePackage(out, format, *exercises, files, *error);
}
}
