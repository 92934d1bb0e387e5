#pragma once
// The operating system's source of unpredictable bytes.

#include <cstddef>

namespace platform {

// Fills the buffer from the kernel's random source, waiting for it to be
// seeded; false when it cannot deliver.
bool FillSecureRandomBytes(void* buffer, size_t size);

}  // namespace platform
