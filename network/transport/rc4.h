#pragma once
// The RC4 keystream generator, used only to derive the header masks of the
// datagram scrambler; it protects nothing.

#include <array>
#include <cstddef>
#include <cstdint>

class Rc4Keystream {
 public:
  Rc4Keystream(const uint8_t* key, size_t keySize);

  uint8_t Next();
  void Skip(size_t count);

 private:
  std::array<uint8_t, 256> state_{};
  uint8_t i_ = 0;
  uint8_t j_ = 0;
};
