// A helicopter over the sample island's ground in the island's physics
// world, stepped as the server steps it: its body takes the flight model's
// push. Under a pilot it lifts off, holds a wanted height, flies to a point
// and lands there with its rotor shut down; with nobody aboard it comes
// down with its controls off centre. On the legacy model a touchdown with
// the gear down counts a fifth of the forward speed, and only a near
// helicopter meets objects.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "landscape/landscape.h"
#include "models/bullet_shape_makers.h"
#include "objects/engine_switches.h"
#include "src/system/engine.h"
#include "tests/game/characters/sample_island_ground.h"
#include "tests/vehicles/aircraft/helicopter_fixtures.h"

namespace helicopter_island_test {
namespace {

constexpr float kStep = 0.05f;
// Level meadow ground.
constexpr float kFlatX = 560.0f;
constexpr float kFlatZ = 320.0f;

class HelicopterIslandTest : public aircraft_test::HelicopterTest {
 protected:
  HelicopterIslandTest() : previousMakers_(InstallModelPhysicsLink(&makers_)) {
    UseHelis();
    island_ = std::make_unique<SampleIslandGround>();
  }
  ~HelicopterIslandTest() override {
    for (const Ref<HelicopterAuto>& helicopter : helicopters_) {
      helicopter->CleanUpCrew();
      helicopter->SetPhysicsController(nullptr);
    }
    helicopters_.clear();
    island_.reset();
    InstallModelPhysicsLink(previousMakers_);
  }

  HelicopterAuto& PlaceHeli(float x, float z, float height) {
    HelicopterAuto& helicopter = MakeHeli();
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(x, island_->Surface(Vector3(x, 0.0f, z)) + height, z);
    helicopter.SetTransform(placed);
    island_->landscape->AddObject(helicopter, nullptr, nullptr, false);
    return helicopter;
  }
  float HeightOf(const HelicopterAuto& helicopter) const {
    const Vector3 at = helicopter.HeliState().Position();
    return at.y - island_->Surface(at);
  }
  // The helicopter's step, then the physics world's.
  void Run(HelicopterAuto& helicopter, float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += kStep) {
      helicopter.Simulate(kStep, 0);
      island_->landscape->SimulatePhysics(kStep);
    }
  }

