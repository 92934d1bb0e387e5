// The ground step's slide on steep ground and its corpse hiding, the
// airborne step's line test and righting, the fall damage of an entity,
// and the lean cut where the leaning head meets something.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "models/shape_bank.h"
#include "objects/collision_buffer.h"
#include "src/base_world/entity_flags.h"
#include "tests/entities/entity_support.h"
#include "tests/game/characters/actions/man_actions_fixture.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/objects/inert_object_landscape.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"

namespace man_movement_step_test {
namespace {

// A character whose moves ask for nothing, with answers the test sets.
class SteppedMan final : public Man {
 public:
  explicit SteppedMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  float GetMass() const override { return 80.0f; }
  bool IsDeadPosture() const override { return deadPosture; }
  bool UnitInVehicle() const override { return inVehicle; }
  bool AdvanceMoves(int32_t& events, float& offsetX, float& offsetZ, float& turn, float, int32_t) override {
    events = 0;
    offsetX = 0.0f;
    offsetZ = 0.0f;
    turn = 0.0f;
    return false;
  }
  bool deadPosture = false;
  bool inVehicle = false;
};

// A wall the line test meets where the segment starts, so the hit lies at
// fraction 0; a movable one below 10 kg is something a body passes through.
class Wall final : public Object {
 public:
  explicit Wall(float wallMass) : Object(nullptr, CreationRecord{-1, 3}, true), mass_(wallMass) {}
  float GetMass() const override { return mass_; }
  void IntersectLine(const ObjectVisualState&, CollisionBuffer& result, const Vector3& start, const Vector3&, float,
                     IntersectionLevel, uint32_t, IntersectionCallback*) const override {
    CollisionResult& hit = result.Append();
    hit.object = const_cast<Wall*>(this);
    hit.position = start;
  }

