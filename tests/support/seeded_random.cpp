// Seeds the program's random generator before each test, so that a test that
// meets randomness flies the same draws however the tests are ordered or
// shuffled, and a failing one can be run again as it ran.
//
// The seed is fixed per test (a hash of its name) unless VORN_TEST_SEED gives
// a number, or "draw" to draw one per test; a failing test names its seed.
// Linked into every test executable as an object, so that its registration
// is kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/random/random_generator.h"

namespace {

uint32_t NameHash(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

uint32_t SeedFor(const ::testing::TestInfo& test) {
  const char* const given = std::getenv("VORN_TEST_SEED");
  if (given == nullptr || *given == 0)
    return NameHash(std::string(test.test_suite_name()) + "." + test.name());
  if (std::strcmp(given, "draw") == 0) return std::random_device{}();
  return static_cast<uint32_t>(std::strtoul(given, nullptr, 10));
}

class SeedEachTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& test) override {
    seed_ = SeedFor(test);
    named_ = false;
    GlobalRandomGenerator() = RandomGenerator(seed_, seed_);
  }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.failed() || named_) return;
    named_ = true;
    std::printf("The test's random seed: run again with VORN_TEST_SEED=%u\n", seed_);
  }

 private:
  uint32_t seed_ = 0;
  bool named_ = false;
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SeedEachTest);
  return true;
}();

}  // namespace
