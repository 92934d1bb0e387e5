#pragma once
// The memory figures written to the report log when memory runs out. Nothing
// here allocates from the heap.

#include <cstdint>

namespace platform {
struct MappedRegion;
struct SystemMemoryStatus;
}  // namespace platform

// How the process's address range is used, from its list of mappings.
class AddressSpaceUsage {
 public:
  AddressSpaceUsage(uint64_t lowest, uint64_t highest)
      : lowest_(lowest), highest_(highest), next_(lowest) {}

  // Regions must come in address order; parts outside the range are ignored.
  void Add(const platform::MappedRegion& region);
  // Counts the free space after the last region; call once, after the last Add.
  void Finish();

  uint64_t freeBytes = 0;
  uint64_t longestFree = 0;
  uint64_t busy = 0;
  uint64_t reserved = 0;
  uint64_t committed = 0;
  uint64_t mapped = 0;
  uint64_t smallMappedCount = 0;
  uint64_t smallMappedBytes = 0;

 private:
  void AddFree(uint64_t bytes);

  uint64_t lowest_;
  uint64_t highest_;
  uint64_t next_;  // the first address not yet accounted for
};

// File views of at most this size count as small mapped regions.
inline constexpr uint64_t kSmallMappedRegion = 8192;

// Memory that new commitments can still use: available physical memory
// plus free swap.
uint64_t CommitAvailable(const platform::SystemMemoryStatus& status);

// Writes the system's and the process's memory figures and the address-space
// summary as report lines.
void PrintMemoryStatus();

// Ends the process with a fatal message when less than 128 MB can still be
// committed.
void CheckSwapFile();
