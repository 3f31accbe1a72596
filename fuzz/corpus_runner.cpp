// Runs a fuzz target once over every input of its corpus, without libFuzzer: what
// `make test` needs (each seed once, under ASan and UBSan), built with whichever
// compiler the sanitizer build uses. `make fuzz` links libFuzzer instead, to search.
//   fuzz_NAME FOLDER_OR_FILE...
// Every regular file of each folder is one input, taken in name order, its name
// written to stderr before it runs. A target that finds a fault stops the run
// (FuzzCheck aborts, the sanitizers abort), so the last name written is the input
// that broke it; an unreadable folder or file is a one-line answer with status 2.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool ReadWhole(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER_OR_FILE...\n", argv[0]);
    return 2;
  }
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path given(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(given, error)) {
      std::vector<std::filesystem::path> found;
      for (const auto& entry : std::filesystem::directory_iterator(given, error))
        if (entry.is_regular_file()) found.push_back(entry.path());
      if (error) {
        std::fprintf(stderr, "%s: cannot read the folder %s: %s\n", argv[0], argv[i], error.message().c_str());
        return 2;
      }
      std::sort(found.begin(), found.end());
      inputs.insert(inputs.end(), found.begin(), found.end());
    } else if (std::filesystem::is_regular_file(given, error)) {
      inputs.push_back(given);
    } else {
      std::fprintf(stderr, "%s: %s is neither a folder nor a file\n", argv[0], argv[i]);
      return 2;
    }
  }
  std::vector<std::uint8_t> bytes;
  for (const std::filesystem::path& input : inputs) {
    if (!ReadWhole(input, bytes)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
      return 2;
    }
    std::fprintf(stderr, "%s\n", input.c_str());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::printf("%s: %zu inputs run\n", argv[0], inputs.size());
  return 0;
}
