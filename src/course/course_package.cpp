// Writes course packages: cmi5.xml or imsmanifest.xml beside the page, zipped with libzip.
#include "course/course_package.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <zip.h>

#include "console/shown_text.h"

namespace {

namespace fs = std::filesystem;

// The most the page may weigh: a built page is about a megabyte.
constexpr std::uintmax_t pageSizeLimit = 256u * 1024 * 1024;
// Tested before a file is added, so 10000 files pass and one more is refused.
constexpr std::size_t pageFileLimit = 10000;

const char* const requiredPageFiles[] = {"index.html", "page.js", "zek.js", "zek.wasm"};

// FNV-1a, 64 bits: the same exercises give the same identifiers, so a course
// imported again is known to the LMS as the same course.
std::uint64_t Fingerprint(const std::string& text, std::uint64_t hash = 14695981039346656037ull) {
  // The loop variable is unsigned because a negative char would flip the upper bits of the hash
  // too, giving other identifiers where char is signed.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Pads to 16 digits, so every fingerprint has the same length.
std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Fits both element text and quoted attributes. Tab and carriage return are written as references
// because an XML parser turns a raw carriage return into a line feed and a raw tab in an attribute
// into a space.
std::string XmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\t': out += "&#9;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

// Works on bytes, so a UTF-8 character gives one escape per byte: "ü" becomes %C3%BC. The letters,
// digits and four marks kept are the unreserved characters of a URI.
std::string PercentEncoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the closing NUL.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

std::string CourseFingerprint(const std::vector<CourseExercise>& exercises) {
  std::uint64_t hash = Fingerprint("zek course");
  // Each hash starts from the one before, so the order of the exercises counts. The separator
  // keeps the texts "ab", "c" apart from "a", "bc".
  for (const CourseExercise& e : exercises) hash = Fingerprint(e.text + '\x1e', hash);
  return Hex(hash);
}

// Depends on the exercise texts alone: editing even a comment in one of them gives a new course
// identifier.
std::string CourseId(const std::vector<CourseExercise>& exercises) {
  return "urn:x-zek:course:" + CourseFingerprint(exercises);
}

std::string UnitId(const std::vector<CourseExercise>& exercises, std::size_t index) {
  // The position keeps two units apart when the same exercise is listed twice. The identifier
  // begins with the course's, so a change to one exercise changes the identifiers of all its
  // units.
  return CourseId(exercises) + ":au:" + std::to_string(index + 1) + "-" + Hex(Fingerprint(exercises[index].text));
}

std::string CourseTitle(const std::vector<CourseExercise>& exercises) {
  // A single exercise lends the course its own title; otherwise the title tells how many there
  // are.
  if (exercises.size() == 1) return exercises[0].exercise.title;
  return "ZEK fix-to-fix exercises (" + std::to_string(exercises.size()) + ")";
}

std::string CourseDescription(const std::vector<CourseExercise>& exercises) {
  std::string text = "Fix-to-fix procedures in the ZEK trainer: ";
  for (std::size_t i = 0; i < exercises.size(); ++i) {
    if (i > 0) text += "; ";
    text += exercises[i].exercise.title;
  }
  return text + ".";
}

std::string DistanceText(float nm) {
  char text[32];
  // Six significant digits hide the float's rounding error: 2.555f prints as "2.555", and 2.5f
  // without trailing zeros.
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(nm));
  return text;
}

std::string UnitDescription(const Exercise& exercise) {
  // Notes replace the standard opening sentence; the pass distance and the scoring are added in
  // either case.
  std::string text = exercise.notes.empty() ? "Fly " + exercise.title + " in the ZEK trainer." : exercise.notes;
  if (exercise.passNm)
    text += " A run passes with a miss of at most " + DistanceText(*exercise.passNm) + " NM.";
  text += " Score: 1 - miss / 10 NM, never below 0.";
  return text;
}

// Only the text is escaped, so element and indent must already be fit for XML.
std::string LangString(const char* element, const std::string& text, const std::string& indent) {
  return indent + "<" + element + "><langstring lang=\"en-US\">" + XmlText(text) + "</langstring></" + element +
         ">\n";
}

// The score of a miss of pass_nm, in ten-thousandths (the four decimals a masteryScore may have).
long MasteryTenThousandths(const Exercise& exercise) {
  // Needs passNm to be set. A miss of 2.555 NM gives 1 - 0.2555 = 0.7445, so 7445. Both course
  // formats start from this whole number and so agree on the rounding.
  return std::lround((1.0 - static_cast<double>(*exercise.passNm) / 10.0) * 10000.0);
}

// The scale is 1 for cmi5 and 100 for SCORM: 7445 gives "0.7445" or "74.45".
std::string TenThousandthsText(long value, int scale) {
  // value / 10000 * scale, written with the fewest decimals.
  const double shown = static_cast<double>(value) * scale / 10000.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", shown);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  // The point stops the loop above from eating zeros of the whole part: "50.0000" shrinks to "50."
  // and then to "50", not "5".
  if (s.back() == '.') s.pop_back();
  return s;
}

bool AddToZip(zip_t* zip, const std::string& path, const std::string& bytes, std::string& error) {
  // The last argument 0 means libzip neither copies nor frees the bytes. They are read at
  // zip_close, so the caller must keep them alive and unchanged until then.
  zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
  if (source == nullptr) {
    error = zip_strerror(zip);
    return false;
  }
  const zip_int64_t index = zip_file_add(zip, path.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    // zip_file_add takes over the source only when it succeeds; after a failure it still belongs
    // to this function.
    zip_source_free(source);
    error = zip_strerror(zip);
    return false;
  }
  // The wasm and the scripts shrink to a third; the page's pictures are already small.
  zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  return true;
}

}  // namespace

