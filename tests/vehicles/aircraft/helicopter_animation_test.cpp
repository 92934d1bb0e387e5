// What a helicopter shows on its model: the still or the blurred rotor by
// the rotor's spin (and a shot-off tail rotor standing still), the gun's
// flash only just after a shot, the half and the full wound set by the
// damage, and bounds a tenth wider than the level's.

#include <gtest/gtest.h>

#include <string>

#include "core/time.h"
#include "entities/entity_ai_type.h"
#include "models/animation_context.h"
#include "models/animation_sections.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "textures/texture.h"

#include "tests/vehicles/aircraft/helicopter_fixtures.h"

namespace helicopter_animation_test {
namespace {

using aircraft_test::HelicopterTest;

// The cabin, each rotor twice (standing and blurred) and the gun's flash,
// each with its own texture so that each is its own section.
constexpr const char* kAnimatedModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [
      {"min": [-1, -1, -4], "max": [1, 1, 4], "selection": "hull", "texture": "data\\hull.paa"},
      {"min": [-0.2, 1, -0.2], "max": [0.2, 1.1, 0.2], "selection": "rotor_still", "texture": "data\\blade.paa"},
      {"min": [-0.3, 1, -0.3], "max": [0.3, 1.1, 0.3], "selection": "rotor_blur", "texture": "data\\disc.paa"},
      {"min": [0.9, 0, -4], "max": [1, 0.2, -3.8], "selection": "tail_still", "texture": "data\\tblade.paa"},
      {"min": [0.9, 0, -3.9], "max": [1, 0.3, -3.7], "selection": "tail_blur", "texture": "data\\tdisc.paa"},
      {"min": [-0.1, -1, 3.9], "max": [0.1, -0.9, 4], "selection": "flash", "texture": "data\\flash.paa"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -1, -4], "max": [1, 1, 4], "selection": "component01"}],
     "mass": 3000.0},
    {"resolution": "hitpoints", "points": {"hull": [[0, 0, 0]], "engine": [[0, 1, 0]], "hrotor": [[0, 2, 0]],
                                           "vrotor": [[0, 1, -6]]}}
  ]
})";

// Each test makes a DrawnHeli, sets the state under test by hand, runs Animate on visual level 0
// into a new AnimationContext and reads the outcome back by section index. No test here calls
// Simulate, so what Animate leaves in the context follows from the values just set.
class HelicopterAnimationTest : public HelicopterTest {
 protected:
  HelicopterAnimationTest() {
    // The model is entered under the same name that DrawnHeli's model entry gives, and the
    // selection and texture names below must match the boxes of kAnimatedModel letter for letter.
    // The hull box carries the first texture of both wound sets, which is the one they replace.
    EnterModel("data\\heli_drawn", kAnimatedModel);
    UseHelis(
        " class DrawnHeli : TestHeli { model = \"data\\heli_drawn\";"
        "   selectionHRotorStill = \"rotor_still\"; selectionHRotorMove = \"rotor_blur\";"
        "   selectionVRotorStill = \"tail_still\"; selectionVRotorMove = \"tail_blur\";"
        "   selectionFireAnim = \"flash\";"
        "   dammageHalf[] = {\"data\\hull.paa\", \"data\\hull_half.paa\", \"data\\hull_gone.paa\"};"
        "   dammageFull[] = {\"data\\hull.paa\", \"data\\hull_full.paa\", \"data\\hull_gone.paa\"}; };");
  }

