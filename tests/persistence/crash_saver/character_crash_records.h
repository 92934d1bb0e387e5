#pragma once
// The records the character crash test's saving process writes, and what
// the test reads back: a record's payload follows from its index, so a torn
// row shows.

#include <cstdint>
#include <cstring>
#include <vector>

namespace character_crash {

inline constexpr int kUids = 20;
inline constexpr int kRecordsPerFlush = 3;

// The queue time slot holds the index, then a block whose every byte and
// length follow from it.
inline std::vector<uint8_t> Payload(int64_t index) {
  std::vector<uint8_t> payload(4 + 64 + static_cast<size_t>(index % 97) * 13);
  const auto value = static_cast<int32_t>(index);
  std::memcpy(payload.data(), &value, 4);
  for (size_t i = 4; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(index & 0xff);
  return payload;
}

}  // namespace character_crash
