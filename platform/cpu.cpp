/*
 * Asks Linux how many processors are usable or online and which one runs the caller, turning a
 * failed query into 0.
 */
#include "platform/cpu.h"

#include <sched.h>
#include <unistd.h>

namespace platform {

int AffinityProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return CPU_COUNT(&set);
}

int CurrentProcessorNumber() {
  const int processor = sched_getcpu();
  return processor < 0 ? 0 : processor;
}

int OnlineProcessorCount() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 0;
}

}  // namespace platform
