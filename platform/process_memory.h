#pragma once
// Memory counters of the running process, read from /proc/self/status.

#include <cstdint>
#include <optional>

namespace platform {

struct ProcessMemoryCounters {
  // Bytes of the process resident in memory (the working set).
  uint64_t residentBytes = 0;
  // Bytes of private memory the process has used, resident or swapped out.
  uint64_t privateBytes = 0;
};

// Nothing when the counters cannot be read.
std::optional<ProcessMemoryCounters> ReadProcessMemoryCounters();

}  // namespace platform
