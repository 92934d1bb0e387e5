// A helicopter over the sample island's ground in the island's physics
// world, stepped as the server steps it: its body takes the flight model's
// push. Under a pilot it lifts off, holds a wanted height, flies to a point
// and lands there with its rotor shut down, and climbs over a tall tower
// near its path; with nobody aboard it comes down with its controls off
// centre. On the legacy model a touchdown with the gear down counts a
// fifth of the forward speed, only a near helicopter meets objects, and
// the sea floods it by how deep it stands.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "models/lod_shape.h"
#include "models/bullet_shape_makers.h"
#include "objects/engine_switches.h"
#include "objects/object_world.h"
#include "src/system/engine.h"
#include "tests/game/characters/sample_island_ground.h"
#include "tests/vehicles/aircraft/helicopter_fixtures.h"

namespace helicopter_island_test {
namespace {

constexpr float kStep = 0.05f;
// Level meadow ground.
constexpr float kFlatX = 560.0f;
constexpr float kFlatZ = 320.0f;

// A cabin 6 m high, so that the sea can stand more than 1.1 m deep around
// it without reaching half its height.
constexpr const char* kTallHeliModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -3, -4], "max": [1, 3, 4], "selection": "hull"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -3, -4], "max": [1, 3, 4], "selection": "component01"}],
     "mass": 3000.0},
    {"resolution": "landcontact", "points": {"skids": [[-1, -3, 3], [1, -3, 3], [-1, -3, -3], [1, -3, -3]]}},
    {"resolution": "hitpoints", "points": {"hull": [[0, 0, 0]], "engine": [[0, 1, 0]], "hrotor": [[0, 3, 0]],
                                           "vrotor": [[0, 1, -6]]}},
    {"resolution": "memory", "points": {"gun": [[0, -1, 4]], "pilot": [[0, 0.5, 3]]}}
  ]
})";

