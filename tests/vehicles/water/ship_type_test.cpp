// The boat's type: its keys and model points, the propellers' animation
// sources whatever their case, the cost of a map field for a small boat
// and a large vessel, and how distances and speeds are shown.

#include "vehicles/water/ship_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "entities/animation_source.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/vehicles/water/ship_fixtures.h"

namespace {

using water_test::ShipTest;

// Cell flags from their bit groups.
uint32_t Flags(uint32_t a, uint32_t water, uint32_t r = 0, uint32_t s = 0, uint32_t b = 0) {
  // The values are shifted and never masked, so each must fit its group: a in bits 0-1, b in 2-4,
  // water in 5-6, r in 7-8, and s from bit 9 up. A larger value would spill into the next group.
  // Flags(3, 2) gives 3 | 64 = 67, and Flags(3, 3, 1, 1, 1) gives 3 | 4 | 96 | 128 | 512 = 743.
  return a | (b << 2) | (water << 5) | (r << 7) | (s << 9);
}

TEST_F(ShipTest, TheTypeReadsItsEffectsAndPointsAndCreatesABoat) {
  UseBoats();
  const ShipType* const type = ShipTypeOf("TestBoat");
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->leftEngineEffect.CStr(), "LeftEngine");
  EXPECT_STREQ(type->rightEngineEffect.CStr(), "RightEngine");
  EXPECT_NEAR(type->pilotPoint.x, 0.5f, 1e-5f) << "from the pilot view";
  EXPECT_NEAR(type->pilotPoint.z, -1.0f, 1e-5f);
  EXPECT_EQ(type->commanderPoint, Vector3(0.0f, 0.0f, 0.0f)) << "a point the level lacks";
  EXPECT_NEAR(type->leftEngineEffectPos.x, 1.0f, 1e-5f);
  EXPECT_NEAR(type->rightEngineEffectPos.x, -1.0f, 1e-5f);
  // Copying both sides into vectors compares length and content together, so a second code beside
  // 29 fails as well.
  EXPECT_EQ(std::vector<int32_t>(type->TypeCodes().begin(), type->TypeCodes().end()), std::vector<int32_t>{29});
  ShipWithAI& boat = MakeBoat();
  EXPECT_EQ(boat.stopState, ShipWithAI::kStopNone);
  EXPECT_EQ(boat.ShipState().thrustL, 0.0f);
  // The factor may fall anywhere from 0.95 to 1, so a range is checked. The lower end gives way by
  // 1e-6 for float rounding.
  EXPECT_GT(boat.engineSoundFactor, 0.95f - 1e-6f);
  EXPECT_LE(boat.engineSoundFactor, 1.0f);
  EXPECT_STREQ(boat.GetCategoryName(), "Ground");
  EXPECT_TRUE(boat.IsLightBoat());
  EXPECT_FALSE(boat.IsLight()) << "to other objects a boat of 1000 kg is no light object";
}

TEST_F(ShipTest, ThePropellersAnimationSourcesIgnoreCase) {
  UseBoats();
  auto* const type = const_cast<ShipType*>(ShipTypeOf("TestBoat"));
  ASSERT_NE(type, nullptr);
  ShipWithAI& boat = MakeBoat();
  // Three different values, so a name that reaches the wrong rotor field shows up as a wrong
  // phase.
  boat.ShipState().rotor = 3.0f;
  boat.ShipState().rotorL = 1.0f;
  boat.ShipState().rotorR = 2.0f;
  for (const auto& [name, value] : {std::pair{"rotor", 3.0f}, std::pair{"ROTORL", 1.0f}, std::pair{"RotorR", 2.0f}}) {
    const Ref<AnimationType> animation = animation_type_text::MakeNamed("probe", name);
    // The name goes in with the case it has in the table, while the phase must still come from the
    // matching field of the boat's state.
    const Ref<AnimationSource> source = type->GetAnimationSource(*animation, InternedString(name));
    ASSERT_TRUE(source) << name;
    EXPECT_FLOAT_EQ(source->GetPhase(boat.ShipState(), boat), value) << name;
  }
}

