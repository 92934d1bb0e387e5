/*
 * Each call reads the platform's counters anew, so two figures taken together may come from
 * different moments.
 */
#include "core/process_memory.h"

#include "platform/process_memory.h"

uint64_t GetProcessPagefileUsage() {
  const auto counters = platform::ReadProcessMemoryCounters();
  return counters ? counters->privateBytes : 0;
}

uint64_t GetProcessWorkingSet() {
  const auto counters = platform::ReadProcessMemoryCounters();
  return counters ? counters->residentBytes : 0;
}
