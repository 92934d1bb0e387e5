// The helicopter type's keys and what follows from them: the altitude
// defaults, gear rates, dive angles, the model's gun, countermeasure and
// exhaust points, the hit points, the animation sources and the
// planner's costs and display units.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/aircraft/helicopter_type.h"
#include "vehicles/aircraft/helicopter_visual_state.h"

namespace helicopter_type_test {
namespace {

// Checks how a helicopter class's config keys and its model's named points become the fields of
// HelicopterType, along with rotor interpolation in HelicopterVisualState and the static cost and
// unit helpers. A test hands its extra classes to UseHelis, which enters the box model and then
// the config, and only afterwards looks types up by name through HeliTypeOf. Variants derive from
// TestHeli, so they differ from the shared base only in the keys they spell out. Expected points
// are written in the model file's coordinates and moved by ModelShift before they are compared,
// because loading recentres the model.
constexpr float kDegrees = 0.017453292f;

// A box cabin of 3000 kg with the gun, countermeasure, pilot and exhaust
// points and hit points for the hull, engine and both rotors.
constexpr const char* kHeliModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -1, -4], "max": [1, 1, 4], "selection": "hull"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -1, -4], "max": [1, 1, 4], "selection": "component01"}],
     "mass": 3000.0},
    {"resolution": "hitpoints", "points": {"hull": [[0, 0, 0]], "engine": [[0, 1, 0]], "hrotor": [[0, 2, 0]],
                                           "vrotor": [[0, 1, -6]]}},
    {"resolution": "memory", "points": {"gun": [[0, -1, 4]], "gun_beg": [[1, -1, 5]], "gun_end": [[1, -1, 3]],
                                        "same": [[2, 0, 0]], "pilot": [[0, 0.5, 3]],
                                        "ex1_from": [[0, 1, -2]], "ex1_to": [[0, 1, -3]],
                                        "ex2_from": [[0, 1, 2]], "ex2_to": [[0, 2, 2]]}}
  ]
})";

constexpr const char* kHeliBase =
    " class HeliBase : VehicleBase { simulation = \"helicopter\"; maxSpeed = 250; armor = 30;"
    "   enableSweep = 1; gearRetracting = 1; gearDownTime = 2; gearUpTime = 4; mainRotorSpeed = 1;"
    "   backRotorSpeed = 3; minMainRotorDive = -10; maxMainRotorDive = 10; neutralMainRotorDive = 2;"
    "   minBackRotorDive = -20; maxBackRotorDive = 20; neutralBackRotorDive = 4;"
    "   dustEffect = \"Dust\"; waterEffect = \"Water\"; damageEffect = \"Damage\";"
    "   envelope[] = {0.0, 0.4, 1.0, 1.5, 1.6, 1.5}; memoryPointGun = \"gun\"; memoryPointPilot = \"pilot\";"
    "   class HitPoints {"
    "     class HitHull { name = \"hull\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitEngine { name = \"engine\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitHRotor { name = \"hrotor\"; armor = 1; material = -1; passThrough = 0; };"
    "     class HitVRotor { name = \"vrotor\"; armor = 1; material = -1; passThrough = 0; }; }; };"
    " class TestHeli : HeliBase { scope = 2; model = \"data\\heli\"; };";

class HelicopterTypeTest : public vehicles_test::VehicleTest {
 protected:
  // The simulation name is bound for the life of one test. The destructor registers a null in its
  // place so that the binding does not carry over into the next test.
  HelicopterTypeTest() { RegisterHelicopterType(); }
  ~HelicopterTypeTest() override { VehicleTypeClasses().Register("helicopter", nullptr); }

  // The model is entered under the same path that TestHeli's model key names, so the two must
  // change together. Extra classes are appended after the base text, which lets them inherit from
  // TestHeli.
  void UseHelis(const std::string& classes = "") {
    EnterModel("data\\heli", kHeliModel);
    UseVehicles(kHeliBase + classes);
  }
  // The cast is unchecked, so the name must belong to a class whose simulation is "helicopter", as
  // everything derived from HeliBase is. A null from BoundType stays null, and callers that may
  // meet one assert before using it.
  const HelicopterType* HeliTypeOf(const char* name) {
    return static_cast<const HelicopterType*>(BoundType(name));
  }
  // How far the loaded model's points lie from where the model file puts
  // them (the model is centred on loading), read from the pilot point.
  Vector3 ModelShift() { return HeliTypeOf("TestHeli")->pilotPosition - Vector3(0.0f, 0.5f, 3.0f); }
};

