// Screen pictures as PNG files through libpng: written in the palette's RGB, read back to palette indices.
#include "hosts/headless/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "console/files.h"
#include "console/shown_text.h"

namespace {

// libpng reports its errors here; the message is kept for the caller and the
// call unwinds to the setjmp of the routine that started it.
struct PngProblem {
  char message[256] = {};
};

// The text is copied before the jump because it may live in a buffer on libpng's own stack.
// snprintf cuts it to 255 characters and keeps the terminating zero. libpng requires that an error
// handler does not return, hence the jump as the last act.
void OnPngError(png_structp png, png_const_charp message) {
  auto* problem = static_cast<PngProblem*>(png_get_error_ptr(png));
  if (problem != nullptr) std::snprintf(problem->message, sizeof problem->message, "%s", message);
  png_longjmp(png, 1);
}

// With no handler given, libpng would print its warnings to standard error.
void OnPngWarning(png_structp, png_const_charp) {}

std::string Reason() { return std::strerror(errno); }

// Between setjmp and a libpng error only plain values live in this frame, so
// the jump back skips no destructor.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer is the string given to png_set_write_fn. libpng delivers the file front to back
  // in pieces, so appending them in turn yields the whole file.
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A string has nothing to flush, but passing null instead would make libpng use its stdio flush,
// which takes the io pointer for a FILE*.
void FlushNothing(png_structp) {}

// Appends to bytes without clearing them, and a failure midway leaves the part already encoded
// there. rgb holds height rows of width * 3 bytes with no padding. When false comes back,
// problem.message may still be empty, so the caller needs a text of its own.
bool EncodeRgb(std::string* bytes, const std::uint8_t* rgb, int width, int height, PngProblem& problem) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, OnPngError,
                                            OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Reached a second time, with a nonzero value, when OnPngError jumps. It has to stand before the
  // first libpng call that may fail from here on. png and info are not assigned after it, so their
  // values are still good for the cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, bytes, AppendPngBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // No row filter: the screen's few flat colours compress best as they are (a tenth smaller
  // than with libpng's choice of filter per row), in half the time, as trying every filter
  // on every row was half the cost of a picture.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  // The cast comes first so that the whole offset is computed in size_t. At a width of 640, row 2
  // starts at byte 2 * 640 * 3 = 3840.
  for (int row = 0; row < height; ++row)
    png_write_row(png, const_cast<png_bytep>(rgb + static_cast<std::size_t>(row) * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The outcome carries no path or wording: ReadPng turns each value into its message.
enum class Decoded { Fine, NotPng, WrongSize, Broken };

// Decodes any PNG into the screen's 8-bit RGB rows; rows point into the caller's buffer.
Decoded DecodeRgb(std::FILE* file, png_bytep* rows, PngProblem& problem) {
  // Fewer than eight bytes, as in an empty file, count as not a PNG, before any libpng structure
  // exists that would need freeing.
  png_byte signature[8];
  if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0)
    return Decoded::NotPng;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &problem, OnPngError,
                                           OnPngWarning);
  if (png == nullptr) return Decoded::Broken;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Decoded::Broken;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Decoded::Broken;
  }
  png_init_io(png, file);
  // The signature is already consumed. Without this call libpng would look for it again at the
  // ninth byte and reject the file.
  png_set_sig_bytes(png, sizeof signature);
  png_read_info(png, info);
  // Checked before any row is read: the caller's rows have room for exactly one screen, and a
  // larger picture would be written past their end.
  if (png_get_image_width(png, info) != screenWidth ||
      png_get_image_height(png, info) != screenHeight) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Decoded::WrongSize;
  }
  // These requests bring palette, grey, 16-bit and transparent pictures alike to three bytes a
  // pixel. They must precede png_read_update_info, which works out the resulting row size.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // 640 pixels must now make 1920 bytes. Any other size would not match the spacing of the row
  // pointers.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(screenWidth) * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Decoded::Broken;
  }
  png_read_image(png, rows);
  // Reads on to the closing chunk, so a file cut off after its pixels still ends as Broken.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return Decoded::Fine;
}

// Refuses a screen that holds an index outside the palette, naming the first.
bool AllInPalette(const Screen& screen, const std::string& path, std::string& error) {
  for (int row = 0; row < screenHeight; ++row) {
    for (int column = 0; column < screenWidth; ++column) {
      const int colour = screen.pixels[row][column];
      // ScreenRgb looks up each pixel in the palette without checking it, so both writers of a
      // Screen come through here first. The scan goes row by row, so the pixel named is the
      // topmost, then the leftmost.
      if (colour > 15) {
        error = "cannot write " + ShownText(path) + ": the screen holds palette index " + std::to_string(colour) +
                " at column " + std::to_string(column) + ", row " + std::to_string(row);
        return false;
      }
    }
  }
  return true;
}