  aircraft_test::TestBrains brains_;
  // The models' collision shapes are made for the engine's physics.
  std::unique_ptr<zrn::Engine> engine_ = std::make_unique<zrn::Engine>(nullptr, "", 1 << 16);
  BulletShapeMakers makers_;
  ModelPhysicsLink* previousMakers_ = nullptr;
  std::unique_ptr<SampleIslandGround> island_;
};

TEST_F(HelicopterIslandTest, APilotLiftsOffHoldsFiftyMetresFliesToAPointAndLandsThereWithItsRotorOff) {
  HelicopterAuto& helicopter = PlaceHeli(kFlatX, kFlatZ, 1.1f);
  ASSERT_NE(helicopter.GetPhysicsController(), nullptr);
  SeatPilot(helicopter);
  Run(helicopter, 2.0f);
  EXPECT_NEAR(HeightOf(helicopter), 1.0f, 0.3f);
  ASSERT_TRUE(helicopter.EngineOn());
  helicopter.pilotHeight = 50.0f;
  float climbed = 0.0f;
  for (int i = 0; i < 90 && climbed < 45.0f; ++i) {
    Run(helicopter, 1.0f);
    climbed = HeightOf(helicopter);
  }
  ASSERT_GE(climbed, 45.0f) << "climbing";
  Run(helicopter, 20.0f);
  float lowest = 1e9f;
  float highest = -1e9f;
  for (int i = 0; i < 30 * 20; ++i) {
    Run(helicopter, kStep);
    lowest = std::min(lowest, HeightOf(helicopter));
    highest = std::max(highest, HeightOf(helicopter));
  }
  EXPECT_GT(lowest, 45.0f);
  EXPECT_LT(highest, 55.0f);
  EXPECT_GT(helicopter.HeliState().Orientation().Up().y, 0.9f);

  // 300 m to the east, at a wanted speed and heading.
  const Vector3 target(kFlatX + 300.0f, 0.0f, kFlatZ);
  const auto distance = [&]() {
    const Vector3 at = helicopter.HeliState().Position();
    return std::sqrt((target.x - at.x) * (target.x - at.x) + (target.z - at.z) * (target.z - at.z));
  };
  for (int i = 0; i < 120 * 4 && distance() > 15.0f; ++i) {
    const Vector3 at = helicopter.HeliState().Position();
    helicopter.pilotHeading = std::atan2(target.x - at.x, target.z - at.z);
    helicopter.pilotSpeed = Vector3(0.0f, 0.0f, std::clamp(0.25f * (distance() - 10.0f), 0.0f, 20.0f));
    Run(helicopter, 0.25f);
  }
  ASSERT_LE(distance(), 15.0f) << "reaching the point";
  helicopter.pilotSpeed = Vector3(0.0f, 0.0f, 0.0f);
  helicopter.rotorSpeedWanted = 0.0f;
  for (int i = 0; i < 120 && !helicopter.IsOnLand(); ++i) Run(helicopter, 1.0f);
  EXPECT_TRUE(helicopter.IsOnLand());
  Run(helicopter, 60.0f);
  EXPECT_TRUE(helicopter.IsOnLand());
  EXPECT_LE(distance(), 40.0f) << "landed there";
  EXPECT_EQ(helicopter.rotorSpeedWanted, 0.0f);
  EXPECT_EQ(helicopter.HeliState().rotorSpeed, 0.0f);
  EXPECT_TRUE(helicopter.pilotGear);
  EXPECT_GT(helicopter.HeliState().Orientation().Up().y, 0.9f) << "upright";
  EXPECT_LT(helicopter.GetDamage(), 0.5f);
}

// "oldheli" asked for.
class OldHeliSwitch final : public EngineSwitches {
 public:
  OldHeliSwitch() { InstallEngineSwitches(this); }
  ~OldHeliSwitch() override { InstallEngineSwitches(nullptr); }
  bool UseOldHeli() const override { return true; }
};

TEST_F(HelicopterIslandTest, OnTheLegacyModelAPilotLiftsOffAndHoldsFiftyMetres) {
  const OldHeliSwitch oldHeli;
  HelicopterAuto& helicopter = PlaceHeli(kFlatX, kFlatZ, 1.1f);
  ASSERT_TRUE(helicopter.UsesLegacyModel());
  EXPECT_EQ(helicopter.GetPhysicsController(), nullptr) << "it moves itself";
  SeatPilot(helicopter);
  Run(helicopter, 2.0f);
  EXPECT_NEAR(HeightOf(helicopter), 1.1f, 0.6f);
  ASSERT_TRUE(helicopter.EngineOn());
  helicopter.pilotHeight = 50.0f;
  float climbed = 0.0f;
  for (int i = 0; i < 90 && climbed < 45.0f; ++i) {
    Run(helicopter, 1.0f);
    climbed = HeightOf(helicopter);
  }
  ASSERT_GE(climbed, 45.0f) << "climbing";
  Run(helicopter, 20.0f);
  float lowest = 1e9f;
  float highest = -1e9f;
  for (int i = 0; i < 30 * 20; ++i) {
    Run(helicopter, kStep);
    lowest = std::min(lowest, HeightOf(helicopter));
    highest = std::max(highest, HeightOf(helicopter));
  }
  EXPECT_GT(lowest, 45.0f);
  EXPECT_LT(highest, 55.0f);
  EXPECT_GT(helicopter.HeliState().Orientation().Up().y, 0.9f);
  EXPECT_LT(helicopter.GetDamage(), 0.1f);
}

// Skids 5 cm into the meadow at 20 m/s forward: with the gear down only a
// fifth of the forward speed counts, 4 m/s, below the 5 m/s that crash;
// with the gear up all of it, (20² - 25) = 375.
TEST_F(HelicopterIslandTest, OnTheLegacyModelAGearDownTouchdownCountsAFifthOfTheForwardSpeed) {
  const OldHeliSwitch oldHeli;
  struct Case {
    bool gearDown;
    float crash;
  };
  float x = kFlatX;
  for (const Case& c : {Case{true, 0.0f}, Case{false, 375.0f}}) {
    // Each on its own patch of the meadow, clear of the other.
    HelicopterAuto& helicopter = PlaceHeli(x, kFlatZ, 0.9f);
    x += 30.0f;
    ASSERT_TRUE(helicopter.UsesLegacyModel());
    helicopter.pilotGear = c.gearDown;
    helicopter.HeliState().gearsUp = c.gearDown ? 0.0f : 1.0f;
    helicopter.HeliState().SetSpeed(Vector3(0.0f, 0.0f, 20.0f));
    helicopter.HeliState().SetModelSpeed(Vector3(0.0f, 0.0f, 20.0f));
    helicopter.crashSoundVolume = 0.0f;
    helicopter.WakeUp();
    helicopter.FlightModelStep(kStep, 0);
    EXPECT_TRUE(helicopter.IsOnLand()) << c.gearDown;
    EXPECT_FALSE(helicopter.HasObjectContact()) << c.gearDown;
    EXPECT_NEAR(helicopter.crashSoundVolume, c.crash, 1.0f) << "gear down " << c.gearDown;
    EXPECT_EQ(helicopter.crashSoundKind != 0, c.crash > 0.0f) << c.gearDown;
  }
}

// Two helicopters on one spot, the first stepped once as the world steps
// it: a near one (importance below 2) meets the first, a far one meets no
// object at all.
TEST_F(HelicopterIslandTest, OnTheLegacyModelOnlyANearHelicopterMeetsObjects) {
  const OldHeliSwitch oldHeli;
  float x = kFlatX;
  for (const auto& [importance, meets] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}}) {
    HelicopterAuto& other = PlaceHeli(x, kFlatZ, 0.9f);
    other.WakeUp();
    other.FlightModelStep(kStep, 2);
    HelicopterAuto& helicopter = PlaceHeli(x, kFlatZ, 0.9f);
    x += 30.0f;
    ASSERT_TRUE(helicopter.UsesLegacyModel());
    helicopter.WakeUp();
    helicopter.FlightModelStep(kStep, importance);
    EXPECT_EQ(helicopter.HasObjectContact(), meets) << importance;
    EXPECT_TRUE(helicopter.IsOnLand()) << importance;
  }
}

TEST_F(HelicopterIslandTest, WithNobodyAboardItComesDownWithItsControlsOffCentre) {
  HelicopterAuto& helicopter = PlaceHeli(kFlatX, kFlatZ, 60.0f);
  helicopter.SetDefPilotHeight(60.0f);
  helicopter.StartInFlight();
  Run(helicopter, 1.0f);
  EXPECT_FLOAT_EQ(helicopter.cyclicAsideWanted, -0.1f);
  EXPECT_FLOAT_EQ(helicopter.cyclicForwardWanted, 0.1f);
  EXPECT_FLOAT_EQ(helicopter.backRotorWanted, -0.1f);
  EXPECT_FLOAT_EQ(helicopter.mainRotorWanted, 0.1f);
  Run(helicopter, 10.0f);
  EXPECT_LT(HeightOf(helicopter), 55.0f) << "coming down";
  EXPECT_TRUE(helicopter.HeliState().Transform().IsFinite());
}

}  // namespace
}  // namespace helicopter_island_test