 private:
  float mass_;
};

// Flat ground at height 0 and, when set, one wall near every query; the
// queries are counted.
class FallLandscape final : public vorn::test::InertObjectLandscape {
 public:
  FallLandscape() { InstallObjectLandscape(this); }
  ~FallLandscape() override { InstallObjectLandscape(nullptr); }
  float RoadSurfaceY(float, float, float*, float*, const Texture**, int, const Object*) override { return 0.0f; }
  void ForEachObjectNear(const Vector3&, float, const std::function<void(Object&)>& visit) override {
    ++lineQueries;
    if (wall) visit(*wall);
  }
  Ref<Wall> wall;
  int lineQueries = 0;
};

class ManMovementStepTest : public man_type_test::ManTypeTest {
 protected:
  ManMovementStepTest() { UseMen("class Plain: ManBase {};"); }
  Ref<SteppedMan> MakeMan(const Vector3& at = Vector3()) {
    Ref<SteppedMan> man(new SteppedMan(*static_cast<ManType*>(BoundType("Plain"))));
    man->ManState().SetPosition(at);
    man->SetLandContact(true);
    man->SetObjectContact(false);
    return man;
  }
  man_actions_test::ServerSwitch server_;
  FallLandscape landscape_;
};

TEST_F(ManMovementStepTest, SteepGroundSpeedsASlideAndGentlerGroundSlowsIt) {
  struct Case {
    const char* what;
    float side;
    float forward;
    float speed;
    bool hold;
    float expected;
  };
  const float root2 = std::sqrt(2.0f);
  const Case cases[] = {
      // g = 2 is gentle ground: (2 - 4) x 0.5 = -1 per second.
      {"g exactly 2", root2, 0.0f, 3.0f, false, 2.0f},
      {"g 3 speeds up", 0.0f, std::sqrt(3.0f), 0.0f, false, 0.5f},
      {"gentle ground does not start a slide", 1.0f, 0.0f, 0.0f, false, 0.0f},
      {"never below 0", 0.0f, 0.0f, 0.5f, false, 0.0f},
      {"held: unchanged", 0.0f, root2, 2.0f, true, 2.0f},
  };
  for (const Case& c : cases) {
    Ref<SteppedMan> man = MakeMan();
    man->slopeGradientSide = c.side;
    man->slopeGradientForward = c.forward;
    man->slideSpeed = c.speed;
    man->slideHold = c.hold;
    ManVisualState moving(man->ManState());
    float turn = 0.0f;
    const bool moved = man->MoveStep(moving, turn, 1.0f, 0);
    EXPECT_NEAR(man->slideSpeed, c.expected, 1e-5f) << c.what;
    EXPECT_EQ(moved, c.expected > 0.0f) << c.what;
    // The slide carries the body down the slope, against the gradient.
    const Vector3 at = moving.Position();
    EXPECT_NEAR(at.x, -c.side * c.expected, 1e-4f) << c.what;
    EXPECT_NEAR(at.z, -c.forward * c.expected, 1e-4f) << c.what;
  }
}

TEST_F(ManMovementStepTest, ACorpseSinksThenHidesAndLeavesTheWorldUnlessItSitsInAVehicle) {
  for (const bool inVehicle : {true, false}) {
    world_.gameTime = Time(1000);
    Ref<SteppedMan> man = MakeMan();
    man->SetDamageRaw(1.0f);
    man->deadPosture = true;
    man->inVehicle = inVehicle;
    man->hideBodyWanted = 1.0f;
    for (int second = 0; second < 20; ++second) {
      ManVisualState moving(man->ManState());
      float turn = 0.0f;
      man->MoveStep(moving, turn, 1.0f, 0);
      if (second == 0) {
        EXPECT_EQ(man->deathTime, Time(1000)) << "the death is recorded once";
      }
      world_.gameTime = world_.gameTime.AddSeconds(1.0f);
    }
    EXPECT_EQ(man->deathTime, Time(1000));
    EXPECT_FLOAT_EQ(man->hideBody, 1.0f);
    EXPECT_EQ(man->Flags() & zrn::EntityFlags::kVisible, 0u) << "in a vehicle " << inVehicle;
    EXPECT_EQ(man->IsMarkedDeleted(), !inVehicle) << "in a vehicle " << inVehicle;
  }
}

TEST_F(ManMovementStepTest, TheCorpseSchedulerCountsFromItsFirstLook) {
  Ref<SteppedMan> man = MakeMan();
  world_.gameTime = Time(5000);
  EXPECT_EQ(man->SecondsSinceDeath(), 0.0f) << "alive";
  man->SetDamageRaw(1.0f);
  EXPECT_EQ(man->SecondsSinceDeath(), 0.0f) << "first look";
  world_.gameTime = Time(12500);
  EXPECT_FLOAT_EQ(man->SecondsSinceDeath(), 7.5f);
}

TEST_F(ManMovementStepTest, AZeroFreeFallStepTestsNoCollisionAndStaysFinite) {
  landscape_.wall = Ref<Wall>(new Wall(500.0f));
  Ref<SteppedMan> man = MakeMan(Vector3(0, 8, 0));
  man->SetLandContact(false);
  man->ManState().SetSpeed(Vector3(0, -5, 0));
  ManVisualState moving(man->ManState());
  Vector3 drag;
  Vector3 spin;
  Vector3 correction;
  EXPECT_TRUE(man->FreeFallStep(moving, drag, spin, correction, 0.0f, 0));
  EXPECT_EQ(landscape_.lineQueries, 0);
  EXPECT_TRUE(moving.Position().IsFinite());
  EXPECT_TRUE(drag.IsFinite());
  EXPECT_NEAR(moving.Position().y, 8.0f, 1e-6f);

  // A non-finite speed is dropped, not carried into the frame.
  ManVisualState bad(man->ManState());
  bad.SetSpeed(Vector3(std::nanf(""), 0, 0));
  const int64_t dropped = Man::DroppedNonFiniteInputs();
  man->FreeFallStep(bad, drag, spin, correction, 0.1f, 0);
  EXPECT_TRUE(bad.Position().IsFinite());
  EXPECT_EQ(Man::DroppedNonFiniteInputs(), dropped + 1);
}

TEST_F(ManMovementStepTest, AFallingBodyIsStoppedAtWhatItMeetsYetMovesALittle) {
  struct Case {
    float wallMass;
    float expectedY;
  };
  // The hit at fraction 0 is raised to 0.01 of the 1 m path; a wall of 5 kg
  // does not stop the body.
  for (const Case c : {Case{500.0f, 7.99f}, Case{5.0f, 7.0f}}) {
    landscape_.wall = Ref<Wall>(new Wall(c.wallMass));
    landscape_.lineQueries = 0;
    Ref<SteppedMan> man = MakeMan(Vector3(0, 8, 0));
    man->SetLandContact(false);
    man->ManState().SetSpeed(Vector3(0, -10, 0));
    ManVisualState moving(man->ManState());
    Vector3 drag;
    Vector3 spin;
    Vector3 correction;
    man->FreeFallStep(moving, drag, spin, correction, 0.1f, 0);
    EXPECT_EQ(landscape_.lineQueries, 1);
    EXPECT_NEAR(moving.Position().y, c.expectedY, 1e-4f) << "wall of " << c.wallMass << " kg";
    EXPECT_NEAR(correction.y, c.expectedY - 7.0f, 1e-4f);
    EXPECT_EQ(man->HasObjectContact(), c.wallMass >= 10.0f);
  }
}

TEST_F(ManMovementStepTest, ATumblingBodyIsRightedNearTheGroundOnly) {
  struct Case {
    float height;
    bool upright;
    bool supported;
    bool changed;
  };
  // Below 2 m at once, from 2 m to 10 m by at most deltaT per component,
  // from 10 m up not at all.
  const Case cases[] = {{1.0f, true, true, true}, {5.0f, false, false, true}, {10.0f, false, false, false},
                        {30.0f, false, false, false}};
  for (const Case& c : cases) {
    Ref<SteppedMan> man = MakeMan(Vector3(0, c.height, 0));
    man->SetLandContact(false);
    Matrix3 tilted;
    tilted.SetRotationZ(1.0f);
    man->ManState().SetOrientation(tilted);
    ManVisualState moving(man->ManState());
    Vector3 drag;
    Vector3 spin;
    Vector3 correction;
    man->FreeFallStep(moving, drag, spin, correction, 0.1f, 0);
    const Vector3 up = moving.Orientation().Up();
    const Vector3 before = tilted.Up();
    EXPECT_EQ(std::fabs(up.y - 1.0f) < 1e-5f, c.upright) << c.height << " m";
    EXPECT_EQ(man->supported, c.supported) << c.height << " m";
    EXPECT_EQ((up - before).Size() > 1e-5f, c.changed) << c.height << " m";
    if (c.changed && !c.upright) {
      // One step of 0.1 s moves the up axis by at most 0.1 per component
      // before it is made unit again.
      EXPECT_LT((up - before).Size(), 0.25f) << c.height << " m";
      EXPECT_GT(up.y, before.y) << c.height << " m";
    }
  }
}

class ArmoredEntity final : public EntityAI {
 public:
  ArmoredEntity(EntityAIType* type, float value) : EntityAI(nullptr, type, CreationRecord{}), armor_(value) {}
  float GetArmor() const override { return armor_; }

