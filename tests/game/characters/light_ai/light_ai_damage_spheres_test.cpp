// The damage spheres of a light AI character: aged once a step, gone when
// their time is up or they reach a target, and a sphere moved into a
// removed one's place examined in the same step.

#include "game/characters/light_ai/light_ai_damage_spheres.h"

#include <vector>

#include <gtest/gtest.h>

namespace light_ai_damage_spheres_test {

LightAIDamageSpheres SpheresOf(const std::vector<float>& seconds) {
  LightAIDamageSpheres spheres;
  for (size_t i = 0; i < seconds.size(); ++i) spheres.Add({static_cast<int32_t>(i), 0.3f, seconds[i]});
  return spheres;
}

std::vector<int32_t> PointsOf(const LightAIDamageSpheres& spheres) {
  std::vector<int32_t> points;
  for (const LightAIDamageSphere& sphere : spheres.Spheres()) points.push_back(sphere.pointIndex);
  return points;
}

TEST(LightAIDamageSpheresTest, SpheresWhoseTimeRunsOutTogetherAllGoAndEveryOtherIsAgedOnce) {
  LightAIDamageSpheres spheres = SpheresOf({0.1f, 1.0f, 0.05f, 0.1f, 0.0f});
  std::vector<int32_t> examined;
  spheres.Update(0.1f, [&](const LightAIDamageSphere& sphere) {
    examined.push_back(sphere.pointIndex);
    return false;
  });
  EXPECT_EQ(PointsOf(spheres), std::vector<int32_t>({1}));
  EXPECT_FLOAT_EQ(spheres.Spheres()[0].remainingSeconds, 0.9f);
  // Each sphere once, the moved last ones in the removed ones' places.
  EXPECT_EQ(examined, std::vector<int32_t>({0, 4, 3, 2, 1}));
}

TEST(LightAIDamageSpheresTest, ASphereThatReachesATargetGoesAndTheLastMayGoToo) {
  LightAIDamageSpheres spheres = SpheresOf({1.0f, 1.0f, 1.0f});
  // The first and the last reach someone: the last, moved to the front, is
  // examined there and goes without a read past the end.
  spheres.Update(0.1f, [](const LightAIDamageSphere& sphere) { return sphere.pointIndex != 1; });
  EXPECT_EQ(PointsOf(spheres), std::vector<int32_t>({1}));

  LightAIDamageSpheres instant = SpheresOf({0.0f});
  int32_t calls = 0;
  instant.Update(0.1f, [&](const LightAIDamageSphere&) {
    ++calls;
    return false;
  });
  EXPECT_EQ(calls, 1) << "a sphere of no duration still looks for a target once";
  EXPECT_TRUE(instant.Spheres().empty());
}

TEST(LightAIDamageSpheresTest, ASphereThatReachesNoOneStaysUntilItsTimeIsUp) {
  LightAIDamageSpheres spheres = SpheresOf({0.25f});
  for (int step = 0; step < 2; ++step) spheres.Update(0.1f, [](const LightAIDamageSphere&) { return false; });
  ASSERT_EQ(spheres.Spheres().size(), 1u);
  spheres.Update(0.1f, [](const LightAIDamageSphere&) { return false; });
  EXPECT_TRUE(spheres.Spheres().empty());
}

TEST(LightAIDamageSpheresTest, ASphereOpenedWhileTheSpheresAreExaminedIsKept) {
  LightAIDamageSpheres spheres = SpheresOf({1.0f});
  spheres.Update(0.1f, [&](const LightAIDamageSphere& sphere) {
    if (sphere.pointIndex == 0) spheres.Add({7, 0.3f, 0.5f});
    return false;
  });
  ASSERT_EQ(spheres.Spheres().size(), 2u);
  EXPECT_FLOAT_EQ(spheres.Spheres()[0].remainingSeconds, 0.9f);
}

}  // namespace light_ai_damage_spheres_test
