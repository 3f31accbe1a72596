// The formats of course packages, apart from the packager: the command line reads them in every
// start, the packager and its zip library are loaded only to write a package.
#pragma once

#include <string>

enum class CourseFormat { Cmi5, Scorm12 };

// "cmi5" or "scorm12"; false for anything else.
inline bool ParseCourseFormat(const std::string& text, CourseFormat& format) {
  if (text == "cmi5") {
    format = CourseFormat::Cmi5;
    return true;
  }
  if (text == "scorm12") {
    format = CourseFormat::Scorm12;
    return true;
  }
  return false;
}
