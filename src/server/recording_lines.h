// Recording lines as a page sends them, checked one by one: whole, in order, each checksum continuing the chain.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The longest line taken: the exercise text's line (an exercise is at most
// 64 KiB, and each byte may be written as four) with room to spare.
constexpr std::size_t longestRecordingLine = 300 * 1024;
// The most a session's recording may hold, as a replay reads it.
constexpr std::uint64_t largestRecording = 16u * 1024 * 1024;

// Where a recording stands: the next line expected (1 for the first), the
// checksum of everything so far, its size and whether its end line has come.
struct LineChain {
  std::int64_t next = 1;
  std::uint32_t crc = 0;
  std::uint64_t bytes = 0;
  bool ended = false;
};

// Checks that line (with its line break) may follow the chain as its line
// chain.next; on success advances the chain and returns "", else returns
// what is wrong with it and leaves the chain as it was.
std::string CheckNextLine(LineChain& chain, std::string_view line);
