// A character on the sample island itself: its terrain built from the
// world's own description, with the sample's crate on the plateau and the
// bridge deck over the road, and a character of the sample survivor's
// model. A walk follows the ground, a finished death stops the steps, a
// remote corpse sinks, a body half inside the crate is measured and pushed
// out, and one walking off the deck falls, lands and is hurt.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/object_network.h"
#include "src/base_world/base_world.h"
#include "src/base_world/entity_flags.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/sample_structures.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"
#include "tools/world_builder/world_description.h"

namespace man_sample_island_test {
namespace {

// The keys that bind the survivor's limbs to its model's selections.
constexpr const char* kIslandSurvivorKeys = R"(
    weaponBone = "Weapon";
    leftArmToElbow[] = {"leftarm", 1}; leftArmFromElbow[] = {"leftforearm", 1}; leftHand[] = {"lefthand"};
    leftWrist = "lefthand"; leftShoulder = "leftarm"; leftArmPoints[] = {"l_shoulder", "l_elbow", "l_elbow_axis", "l_wrist"};
    rightArmToElbow[] = {"rightarm", 1}; rightArmFromElbow[] = {"rightforearm", 1}; rightHand[] = {"righthand"};
    rightWrist = "righthand"; rightShoulder = "rightarm";
    rightArmPoints[] = {"r_shoulder", "r_elbow", "r_elbow_axis", "r_wrist"};
    leftLegToKnee[] = {"leftupleg", 1}; leftLegFromKnee[] = {"leftleg", 1}; leftFoot[] = {"leftfoot"};
    leftHeel = "leftfoot"; leftHip = "leftupleg"; leftLegPoints[] = {"l_hip", "l_knee", "l_knee_axis", "l_ankle"};
)";

class IslandServer final : public ObjectNetwork {
 public:
  IslandServer() { InstallObjectNetwork(this); }
  ~IslandServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// A character whose moves carry it by a set displacement each step, whose
// network answers the test sets, and which keeps every damage it is dealt.
class IslandMan final : public Man {
 public:
  explicit IslandMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  float GetMass() const override { return 80.0f; }
  float GetInvMass() const override { return 1.0f / 80.0f; }
  bool RemoteUpdateDue() const override { return updateDue; }
  bool IsDeadPosture() const override { return deadPosture; }
  bool AdvanceMoves(int32_t& events, float& offsetX, float& offsetZ, float& turn, float deltaT,
                    int32_t precision) override {
    events = 0;
    offsetX = sideStep;
    offsetZ = forwardStep;
    turn = 0.0f;
    ++advanced;
    return false;
  }
  void DoDamage(DoDamageResult& result, const Vector3& position, float damage, float range, ObjectType* ammo,
                bool useThreshold) override {
    dealt.push_back(damage);
    Man::DoDamage(result, position, damage, range, ammo, useThreshold);
  }

  bool updateDue = false;
  bool deadPosture = false;
  float forwardStep = 0.0f;
  float sideStep = 0.0f;
  int advanced = 0;
  std::vector<float> dealt;
};

class ManSampleIslandTest : public man_type_test::ManTypeTest {
 protected:
  ManSampleIslandTest() {
    EnterSurvivorModel("test\\island_survivor");
    UseMen(std::string("class IslandSurvivor: ManBase { model = \"test\\island_survivor\"; armor = 1;") +
           kIslandSurvivorKeys + "};");
    for (const char* name : {"crate", "bridge_deck"}) EnterStructure(name);
    landscape_ = CreateLandscape(nullptr, nullptr);
    InstallLandscapeObjectSeams(landscape_.get());
    std::string error;
    const bool built = world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"),
                                                 "sampleisland.json", *landscape_, built_, error);
    EXPECT_TRUE(built) << error;
    // The world builder files its objects in bulk; the collision queries
    // read the cells' bounds.
    Scenery& scenery = landscape_->GetScenery();
    for (int z = 0; z < scenery._landRange; ++z) {
      for (int x = 0; x < scenery._landRange; ++x) {
        if (ObjectListFull* const list = landscape_->_objectGrid.Get(x, z)) list->RecomputeBounds();
      }
    }
  }
  ~ManSampleIslandTest() override {
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape_.get());
    built_.objects.reset();
    landscape_.reset();
  }

