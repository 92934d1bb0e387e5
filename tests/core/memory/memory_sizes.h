#pragma once
// Sizes the memory tests speak in.

#include <cstdint>

inline constexpr uint64_t kMb = 1024 * 1024;
