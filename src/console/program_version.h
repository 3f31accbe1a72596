// The version of this program, as --version prints it and recordings name it.
#pragma once

// "1.0.0": the project's version, given by the build.
extern const char programVersion[];
