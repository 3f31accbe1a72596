// The version of this program, given by the build (the project's version in CMakeLists.txt).
#include "console/program_version.h"

const char programVersion[] = ZEK_VERSION;