TEST_F(ShipTest, AFieldCostsBySizeClassWaterAndTerrain) {
  // The three extra classes inherit the small boat and change one value each. 1e39 lies beyond the
  // largest float, about 3.4e38, so WildBoat has no finite top speed as a float.
  UseBoats(" class BigBoat : TestBoat { model = \"data\\bigboat\"; };"
           " class StillBoat : TestBoat { maxSpeed = 0; }; class WildBoat : TestBoat { maxSpeed = 1e39; };");
  // Half-extents 9, 6 and 10.3923: a geometry radius of 15 m.
  EnterModel("data\\bigboat", R"({"levels": [
    {"resolution": 1.0, "boxes": [{"min": [-9, -6, -10.3925], "max": [9, 6, 10.3925]}]},
    {"resolution": "geometry", "boxes": [{"min": [-9, -6, -10.3925], "max": [9, 6, 10.3925]}], "mass": 5000000.0}]})");
  const ShipType* const small = ShipTypeOf("TestBoat");
  const ShipType* const big = ShipTypeOf("BigBoat");
  ASSERT_TRUE(small != nullptr && big != nullptr);
  EXPECT_FALSE(small->IsLargeVessel());
  // Without a usable top speed no field can be rated: none is free.
  for (const char* name : {"StillBoat", "WildBoat"}) {
    // Flags(3, 3) has full water, so the refusal comes from the speed and not from the cell.
    EXPECT_EQ(ShipTypeOf(name)->FieldCost(Flags(3, 3)), ShipType::kImpassable) << name;
  }
  // The radius is the box's half diagonal: the root of 81 + 36 + 108 is 15. The stored 10.3925 is
  // slightly more than 10.3923, which the tolerance absorbs.
  ASSERT_NEAR(big->GeometryRadius(), 15.0f, 1e-3f);
  EXPECT_TRUE(big->IsLargeVessel());
  // Seconds per metre at the boat's top speed of 40 km/h: 3.6 / 40 = 0.09. The expected costs
  // below are multiples of it.
  const float perMetre = 3.6f / 40.0f;
  struct Case {
    const ShipType* type;
    uint32_t flags;
    float cost;
  };
  for (const Case& c : {
           // The factors multiply. With r, s and b all 1 the small boat pays 0.09 * 2 * 5 * 21 =
           // 18.9 and the large vessel 0.09 * 3 * 9 * 101 = 245.43. Water 2 carries the small boat
           // at its base cost yet stops the large one.
           Case{small, Flags(0, 0), ShipType::kImpassable},
           Case{small, Flags(0, 1), perMetre * 4.0f},
           Case{small, Flags(1, 2), perMetre * 2.0f},
           Case{small, Flags(3, 1), perMetre * 1.5f},
           Case{small, Flags(3, 2), perMetre},
           Case{small, Flags(3, 3, 1, 1, 1), perMetre * 2.0f * 5.0f * 21.0f},
           Case{big, Flags(3, 2), ShipType::kImpassable},
           Case{big, Flags(1, 3), perMetre * 16.0f},
           Case{big, Flags(2, 3), perMetre * 4.0f},
           Case{big, Flags(3, 3, 1, 1, 1), perMetre * 3.0f * 9.0f * 101.0f},
       }) {
    // The tolerance scales with the expected cost, so 0.09 and 245.43 are held to the same
    // relative precision.
    EXPECT_NEAR(c.type->FieldCost(c.flags), c.cost, c.cost * 1e-5f) << c.flags;
  }
  // The AI distances on 50 m cells.
  const ShipType::AIDistances bigDistances = big->GetAIDistances(5.0f, 50.0f);
  EXPECT_FLOAT_EQ(bigDistances.nearDistance, 20.0f);
  EXPECT_FLOAT_EQ(bigDistances.farDistance, 40.0f);
  // 40 * 0.2777778 turns 40 km/h into about 11.11 m/s, the top speed in the unit the call takes.
  const ShipType::AIDistances atTop = small->GetAIDistances(40.0f * 0.2777778f, 32.0f);
  EXPECT_NEAR(atTop.nearDistance, 2.0f, 1e-4f);
  EXPECT_NEAR(atTop.farDistance, 4.0f, 1e-4f);
  EXPECT_NEAR(atTop.answer, 1.5f, 1e-4f);
}

TEST(ShipDisplay, DistancesAndSpeedsChangeUnitAtTheirLimits) {
  struct Case {
    float metres;
    int32_t imperial;
    float value;
    const char* unit;
  };
  // Each pair sits on both sides of a limit. 1852 m still shows as about 6076 ft, while 1853 m
  // becomes about 1.0005 nm; 1000 m stays in metres and 1000.5 m turns to kilometres. Settings 0
  // and 1 both expect metric units.
  for (const Case& c : {Case{1852.0f, 2, 1852.0f * 3.28083f, "ft"}, Case{1853.0f, 2, 1853.0f * 0.0005399568f, "nm"},
                        Case{1000.0f, 0, 1000.0f, "m"}, Case{1000.5f, 1, 1.0005f, "km"}}) {
    const ShipType::ShownValue shown = ShipType::DisplayDistance(c.metres, c.imperial);
    EXPECT_NEAR(shown.value, c.value, c.value * 1e-5f) << c.metres;
    EXPECT_STREQ(shown.unit, c.unit) << c.metres;
  }
  // 10 m/s is 19.4384 knots under setting 2 and 36 km/h under setting 0.
  EXPECT_NEAR(ShipType::DisplaySpeed(10.0f, 2).value, 19.4384f, 1e-4f);
  EXPECT_NEAR(ShipType::DisplaySpeed(10.0f, 0).value, 36.0f, 1e-4f);
}

}  // namespace
