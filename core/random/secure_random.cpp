/*
 * Passes requests to the platform's random source.
 */
#include "core/random/secure_random.h"

#include <cstdlib>

#include "core/diagnostics.h"
#include "platform/secure_random_source.h"

bool SecureRandom::Fill(void* buffer, size_t size) {
  return platform::FillSecureRandomBytes(buffer, size);
}

uint32_t SecureRandom::NextU32() {
  uint32_t value = 0;
  if (!Fill(&value, sizeof value)) {
    ErrorMessageF("The system's random source failed");
    // Keeps the zero-initialized value from reaching a caller if the report returns.
    std::abort();
  }
  return value;
}
