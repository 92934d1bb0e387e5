// What an airplane shows on its model: the still propeller below full
// speed and the spinning one from it, and the gun's flash, with the
// texture the shot chose, only just after a shot.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/time.h"
#include "entities/weapons_state.h"
#include "models/animation_context.h"
#include "models/animation_sections.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "textures/texture.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"

namespace airplane_animation_test {
namespace {

// The fuselage, the propeller twice (still and spinning) and the gun's
// flash, each with its own texture so that each is its own section.
constexpr const char* kDrawnModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [
      {"min": [-1, -0.5, -5], "max": [1, 1, 5], "selection": "hull", "texture": "data\\hull.paa"},
      {"min": [-0.8, -0.8, 5], "max": [0.8, 0.8, 5.1], "selection": "prop_still", "texture": "data\\blade.paa"},
      {"min": [-1, -1, 5], "max": [1, 1, 5.1], "selection": "prop_spin", "texture": "data\\disc.paa"},
      {"min": [-0.1, -0.1, 5.1], "max": [0.1, 0.1, 5.2], "selection": "flash", "texture": "data\\flash.paa"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -0.5, -5], "max": [1, 1, 5], "selection": "component01"}],
     "mass": 5000.0},
    {"resolution": "landcontact", "points": {"contact": [[0, -2, 3], [1.5, -2, -1], [-1.5, -2, -1]]}},
    {"resolution": "hitpoints", "points": {"hull": [[0, 0, 0]]}},
    {"resolution": "memory", "points": {"gun": [[0, 0, 5]]}}
  ]
})";

// DrawnPlane names its selections for the still propeller, the spinning one and the flash, and its
// model path is the one the drawn model is entered under, which is what ties the configuration to
// the boxes above.
class AirplaneAnimationTest : public aircraft_test::AirplaneTest {
 protected:
  AirplaneAnimationTest() {
    EnterModel("data\\plane_drawn", kDrawnModel);
    UsePlanes(
        " class DrawnPlane : TestPlane { model = \"data\\plane_drawn\"; selectionRotorStill = \"prop_still\";"
        "   selectionRotorMove = \"prop_spin\"; selectionFireAnim = \"flash\"; };");
  }

  // Answers the first section of a selection in the most detailed level, or -1 both when the
  // selection is absent and when it has no sections. One section is enough here, as each box has
  // its own texture.
  static int32_t SectionOf(const AirplaneAuto& plane, const char* selection) {
    Shape& level = *plane.GetShape()->LevelShape(0);
    for (int32_t i = 0; i < level.namedSelections.Size(); ++i) {
      NamedSelection& named = level.namedSelections[i];
      if (named.GetName() != InternedString(selection)) continue;
      // A selection's sections may not have been worked out yet, so they are computed on the first
      // request.
      if (named.Sections().Empty()) named.ComputeSections(level);
      return named.Sections().Empty() ? -1 : named.Sections()[0];
    }
    return -1;
  }
  // The section is used as an index unchecked, so callers first make sure that it is not -1 and
  // that the context has been filled.
  static bool Hidden(const AnimationContext& context, int32_t section) {
    return (context.sections[section].special & kHiddenSectionFlag) != 0;
  }
};

TEST_F(AirplaneAnimationTest, TheSpinningPropellerShowsFromFullSpeedAndTheStillOneBelowIt) {
  // 0.99 and 1.0 lie on either side of the switch, which shows that full speed itself already
  // counts as spinning; 1.5 shows that it stays so above.
  for (const auto& [speed, spinning] : {std::pair{0.0f, false}, std::pair{0.99f, false}, std::pair{1.0f, true},
                                        std::pair{1.5f, true}}) {
    AirplaneAuto& plane = MakePlane("DrawnPlane");
    const int32_t still = SectionOf(plane, "prop_still");
    const int32_t spin = SectionOf(plane, "prop_spin");
    ASSERT_TRUE(still >= 0 && spin >= 0);
    // A negative index would mean the rotor's selection was not found in level 0, and the checks
    // on hiding below would then fail for another reason than the speed.
    ASSERT_GE(plane.Type().rotorMove.GetSelectionIndex(0), 0) << "the sections are bound";
    plane.rotorSpeed = speed;
    // A new context for each speed keeps sections hidden in one case from staying hidden in the
    // next.
    AnimationContext context;
    plane.Animate(context, 0, false, nullptr);
    ASSERT_FALSE(context.sections.Empty());
    EXPECT_EQ(Hidden(context, still), spinning) << speed;
    EXPECT_EQ(Hidden(context, spin), !spinning) << speed;
    // The hull belongs to neither propeller and must stay visible, which rules out that everything
    // was hidden.
    EXPECT_FALSE(Hidden(context, SectionOf(plane, "hull")));
  }
}

TEST_F(AirplaneAnimationTest, TheGunsFlashShowsOnlyWithinFiftyMillisecondsOfAShot) {
  AirplaneAuto& plane = MakePlane("DrawnPlane");
  const int32_t flash = SectionOf(plane, "flash");
  ASSERT_GE(flash, 0);
  WeaponsState& weapons = *plane.GetWeaponsState();
  for (const auto& [secondsAgo, shown] : {std::pair{0.0f, true}, std::pair{0.04f, true}, std::pair{0.2f, false}}) {
    // The shot is moved back in time and the clock left alone: at 0.04 s ago the flash still
    // shows, at 0.2 s it is hidden. No shot is fired, so the fire time alone decides.
    weapons.mGunFireTime = GlobalGameTime.AddSeconds(-secondsAgo);
    AnimationContext context;
    plane.Animate(context, 0, false, nullptr);
    EXPECT_EQ(Hidden(context, flash), !shown) << secondsAgo;
  }
}

}  // namespace
}  // namespace airplane_animation_test