// Compares each component within 1e-5 rather than exactly, since recentring the model adds
// rounding. The label says which case failed, as the reported line is the same for every caller.
void ExpectVector(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST_F(HelicopterTypeTest, KeysReadAsTheirUnitsRatesAndDefaults) {
  UseHelis(" class NoGearTime : TestHeli { gearDownTime = 0; gearUpTime = -1; };"
           " class HighAir : TestHeli { altFullForce = 200; altNoForce = 900; };");
  const HelicopterType* const heli = HeliTypeOf("TestHeli");
  ASSERT_NE(heli, nullptr);
  EXPECT_TRUE(heli->enableSweep);
  // A rate is the reciprocal of its time: 1 / 2 s down and 1 / 4 s up.
  EXPECT_FLOAT_EQ(heli->gearDownRate, 0.5f);
  EXPECT_FLOAT_EQ(heli->gearUpRate, 0.25f);
  // No class in the base names the altitude keys, so these are the defaults. HighAir below shows
  // that named keys replace them.
  EXPECT_EQ(heli->altFullForce, 1000.0f);
  EXPECT_EQ(heli->altNoForce, 3000.0f);
  EXPECT_NEAR(heli->minMainRotorDive, -10.0f * kDegrees, 1e-6f);
  // Angles are given in degrees and held in radians, so 4 becomes about 0.0698.
  EXPECT_NEAR(heli->neutralBackRotorDive, 4.0f * kDegrees, 1e-6f);
  EXPECT_EQ(heli->envelope.Size(), 6);
  EXPECT_EQ(heli->waterEffect, "Water");
  EXPECT_EQ(heli->Animated(), 2);
  // A time that is not above 0 is a gear that never moves, not an endless rate.
  const HelicopterType* const still = HeliTypeOf("NoGearTime");
  EXPECT_EQ(still->gearDownRate, 0.0f);
  EXPECT_EQ(still->gearUpRate, 0.0f);
  EXPECT_EQ(HeliTypeOf("HighAir")->altFullForce, 200.0f);
  EXPECT_EQ(HeliTypeOf("HighAir")->altNoForce, 900.0f);
}

TEST_F(HelicopterTypeTest, LongEnvelopesAndPointListsAreCutWithOneLine) {
  std::string longEnvelope;
  // Entry i has the value i, so a kept entry shows its original place in the list. Index 63
  // holding 63 means the front was kept and the tail dropped.
  for (int i = 0; i < 70; ++i) longEnvelope += (i > 0 ? ", " : "") + std::to_string(i);
  std::string manyPoints;
  // The std::string wrapper is needed because two character pointers cannot be added. The repeated
  // name is a point the model has, so the list is shortened by the limit and not by failed
  // lookups.
  for (int i = 0; i < 20; ++i) manyPoints += std::string(i > 0 ? ", " : "") + "\"gun\"";
  UseHelis(" class Long : TestHeli { envelope[] = {" + longEnvelope + "}; memoryPointCM[] = {" + manyPoints +
           "}; };");
  const HelicopterType& cut = *HeliTypeOf("Long");
  EXPECT_EQ(cut.envelope.Size(), HelicopterType::kMaxEnvelopeEntries);
  EXPECT_EQ(cut.envelope[63], 63.0f);
  EXPECT_EQ(cut.countermeasurePositions.Size(), HelicopterType::kMaxPointListEntries);
  // Each cut list logs one line that names the class and the key, however many entries were
  // dropped: 70 envelope values still give a single line.
  EXPECT_EQ(LoggedCount("Long: \"envelope\""), 1);
  EXPECT_EQ(LoggedCount("Long: \"memoryPointCM\""), 1);
}

TEST_F(HelicopterTypeTest, GunPointsFollowTheGunAndTheBarrelPairs) {
  struct Case {
    const char* name;
    const char* keys;
    int32_t count;
    Vector3 position;
    Vector3 direction;
    // Found points move with the model's centre; a missing one is the zero vector.
    bool found = true;
  };
  // A barrel pair gives the midpoint as the position and the unit vector from end to begin as the
  // direction: (1, -1, 5) and (1, -1, 3) give (1, -1, 4) and (0, 0, 1), and swapping them turns
  // only the direction round. Two equal points have no direction of their own, so straight ahead
  // is used. A pair with a missing point yields the zero position, while a lone begin point counts
  // as lists of unequal length and leaves the gun point standing.
  const Case cases[] = {
      {"PlainGun", "", 1, {0, -1, 4}, {0, 0, 1}},
      {"NoGun", "memoryPointGun = \"\";", 1, {0, 0, 0}, {0, 0, 1}, false},
      {"GunList", "memoryPointGun[] = {\"gun\", \"same\"};", 2, {0, -1, 4}, {0, 0, 1}},
      {"Barrel", "gunBeg = \"gun_beg\"; gunEnd = \"gun_end\";", 1, {1, -1, 4}, {0, 0, 1}},
      {"BarrelBackward", "gunBeg = \"gun_end\"; gunEnd = \"gun_beg\";", 1, {1, -1, 4}, {0, 0, -1}},
      {"SamePoint", "gunBeg = \"same\"; gunEnd = \"same\";", 1, {2, 0, 0}, {0, 0, 1}},
      {"MissingPoint", "gunBeg = \"gun_beg\"; gunEnd = \"nowhere\";", 1, {0, 0, 0}, {0, 0, 1}, false},
      {"BarrelLists", "gunBeg[] = {\"gun_beg\", \"same\"}; gunEnd[] = {\"gun_end\", \"same\"};", 2, {1, -1, 4},
       {0, 0, 1}},
      // Lists of different lengths leave what the gun points gave.
      {"UnevenLists", "gunBeg[] = {\"gun_beg\", \"same\"}; gunEnd[] = {\"gun_end\", \"same\", \"gun\"};", 1,
       {0, -1, 4}, {0, 0, 1}},
      {"OnlyBegin", "gunBeg = \"gun_beg\";", 1, {0, -1, 4}, {0, 0, 1}},
  };
  std::string classes;
  // Every case becomes a class of its own named after the case, so one config load serves them all
  // and the names must be unique.
  for (const Case& c : cases) classes += std::string(" class ") + c.name + " : TestHeli { " + c.keys + " };";
  UseHelis(classes);
  const Vector3 shift = ModelShift();
  for (const Case& c : cases) {
    const HelicopterType* const type = HeliTypeOf(c.name);
    ASSERT_NE(type, nullptr) << c.name;
    // Both sizes are asserted before element 0 is read, and they must agree because positions and
    // directions are paired by index.
    ASSERT_EQ(type->gunPositions.Size(), c.count) << c.name;
    ASSERT_EQ(type->gunDirections.Size(), c.count) << c.name;
    // A missing point stays at exactly zero and is not shifted, so adding the shift there would
    // expect the wrong place.
    ExpectVector(type->gunPositions[0], c.found ? c.position + shift : c.position, c.name);
    ExpectVector(type->gunDirections[0], c.direction, c.name);
  }
  const HelicopterType& lists = *HeliTypeOf("BarrelLists");
  ExpectVector(lists.gunPositions[1], Vector3(2, 0, 0) + shift, "second barrel");
  ExpectVector(lists.gunDirections[1], Vector3(0, 0, 1), "second barrel");
}

TEST_F(HelicopterTypeTest, TheModelsOtherPointsHitPointsAndExhaustsAreFound) {
  UseHelis(" class Exhausting : TestHeli { memoryPointCM[] = {\"gun\", \"same\"};"
           "   class Exhausts { class Ex1 { position = \"ex1_from\"; direction = \"ex1_to\"; effect = \"Smoke\"; };"
           "     class Missing { position = \"nowhere\"; direction = \"ex1_to\"; effect = \"Lost\"; };"
           "     class Ex2 { position = \"ex2_from\"; direction = \"ex2_to\"; effect = \"Smoke2\"; }; }; };");
  const HelicopterType& plain = *HeliTypeOf("TestHeli");
  // Without a countermeasure key the lists still hold one entry each, a zero position and a
  // direction along x, so index 0 can be read.
  ASSERT_EQ(plain.countermeasurePositions.Size(), 1);
  ASSERT_EQ(plain.countermeasureDirections.Size(), 1);
  ExpectVector(plain.countermeasurePositions[0], Vector3(0, 0, 0), "no countermeasure point");
  ExpectVector(plain.countermeasureDirections[0], Vector3(1, 0, 0), "no countermeasure direction");
  const Vector3 shift = ModelShift();
  EXPECT_LT(shift.Size(), 2.0f);
  EXPECT_TRUE(plain.exhausts.Size() == 0);
  EXPECT_GE(plain.hitHull, 0);
  EXPECT_GE(plain.hitEngine, 0);
  EXPECT_GE(plain.hitMainRotor, 0);
  EXPECT_GE(plain.hitBackRotor, 0);
  EXPECT_NE(plain.hitMainRotor, plain.hitBackRotor);
  // A part for which the class has no hit point is -1, while a found part has an index of 0 or
  // more.
  EXPECT_EQ(plain.hitAvionics, -1);
  EXPECT_EQ(plain.hitLeftGlass, -1);
  // Copied into a vector so that the codes are compared in order as well as by value.
  EXPECT_EQ(std::vector<int32_t>(plain.TypeCodes().begin(), plain.TypeCodes().end()),
            (std::vector<int32_t>{7, 8, 11, 12, 10}));

  const HelicopterType& exhausting = *HeliTypeOf("Exhausting");
  ASSERT_EQ(exhausting.countermeasurePositions.Size(), 2);
  ExpectVector(exhausting.countermeasurePositions[1], Vector3(2, 0, 0) + shift, "second countermeasure");
  // The exhaust whose point is missing is skipped and the list stays compact.
  ASSERT_EQ(exhausting.exhausts.Size(), 2);
  // The exhaust sits at its direction point, not at its position point: ex1_to is (0, 1, -3). Its
  // direction runs from position to direction point, here (0, 1, -3) - (0, 1, -2) = (0, 0, -1).
  ExpectVector(exhausting.exhausts[0].position, Vector3(0, 1, -3) + shift, "first exhaust");
  ExpectVector(exhausting.exhausts[0].direction, Vector3(0, 0, -1), "first exhaust");
  // Ex2 is the third class in the config but index 1 here, because the skipped one leaves no gap.
  EXPECT_EQ(exhausting.exhausts[1].effect, "Smoke2");
  ExpectVector(exhausting.exhausts[1].direction, Vector3(0, 1, 0), "second exhaust");
}

TEST_F(HelicopterTypeTest, TheRotorTurnDropsWholeTurnsAndIsOneOnlyAtOddOnes) {
  struct Case {
    float turns;
    float fraction;
  };
  // Whole turns fall away, so 2.25 leaves 0.25, but an odd whole number gives 1 instead of 0. A
  // negative turn is measured from the whole turn below it: -0.25 lies 0.75 above -1.
  for (const Case c : {Case{2.0f, 0.0f}, Case{1.0f, 1.0f}, Case{3.0f, 1.0f}, Case{2.25f, 0.25f}, Case{0.5f, 0.5f},
                       Case{0.0f, 0.0f}, Case{-0.25f, 0.75f}}) {
    EXPECT_FLOAT_EQ(HelicopterType::TurnFraction(c.turns), c.fraction) << c.turns;
  }
  // NaN gives 0, so an undefined turn does not spread into the animation.
  EXPECT_EQ(HelicopterType::TurnFraction(std::nanf("")), 0.0f);
}

TEST_F(HelicopterTypeTest, AnimationSourcesMatchInAnyCaseAndOthersGoToTheCrewedVehicle) {
  UseHelis();
  // GetAnimationSource is called on a non-const type, while the lookup hands out a const one.
  auto* const type = const_cast<HelicopterType*>(HeliTypeOf("TestHeli"));
  const auto source = [type](const char* word) {
    const Ref<AnimationType> animation = animation_type_text::MakeNamed("probe", word);
    return type->GetAnimationSource(*animation, InternedString(word));
  };
  struct Case {
    const char* word;
    const char* found;
  };
  for (const Case c : {Case{"rotorh", "rotorh"}, Case{"ROTORH", "rotorh"}, Case{"RotorVDive", "rotorvdive"},
                       Case{"cyclicAside", "cyclicaside"}, Case{"Gear", "gear"}}) {
    const Ref<AnimationSource> found = source(c.word);
    ASSERT_TRUE(found) << c.word;
    EXPECT_EQ(found->GetName(), c.found) << c.word;
  }
  // Either no source or a source of another name is accepted here; what matters is that an unknown
  // word does not end up at the rotor.
  const Ref<AnimationSource> other = source("speed");
  if (other) {
    EXPECT_NE(other->GetName(), "rotorh");
  }
}

TEST_F(HelicopterTypeTest, TheVisualStateMovesTheRotorOnByTheLaterStepsAdvanceAndWrapsIt) {
  UseHelis();
  const HelicopterType* const type = HeliTypeOf("TestHeli");
  const float wrap = HelicopterVisualState::kRotorWrap;
  HelicopterVisualState from(type);
  HelicopterVisualState to(type);
  HelicopterVisualState out(type);
  // A rotor just short of its wrap whose next step wrapped it round.
  from.rotorPosition = wrap - 0.1f;
  to.rotorPosition = 0.1f;
  to.rotorPositionStep = 0.2f;
  from.gearsUp = 0.0f;
  to.gearsUp = 1.0f;
  from.backRotorPosition = 1.0f;
  to.backRotorPosition = 3.0f;
  from.Interpolate(to, 0.25f, out);
  // The rotor moves from its earlier position by a share of the later state's step: wrap - 0.1 +
  // 0.25 x 0.2 = wrap - 0.05. Blending the two positions instead would swing it backwards through
  // almost the whole range.
  EXPECT_NEAR(out.rotorPosition, wrap - 0.05f, 1e-4f);
  from.Interpolate(to, 1.0f, out);
  // The full step passes the wrap by 0.1, and the result is brought back to 0.1, which equals the
  // later state's own position.
  EXPECT_NEAR(out.rotorPosition, 0.1f, 1e-4f);
  EXPECT_FLOAT_EQ(out.gearsUp, 1.0f);
  from.Interpolate(to, 0.5f, out);
  // The back rotor has no step and is blended plainly between its two positions, 1 and 3.
  EXPECT_FLOAT_EQ(out.backRotorPosition, 2.0f);
  struct Case {
    float radians;
    float wrapped;
  };
  // The wrapped value lies from 0 up to but not including the wrap, so the wrap itself becomes 0.
  // Negative angles come in from the top, and NaN becomes 0.
  for (const Case c : {Case{0.0f, 0.0f}, Case{wrap + 0.5f, 0.5f}, Case{-0.5f, wrap - 0.5f},
                       Case{std::nanf(""), 0.0f}, Case{wrap, 0.0f}}) {
    EXPECT_NEAR(HelicopterVisualState::WrapRotor(c.radians), c.wrapped, 1e-4f) << c.radians;
  }
}

TEST_F(HelicopterTypeTest, PathCostsFollowTheFieldAndTheGradientAndUnitsTheOption) {
  UseHelis();
  const HelicopterType& type = *HeliTypeOf("TestHeli");
  // The time to cross one metre at top speed: 250 km/h is 250 / 3.6 m/s, so a metre costs 0.0144
  // s.
  const float base = 3.6f / 250.0f;
  EXPECT_NEAR(type.FieldCost(0u, false), base, 1e-7f);
  EXPECT_NEAR(type.FieldCost(0x2u, false), base * 0.9f, 1e-7f);
  EXPECT_NEAR(type.FieldCost(0x40u, false), base * 0.95f, 1e-7f);
  // The gradient is a step number kept from bit 11 upwards, and it counts only when the flag is
  // true: step 7 doubles the cost, step 1 adds 2 percent, and with the flag false the same bits
  // change nothing.
  EXPECT_NEAR(type.FieldCost(7u << 11, true), base * 2.0f, 1e-7f);
  EXPECT_NEAR(type.FieldCost(1u << 11, true), base * 1.02f, 1e-7f);
  EXPECT_NEAR(type.FieldCost(7u << 11, false), base, 1e-7f);
  struct Case {
    float gradient;
    float penalty;
  };
  // The penalty rises in fixed steps and ignores the sign, so -0.7 costs 1.7 just as a climb
  // would. Exact comparison works because the results are table-like constants, not sums.
  for (const Case c : {Case{0.0f, 1.0f}, Case{0.05f, 1.02f}, Case{-0.12f, 1.05f}, Case{0.2f, 1.2f},
                       Case{0.3f, 1.3f}, Case{0.5f, 1.5f}, Case{-0.7f, 1.7f}, Case{0.95f, 2.0f}}) {
    EXPECT_EQ(HelicopterType::GradientPenalty(c.gradient), c.penalty) << c.gradient;
  }
  // 10 m/s is 36 km/h under option 0 and about 19.44 knots under option 1. Altitude stays in
  // metres for -1 and turns into feet for 2.
  EXPECT_FLOAT_EQ(HelicopterType::DisplaySpeed(10.0f, 0), 36.0f);
  EXPECT_FLOAT_EQ(HelicopterType::DisplaySpeed(10.0f, 1), 19.4384f);
  EXPECT_FLOAT_EQ(HelicopterType::DisplayAltitude(10.0f, -1), 10.0f);
  EXPECT_FLOAT_EQ(HelicopterType::DisplayAltitude(10.0f, 2), 32.8083f);
}

}  // namespace
}  // namespace helicopter_type_test