  // The sample structure's model, built from its description, under the
  // name the world's objects ask the shape bank for.
  void EnterStructure(const char* name) {
    Ref<LODShape> model = sample_structures::EnterSampleStructure(name);
    ASSERT_TRUE(model);
    models_.push_back(model);
  }

  // The world's object whose model has the name.
  Object* Structure(const char* name) const { return sample_structures::FindSampleStructure(*landscape_, name); }

  Ref<IslandMan> MakeMan(const Vector3& at) {
    Ref<IslandMan> man(new IslandMan(*static_cast<ManType*>(BoundType("IslandSurvivor"))));
    // The feet at the point: the model's origin stands above them.
    man->ManState().SetPosition(at - man->GetLandContactOffset());
    man->SetTransform(man->ManState().Transform());
    man->GroundTest(man->ManState(), 0.0f, 0.0f, true);
    man->SetTransform(man->ManState().Transform());
    return man;
  }
  Vector3 OnGround(float x, float z) const { return {x, landscape_->SurfaceY(x, z), z}; }
  // How far the character's origin stands above the ground under it.
  float Lift(const ::Man& man) const {
    const Vector3 at = man.GetVisualState().Position();
    return at.y - landscape_->SurfaceY(at.x, at.z);
  }

  IslandServer server_;
  LandscapeHandle landscape_;
  world_builder::BuiltWorld built_;
};

TEST_F(ManSampleIslandTest, TheIslandCarriesTheSampleCrateAndBridgeWithTheirModels) {
  const Object* const crate = Structure("crate");
  const Object* const deck = Structure("bridge_deck");
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(deck, nullptr);
  EXPECT_GE(crate->GetShape()->geometryLevel, 0);
  EXPECT_GE(deck->GetShape()->roadwayLevel, 0);
  EXPECT_NEAR(crate->GetVisualState().Position().x, 572.0f, 0.5f);
  EXPECT_NEAR(crate->GetVisualState().Position().z, 310.0f, 0.5f);
}

TEST_F(ManSampleIslandTest, AWalkOverTheIslandsGroundMovesByTheMovesDisplacement) {
  // Down the ridge's slope, well away from every object.
  const Vector3 start = OnGround(200.0f, 300.0f);
  Ref<IslandMan> man = MakeMan(start);
  ASSERT_TRUE(man->IsOnLand());
  const float lift = Lift(*man);
  man->forwardStep = 0.14f;
  for (int i = 0; i < 20; ++i) man->Simulate(0.1f, 0);
  const Vector3 at = man->ManState().Position();
  EXPECT_NEAR(at.z, start.z + 2.8f, 1e-3f) << "twenty steps of 0.14 m";
  EXPECT_NEAR(at.x, start.x, 1e-3f);
  EXPECT_NEAR(at.y - landscape_->SurfaceY(at.x, at.z), lift, 0.02f) << "the feet stay on the island's ground";
  EXPECT_NEAR(man->ManState().Speed().z, 1.4f, 1e-3f);
  EXPECT_FALSE(man->fallingFree);
  EXPECT_TRUE(man->dealt.empty());
}

