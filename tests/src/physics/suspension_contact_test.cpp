/*
 * Checks how one suspension answers a wheel's contact and how two float buffers are blended. A
 * wheel index and a side pick the suspension through the config's maps; the call then moves that
 * suspension's compression, takes what it absorbed out of the caller's delta and returns a spring
 * and a damper force. The visited and compression arrays belong to the caller and carry the state
 * from one call to the next within a step.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "src/physics/suspension_contact.h"

namespace zrn {
namespace suspension_contact_test {

// Two wheels: wheel 0 drives suspension 0 on the first side and 1 on the
// second; wheel 1 has a suspension only on the second side.
SuspensionConfig TwoWheelConfig() {
  SuspensionConfig config;
  config.firstSideSuspension = {0, -1};
  config.secondSideSuspension = {1, 0};
  config.maxTravel = 0.2f;
  // For suspension 0 the first test uses 1000 as the spring's force per unit, 0.3 as its free
  // length, and 50 and 4 as the two damping factors.
  config.springs = {{1000.0f, 0.3f, 50.0f, 4.0f}, {500.0f, 0.25f, 10.0f, 0.0f}};
  return config;
}

TEST(SuspensionContact, SpringAndDamperFollowTheCompression) {
  const SuspensionConfig config = TwoWheelConfig();
  std::array<uint8_t, 2> visited{};
  std::array<float, 2> compression{0.05f, 0.0f};
  float delta = 0.1f;
  const SuspensionForces forces =
      SuspensionContact(visited, compression, config, 0, true, delta, -2.0f);
  EXPECT_FLOAT_EQ(compression[0], 0.15f);
  EXPECT_FLOAT_EQ(delta, 0.0f);  // all of it absorbed
  // A compression of 0.15 leaves 0.2 - 0.15 = 0.05 of travel, so the spring is 0.25 short of its
  // 0.3 and gives 250. The damper gives -16 - 100 = -116.
  EXPECT_FLOAT_EQ(forces.spring, (0.3f - (0.2f - 0.15f)) * 1000.0f);
  EXPECT_FLOAT_EQ(forces.damper, 2.0f * -2.0f * 4.0f + -2.0f * 50.0f);
  EXPECT_EQ(visited[0], 1);
  EXPECT_EQ(visited[1], 0);
}

TEST(SuspensionContact, EachSuspensionAnswersOncePerStep) {
  const SuspensionConfig config = TwoWheelConfig();
  std::array<uint8_t, 2> visited{};
  std::array<float, 2> compression{};
  float delta = 0.05f;
  // Marks suspension 0 as visited, which is what makes the next call return no force and leave its
  // delta untouched.
  SuspensionContact(visited, compression, config, 0, true, delta, 1.0f);
  // Wheel 1's second side drives the same suspension 0.
  float secondDelta = 0.07f;
  const SuspensionForces second =
      SuspensionContact(visited, compression, config, 1, false, secondDelta, 1.0f);
  EXPECT_EQ(second.spring, 0.0f);
  EXPECT_EQ(second.damper, 0.0f);
  EXPECT_FLOAT_EQ(secondDelta, 0.07f);
  EXPECT_FLOAT_EQ(compression[0], 0.05f);
}

TEST(SuspensionContact, TravelLimits) {
  struct Case {
    const char* what;
    float start;
    float delta;
    float compressionAfter;
    float deltaAfter;
  };
  // First row: 0.15 + 0.2 = 0.35 is capped at 0.2 and 0.15 stays in delta. Last row: -0.1 - 0.3 =
  // -0.4 is held at -0.2, yet delta keeps its whole -0.3, not just the part beyond the limit.
  const Case cases[] = {
      {"excess penetration comes back", 0.15f, 0.2f, 0.2f, 0.15f},
      {"exactly at the limit absorbs all", 0.1f, 0.1f, 0.2f, 0.0f},
      {"extension is clamped and kept in delta", -0.1f, -0.3f, -0.2f, -0.3f},
  };
  const SuspensionConfig config = TwoWheelConfig();
  for (const Case& c : cases) {
    std::array<uint8_t, 2> visited{};
    std::array<float, 2> compression{c.start, 0.0f};
    float delta = c.delta;
    SuspensionContact(visited, compression, config, 0, true, delta, 0.0f);
    EXPECT_NEAR(compression[0], c.compressionAfter, 1e-6f) << c.what;
    EXPECT_NEAR(delta, c.deltaAfter, 1e-6f) << c.what;
  }
}

TEST(SuspensionContact, WheelsWithoutSuspensionChangeNothing) {
  const SuspensionConfig config = TwoWheelConfig();
  struct Case {
    int32_t wheel;
    bool firstSide;
  };
  // No suspension on that side, a wheel past the tables, a negative wheel.
  for (const Case& c : {Case{1, true}, Case{2, true}, Case{-1, false}}) {
    std::array<uint8_t, 2> visited{};
    std::array<float, 2> compression{};
    float delta = 0.5f;
    const SuspensionForces forces =
        SuspensionContact(visited, compression, config, c.wheel, c.firstSide, delta, 3.0f);
    EXPECT_EQ(forces.spring, 0.0f);
    EXPECT_EQ(delta, 0.5f);
    EXPECT_EQ(visited[0] + visited[1], 0);
  }
  // A map naming a suspension the state does not hold.
  SuspensionConfig broken = config;
  // Wheel 0 now maps to suspension 5 while the state arrays hold two, so the mapped index must be
  // checked against their size too.
  broken.firstSideSuspension = {5};
  std::array<uint8_t, 2> visited{};
  std::array<float, 2> compression{};
  float delta = 0.5f;
  SuspensionContact(visited, compression, broken, 0, true, delta, 3.0f);
  EXPECT_EQ(delta, 0.5f);
}

TEST(BlendBuffers, InterpolatesOverTheCommonLength) {
  const std::vector<float> from{0.0f, 10.0f, -4.0f};
  const std::vector<float> to{2.0f, 20.0f, 4.0f};
  std::vector<float> destination(4, 99.0f);
  // Computes from + (to - from) * 0.25, for example 10 + 10 * 0.25 = 12.5. The sources end after
  // three values, so the fourth element keeps its 99.
  BlendBuffers(from, to, 0.25f, destination);
  EXPECT_EQ(destination, (std::vector<float>{0.5f, 12.5f, -2.0f, 99.0f}));
  std::vector<float> shorter(2, 0.0f);
  // The shortest buffers set the length, here two, and a factor of 1 gives the second source
  // exactly.
  BlendBuffers(from, std::span<const float>(to).first(2), 1.0f, shorter);
  EXPECT_EQ(shorter, (std::vector<float>{2.0f, 20.0f}));
}

}  // namespace suspension_contact_test
}  // namespace zrn
