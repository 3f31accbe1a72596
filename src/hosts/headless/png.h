// The screen as a 640x350 RGB PNG in the palette, and back; and the screen as shown.
#pragma once

#include <string>

#include "console/console.h"
#include "console/shown_picture.h"

// The PNG file's bytes of the screen; false with error ("cannot write PATH: reason"),
// path being the name the bytes are for.
bool EncodePng(const Screen& screen, const std::string& path, std::string& bytes, std::string& error);
// False with error set ("cannot write FILE: reason") when the file cannot be written.
bool WritePng(const Screen& screen, const std::string& path, std::string& error);
// The screen as a person sees it at the given proportions (ShowPicture), e.g. 1280x875.
bool WriteShownPng(const Screen& screen, ShownAspect aspect, const std::string& path, std::string& error);
// Reads a PNG written by WritePng back into palette indices (cells are left empty).
bool ReadPng(const std::string& path, Screen& screen, std::string& error);