std::string UnitUrl(const CourseExercise& exercise) { return "index.html?exercise=" + PercentEncoded(exercise.text); }

std::string MasteryScoreText(const Exercise& exercise) {
  // Written as "not below 10" so that a NaN distance gives no score as well.
  if (!exercise.passNm || !(*exercise.passNm < 10)) return "";
  return TenThousandthsText(MasteryTenThousandths(exercise), 1);
}

std::string Cmi5CourseXml(const std::vector<CourseExercise>& exercises) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<courseStructure xmlns=\"https://w3id.org/xapi/profiles/cmi5/v1/CourseStructure.xsd\">\n";
  xml += "  <course id=\"" + XmlText(CourseId(exercises)) + "\">\n";
  xml += LangString("title", CourseTitle(exercises), "    ");
  xml += LangString("description", CourseDescription(exercises), "    ");
  xml += "  </course>\n";
  for (std::size_t i = 0; i < exercises.size(); ++i) {
    const Exercise& e = exercises[i].exercise;
    // Empty for a pass distance of 10 NM or more: such a unit has moveOn "Passed" but no
    // masteryScore attribute.
    const std::string mastery = MasteryScoreText(e);
    // With a pass distance the unit is done when a run passes; without one,
    // when a run has been flown to its report.
    xml += "  <au id=\"" + XmlText(UnitId(exercises, i)) + "\" moveOn=\"" + (e.passNm ? "Passed" : "Completed") +
           "\"" + (mastery.empty() ? "" : " masteryScore=\"" + mastery + "\"") + ">\n";
    xml += LangString("title", e.title, "    ");
    xml += LangString("description", UnitDescription(e), "    ");
    xml += "    <url>" + XmlText(UnitUrl(exercises[i])) + "</url>\n";
    xml += "  </au>\n";
  }
  return xml + "</courseStructure>\n";
}