TEST_F(ManSampleIslandTest, ADeadCharacterWhoseDeathMoveFinishedStopsOnItsNextStep) {
  struct Case {
    const char* name;
    float damage;
    float phase;
    bool stops;
  };
  const Case cases[] = {
      {"dead, its death move finished", 1.0f, 1.0f, true},
      {"dead, still falling down", 1.0f, 0.5f, false},
      {"alive at the end of a move", 0.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    Ref<IslandMan> man = MakeMan(OnGround(560.0f, 330.0f));
    man->SetDamageRaw(c.damage);
    man->ManState().movesState.primary.move = 0;
    man->ManState().movesState.primary.time = c.phase;
    man->forwardStep = 0.2f;
    const Vector3 before = man->ManState().Position();
    man->Simulate(0.1f, 0);
    EXPECT_EQ(man->advanced == 0, c.stops) << c.name;
    EXPECT_EQ(man->ManState().Position().z == before.z, c.stops) << c.name;
  }
}

TEST_F(ManSampleIslandTest, ARemoteCorpseSinksIntoTheIslandsGroundAndIsThenNotDrawn) {
  const Vector3 start = OnGround(540.0f, 300.0f);
  Ref<IslandMan> man = MakeMan(start);
  const float standing = man->ManState().Position().y;
  man->SetLocal(false);
  man->updateDue = true;
  man->deadPosture = true;
  man->hideBodyWanted = 1.0f;
  man->SetFlags(zrn::EntityFlags::kVisible, true);
  man->Simulate(1.0f, 0);
  EXPECT_NEAR(man->hideBody, 0.1f, 1e-6f);
  EXPECT_NEAR(man->ManState().Position().y, standing - 0.1f, 1e-3f);
  for (int i = 0; i < 9; ++i) man->Simulate(1.0f, 0);
  EXPECT_NEAR(man->ManState().Position().y, standing - 1.0f, 1e-3f) << "a metre below the ground when hidden";
  man->Simulate(1.0f, 0);
  EXPECT_EQ(man->Flags() & zrn::EntityFlags::kVisible, 0u);
}

TEST_F(ManSampleIslandTest, ABodyHalfInsideTheSampleCrateIsMeasuredAndPushedOutOnce) {
  const Object* const crate = Structure("crate");
  ASSERT_NE(crate, nullptr);
  const Vector3 centre = crate->GetVisualState().Position();
  // The survivor's body is 0.4 m wide; the crate reaches 0.4 m either side
  // of its centre along x: 0.5 m off the centre the body is half inside.
  Ref<IslandMan> man = MakeMan(OnGround(centre.x + 0.5f, centre.z));
  Vector3 push;
  const float depth = man->ValidatePotentialState(man->ManState(), true, &push, false);
  EXPECT_GT(depth, 0.0f);
  EXPECT_LT(depth, 1.0f);
  EXPECT_GT(push.SquaredSize(), 0.0f);
  EXPECT_GT(push.x, 0.0f) << "out of the crate's near face";

  struct Case {
    const char* name;
    Vector3 speed;
    float bound;
  };
  // One step of 0.1 s pushes a 3 m push-out 1.4 m at 2 m/s along it and
  // 0.5 m at 12 m/s; the 0.11 m this one needs fits both.
  const Case cases[] = {{"standing", Vector3(), 1.5f},
                        {"walking out at 2 m/s", Vector3(2, 0, 0), 1.4f},
                        {"running out at 12 m/s", Vector3(12, 0, 0), 0.5f}};
  for (const Case& c : cases) {
    Ref<IslandMan> inside = MakeMan(OnGround(centre.x + 0.5f, centre.z));
    ManVisualState candidate(inside->ManState());
    candidate.SetSpeed(c.speed);
    const float start = candidate.Position().x;
    const float repaired = inside->CheckAndRepairPotencialState(candidate, 0.0f, 0.1f, 0.0f, false);
    EXPECT_LT(repaired, depth) << c.name;
    EXPECT_GT(candidate.Position().x, start) << c.name;
    EXPECT_LE(candidate.Position().x - start, c.bound + 1e-4f) << c.name << ": one step's push-out at most";
    EXPECT_NEAR(repaired, 0.0f, 1e-4f) << c.name << ": out of the crate";
  }
}

TEST_F(ManSampleIslandTest, ABodySqueezedBetweenTwoCratesKeepsTheBetterOfTheTwoStates) {
  Object* const crate = Structure("crate");
  ASSERT_NE(crate, nullptr);
  const Vector3 centre = crate->GetVisualState().Position();
  // A second sample crate standing on the ground east of the first, turned
  // a quarter (0.6 m along x, 0.8 m along z): a body 0.5 m east of the
  // first crate's centre stands 0.1 m inside each. Out of the first along x
  // is into the second, and out of the second along z is 0.55 m; the
  // shortest way out is 0.1 m west, out of the second, and 0.45 m along z,
  // out of the first. Only part of that push takes the body deeper into
  // the first crate than it was.
  const Ref<Object> second =
      landscape_->CreateObjectFromShape(OnGround(centre.x + 0.9f, centre.z), 90.0f, crate->GetShape());
  ASSERT_TRUE(second);
  Ref<IslandMan> man = MakeMan(OnGround(centre.x + 0.5f, centre.z));
  Vector3 push;
  const float before = man->ValidatePotentialState(man->ManState(), true, &push, false);
  ASSERT_NEAR(before, 0.1f, 1e-3f);
  ASSERT_NEAR(push.x, -0.1f, 0.01f) << "out of the second crate's west face";
  ASSERT_NEAR(std::fabs(push.z), 0.45f, 0.02f) << "and out of the first crate's side";
  // A step of 0.01 s against a 12 m/s run lets the push 0.25 m of it,
  // still inside both crates and deeper in the first than before: the
  // state given is kept. A 0.1 s step frees it.
  const Vector3 away = push.Normalized();
  ManVisualState shortPush(man->ManState());
  shortPush.SetPosition(shortPush.Position() + away * 0.25f);
  ASSERT_GT(man->ValidatePotentialState(shortPush, true, nullptr, false), before + 0.04f);
  struct Case {
    const char* name;
    float deltaT;
    float runSpeed;
    bool kept;
  };
  const Case cases[] = {{"a short step against a run", 0.01f, 12.0f, true},
                        {"a full step standing", 0.1f, 0.0f, false}};
  for (const Case& c : cases) {
    ManVisualState candidate(man->ManState());
    candidate.SetSpeed(away * -c.runSpeed);
    const Vector3 start = candidate.Position();
    const float after = man->CheckAndRepairPotencialState(candidate, 0.0f, c.deltaT, 0.0f, false);
    EXPECT_LE(after, before) << c.name << ": never worse than the state it was given";
    EXPECT_NEAR(after, man->ValidatePotentialState(candidate, true, nullptr, false), 1e-4f)
        << c.name << ": the answer is the kept state's";
    EXPECT_EQ((candidate.Position() - start).SquaredSize() == 0.0f, c.kept) << c.name;
    if (!c.kept) {
      EXPECT_NEAR(after, 0.0f, 1e-4f) << c.name;
    }
  }
  landscape_->RemoveObject(*second);
}

TEST_F(ManSampleIslandTest, AFallOfNineMetresASecondOntoTheIslandDealsTheImpactDamage) {
  struct Case {
    const char* name;
    float fallTime;
    float damage;
    bool fallEnds;
  };
  // (9 - 7) x 0.3 x 3 x armor 1.
  const Case cases[] = {
      {"a long fall", 1.0f, 1.8f, false},
      {"landing within 0.6 s", 0.2f, 1.8f, true},
  };
  for (const Case& c : cases) {
    // The plateau is level at 20 m.
    Ref<IslandMan> man = MakeMan(OnGround(545.0f, 330.0f));
    ASSERT_TRUE(man->IsOnLand()) << c.name;
    man->freeFallTime = c.fallTime;
    man->freeFallMark = c.fallTime + 1.0f;
    ManVisualState& state = man->ManState();
    state.SetSpeed(Vector3(0, -9, 0));
    ASSERT_TRUE(man->SimulateFreeFall(state, 0.05f)) << c.name;
    ASSERT_EQ(man->dealt.size(), 1u) << c.name;
    EXPECT_NEAR(man->dealt[0], c.damage, 1e-4f) << c.name;
    EXPECT_EQ(man->freeFallTime == 0.0f && man->freeFallMark == 0.0f, c.fallEnds) << c.name;
  }
}

TEST_F(ManSampleIslandTest, ABodyWalkingOffTheBridgeDeckFallsLandsAndIsHurtByTheImpact) {
  const Object* const deck = Structure("bridge_deck");
  ASSERT_NE(deck, nullptr);
  // The deck runs 24 m along x over the road; 1.5 m short of its east end.
  const Vector3 middle = deck->GetVisualState().Position();
  const float top = landscape_->RoadSurfaceY(Vector3(390.5f, middle.y + 3.0f, 470.0f), nullptr, nullptr, nullptr, 0,
                                             nullptr, nullptr);
  const float below = landscape_->SurfaceY(394.0f, 470.0f);
  ASSERT_GT(top - below, 4.0f) << "the deck stands over the road";
  Ref<IslandMan> man = MakeMan(Vector3(390.5f, top, 470.0f));
  const float lift = man->ManState().Position().y - top;
  ASSERT_NEAR(lift, 0.0f, 0.05f) << "it stands on the deck";
  ASSERT_EQ(man->groundObject.Get(), deck) << "on the deck's roadway, not the road below";
  man->sideStep = 0.2f;  // 4 m/s east in 0.05 s steps
  float fastest = 0.0f;
  bool fell = false;
  Vector3 impact;
  Vector3 groundNormal;
  for (int i = 0; i < 80; ++i) {
    man->Simulate(0.05f, 0);
    fell = fell || man->fallingFree;
    fastest = std::min(fastest, man->ManState().Speed().y);
    if (man->fallingFree && man->IsOnLand() && groundNormal.SquaredSize() == 0.0f) {
      // Down on the ground: the next step takes this speed's impact.
      impact = man->ManState().Speed();
      groundNormal = Vector3(-man->groundGradientX, 1.0f, -man->groundGradientZ).Normalized();
    }
  }
  EXPECT_TRUE(fell);
  const Vector3 at = man->ManState().Position();
  EXPECT_GT(at.x, 392.0f) << "off the deck's end";
  EXPECT_NEAR(at.y - landscape_->SurfaceY(at.x, at.z), lift, 0.1f) << "down on the ground below";
  EXPECT_FALSE(man->fallingFree) << "the fall ended after the landing";
  ASSERT_LT(fastest, -7.0f) << "more than 5 m of fall down the ridge's side";
  // The ridge's side is steep: the impact is the speed into its slope.
  const float into = -impact.Dot(groundNormal);
  ASSERT_GT(into, 7.0f);
  ASSERT_EQ(man->dealt.size(), 1u) << "one landing, one impact";
  EXPECT_NEAR(man->dealt[0], (into - 7.0f) * 0.3f * 3.0f, 1e-3f);
}

TEST_F(ManSampleIslandTest, AFreeFallStepComesDownOnTheDeckAndNotThroughIt) {
  const Object* const deck = Structure("bridge_deck");
  ASSERT_NE(deck, nullptr);
  const Vector3 middle = deck->GetVisualState().Position();
  const float top = landscape_->RoadSurfaceY(Vector3(385.0f, middle.y + 3.0f, 470.0f), nullptr, nullptr, nullptr, 0,
                                             nullptr, nullptr);
  ASSERT_GT(top - landscape_->SurfaceY(385.0f, 470.0f), 4.0f) << "the deck stands over the road";
  Ref<IslandMan> man = MakeMan(Vector3(385.0f, top + 8.0f, 470.0f));
  man->SetLandContact(false);
  man->SetObjectContact(false);
  man->UpdateAimPoints(man->ManState().Transform());
  // Gravity and the drag are integrated here, as the free fall does; the
  // step stops the body where its tests meet the deck.
  const float deltaT = 0.02f;
  float fastest = 0.0f;
  int steps = 0;
  for (; steps < 200 && !man->IsOnLand(); ++steps) {
    ManVisualState moving(man->ManState());
    Vector3 drag;
    Vector3 spin;
    Vector3 correction;
    ASSERT_TRUE(man->FreeFallStep(moving, drag, spin, correction, deltaT, 0));
    Vector3 speed = man->ManState().Speed();
    speed.y -= 9.8066f * deltaT;
    speed -= drag * (deltaT / man->GetMass());
    if (correction.SquaredSize() > 0.0f || man->IsOnLand()) speed = Vector3();
    man->Move(moving.Transform());
    man->ManState().SetSpeed(speed);
    man->UpdateAimPoints(moving.Transform());
    fastest = std::min(fastest, speed.y);
  }
  ASSERT_TRUE(man->IsOnLand()) << "it came down";
  EXPECT_GT(steps, 40) << "8 m of fall take over a second";
  EXPECT_LT(fastest, -10.0f) << "8 m of fall is about 12.5 m/s";
  const float lift = man->ManState().Position().y - top;
  EXPECT_GE(lift, 0.0f) << "on the deck, not through it";
  EXPECT_LT(lift, 1.0f);
  EXPECT_NEAR(man->ManState().Orientation().Up().y, 1.0f, 1e-4f) << "upright";
}

}  // namespace
}  // namespace man_sample_island_test
