#pragma once
// Memory figures of the server process, in bytes; 0 when they cannot be read.

#include <cstdint>

// Private memory in use (resident or swapped out).
uint64_t GetProcessPagefileUsage();
// Memory resident now.
uint64_t GetProcessWorkingSet();