 private:
  float armor_;
};

TEST_F(ManMovementStepTest, FallDamageGrowsWithTheImpactAboveTwoInInverseToTheArmor) {
  struct Case {
    float impact;
    float armor;
    bool server;
    float damage;
  };
  const Case cases[] = {
      {1.9f, 2.0f, true, 0.0f},
      {3.0f, 2.0f, true, 3.0f},          // 3 x ((3 - 2) x 2) x 1/2
      {2.0f, 2.0f, true, 0.0f},          // at 2 exactly: the formula's 0
      {2.5f, 0.0f, true, 3.0f * 1e10f},  // no armor: k = 1e10
      {3.0f, 2.0f, false, 0.0f},         // a client applies nothing
  };
  for (const Case& c : cases) {
    server_.server = c.server;
    const Ref<ArmoredEntity> entity(new ArmoredEntity(new EntityAIType(ParamEntryPtr()), c.armor));
    EXPECT_FLOAT_EQ(entity->FallDamage(c.impact), c.damage) << c.impact << " armor " << c.armor;
  }
  EXPECT_EQ(EntityAI::FallDamageOf(std::nanf(""), 1.0f), 0.0f) << "a bad impact does nothing";
}

}  // namespace
}  // namespace man_movement_step_test

// A character's lean is cut where its leaning head meets something: the
// survivor, with its eye point following the spine, leans on a move whose
// actions lean it, beside a wall the line from the upright to the leaned
// eye may cross.
namespace man_lean_collision_test {
namespace {

// A wall across the world's x axis at `x` (none while unset): the first
// point of a segment that crosses it; the character is never ignored
// wrongly.
class WallLandscape final : public vorn::test::InertObjectLandscape {
 public:
  WallLandscape() { InstallObjectLandscape(this); }
  ~WallLandscape() override { InstallObjectLandscape(nullptr); }
  bool FirstObjectHitOnLine(const Vector3& from, const Vector3& to, const Object* ignoreA, const Object*,
                            Vector3& hit) const override {
    ++lineTests;
    ignored = ignoreA;
    if (!x || (from.x - *x) * (to.x - *x) > 0.0f || from.x == to.x) return false;
    hit = from + (to - from) * ((*x - from.x) / (to.x - from.x));
    return true;
  }
  std::optional<float> x;
  mutable int lineTests = 0;
  mutable const Object* ignored = nullptr;
};

class ManLeanCollisionTest : public man_type_test::ManTypeTest {
 protected:
  void SetUp() override {
    EnterLeaner();
    moveActionMaps = R"(
      class LeanActions: NoActions { upDegree = 10; Default = "Stand";
                                     leanRRot = 30; leanRShift = 0.1; leanLRot = 30; leanLShift = 0.1; };)";
    UseMen(R"(class Leaner: ManBase { model = "test\leaner"; };)", "",
           R"(class Stand: Default { Actions = "LeanActions"; leaning = "aimingDefault";
                                     leaningFactorBeg = 1; leaningFactorEnd = 1; };)");
    type_ = static_cast<ManType*>(BoundType("Leaner"));
    ASSERT_NE(type_, nullptr);
    ASSERT_TRUE(type_->moveType);
    ASSERT_GE(type_->pilotPointIndex, 0);
    man_ = man_test::MakeTestMan(*type_);
    ManVisualState& state = man_->ManState();
    state.movesState.primary.move = type_->moveType->GetMoveId("Stand");
    state.movesState.primaryFactor = 1.0f;
    state.SetTransform(kIdentityMatrix4);
  }
  void TearDown() override { man_.Free(); }

