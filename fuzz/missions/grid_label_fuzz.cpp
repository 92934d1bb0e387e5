// Any label pattern and index through the grid label, appended to an output
// of any starting length below the limit: the output never passes 31
// characters, never loses what it held, and a pattern without a letter or a
// digit adds nothing.
//
// Input: four bytes of index (little-endian), one byte of starting output
// length (taken modulo 32), then the pattern.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "missions/map_grid.h"

namespace grid_label_fuzz {

bool HasPosition(const std::string& pattern) {
  for (const char c : pattern) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return false;
}

}  // namespace grid_label_fuzz

extern "C" int VORN_FUZZ_ENTRY(grid_label_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 5 || size > 1 << 16) return 0;
  const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                                             static_cast<uint32_t>(data[2]) << 16 |
                                             static_cast<uint32_t>(data[3]) << 24);
  const std::string start(data[4] % 32, 'x');
  const std::string pattern(reinterpret_cast<const char*>(data + 5), size - 5);
  std::string output = start;
  GridLabel(output, pattern, index);
  if (output.size() > kMaxGridReferenceLength) std::abort();
  if (start.size() >= kMaxGridReferenceLength && output != start) std::abort();
  if (output.compare(0, start.size(), start) != 0) std::abort();
  if (!grid_label_fuzz::HasPosition(pattern) && output != start) std::abort();
  // A position always yields a character while there is room.
  if (grid_label_fuzz::HasPosition(pattern) && start.size() < kMaxGridReferenceLength &&
      output.size() == start.size())
    std::abort();
  return 0;
}