std::string Scorm12ManifestXml(const std::vector<CourseExercise>& exercises,
                               const std::vector<std::string>& pageFiles) {
  // An XML ID may not begin with a digit, as the fingerprint can, nor hold the colons of CourseId;
  // the prefix with the bare fingerprint meets both rules.
  const std::string id = "zek-course-" + CourseFingerprint(exercises);
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<manifest identifier=\"" + id + "\" version=\"1.0\"\n"
      "          xmlns=\"http://www.imsproject.org/xsd/imscp_rootv1p1p2\"\n"
      "          xmlns:adlcp=\"http://www.adlnet.org/xsd/adlcp_rootv1p2\"\n"
      "          xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
      "          xsi:schemaLocation=\"http://www.imsproject.org/xsd/imscp_rootv1p1p2 imscp_rootv1p1p2.xsd "
      "http://www.imsglobal.org/xsd/imsmd_rootv1p2p1 imsmd_rootv1p2p1.xsd "
      "http://www.adlnet.org/xsd/adlcp_rootv1p2 adlcp_rootv1p2.xsd\">\n"
      "  <metadata>\n    <schema>ADL SCORM</schema>\n    <schemaversion>1.2</schemaversion>\n  </metadata>\n"
      "  <organizations default=\"zek-exercises\">\n"
      "    <organization identifier=\"zek-exercises\">\n"
      "      <title>" + XmlText(CourseTitle(exercises)) + "</title>\n";
  for (std::size_t i = 0; i < exercises.size(); ++i) {
    const Exercise& e = exercises[i].exercise;
    const std::string n = std::to_string(i + 1);
    // Each item points to the resource "sco-" with the same number, so this loop and the one over
    // the resources must number the exercises alike.
    xml += "      <item identifier=\"item-" + n + "\" identifierref=\"sco-" + n + "\" isvisible=\"true\">\n";
    xml += "        <title>" + XmlText(e.title) + "</title>\n";
    // SCORM 1.2 scores run from 0 to 100, so the 0.75 of a 2.5 NM pass distance is written as 75.
    // The element is left out in the same cases as cmi5's masteryScore.
    if (!MasteryScoreText(e).empty())
      xml += "        <adlcp:masteryscore>" + TenThousandthsText(MasteryTenThousandths(e), 100) +
             "</adlcp:masteryscore>\n";
    xml += "      </item>\n";
  }
  xml += "    </organization>\n  </organizations>\n  <resources>\n";
  for (std::size_t i = 0; i < exercises.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    xml += "    <resource identifier=\"sco-" + n + "\" type=\"webcontent\" adlcp:scormtype=\"sco\" href=\"" +
           XmlText(UnitUrl(exercises[i])) + "\">\n";
    // Every resource repeats the whole list, since all units run from the same page and differ
    // only in their query.
    for (const std::string& file : pageFiles) xml += "      <file href=\"" + XmlText(file) + "\"/>\n";
    xml += "    </resource>\n";
  }
  return xml + "  </resources>\n</manifest>\n";
}