  // The section of the visual level that the named selection covers.
  static int32_t SectionOf(const HelicopterAuto& helicopter, const char* selection) {
    // Level 0 is also the level the tests pass to Animate, so an index found here is valid in
    // context.sections.
    Shape& level = *helicopter.GetShape()->LevelShape(0);
    for (int32_t i = 0; i < level.namedSelections.Size(); ++i) {
      NamedSelection& named = level.namedSelections[i];
      if (named.GetName() != InternedString(selection)) continue;
      // Sections are worked out on demand when the selection has none yet. The result is -1 both
      // for an unknown name and for a selection that covers no section, so callers check for that
      // before indexing. The first section is enough because each box has its own texture.
      if (named.Sections().Empty()) named.ComputeSections(level);
      return named.Sections().Empty() ? -1 : named.Sections()[0];
    }
    return -1;
  }
  static bool Hidden(const AnimationContext& context, int32_t section) {
    return (context.sections[section].special & kHiddenSectionFlag) != 0;
  }
  // A section without a texture gives an empty string, so the searches in the wound test simply
  // find nothing.
  static std::string TextureName(const AnimationContext& context, int32_t section) {
    const Texture* const texture = context.sections[section].texture.Get();
    return texture != nullptr ? std::string(texture->GetName().CStr()) : std::string();
  }
};

// The limit of 0.6 is inclusive: 0.59 still shows the standing blades and 0.6 the blurred ones.
// The last case splits the two rotors, as damage to the tail leaves the main rotor blurred.
TEST_F(HelicopterAnimationTest, TheBlurredRotorShowsFromSixTenthsOfItsSpinAndAShotOffTailRotorStandsStill) {
  struct Case {
    float spin;
    float tailDamage;
    bool mainBlurred;
    bool tailBlurred;
  };
  const Case cases[] = {
      {0.0f, 0.0f, false, false},
      {0.59f, 0.0f, false, false},
      {0.6f, 0.0f, true, true},
      {1.0f, 0.0f, true, true},
      // 1.3 x 0.6 = 0.78, to the fourth 0.37: it still turns.
      {1.0f, 0.6f, true, true},
      // 1.3 x 0.7 = 0.91, to the fourth 0.69: past a half, it stands.
      {1.0f, 0.7f, true, false},
  };
  for (const Case& c : cases) {
    // A new helicopter for each case keeps the tail damage of one case out of the next.
    HelicopterAuto& helicopter = MakeHeli("DrawnHeli");
    const int32_t still = SectionOf(helicopter, "rotor_still");
    const int32_t blur = SectionOf(helicopter, "rotor_blur");
    const int32_t tailStill = SectionOf(helicopter, "tail_still");
    const int32_t tailBlur = SectionOf(helicopter, "tail_blur");
    ASSERT_TRUE(still >= 0 && blur >= 0 && tailStill >= 0 && tailBlur >= 0);
    ASSERT_EQ(helicopter.Type().mainRotorMove.GetSelectionIndex(0) >= 0, true) << "the sections are bound";
    // The spin is written straight into the render state, so no simulated time is needed to bring
    // the rotor up to speed.
    static_cast<HelicopterVisualState&>(helicopter.RenderState()).rotorSpeed = c.spin;
    helicopter.SetHitValueRaw(helicopter.Type().hitBackRotor, c.tailDamage);
    AnimationContext context;
    helicopter.Animate(context, 0, false, nullptr);
    ASSERT_FALSE(context.sections.Empty());
    // Both sections of a rotor are checked as opposites. A rotor drawn twice or not at all would
    // fail one of the two lines.
    EXPECT_EQ(Hidden(context, still), c.mainBlurred) << c.spin;
    EXPECT_EQ(Hidden(context, blur), !c.mainBlurred) << c.spin;
    EXPECT_EQ(Hidden(context, tailStill), c.tailBlurred) << c.spin << " " << c.tailDamage;
    EXPECT_EQ(Hidden(context, tailBlur), !c.tailBlurred) << c.spin << " " << c.tailDamage;
    // The hull serves as the control: hiding a rotor section must not touch the cabin's.
    EXPECT_FALSE(Hidden(context, SectionOf(helicopter, "hull")));
  }
}

