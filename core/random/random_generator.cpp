/*
 * Seeds the two generators and shapes draws around a middle value.
 */
#include "core/random/random_generator.h"

#include "core/clock.h"

namespace {

uint32_t ClockMilliseconds() {
  return static_cast<uint32_t>(static_cast<uint64_t>(GetPerformanceTime(1000.0)));
}

}  // namespace

RandomGenerator::RandomGenerator() {
  state_ = ClockMilliseconds() + 3256u;
  SeedXorShift(ClockMilliseconds());
}

RandomGenerator::RandomGenerator(uint32_t congruentialState, uint32_t xorShiftOffset)
    : state_(congruentialState) {
  SeedXorShift(xorShiftOffset);
}

// The four constants differ, so at most one word can be zero for any offset; an all-zero xorshift
// state would never leave zero.
void RandomGenerator::SeedXorShift(uint32_t offset) {
  x_ = offset + 123456789u;
  y_ = offset + 362436069u;
  z_ = offset + 521288629u;
  w_ = offset + 88675123u;
}

float RandomGenerator::RandomValue3(float minimum, float middle, float maximum) {
  float sum = RandomFloat();
  sum += RandomFloat();
  sum += RandomFloat();
  sum += RandomFloat();
  const float g = sum * 0.25f;
  // With 0, 10 and 30, a mean of 0.25 gives 5 and one of 0.75 gives 20.
  if (g < 0.5f) return minimum + 2.0f * g * (middle - minimum);
  return middle + (2.0f * g - 1.0f) * (maximum - middle);
}

RandomGenerator& GlobalRandomGenerator() {
  static RandomGenerator generator;
  return generator;
}
