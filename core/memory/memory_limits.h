#pragma once
// The two memory limits the free-on-demand passes hold the program to, and
// the size of the default heap, fixed once at start-up from the machine's
// memory and the "-maxmem=<MB>" option.

#include <cstddef>
#include <cstdint>

// What the limits are computed from, in bytes; the option in MB, 0 or less
// when it is absent.
struct MemoryLimitInputs {
  uint64_t totalPhysical = 0;
  // Memory that new commitments can still use (physical plus free swap).
  uint64_t availablePageFile = 0;
  uint64_t totalVirtual = 0;
  uint64_t availableVirtual = 0;
  // The option is ignored when its number is 0.
  bool hasMaxMem = false;
  int maxMemMb = 0;
  bool mvFlag = false;
};

struct MemoryLimits {
  // Compared with the allocated total plus the file cache.
  int64_t memoryLimit = 0;
  // Compared with the allocated total alone.
  int64_t virtualLimit = 0;
  int64_t heapSizeMb = 0;
  // Whether the command line holds the "-mv" (or "/mv") switch.
  bool mvFlag = false;
};

MemoryLimits ComputeMemoryLimits(const MemoryLimitInputs& inputs);

// Finds the last "-maxmem=" or "/maxmem=" option (name without regard to
// ASCII case) in a raw command line (arguments separated by NUL bytes,
// program name first) and reads its number as atoi does.
[[nodiscard]] bool FindMaxMemOption(const char* rawCommandLine, size_t length, int& megabytes);

// Whether a raw command line (as for FindMaxMemOption) holds an argument that
// is exactly "-mv" or "/mv" (without regard to ASCII case).
[[nodiscard]] bool FindMvOption(const char* rawCommandLine, size_t length);

// The program's limits, computed on first use from the system's memory
// status and the process command line.
const MemoryLimits& ProgramMemoryLimits();
// Replaces the program's limits and returns the previous ones (tests, start-up).
MemoryLimits SetProgramMemoryLimits(const MemoryLimits& limits);

// The memory limit in bytes; with a non-null argument also the virtual limit.
int64_t GetMemoryLimit(int64_t* virtualLimit = nullptr);