  // The sample survivor whose eye (pilot) point is carried by the spine,
  // which the move's leaning weights.
  void EnterLeaner() {
    const std::string folder = (vorn::test::SourceTree() / "data/sample/models").string();
    std::string json = vorn::test::ReadSourceFile("data/sample/models/survivor_sample.json");
    const std::string memory = "\"resolution\": \"memory\",";
    const size_t at = json.find(memory);
    ASSERT_NE(at, std::string::npos);
    json.insert(at + memory.size(), R"( "weights": {"spine": {"selection": "pilot"}},)");
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, "test\\leaner.p3d", error, folder);
    ASSERT_TRUE(model) << error;
    model->bankName = InternedString("test\\leaner.p3d");
    model->bankFlags = 2;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
  }
  Vector3 EyeAt(float lean) {
    man_->leanZRot = lean;
    man_->UpdateLeanAdjustment();
    return man_->EyePoint(man_->ManState().Transform());
  }

  WallLandscape landscape_;
  ManType* type_ = nullptr;
  Ref<man_test::TestMan> man_;
};

TEST_F(ManLeanCollisionTest, TheLeanStopsWhereTheLeaningEyeMeetsAWall) {
  const Vector3 upright = EyeAt(0.0f);
  const Vector3 right = EyeAt(1.0f);
  const Vector3 left = EyeAt(-1.0f);
  ASSERT_GT(std::fabs(right.x - upright.x), 0.05f) << "the lean carries the eye sideways";
  ASSERT_GT(std::fabs(left.x - upright.x), 0.05f);
  struct Case {
    float wanted;
    std::optional<float> wallAt;  // the fraction of that side's way the wall stands
    float limited;
  };
  for (const Case c : {Case{1.0f, 0.5f, 0.5f}, Case{0.3f, 0.5f, 0.3f}, Case{0.8f, 0.25f, 0.25f},
                       Case{1.0f, std::nullopt, 1.0f}, Case{1.0f, 1.5f, 1.0f}, Case{-1.0f, 0.5f, -0.5f},
                       Case{-0.2f, 0.5f, -0.2f}}) {
    // Both ends of the test are held 0.35 m along the body's x axis, to the
    // side of the lean's sign.
    const float side = c.wanted > 0.0f ? 0.35f : -0.35f;
    const float from = upright.x + side;
    const float to = (c.wanted > 0.0f ? right.x : left.x) + side;
    landscape_.x.reset();
    if (c.wallAt) landscape_.x = from + (to - from) * *c.wallAt;
    const float limited = man_->LimitLeanByCollision(c.wanted, 0.35f, 0.0f, false);
    EXPECT_NEAR(limited, c.limited, 1e-4f) << "wanted " << c.wanted << " wall at " << c.wallAt.value_or(-1.0f);
    EXPECT_EQ(man_->leanZRot, c.wanted > 0.0f ? 1.0f : -1.0f) << "the lean is left at its sign for the caller";
    EXPECT_EQ(landscape_.ignored, man_.Get()) << "the character does not stop itself";
  }
}

TEST_F(ManLeanCollisionTest, TheLeanStepKeepsTheLeanLimitedByTheWall) {
  const Vector3 upright = EyeAt(0.0f);
  const Vector3 right = EyeAt(1.0f);
  const float side = 0.35f;
  landscape_.x = upright.x + side + (right.x - upright.x) * 0.4f;
  man_->leanZRot = 1.0f;
  man_->LimitLeanByCollision();
  EXPECT_NEAR(man_->leanZRot, 0.4f, 1e-4f);
}

}  // namespace
}  // namespace man_lean_collision_test
