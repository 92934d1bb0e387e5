#include "banks/gcrypt_library.h"

#include <gcrypt.h>

#include <mutex>

void EnsureGcryptInitialized() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Another part of the process (a tool linked into the same program) may
    // have finished the initialisation already; it must not be done twice.
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return;
    gcry_check_version(nullptr);
    // Only public data passes through here: signatures, public keys and
    // hashes of files. Secure memory would only add a warning.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}
