/*
 * Runs the RC4 key schedule and output step, with the index sums wrapping at 256 through the 8-bit
 * casts.
 */
#include "network/transport/rc4.h"

#include <utility>

Rc4Keystream::Rc4Keystream(const uint8_t* key, size_t keySize) {
  for (int n = 0; n < 256; ++n) state_[n] = static_cast<uint8_t>(n);
  // Without a key the state stays in order; n % keySize would divide by zero.
  if (keySize == 0) return;
  uint8_t j = 0;
  for (int n = 0; n < 256; ++n) {
    j = static_cast<uint8_t>(j + state_[n] + key[n % keySize]);
    std::swap(state_[n], state_[j]);
  }
}

uint8_t Rc4Keystream::Next() {
  i_ = static_cast<uint8_t>(i_ + 1);
  j_ = static_cast<uint8_t>(j_ + state_[i_]);
  std::swap(state_[i_], state_[j_]);
  return state_[static_cast<uint8_t>(state_[i_] + state_[j_])];
}

void Rc4Keystream::Skip(size_t count) {
  for (size_t n = 0; n < count; ++n) Next();
}
