#pragma once
// The datagram stream cipher: RC4 with the first keystream bytes dropped.
// The callers pass 512 as the drop; the early RC4 output is biased towards
// its key, so it is never used.

#include <cstddef>
#include <cstdint>

#include "network/transport/rc4.h"

// The key schedule and the drop, for a user that keeps the state and draws
// from it later.
void StreamCipherSetup(const uint8_t* key, size_t keyLength, Rc4Keystream& state, size_t dropCount);

// Sets the cipher up from the key and XORs `length` bytes of `data` in
// place; applied twice with the same key and drop it restores the data.
void StreamCipherXor(uint8_t* data, size_t length, const uint8_t* key, size_t keyLength,
                     size_t dropCount);
