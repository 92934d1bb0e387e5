#pragma once
// Readers of the system's and the process's memory figures. They allocate
// nothing from the heap, so they can run while memory is exhausted.

#include <cstddef>
#include <cstdint>

namespace platform {

// From /proc/meminfo, in bytes.
struct SystemMemoryStatus {
  uint64_t totalPhysical = 0;
  // What new allocations can still get without swapping (MemAvailable).
  uint64_t availablePhysical = 0;
  uint64_t totalSwap = 0;
  uint64_t freeSwap = 0;
};

// From /proc/self/status, in bytes.
struct ProcessMemoryStatus {
  uint64_t virtualSize = 0;   // VmSize
  uint64_t residentSize = 0;  // VmRSS
  uint64_t dataSize = 0;      // VmData: private data and heap
  uint64_t swapped = 0;       // VmSwap
};

// One line of /proc/self/maps.
struct MappedRegion {
  uint64_t start = 0;
  uint64_t end = 0;         // one past the last byte
  bool accessible = false;  // false for reserved, inaccessible ranges (---p)
  bool fileBacked = false;  // a view of a file (non-zero inode)
};

bool ReadSystemMemoryStatus(SystemMemoryStatus& out);
bool ReadProcessMemoryStatus(ProcessMemoryStatus& out);
// Parse the text of the files above (zero-terminated); false when a field
// they need is missing.
bool ParseSystemMemoryStatus(const char* text, SystemMemoryStatus& out);
bool ParseProcessMemoryStatus(const char* text, ProcessMemoryStatus& out);

// Parses one maps line (without its newline); false when it is malformed.
bool ParseMappedRegion(const char* line, size_t length, MappedRegion& out);
using MappedRegionVisitor = void (*)(const MappedRegion& region, void* context);
// Calls the visitor for every mapping of the process in address order; false
// when the map cannot be read.
bool ForEachMappedRegion(MappedRegionVisitor visit, void* context);

// The range of addresses the process can map: from the lowest address the
// kernel lets a program map to the top of the user address space.
uint64_t LowestApplicationAddress();
uint64_t HighestApplicationAddress();
// The process's address-space limit (RLIMIT_AS) or the whole user range.
uint64_t AddressSpaceLimit();
// Whether the process's address space has a limit (RLIMIT_AS) at all.
bool AddressSpaceLimited();

// Walks the C runtime heap's bookkeeping; a damaged heap tends to stop the
// process here rather than at some later, unrelated allocation.
void ValidateProcessHeap();

}  // namespace platform