// Holds the postponed events (the damage) until the test runs them.
class PostponingWorld final : public ObjectWorld {
 public:
  PostponingWorld() : previous_(&CurrentObjectWorld()) { InstallObjectWorld(this); }
  ~PostponingWorld() override { InstallObjectWorld(previous_); }
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { queued_.push_back(event); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  void RunPostponed() {
    std::vector<Ref<PostponedObjectEvent>> now;
    now.swap(queued_);
    for (const Ref<PostponedObjectEvent>& event : now) event->Process();
  }

 private:
  ObjectWorld* previous_;
  std::vector<Ref<PostponedObjectEvent>> queued_;
};

class HelicopterIslandTest : public aircraft_test::HelicopterTest {
 protected:
  HelicopterIslandTest() : previousMakers_(InstallModelPhysicsLink(&makers_)) {
    EnterModel("data\\tallheli", kTallHeliModel);
    UseHelis(" class TallHeli : HeliBase { scope = 2; model = \"data\\tallheli\"; };");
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

// A pilot holding 50 m over the meadow climbs to keep 30 m over a 60 m
// tower beside his path; over the open meadow he stays at 50 m.
TEST_F(HelicopterIslandTest, APilotHoldingHisHeightClimbsOverATallTowerNearHim) {
  Ref<LODShape> towerModel(new LODShape);
  towerModel->minMax[0] = Vector3(-2.0f, -30.0f, -2.0f);
  towerModel->minMax[1] = Vector3(2.0f, 30.0f, 2.0f);
  towerModel->boundingSphere = std::sqrt(8.0f + 900.0f);
  const Ref<Object> tower(new PlainStaticObject(towerModel.Get(), {-1, 1}));
  Matrix4 at = kIdentityMatrix4;
  const float towerX = kFlatX + 200.0f;
  const float towerGround = island_->Surface(Vector3(towerX, 0.0f, kFlatZ + 20.0f));
  at.position = Vector3(towerX, towerGround + 30.0f, kFlatZ + 20.0f);
  tower->SetTransform(at);
  island_->landscape->AddObject(*tower, nullptr, nullptr, false);

  struct Case {
    float x;
    float lowest;
    float highest;
  };
  for (const Case& c : {Case{kFlatX, 45.0f, 58.0f}, Case{towerX, 85.0f, 1e9f}}) {
    HelicopterAuto& helicopter = PlaceHeli(c.x, kFlatZ, 50.0f);
    SeatPilot(helicopter);
    ASSERT_TRUE(helicopter.EngineOn());
    helicopter.HeliState().rotorSpeed = 1.0f;
    helicopter.pilotHeight = 50.0f;
    Run(helicopter, 30.0f);
    float lowest = 1e9f;
    for (int i = 0; i < 5 * 20; ++i) {
      Run(helicopter, kStep);
      lowest = std::min(lowest, HeightOf(helicopter));
    }
    EXPECT_GT(lowest, c.lowest) << "at x " << c.x;
    EXPECT_LT(HeightOf(helicopter), c.highest) << "at x " << c.x;
  }
  island_->landscape->RemoveObject(*tower);
}

// Nobody steps out of a helicopter more than 5 m above the ground (or the
// sea) unless it lies on the ground; an empty one low down or landed is
// stopped.
TEST_F(HelicopterIslandTest, ItIsStoppedForGettingOutOnlyLandedOrLowerThanFiveMetres) {
  struct Case {
    float height;
    bool onLand;
    bool halted;
  };
  float x = kFlatX;
  for (const Case& c : {Case{20.0f, false, false}, Case{6.0f, false, false}, Case{4.0f, false, true},
                        Case{20.0f, true, true}}) {
    HelicopterAuto& helicopter = PlaceHeli(x, kFlatZ, c.height);
    x += 30.0f;
    helicopter.SetLandContact(c.onLand);
    EXPECT_EQ(helicopter.IsHalted(), c.halted) << c.height << " " << c.onLand;
  }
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

// On the owning server the sea floods a helicopter standing in it deeper
// than 1.1 m, at half a unit a metre beyond that up to 0.2 a second, and
// at 5 a second more once it stands deeper than half its height (3 m).
TEST_F(HelicopterIslandTest, OnTheLegacyModelTheSeaFloodsAHelicopterByHowDeepItStands) {
  const OldHeliSwitch oldHeli;
  const aircraft_test::ServerNetwork server;
  PostponingWorld postponed;
  constexpr float kSeaZ = 405.0f;
  struct Case {
    float depth;
    float perSecond;
  };
  const Case cases[] = {{1.0f, 0.0f}, {1.3f, 0.1f}, {2.5f, 0.2f}, {3.5f, 5.2f}};
  float x = 800.0f;
  float perUnit = 0.0f;  // the damage one unit a second makes in a step
  for (const Case& c : cases) {
    const float sea = island_->landscape->SeaSurfaceY(x, kSeaZ);
    ASSERT_LT(island_->Surface(Vector3(x, 0.0f, kSeaZ)), sea - 8.0f) << "deep water at x " << x;
    HelicopterAuto& helicopter = MakeHeli("TallHeli");
    ASSERT_TRUE(helicopter.UsesLegacyModel());
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(x, sea - c.depth + 3.0f, kSeaZ);
    x += 30.0f;
    helicopter.SetTransform(placed);
    island_->landscape->AddObject(helicopter, nullptr, nullptr, false);
    helicopter.WakeUp();
    helicopter.FlightModelStep(kStep, 0);
    postponed.RunPostponed();
    EXPECT_TRUE(helicopter.IsInWater()) << c.depth;
    const float damage = helicopter.GetDamage();
    if (c.perSecond == 0.0f) {
      EXPECT_EQ(damage, 0.0f) << c.depth;
    } else if (perUnit == 0.0f) {
      ASSERT_GT(damage, 0.0f) << c.depth;
      perUnit = damage / c.perSecond;
    } else {
      EXPECT_NEAR(damage / perUnit, c.perSecond, 0.02f * c.perSecond) << c.depth;
    }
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
