#pragma once
// Random numbers of the transport: a seeded, repeatable source for tests and
// simulations, and the system's unpredictable source for keys and secrets.

#include <cstddef>
#include <cstdint>

#include "core/random/random_generator.h"

class NetRandom {
 public:
  virtual ~NetRandom() = default;
  virtual uint32_t NextU32() = 0;
  // Uniform in [0, 1).
  double NextUnit() { return NextU32() * 0x1p-32; }
  void Fill(void* buffer, size_t size);
};

class SeededNetRandom final : public NetRandom {
 public:
  explicit SeededNetRandom(uint32_t seed) : generator_(seed, seed) {}
  uint32_t NextU32() override { return generator_.NextU32(); }

 private:
  RandomGenerator generator_;
};

class SecureNetRandom final : public NetRandom {
 public:
  uint32_t NextU32() override;
};