bool ReadPageFolder(const std::string& folder, std::vector<PackageFile>& files, std::string& error) {
  // Cleared first, so the result holds only this folder's files; after a failure it may hold some
  // of them and must not be used.
  files.clear();
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "the web page is not there: " + ShownText(folder) +
            " is no folder (build it with make web, or give --page DIR)";
    return false;
  }
  for (const char* required : requiredPageFiles) {
    // lstat looks at a link itself rather than its target, so a required file that is a symbolic
    // link counts as lacking.
    if (lstat((fs::path(folder) / required).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      error = "the web page in " + ShownText(folder) + " lacks " + required + " (build it with make web)";
      return false;
    }
  }
  std::error_code failure;
  std::uintmax_t total = 0;
  // With these options the walk does not descend into linked folders. Errors land in failure
  // instead of being thrown.
  fs::recursive_directory_iterator walk(folder, fs::directory_options::none, failure);
  for (; !failure && walk != fs::recursive_directory_iterator(); walk.increment(failure)) {
    const fs::path path = walk->path();
    // The path inside the folder, with forward slashes, becomes the entry's name in the zip and
    // the href in the manifest.
    const std::string inside = path.lexically_relative(folder).generic_string();
    if (lstat(path.c_str(), &info) != 0) {
      error = "cannot read the web page's " + ShownText(path.string()) + ": " + std::strerror(errno);
      return false;
    }
    // Folders get no entry of their own; they show only in the paths of their files, so an empty
    // one is left out.
    if (S_ISDIR(info.st_mode)) continue;
    if (!S_ISREG(info.st_mode)) {
      error = "the web page's " + ShownText(path.string()) + " is not a plain file (a link, a device or a FIFO)";
      return false;
    }
    // Added up from the size lstat reports, before the file is opened, so a page over the limit is
    // refused without loading the file that exceeds it.
    total += static_cast<std::uintmax_t>(info.st_size);
    if (total > pageSizeLimit || files.size() >= pageFileLimit) {
      error = "the web page in " + ShownText(folder) + " is larger than a page can be (256 MB, 10000 files)";
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // True when the file could not be opened. An empty file sets the fail bit of bytes, not of in,
    // and is kept with no content.
    if (!in && !in.eof()) {
      error = "cannot read the web page's " + ShownText(path.string());
      return false;
    }
    files.push_back({inside, bytes.str()});
  }
  // An error ends the loop just as the last entry does; only this test tells a partial listing
  // from a full one.
  if (failure) {
    error = "cannot read the web page in " + ShownText(folder) + ": " + failure.message();
    return false;
  }
  // The directory walk has no fixed order; sorting gives the same manifest and zip order for the
  // same files.
  std::sort(files.begin(), files.end(), [](const PackageFile& a, const PackageFile& b) { return a.path < b.path; });
  return true;
}

bool WriteCoursePackage(const std::string& out, CourseFormat format, const std::vector<CourseExercise>& exercises,
                        const std::vector<PackageFile>& page, std::string& error) {
  std::vector<std::string> pageFiles;
  for (const PackageFile& file : page) pageFiles.push_back(file.path);
  const PackageFile course = format == CourseFormat::Cmi5
                                 ? PackageFile{"cmi5.xml", Cmi5CourseXml(exercises)}
                                 : PackageFile{"imsmanifest.xml", Scorm12ManifestXml(exercises, pageFiles)};
  for (const PackageFile& file : page) {
    // AddToZip overwrites an entry of the same name, so without this check the page's file would
    // replace the course file silently.
    if (file.path == course.path) {
      error = "the web page holds a file " + course.path + " of its own; the package's would replace it";
      return false;
    }
  }
  struct stat info {};
  // stat follows links, so a link to a folder is refused too. When out does not exist, stat fails
  // and the writing goes ahead.
  if (stat(out.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "cannot write the course " + ShownText(out) + ": it is a folder";
    return false;
  }
  int code = 0;
  // libzip writes into a temporary file beside out and renames it at the
  // close: a package is there whole or not at all.
  zip_t* zip = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) {
    zip_error_t problem;
    zip_error_init_with_code(&problem, code);
    error = "cannot write the course " + ShownText(out) + ": " + zip_error_strerror(&problem);
    zip_error_fini(&problem);
    return false;
  }
  std::string reason;
  bool added = AddToZip(zip, course.path, course.bytes, reason);
  // Stops at the first failure, which leaves that entry's message in reason.
  for (std::size_t i = 0; added && i < page.size(); ++i) added = AddToZip(zip, page[i].path, page[i].bytes, reason);
  if (!added) {
    // Drops the archive without writing, so a package already at out stays as it was.
    zip_discard(zip);
    error = "cannot write the course " + ShownText(out) + ": " + reason;
    return false;
  }
  // The entries are compressed and written here, so a full disk can show up only now. A failed
  // close leaves the archive open: its message has to be read before zip_discard frees it.
  if (zip_close(zip) != 0) {
    error = "cannot write the course " + ShownText(out) + ": " + zip_strerror(zip);
    zip_discard(zip);
    return false;
  }
  return true;
}
