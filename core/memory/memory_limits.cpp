/*
 * Derives the heap size and the memory limits from the machine's memory and the raw command line.
 * The result is computed once, on first use, and kept in a global that SetProgramMemoryLimits can
 * replace. ComputeMemoryLimits works from its inputs alone, so it can be called with made-up
 * figures.
 */
#include "core/memory/memory_limits.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "core/memory/memory_report.h"
#include "platform/early_process.h"
#include "platform/memory_status.h"

namespace {

constexpr uint64_t kMegabyte = 1024 * 1024;
// Address spaces up to this size get the small heap and virtual limit.
constexpr uint64_t kSmallAddressSpace = 3221225472ull;
constexpr int64_t kMinimumMb = 256;
constexpr int64_t kMaximumMb = 3071;

// Only the text is lowered, and only ASCII letters, so the prefix must be given in lower case.
bool RangeStartsWithNoCase(const char* text, const char* end, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    if (text == end) return false;
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *prefix) return false;
  }
  return true;
}

MemoryLimitInputs ReadProgramInputs() {
  MemoryLimitInputs inputs;
  platform::SystemMemoryStatus system;
  if (platform::ReadSystemMemoryStatus(system)) {
    inputs.totalPhysical = system.totalPhysical;
    inputs.availablePageFile = CommitAvailable(system);
  }
  inputs.totalVirtual = platform::AddressSpaceLimit();
  platform::ProcessMemoryStatus process;
  // If the process status can't be read, the whole address space counts as available.
  const uint64_t used = platform::ReadProcessMemoryStatus(process) ? process.virtualSize : 0;
  inputs.availableVirtual = inputs.totalVirtual > used ? inputs.totalVirtual - used : 0;
  // Options beyond the first 8192 bytes are not seen.
  char commandLine[8192];
  const size_t length = platform::ReadRawCommandLine(commandLine, sizeof commandLine);
  inputs.hasMaxMem = FindMaxMemOption(commandLine, length, inputs.maxMemMb);
  inputs.mvFlag = FindMvOption(commandLine, length);
  return inputs;
}

std::once_flag gLimitsOnce;
MemoryLimits gLimits;

void ComputeProgramLimitsOnce() {
  std::call_once(gLimitsOnce, [] { gLimits = ComputeMemoryLimits(ReadProgramInputs()); });
}

}  // namespace

// Works in megabytes throughout; the two limits become bytes at the end, while heapSizeMb stays in
// megabytes.
MemoryLimits ComputeMemoryLimits(const MemoryLimitInputs& inputs) {
  int64_t limitMb = 768;
  if (inputs.totalPhysical > 1073741824ull) {
    const auto physicalMb = static_cast<int64_t>(inputs.totalPhysical / kMegabyte);
    // With 4096 MB of physical memory this gives (8192 - 1024) / 3 = 2389 MB; with 1500 MB the 768
    // floor applies. The available page file can still lower the result.
    const int64_t balanced = std::clamp<int64_t>((2 * physicalMb - 1024) / 3, 768, 8192);
    limitMb = std::min(balanced, static_cast<int64_t>(inputs.availablePageFile / kMegabyte));
  }
  int64_t heapMb = 0;
  // "-maxmem=0" counts as not given: it would otherwise starve the program.
  if (inputs.hasMaxMem && inputs.maxMemMb != 0) {
    // Three quarters of the option, divided first: 1001 gives 250 * 3 = 750 MB for the heap, while
    // the memory limit takes the full 1001.
    heapMb = static_cast<int64_t>(inputs.maxMemMb / 4) * 3;
    limitMb = inputs.maxMemMb;
  } else {
    heapMb = inputs.availableVirtual <= kSmallAddressSpace ? 768 : 3072;
  }
  // Brings the 3072 default down to 3071 and lifts small or negative option values to 256.
  heapMb = std::clamp(heapMb, kMinimumMb, kMaximumMb);
  const int64_t virtualMb = inputs.totalVirtual <= kSmallAddressSpace ? 1024 : 3072;

  MemoryLimits limits;
  limits.heapSizeMb = heapMb;
  limits.memoryLimit = std::clamp(limitMb, kMinimumMb, kMaximumMb) << 20;
  limits.virtualLimit = std::min(heapMb, virtualMb) << 20;
  limits.mvFlag = inputs.mvFlag;
  return limits;
}

// The raw line holds NUL-separated arguments. When the option is repeated the last one wins; when
// it is absent, `megabytes` is left untouched. A value without digits is found as 0, which
// ComputeMemoryLimits treats as not given.
bool FindMaxMemOption(const char* rawCommandLine, size_t length, int& megabytes) {
  const char* const end = rawCommandLine + length;
  const char* argument = rawCommandLine;
  // Skip the program name.
  while (argument < end && *argument != '\0') ++argument;
  bool found = false;
  while (argument < end) {
    // Steps over the NUL that ended the previous argument.
    ++argument;
    const char* next = argument;
    while (next < end && *next != '\0') ++next;
    if (argument < next && (*argument == '-' || *argument == '/') &&
        RangeStartsWithNoCase(argument + 1, next, "maxmem=")) {
      // The argument is NUL-terminated within the raw command line, or at
      // its cut end; copy it so that atoi never reads past it.
      char value[32] = {};
      // Skips the dash or slash and the seven characters of "maxmem=".
      const char* const digits = argument + 8;
      const size_t count = std::min<size_t>(static_cast<size_t>(next - digits), sizeof value - 1);
      std::copy(digits, digits + count, value);
      // Like atoi, but a number out of range is clamped rather than undefined.
      const long number = std::strtol(value, nullptr, 10);
      megabytes = static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
      found = true;
    }
    argument = next;
  }
  return found;
}

bool FindMvOption(const char* rawCommandLine, size_t length) {
  const char* const end = rawCommandLine + length;
  const char* argument = rawCommandLine;
  while (argument < end && *argument != '\0') ++argument;
  bool found = false;
  while (argument < end) {
    ++argument;
    const char* next = argument;
    while (next < end && *next != '\0') ++next;
    // The exact length of 3 accepts "-mv" and "/MV" but rejects "-mvx".
    if (next - argument == 3 && (*argument == '-' || *argument == '/') &&
        RangeStartsWithNoCase(argument + 1, next, "mv")) {
      found = true;
    }
    argument = next;
  }
  return found;
}

const MemoryLimits& ProgramMemoryLimits() {
  ComputeProgramLimitsOnce();
  return gLimits;
}

// The computed limits are forced first; otherwise a later first read would overwrite the ones set
// here, and `previous` would be empty.
MemoryLimits SetProgramMemoryLimits(const MemoryLimits& limits) {
  ComputeProgramLimitsOnce();
  const MemoryLimits previous = gLimits;
  gLimits = limits;
  return previous;
}

// Both limits are in bytes; pass null when the virtual one isn't wanted.
int64_t GetMemoryLimit(int64_t* virtualLimit) {
  const MemoryLimits& limits = ProgramMemoryLimits();
  if (virtualLimit != nullptr) *virtualLimit = limits.virtualLimit;
  return limits.memoryLimit;
}
