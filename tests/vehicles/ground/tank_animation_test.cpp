// What a tank shows on its model: the weapons' muzzle flash only just
// after a shot, and bounds widened for the turret and gun that swing out
// beyond the hull.

#include <gtest/gtest.h>

#include <utility>

#include "core/time.h"
#include "entities/weapons_state.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "tests/vehicles/ground/tank_fixtures.h"
#include "vehicles/ground/tank.h"

namespace tank_animation_test {
namespace {

using ground_test::TankTest;

// The tank's hull and a flash at its gun's end, each with its own texture
// so that each is its own section.
constexpr const char* kDrawnTankModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [
      {"min": [-1.6, -0.6, -3.2], "max": [1.6, 1.0, 3.2], "selection": "hull", "texture": "data\\hull.paa"},
      {"min": [-0.1, 0.6, 3.1], "max": [0.1, 0.8, 3.2], "selection": "flash", "texture": "data\\flash.paa"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1.6, -0.6, -3.2], "max": [1.6, 1.0, 3.2], "selection": "component01"}],
     "mass": 20000.0},
    {"resolution": "landcontact", "points": {"track": [[1.4, -1, 2.7], [1.4, -1, -2.7], [-1.4, -1, 2.7], [-1.4, -1, -2.7]]}},
    {"resolution": "hitpoints", "points": {"hull": [[0, 0.5, 0]], "engine": [[0, 0.2, -2.5]],
                                            "ltrack": [[1.5, -0.8, 0]], "rtrack": [[-1.5, -0.8, 0]]}}
  ]
})";

// Both tests place a tank without stepping it and call Animate on level 0 with a fresh context, so
// what they read there comes from that one call.
class TankAnimationTest : public TankTest {
 protected:
  // The drawn model is entered under the same path the class names as its model. UseTanks puts
  // TankBase ahead of the class text, so DrawnTank can inherit from it.
  TankAnimationTest() {
    EnterModel("data\\tank_drawn", kDrawnTankModel);
    UseTanks(" class DrawnTank : TankBase { scope = 2; model = \"data\\tank_drawn\"; turnCoef = 1;"
             "   selectionFireAnim = \"flash\"; };");
  }

  // The section of the visual level that the named selection covers.
  static int32_t SectionOf(const Tank& tank, const char* selection) {
    // Level 0 is the 1.0 resolution, the same level the tests pass to Animate, so the index
    // returned here also fits the context's sections.
    Shape& level = *tank.GetShape()->LevelShape(0);
    for (int32_t i = 0; i < level.namedSelections.Size(); ++i) {
      NamedSelection& named = level.namedSelections[i];
      if (named.GetName() != InternedString(selection)) continue;
      // A selection may not have its sections worked out yet, so they are computed on first need.
      // The result is -1 both for an unknown name and for a selection that covers no whole
      // section.
      if (named.Sections().Empty()) named.ComputeSections(level);
      return named.Sections().Empty() ? -1 : named.Sections()[0];
    }
    return -1;
  }
  // The index is not checked here: the caller must first make sure that it is not negative and
  // that Animate has filled the sections.
  static bool Hidden(const AnimationContext& context, int32_t section) {
    return (context.sections[section].special & kHiddenSectionFlag) != 0;
  }
};

TEST_F(TankAnimationTest, TheMuzzleFlashShowsOnlyWithinFiftyMillisecondsOfAShot) {
  Tank& tank = MakeTank("DrawnTank");
  const int32_t flash = SectionOf(tank, "flash");
  const int32_t hull = SectionOf(tank, "hull");
  ASSERT_GE(flash, 0);
  ASSERT_GE(hull, 0);
  WeaponsState& weapons = *tank.GetWeaponsState();
  // 0.04 s lies just inside the 50 ms and 0.2 s well past it; the exact limit is not tried.
  for (const auto& [secondsAgo, shown] : {std::pair{0.0f, true}, std::pair{0.04f, true}, std::pair{0.2f, false}}) {
    // The shot is faked by dating the last fire time back from the game clock, so no ammunition or
    // trigger is needed.
    weapons.mGunFireTime = GlobalGameTime.AddSeconds(-secondsAgo);
    AnimationContext context;
    tank.Animate(context, 0, false, nullptr);
    ASSERT_FALSE(context.sections.Empty());
    EXPECT_EQ(Hidden(context, flash), !shown) << secondsAgo;
    // The hull must stay visible in all three cases, or hiding the whole model would pass as
    // hiding the flash.
    EXPECT_FALSE(Hidden(context, hull)) << secondsAgo;
  }
}

TEST_F(TankAnimationTest, TheBoundsWidenThreeTimesSidewaysAndByAFifthUpAndAlong) {
  Tank& tank = MakeTank("DrawnTank");
  const Shape& level = *tank.GetShape()->LevelShape(0);
  AnimationContext context;
  tank.Animate(context, 0, false, nullptr);
  ASSERT_TRUE(context.boundsSet);
  // The box is scaled about the sphere's centre, not the model's origin. With that centre at x 0,
  // a side at 1.6 m moves out to 4.8 m, and with it at z 0 the front goes from 3.2 m to 3.84 m.
  const Vector3 centre = level.SphereCenter();
  EXPECT_TRUE(context.center == centre);
  EXPECT_NEAR(context.boxMaximum.x - centre.x, 3.0f * (level.BoxMaximum().x - centre.x), 1e-4f);
  EXPECT_NEAR(context.boxMinimum.x - centre.x, 3.0f * (level.BoxMinimum().x - centre.x), 1e-4f);
  EXPECT_NEAR(context.boxMinimum.y - centre.y, 1.2f * (level.BoxMinimum().y - centre.y), 1e-4f);
  EXPECT_NEAR(context.boxMaximum.z - centre.z, 1.2f * (level.BoxMaximum().z - centre.z), 1e-4f);
  // The radius has a factor of its own, 2.5, and is not derived from the widened box.
  EXPECT_NEAR(context.radius, 2.5f * level.SphereRadius(), 1e-4f);
}

}  // namespace
}  // namespace tank_animation_test
