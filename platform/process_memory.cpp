/*
 * Scans the status text of the process line by line, offering each line to every wanted key, and
 * converts the kilobytes found to bytes.
 */
#include "platform/process_memory.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Reads "<key>: <n> kB" lines; false when the line is not the key's.
bool ReadKilobytes(const char* line, const char* key, uint64_t& bytes) {
  const size_t keyLength = std::strlen(key);
  // The colon must follow directly, so a key never matches a longer name that begins with it.
  // "VmRSS: 2048 kB" gives 2097152 bytes.
  if (std::strncmp(line, key, keyLength) != 0 || line[keyLength] != ':') return false;
  unsigned long long kilobytes = 0;
  if (std::sscanf(line + keyLength + 1, "%llu", &kilobytes) != 1) return false;
  bytes = kilobytes * 1024;
  return true;
}

}  // namespace

std::optional<ProcessMemoryCounters> ReadProcessMemoryCounters() {
  std::FILE* const file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return std::nullopt;
  ProcessMemoryCounters counters;
  uint64_t anonymous = 0;
  uint64_t swapped = 0;
  bool haveResident = false;
  bool haveAnonymous = false;
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    haveResident |= ReadKilobytes(line, "VmRSS", counters.residentBytes);
    haveAnonymous |= ReadKilobytes(line, "RssAnon", anonymous);
    ReadKilobytes(line, "VmSwap", swapped);
  }
  std::fclose(file);
  // A missing VmSwap line is accepted and counts as 0; the other two are required.
  if (!haveResident || !haveAnonymous) return std::nullopt;
  counters.privateBytes = anonymous + swapped;
  return counters;
}

}  // namespace platform