TEST_F(HelicopterAnimationTest, TheGunsFlashShowsOnlyWithinFiftyMillisecondsOfAShot) {
  HelicopterAuto& helicopter = MakeHeli("DrawnHeli");
  const int32_t flash = SectionOf(helicopter, "flash");
  ASSERT_GE(flash, 0);
  WeaponsState& weapons = *helicopter.GetWeaponsState();
  for (const auto& [secondsAgo, shown] : {std::pair{0.0f, true}, std::pair{0.04f, true}, std::pair{0.2f, false}}) {
    // The shot is dated back from the game clock instead of moving the clock on. Each pass
    // overwrites the time and takes a new context, so one helicopter serves all three: 0.04 s ago
    // still shows the flash, 0.2 s ago does not.
    weapons.mGunFireTime = GlobalGameTime.AddSeconds(-secondsAgo);
    AnimationContext context;
    helicopter.Animate(context, 0, false, nullptr);
    EXPECT_EQ(Hidden(context, flash), !shown) << secondsAgo;
  }
}

// The hull reaches the half set at exactly 0.3 and has the full set at 0.6. The worst value
// counts, not the mean: a hull of 0.1 under a total of 0.7 shows the full set, where the mean of
// 0.4 would give only the half.
TEST_F(HelicopterAnimationTest, TheWoundSetFollowsTheWorstOfTheHullTheGlassAndTheTotalDamage) {
  struct Case {
    float hull;
    float total;
    const char* shown;
  };
  const Case cases[] = {
      {0.0f, 0.0f, nullptr},      {0.29f, 0.0f, nullptr},     {0.3f, 0.0f, "hull_half"},
      {0.6f, 0.0f, "hull_full"},  {0.0f, 0.45f, "hull_half"}, {0.1f, 0.7f, "hull_full"},
  };
  for (const Case& c : cases) {
    HelicopterAuto& helicopter = MakeHeli("DrawnHeli");
    const int32_t hull = SectionOf(helicopter, "hull");
    ASSERT_GE(hull, 0);
    // Both values are set raw and apart, so a case can pair a nearly whole hull with heavy total
    // damage.
    helicopter.SetHitValueRaw(helicopter.Type().hitHull, c.hull);
    helicopter.SetDamageRaw(c.total);
    AnimationContext context;
    helicopter.Animate(context, 0, false, nullptr);
    // A context without sections is read as an empty name. That passes the unwounded cases, where
    // no texture needs replacing, and fails the wounded ones.
    const std::string name = context.sections.Empty() ? std::string() : TextureName(context, hull);
    if (c.shown == nullptr) {
      EXPECT_EQ(name.find("_half"), std::string::npos) << c.hull << " " << c.total << ": " << name;
      EXPECT_EQ(name.find("_full"), std::string::npos) << c.hull << " " << c.total << ": " << name;
    } else {
      // The extension is part of the search so that the whole file name has to match, while any
      // folder in front of it is accepted.
      EXPECT_NE(name.find(std::string(c.shown) + ".paa"), std::string::npos)
          << c.hull << " " << c.total << ": " << name;
    }
  }
}

// The box grows about the centre, not the origin: a face 4 m from the centre ends up 4.4 m from
// it, and the centre itself stays. One upper and one lower face are sampled, along different axes,
// together with the radius.
TEST_F(HelicopterAnimationTest, TheBoundsGrowByATenthAboutTheLevelsCentre) {
  HelicopterAuto& helicopter = MakeHeli("DrawnHeli");
  const Shape& level = *helicopter.GetShape()->LevelShape(0);
  AnimationContext context;
  helicopter.Animate(context, 0, false, nullptr);
  ASSERT_TRUE(context.boundsSet);
  const Vector3 centre = level.SphereCenter();
  EXPECT_TRUE(context.center == centre);
  EXPECT_NEAR(context.boxMaximum.z - centre.z, 1.1f * (level.BoxMaximum().z - centre.z), 1e-4f);
  EXPECT_NEAR(context.boxMinimum.y - centre.y, 1.1f * (level.BoxMinimum().y - centre.y), 1e-4f);
  EXPECT_NEAR(context.radius, 1.1f * level.SphereRadius(), 1e-4f);
}

}  // namespace
}  // namespace helicopter_animation_test
