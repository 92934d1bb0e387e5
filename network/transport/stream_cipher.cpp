#include "network/transport/stream_cipher.h"

void StreamCipherSetup(const uint8_t* key, size_t keyLength, Rc4Keystream& state, size_t dropCount) {
  state = Rc4Keystream(key, keyLength);
  state.Skip(dropCount);
}

void StreamCipherXor(uint8_t* data, size_t length, const uint8_t* key, size_t keyLength,
                     size_t dropCount) {
  Rc4Keystream stream(nullptr, 0);
  StreamCipherSetup(key, keyLength, stream, dropCount);
  for (size_t n = 0; n < length; ++n) data[n] ^= stream.Next();
}
