// How far characters and tanks reach into the ground clutter, and the push
// a character gives one instance: its strength and direction by where the
// instance stands from the body.

#include "entities/clutter_press.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace clutter_press_test {
namespace {

TEST(ClutterPressTest, ACharacterReachesThreeMetresAroundItsAimPointWhenWithinRange) {
  const Vector3 aim(3, 1, 4);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    Vector3 centre;
    float range;
    float reach;
  } cases[] = {
      {{0, 1, 0}, 10.0f, 3.0f},
      {{0, 1, 0}, 5.0f, 3.0f},  // exactly at the range still presses
      {{0, 1, 0}, 4.9f, 0.0f},
      {{3, 13, 4}, 10.0f, 0.0f},  // far below a camera high up
      {{0, 1, 0}, nan, 0.0f},
      {{nan, 1, 0}, 10.0f, 0.0f},
  };
  for (const auto& c : cases) {
    Vector3 point(-7, -7, -7);
    EXPECT_FLOAT_EQ(CharacterClutterReach(aim, c.centre, c.range, point), c.reach) << c.range << " " << c.centre.y;
    EXPECT_EQ(point, c.reach > 0.0f ? aim : Vector3(-7, -7, -7));
  }
  // A wider push radius widens the reach alike.
  Vector3 point;
  ClutterPushSettings wide;
  wide.radius = 2.5f;
  EXPECT_FLOAT_EQ(CharacterClutterReach(aim, aim, 0.0f, point, wide), 4.5f);
}

TEST(ClutterPressTest, ATankReachesHalfItsScaledFootprintsDiagonalPlusTwoMetres) {
  const Vector3 position(100, 5, 200);
  const Vector3 minimum(-1.5f, -1, -3);
  const Vector3 maximum(1.5f, 2, 3);
  Vector3 point;
  // The box's height does not count: sqrt(3^2 + 6^2) / 2 x 2 + 2.
  EXPECT_NEAR(HullClutterReach(position, minimum, maximum, 2.0f, Vector3(90, 5, 200), 50, point),
              std::sqrt(45.0f) + 2.0f, 1e-5f);
  EXPECT_EQ(point, position);
  EXPECT_NEAR(HullClutterReach(position, minimum, maximum, 1.0f, position, 0, point), 0.5f * std::sqrt(45.0f) + 2.0f,
              1e-5f);
  Vector3 untouched(1, 2, 3);
  EXPECT_FLOAT_EQ(HullClutterReach(position, minimum, maximum, 1.0f, Vector3(0, 5, 200), 99.9f, untouched), 0.0f);
  EXPECT_EQ(untouched, Vector3(1, 2, 3));
}

TEST(ClutterPressTest, APushIsFullNearTheBodyFadesToItsRadiusAndIsHalfAsWideSideways) {
  // A character at the origin facing +z on land: the pushes at full
  // strength are 5 m long, away from the body.
  const CharacterClutterBody body{Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0), 1.0f};
  const struct {
    const char* what;
    Vector3 position;
    float radius;
    float weight;
    float x, z;
  } cases[] = {
      {"grows over the first quarter", {0, 0, 0.125f}, 0, 1, 0, 2.5f},
      {"full from a quarter", {0, 0, 0.25f}, 0, 1, 0, 5},
      {"full up to half", {0, 0, 0.375f}, 0, 1, 0, 5},
      {"fades beyond half", {0, 0, -0.75f}, 0, 0.5f, 0, -2.5f},
      {"nothing at the radius", {0, 0, 1}, 0, 0, 0, 0},
      {"nothing beyond", {0, 0, 1.01f}, 0, 0, 0, 0},
      {"sideways counts twice", {0.4f, 0, 0}, 0, 0.4f, 2, 0},
      {"out of the narrow side", {-0.6f, 0, 0}, 0, 0, 0, 0},
      {"diagonal", {0.3f, 0, 0.3f}, 0, 1 - (std::sqrt(0.45f) - 0.5f) / 0.5f, 0, 0},
      {"from the instance's edge", {0, 0, 1.5f}, 0.8f, 0.6f, 0, 3},
      {"an edge beyond the radius", {0, 0, 2}, 0.8f, 0, 0, 0},
      {"an instance over the body", {0, 0, 0.3f}, 0.5f, 1, 0, 0},
      {"grass under a bridge", {0, -1.5f, 0.5f}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    float x = 99;
    float z = 99;
    const float weight = CharacterClutterPush(x, z, c.position, c.radius, body);
    EXPECT_NEAR(weight, c.weight, 1e-5f) << c.what;
    if (std::string_view(c.what) == "diagonal") {
      // Away from the body along the diagonal, scaled with the weight.
      EXPECT_NEAR(x, 5.0f * c.weight / std::sqrt(2.0f), 1e-4f) << c.what;
      EXPECT_NEAR(z, x, 1e-5f) << c.what;
      continue;
    }
    EXPECT_NEAR(x, c.x, 1e-5f) << c.what;
    EXPECT_NEAR(z, c.z, 1e-5f) << c.what;
  }
}

TEST(ClutterPressTest, APushFollowsTheBodysFrameAndItsFooting) {
  // Facing +x: an instance 0.4 m to the body's +z is to its side.
  CharacterClutterBody turned{Vector3(10, 2, 10), Vector3(1, 0, 0), Vector3(0, 0, -1), 1.0f};
  float x = 0;
  float z = 0;
  EXPECT_NEAR(CharacterClutterPush(x, z, Vector3(10, 2, 10.4f), 0, turned), 0.4f, 1e-5f);
  EXPECT_NEAR(x, 0.0f, 1e-5f);
  EXPECT_NEAR(z, 2.0f, 1e-5f);
  // Ahead it reaches the whole radius.
  EXPECT_NEAR(CharacterClutterPush(x, z, Vector3(10.8f, 2, 10), 0, turned), 0.4f, 1e-5f);
  EXPECT_NEAR(x, 2.0f, 1e-5f);
  // Off its feet (swimming, falling) it still presses, but pushes nowhere.
  turned.onLand = 0;
  EXPECT_NEAR(CharacterClutterPush(x, z, Vector3(10.8f, 2, 10), 0, turned), 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(z, 0.0f);
  // Settings of the program scale the push.
  ClutterPushSettings settings;
  settings.radius = 2.0f;
  settings.strength = 3.0f;
  turned.onLand = 1;
  EXPECT_NEAR(CharacterClutterPush(x, z, Vector3(11.6f, 2, 10), 0, turned, settings), 0.4f, 1e-5f);
  EXPECT_NEAR(x, 1.2f, 1e-5f);
}

}  // namespace
}  // namespace clutter_press_test
