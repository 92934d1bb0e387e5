#pragma once
// Pseudo-random numbers: the congruential generator most game logic draws
// from, and a xorshift128 generator beside it in the same object.

#include <cstdint>

namespace random_detail {
// The largest float below 1: a 31- or 32-bit state scaled into [0, 1) rounds
// up to 1.0f near the top of its range, which callers' index arithmetic
// does not expect.
inline constexpr float kLargestBelowOne = 0x1.fffffep-1f;
inline float BelowOne(float value) {
  return value < kLargestBelowOne ? value : kLargestBelowOne;
}
}  // namespace random_detail

// Advances a congruential state (state * 1103515245 + 12345, kept in 31 bits)
// and returns it scaled into [0, 1).
inline float RandomFloat(uint32_t& state) {
  state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
  return random_detail::BelowOne(static_cast<float>(state) * 0x1p-31f);
}

class RandomGenerator {
 public:
  // Seeds both generators from the performance clock.
  RandomGenerator();
  // Deterministic seeding: the congruential state, and an offset added to
  // each of the four published xorshift128 starting words.
  RandomGenerator(uint32_t congruentialState, uint32_t xorShiftOffset);

  void SetSeed(uint32_t congruentialState) { state_ = congruentialState; }
  uint32_t Seed() const { return state_; }

  // Uniform in [0, 1) from the congruential state.
  float RandomFloat() { return ::RandomFloat(state_); }
  // One xorshift128 step; uniform in [0, 1).
  float XorShift() {
    const uint32_t t = x_ ^ (x_ << 11);
    x_ = y_, y_ = z_, z_ = w_;
    w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
    return random_detail::BelowOne(static_cast<float>(w_) * 0x1p-32f);
  }
  // The raw xorshift word last produced.
  uint32_t XorShiftWord() const { return w_; }
  // One xorshift128 step; the whole 32-bit word.
  uint32_t NextU32() {
    XorShift();
    return w_;
  }

  // Uniform in [center - range, center + range).
  float RandomCentered(float center, float range) {
    return center - range + 2.0f * range * RandomFloat();
  }
  // In [minimum, maximum], clustered around the middle: the mean of four
  // draws mapped linearly onto each half.
  float RandomValue3(float minimum, float middle, float maximum);

 private:
  void SeedXorShift(uint32_t offset);

  uint32_t state_ = 0;
  uint32_t x_ = 0, y_ = 0, z_ = 0, w_ = 0;
};

// The program-wide generator, seeded from the clock on first use.
RandomGenerator& GlobalRandomGenerator();
// Uniform in [0, 1) from the program-wide generator's congruential state.
inline float RandomFloat() {
  return GlobalRandomGenerator().RandomFloat();
}