bool EncodeRgbPng(const std::uint8_t* rgb, int width, int height, const std::string& path, std::string& bytes,
                 std::string& error) {
  // EncodeRgb only appends, so bytes left from an earlier picture would end up in front of this
  // one.
  bytes.clear();
  PngProblem problem;
  if (!EncodeRgb(&bytes, rgb, width, height, problem)) {
    error = "cannot write " + ShownText(path) + ": " +
            (problem.message[0] != 0 ? problem.message : "the PNG encoder failed");
    return false;
  }
  return true;
}

std::vector<std::uint8_t> ScreenRgb(const Screen& screen) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(screenWidth) * screenHeight * 3);
  std::size_t at = 0;
  for (int row = 0; row < screenHeight; ++row) {
    for (int column = 0; column < screenWidth; ++column) {
      // The palette value has red in its highest used byte: 0x123456 becomes the bytes 0x12, 0x34,
      // 0x56, the order EncodeRgb expects.
      const std::uint32_t value = PaletteRgb(screen.pixels[row][column]);
      rgb[at++] = static_cast<std::uint8_t>(value >> 16);
      rgb[at++] = static_cast<std::uint8_t>(value >> 8);
      rgb[at++] = static_cast<std::uint8_t>(value);
    }
  }
  return rgb;
}

}  // namespace

bool EncodePng(const Screen& screen, const std::string& path, std::string& bytes, std::string& error) {
  if (!AllInPalette(screen, path, error)) return false;
  const std::vector<std::uint8_t> rgb = ScreenRgb(screen);
  return EncodeRgbPng(rgb.data(), screenWidth, screenHeight, path, bytes, error);
}

// The picture is encoded in memory in full before the file is touched, so a bad index or an
// encoder error leaves a file of that name as it was.
bool WritePng(const Screen& screen, const std::string& path, std::string& error) {
  std::string bytes;
  return EncodePng(screen, path, bytes, error) && WriteWholeFile(path, bytes, error);
}

bool WriteShownPng(const Screen& screen, ShownAspect aspect, const std::string& path, std::string& error) {
  // The check is made on the screen, not on the shown picture, so the column and row in the
  // message are screen coordinates.
  if (!AllInPalette(screen, path, error)) return false;
  const ShownPicture picture = ShowPicture(screen, aspect);
  std::string bytes;
  return EncodeRgbPng(picture.rgb.data(), picture.width, picture.height, path, bytes, error) &&
         WriteWholeFile(path, bytes, error);
}

bool ReadPng(const std::string& path, Screen& screen, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot read " + ShownText(path) + ": " + Reason();
    return false;
  }
  // The buffer and the row table belong to this frame rather than to DecodeRgb's, so a libpng
  // error jumping back there passes over no destructor.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(screenWidth) * screenHeight * 3);
  std::vector<png_bytep> rows(screenHeight);
  for (int row = 0; row < screenHeight; ++row)
    rows[row] = rgb.data() + static_cast<std::size_t>(row) * screenWidth * 3;
  PngProblem problem;
  const Decoded decoded = DecodeRgb(file, rows.data(), problem);
  // Closed before the outcome is looked at, so no return below has to do it.
  std::fclose(file);
  switch (decoded) {
    case Decoded::Fine:
      break;
    case Decoded::NotPng:
      error = "cannot read " + ShownText(path) + ": not a PNG file";
      return false;
    case Decoded::WrongSize:
      error = "cannot read " + ShownText(path) + ": the picture is not 640x350";
      return false;
    case Decoded::Broken:
      error = "cannot read " + ShownText(path) + ": " +
              (problem.message[0] != 0 ? problem.message : "a broken PNG file");
      return false;
  }

  // Filled apart from the caller's screen, so that a foreign colour found halfway leaves that
  // screen untouched.
  auto picture = std::make_unique<Screen>();  // too big for a thread's stack under ASan
  std::size_t at = 0;
  for (int row = 0; row < screenHeight; ++row) {
    for (int column = 0; column < screenWidth; ++column, at += 3) {
      const std::uint32_t value = (std::uint32_t{rgb[at]} << 16) |
                                  (std::uint32_t{rgb[at + 1]} << 8) | std::uint32_t{rgb[at + 2]};
      // Only an exact match counts. The search stops at the lowest matching index, and 16 means
      // that none of the 16 colours fits.
      int colour = 0;
      while (colour < 16 && PaletteRgb(colour) != value) ++colour;
      if (colour == 16) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(value));
        error = "cannot read " + ShownText(path) + ": the colour #" + hex + " at column " +
                std::to_string(column) + ", row " + std::to_string(row) + " is not in the palette";
        return false;
      }
      picture->pixels[row][column] = static_cast<std::uint8_t>(colour);
    }
  }
  // Copies the text cells too, so those the caller had are replaced by empty ones.
  screen = *picture;
  return true;
}
