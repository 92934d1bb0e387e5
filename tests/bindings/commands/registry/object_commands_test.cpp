// World objects as scripts place, turn, measure and damage them: entities
// and map objects with box models from the model builder, on a sloped
// surface whose height at (x, north) is x + north.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/landscape_script_heights.h"
#include "bindings/commands/handlers/object_command_seams.h"
#include "bindings/commands/handlers/vector_operators.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/script_surface_heights.h"
#include "exprscript/game_namespace.h"
#include "landscape/landscape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "objects/object_landscape.h"
#include "src/base_world/base_world.h"
#include "src/base_world/physics_controller.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/objects/inert_object_landscape.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/shared_folder.h"
#include "tools/model_builder/model_builder.h"
#include "world/world.h"
#include "world/world_brains.h"
#include "world/world_network.h"

namespace vorn::test {
namespace {

// Height base + slope * (x + north), the same for terrain and sea.
class PlaneSurface final : public ScriptSurfaceHeights {
 public:
  PlaneSurface() : previous_(InstallScriptSurfaceHeights(this)) {}
  ~PlaneSurface() override { InstallScriptSurfaceHeights(previous_); }
  PlaneSurface(const PlaneSurface&) = delete;
  PlaneSurface& operator=(const PlaneSurface&) = delete;

  float SurfaceYAboveWater(float x, float z) override { return base + slope * (x + z); }
  float SurfaceY(float x, float z) override { return base + slope * (x + z); }

  float base = 0.0f;
  float slope = 1.0f;

 private:
  ScriptSurfaceHeights* previous_;
};

// The same plane as the ground entities place themselves on.
class PlaneGround final : public vorn::test::InertObjectLandscape {
 public:
  explicit PlaneGround(const PlaneSurface& plane) : plane_(plane) { InstallObjectLandscape(this); }
  ~PlaneGround() override { InstallObjectLandscape(nullptr); }
  PlaneGround(const PlaneGround&) = delete;
  PlaneGround& operator=(const PlaneGround&) = delete;

  float SurfaceY(float x, float z) const override { return plane_.base + plane_.slope * (x + z); }
  void SurfaceSlope(float, float, float& slopeX, float& slopeZ) const override {
    slopeX = plane_.slope;
    slopeZ = plane_.slope;
  }

 private:
  const PlaneSurface& plane_;
};

class NotTheServer final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

// A box two metres wide and two high standing on its origin, upright
// wherever it is placed.
Ref<LODShape> StandingBoxModel() {
  const std::string json =
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,0,-1],"max":[1,2,1]}]},)"
      R"({"resolution":"geometry","boxes":[{"min":[-1,0,-1],"max":[1,2,1],"selection":"component01"}],)"
      R"("properties":{"placement":"vertical"}}]})";
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(json, "structures\\box.p3d", error);
  EXPECT_NE(model, nullptr) << error;
  return model;
}

float ArrayNumber(const GameValue& array, int index) { return array.GetArray()[index].GetScalar(); }

class ObjectCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    model_ = StandingBoxModel();
    type_ = new EntityAIType(ParamEntryPtr());
  }
  void TearDown() override {
    for (const std::string& name : held_)
      State().VarSet(name.c_str(), GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }

  // An AI entity standing upright with its origin at the engine point.
  Ref<EntityAI> NewEntity(const char* name, const Vector3& origin, bool withModel = true) {
    Ref<EntityAI> entity(new EntityAI(withModel ? model_.Get() : nullptr, type_.Get(), CreationRecord{}));
    Matrix4 transform = kIdentityMatrix4;
    transform.position = origin;
    entity->SetTransform(transform);
    Hold(name, entity.Get());
    return entity;
  }
  // A plain object (a tree, a road piece) of the box model.
  Ref<Object> NewObject(const char* name, const Vector3& origin) {
    Ref<Object> object(new Object(model_.Get(), CreationRecord{}, true));
    object->SetKind(ObjectKind::Temporary);
    Matrix4 transform = kIdentityMatrix4;
    transform.position = origin;
    object->SetTransform(transform);
    Hold(name, object.Get());
    return object;
  }
  void Hold(const char* name, Object* object) { Hold(name, GameValueFromWorldObject(object)); }
  void Hold(const char* name, const GameValue& value) {
    State().VarSet(name, value, false, false, &DefaultNamespace());
    held_.emplace_back(name);
  }
  // The script's answer read as three numbers.
  Vector3 Triple(const char* script) {
    const GameValue value = Run(script);
    EXPECT_EQ(Error(), EvalOK) << script << ": " << ErrorText();
    EXPECT_EQ(value.GetArray().Size(), 3) << script;
    if (value.GetArray().Size() != 3) return {};
    return {ArrayNumber(value, 0), ArrayNumber(value, 1), ArrayNumber(value, 2)};
  }
  float Number(const char* script) {
    const GameValue value = Run(script);
    EXPECT_EQ(Error(), EvalOK) << script << ": " << ErrorText();
    return value.GetScalar();
  }

  WorldScriptObjects objects_;
  PlaneSurface surface_;
  PlaneGround ground_{surface_};
  Ref<LODShape> model_;
  Ref<EntityAIType> type_;
  std::vector<std::string> held_;
};

void ExpectNearPoint(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// --- vector operators ----------------------------------------------------------------------------

TEST_F(ObjectCommandsTest, VectorOperatorsWorkElementWiseAndStopAtTheFirstBadElement) {
  struct Case {
    const char* script;
    const char* answer;
    EvalError error;
  };
  const Case cases[] = {
      {"[1, 2, 3] #+ [10, 20, 30]", "[11,22,33]", EvalOK},
      {"[5, 5] #- [1, 2]", "[4,3]", EvalOK},
      {"[1, 2, 3] #* [2, 3, 4]", "[2,6,12]", EvalOK},
      {"[0, 0, 0] #* 1", "[0,0,0]", EvalOK},
      {"[] #+ []", "[]", EvalOK},
      // Multiplication binds first.
      {"[1, 1] #+ [1, 2] #* 2", "[3,5]", EvalOK},
  };
  for (const Case& c : cases) {
    const GameValue value = Run(c.script);
    EXPECT_EQ(Error(), c.error) << c.script;
    EXPECT_EQ(std::string(value.GetText().CStr()), c.answer) << c.script;
  }
  for (const char* script : {"[1, 2] #- [1, 2, 3]", "2 #* [1, \"a\", 3]", "[1, 2] #+ [1, \"b\"]"}) {
    Run(script);
    EXPECT_EQ(Error(), std::string(script).find('"') != std::string::npos ? EvalType : EvalDim) << script;
  }
  // What the handlers give back beside the error: the empty array for a
  // size mismatch, the elements before the first bad one otherwise.
  const GameValue numbers = Run("[1, 2]");
  const GameValue longer = Run("[1, 2, 3]");
  const GameValue mixed = Run("[1, \"a\", 3]");
  EXPECT_EQ(std::string(VectorSubtract(&State(), numbers, longer).GetText().CStr()), "[]");
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_NE(ErrorText().find('3'), std::string::npos) << ErrorText();
  State().SetError(EvalOK, SourceDocPos());
  const GameValue scaled = VectorScaleLeft(&State(), GameValue(2.0f), mixed);
  EXPECT_EQ(Error(), EvalType);
  ASSERT_EQ(scaled.GetArray().Size(), 3);
  EXPECT_EQ(scaled.GetArray()[0].GetScalar(), 2.0f);
  EXPECT_TRUE(scaled.GetArray()[1].IsNilOrEmpty());
  EXPECT_TRUE(scaled.GetArray()[2].IsNilOrEmpty());
}

// --- placement -----------------------------------------------------------------------------------

TEST_F(ObjectCommandsTest, HeadingReadsInDegreesFromZeroTo360AndSetDirStandsTheObjectUp) {
  const Ref<EntityAI> car = NewEntity("car", {10, 20, 30});
  struct Case {
    Vector3 direction;
    float degrees;
  };
  const Case cases[] = {{{0, 0, 1}, 0.0f}, {{1, 0, 0}, 90.0f}, {{0, 0, -1}, 180.0f}, {{-1, 0, 0}, 270.0f}};
  for (const Case& c : cases) {
    car->SetFrameDirectionAndUp(c.direction, {0, 1, 0});
    EXPECT_NEAR(Number("getDir car"), c.degrees, 1e-3f);
    EXPECT_NEAR(Number("direction car"), c.degrees, 1e-3f);
  }
  // Tilted, then turned: upright with the new heading.
  car->SetFrameDirectionAndUp(Vector3{0, 0.5f, 1}.Normalized(), Vector3{0.3f, 1, -0.5f}.Normalized());
  Run("car setDir 90");
  EXPECT_NEAR(Number("getDir car"), 90.0f, 1e-3f);
  ExpectNearPoint(Triple("vectorUp car"), {0, 0, 1}, "vectorUp");
  ExpectNearPoint(Triple("vectorDir car"), {1, 0, 0}, "vectorDir");
}

TEST_F(ObjectCommandsTest, SetPosPutsAnEntityOverTheSurfaceAndLeavesItFallingFromAbove10Centimetres) {
  const Ref<EntityAI> crate = NewEntity("crate", {0, 0, 0});
  struct Case {
    const char* script;
    float height;
    bool landContactAfter;
  };
  const Case cases[] = {
      {"crate setPos [3, 4]", 0.0f, true},
      {"crate setPos [3, 4, 0.1]", 0.1f, true},
      {"crate setPos [3, 4, 5]", 5.0f, false},
  };
  for (const Case& c : cases) {
    crate->SetLandContact(true);
    Run(c.script);
    EXPECT_EQ(Error(), EvalOK) << c.script;
    ExpectNearPoint(Triple("getPos crate"), {3, 4, c.height}, c.script);
    EXPECT_EQ(crate->IsOnLand(), c.landContactAfter) << c.script;
    // The land-contact point stands on the surface at 3 + 4, raised by the height.
    const Vector3 contact = crate->GetVisualState().Transform().TransformPoint(crate->GetLandContactOffset());
    EXPECT_NEAR(contact.y, 7.0f + c.height, 1e-3f) << c.script;
  }
  // An object value reads as its position over the surface.
  const Ref<EntityAI> marker = NewEntity("marker", {0, 0, 0});
  Run("marker setPos getPos crate");
  ExpectNearPoint(Triple("getPos marker"), {3, 4, 5}, "setPos getPos");
}

// The visible position is the render state's, brought up to date first:
// a server draws nothing, so a stale copy from the entity's making would
// answer where it was made.
TEST_F(ObjectCommandsTest, TheVisiblePositionFollowsAMoveMadeAfterTheEntity) {
  const Ref<EntityAI> crate = NewEntity("crate", {0, 0, 0});
  Run("crate setPosASL [1, 2, 20]");
  ExpectNearPoint(Triple("visiblePositionASL crate"), {1, 2, 20}, "visiblePositionASL");
  ExpectNearPoint(Triple("visiblePosition crate"), Triple("getPos crate"), "visiblePosition");
}

TEST_F(ObjectCommandsTest, AslAndAtlTalkAboutTheLandContactPoint) {
  const Ref<EntityAI> crate = NewEntity("crate", {0, 0, 0});
  Run("crate setPosASL [1, 2, 20]");
  ExpectNearPoint(Triple("getPosASL crate"), {1, 2, 20}, "getPosASL");
  ExpectNearPoint(Triple("getPosATL crate"), {1, 2, 17}, "getPosATL");
  Run("crate setPosATL [1, 2, 4]");
  ExpectNearPoint(Triple("getPosASL crate"), {1, 2, 7}, "after setPosATL");
  ExpectNearPoint(Triple("ASLToATL [1, 2, 10]"), {1, 2, 7}, "ASLToATL");
  ExpectNearPoint(Triple("ATLToASL [1, 2, 10]"), {1, 2, 13}, "ATLToASL");
  for (const char* script : {"ASLToATL [1, 2]", "ATLToASL [1, 2]"}) {
    EXPECT_TRUE(Run(script).IsNilOrEmpty()) << script;
    EXPECT_EQ(Error(), EvalDim) << script;
  }
}

// Others aim at the model's aiming centre, turned and carried with the
// object: the "zamerny" memory point, else the middle of the geometry; an
// object without a model at where it stands.
TEST_F(ObjectCommandsTest, AimPositionIsTheModelsAimingCentreInTheWorld) {
  Matrix4 eastward = kIdentityMatrix4;
  eastward.orientation.SetDirectionAndUp({1, 0, 0}, {0, 1, 0});
  eastward.position = {10, 5, 20};
  const Ref<EntityAI> box = NewEntity("box", {0, 0, 0});
  box->SetTransform(eastward);
  // The model is centred on its bounds, which the geometry fills.
  ExpectNearPoint(Triple("aimPos box"), {10, 20, 5}, "middle of the geometry");

  const std::string json =
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,0,-1],"max":[1,2,1]}]},)"
      R"({"resolution":"geometry","boxes":[{"min":[-1,0,-1],"max":[1,2,1],"selection":"component01"}]},)"
      R"({"resolution":"memory","points":{"zamerny":[0.5,1.5,0.25]}}]})";
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(json, "structures\\aimed.p3d", error);
  ASSERT_NE(model, nullptr) << error;
  const Ref<EntityAI> aimed(new EntityAI(model.Get(), type_.Get(), CreationRecord{}));
  aimed->SetTransform(eastward);
  Hold("aimed", aimed.Get());
  // Facing east, the model's forward 0.25 adds to x and its right 0.5 takes
  // from north; the point lies half a metre above the bounds' centre.
  ExpectNearPoint(Triple("aimPos aimed"), {10.25f, 19.5f, 5.5f}, "memory point");

  const Ref<EntityAI> bare = NewEntity("bare", {3, 4, 5}, false);
  ExpectNearPoint(Triple("aimPos bare"), {3, 5, 4}, "no model");
  ExpectNearPoint(Triple("aimPos objNull"), {0, 0, 0}, "null");
}

TEST_F(ObjectCommandsTest, RoadsAreTurnedButNeverMoved) {
  const Ref<Object> road = NewObject("road", {5, 0, 5});
  road->SetKind(ObjectKind::Road);
  Run("road setPos [50, 50]");
  Run("road setPosASL [50, 50, 3]");
  EXPECT_EQ(Error(), EvalOK);
  ExpectNearPoint(road->GetVisualState().Position(), {5, 0, 5}, "not moved");
  Run("road setDir 180");
  EXPECT_NEAR(Number("getDir road"), 180.0f, 1e-3f);
  // A plain object of another kind moves with its model's lowest point on the surface.
  const Ref<Object> tree = NewObject("tree", {0, 0, 0});
  Run("tree setPos [1, 1, 2]");
  // The origin goes to the height over the surface plus the model's lowest height.
  EXPECT_NEAR(tree->GetVisualState().Position().y, 2.0f + 2.0f + model_->LevelShape(0)->BoxMinimum().y, 1e-3f);
  EXPECT_NEAR(Number("(getPos tree) select 2"), 2.0f, 1e-3f);
}

TEST_F(ObjectCommandsTest, VectorSettersKeepOneVectorAndRefuseParallelOnes) {
  const Ref<EntityAI> car = NewEntity("car", {0, 0, 0});
  Run("car setVectorDir [0, 0, 1]");
  ExpectNearPoint(Triple("vectorDir car"), {0, 1, 0}, "straight up changes nothing");
  Run("car setVectorDir [1, 0, 0]");
  ExpectNearPoint(Triple("vectorDir car"), {1, 0, 0}, "turned east");
  ExpectNearPoint(Triple("vectorUp car"), {0, 0, 1}, "still upright");
  Run("car setVectorDirAndUp [[0, 1, 0], [0, 0, 1]]");
  ExpectNearPoint(Triple("vectorDir car"), {0, 1, 0}, "direction kept");
  Run("car setVectorUp [1, 0, 1]");
  const Vector3 up = Triple("vectorUp car");
  EXPECT_NEAR(up.x, up.z, 1e-3f);
  Run("car setVectorDirAndUp [[0, 1, 0]]");
  EXPECT_EQ(Error(), EvalDim);
}

TEST_F(ObjectCommandsTest, VelocitiesReadAndSetInScriptOrder) {
  const Ref<EntityAI> car = NewEntity("car", {0, 0, 0});
  Run("car setVelocity [1, 2]");
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_NE(ErrorText().find('2'), std::string::npos);
  Run("car setVelocity [1, 2, 3]");
  ExpectNearPoint(car->CurrentState().Speed(), {1, 3, 2}, "engine order");
  ExpectNearPoint(Triple("velocity car"), {1, 2, 3}, "script order");
  // Reversing at 2 m/s.
  car->CurrentState().SetModelSpeed({0, 0, -2});
  EXPECT_NEAR(Number("speed car"), -7.2f, 1e-4f);
  ExpectNearPoint(Triple("velocityModelSpace car"), {0, -2, 0}, "model space");
  const Ref<Object> tree = NewObject("tree", {0, 0, 0});
  EXPECT_EQ(Number("speed tree"), 0.0f);
  ExpectNearPoint(Triple("velocity objNull"), {0, 0, 0}, "null object");
}

TEST_F(ObjectCommandsTest, VelocityTransformationBlendsBothStatesAtT) {
  const Ref<EntityAI> car = NewEntity("car", {0, 0, 0});
  Run("car setVelocityTransformation [[0, 0, 10], [10, 20, 30], [0, 0, 0], [2, 4, 6], "
      "[0, 1, 0], [0, 1, 0], [0, 0, 1], [0, 0, 1], 0.5]");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  ExpectNearPoint(Triple("getPosASL car"), {5, 10, 20}, "half way");
  ExpectNearPoint(Triple("velocity car"), {1, 2, 3}, "mean velocity");
  // Inner arrays of another size change nothing and say nothing.
  Run("car setVelocityTransformation [[0, 0], [10, 20, 30], [0, 0, 0], [2, 4, 6], "
      "[0, 1, 0], [0, 1, 0], [0, 0, 1], [0, 0, 1], 1]");
  EXPECT_EQ(Error(), EvalOK);
  ExpectNearPoint(Triple("getPosASL car"), {5, 10, 20}, "unchanged");
  Run("car setVelocityTransformation [1, 2]");
  EXPECT_EQ(Error(), EvalDim);
}

TEST_F(ObjectCommandsTest, NonFiniteNumbersChangeNothingAndFarPositionsAreHeldInsideTheWorld) {
  const Ref<EntityAI> crate = NewEntity("crate", {1, 1, 1});
  Hold("inf", GameValue(std::numeric_limits<float>::infinity()));
  Hold("nan", GameValue(std::numeric_limits<float>::quiet_NaN()));
  const Matrix4 before = crate->GetVisualState().Transform();
  const char* const scripts[] = {
      "crate setPos [nan, 1]",        "crate setPosASL [1, inf, 1]",   "crate setPosATL [1, 1, nan]",
      "crate setDir inf",             "crate setVectorDir [nan, 1, 0]", "crate setVectorUp [0, inf, 1]",
      "crate setVelocity [nan, 0, 0]", "crate setDamage nan",
  };
  for (const char* script : scripts) {
    Run(script);
    EXPECT_EQ(Error(), EvalGen) << script;
    EXPECT_TRUE(crate->GetVisualState().Transform() == before) << script;
  }
  EXPECT_EQ(crate->GetDamage(), 0.0f);
  ExpectNearPoint(crate->CurrentState().Speed(), {0, 0, 0}, "speed");
  // Without a landscape the world is a square a million metres each way.
  Run("crate setPosASL [1e9, -1e9, 5]");
  const Vector3 p = crate->GetVisualState().Position();
  EXPECT_EQ(p.x, 1.0e6f);
  EXPECT_EQ(p.z, -1.0e6f);
}

// --- geometry ------------------------------------------------------------------------------------

TEST_F(ObjectCommandsTest, DistancesAndModelSpace) {
  surface_.slope = 0.0f;
  surface_.base = 2.0f;
  // Standing on the surface: its land-contact point one metre below the origin.
  const Ref<EntityAI> crate = NewEntity("crate", {10, 3, 20});
  crate->SetFrameDirectionAndUp({1, 0, 0}, {0, 1, 0});
  struct Case {
    const char* script;
    float distance;
  };
  const Case cases[] = {
      {"[0, 0] distance [3, 4]", 5.0f},
      {"crate distance objNull", 1e10f},
      {"objNull distance [1, 2]", 1e10f},
      {"crate distance [10, 24, 1]", 4.0f},
      {"crate distance crate", 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(Number(c.script), c.distance) << c.script;
  ExpectNearPoint(Triple("crate worldToModel (crate modelToWorld [0, 0, 0])"), {0, 0, 0}, "own position");
  ExpectNearPoint(Triple("getPos crate"), {10, 20, 0}, "standing");
  ExpectNearPoint(Triple("crate modelToWorld [0, 0, 0]"), {10, 20, 1}, "origin");
  // Facing east: the model's forward axis is the world's east.
  ExpectNearPoint(Triple("crate modelToWorld [0, 1, 0]"), {11, 20, 1}, "forward");
  ExpectNearPoint(Triple("boundingCenter crate"), {model_->boundingCenter.x, model_->boundingCenter.z,
                                              model_->boundingCenter.y}, "centre");
  crate->SetLandContact(true);
  EXPECT_EQ(Text("isTouchingGround crate"), "true");
  EXPECT_EQ(Text("isTouchingGround objNull"), "false");
}

// --- state and identity --------------------------------------------------------------------------

TEST_F(ObjectCommandsTest, DamageIsReadCappedAndSetOnlyOnTheServer) {
  const Ref<EntityAI> car = NewEntity("car", {0, 0, 0});
  Run("car setDamage 1.3");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_NEAR(car->GetDamage(), 1.3f, 1e-6f);
  EXPECT_EQ(Number("damage car"), 1.0f);
  EXPECT_EQ(Number("getDammage car"), 1.0f);
  EXPECT_EQ(Text("alive car"), "false");
  EXPECT_EQ(Text("alive objNull"), "false");
  EXPECT_EQ(Number("damage objNull"), 0.0f);

  const Ref<EntityAI> other = NewEntity("other", {0, 0, 0});
  NotTheServer client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  for (const char* script : {"other setDamage 0.5", "other setDammage 0.5"}) {
    EXPECT_EQ(Text(script), "error " + std::to_string(EvalAccess)) << script;
    EXPECT_NE(ErrorText().find("setDamage"), std::string::npos) << ErrorText();
  }
  InstallWorldNetwork(previous);
  EXPECT_EQ(other->GetDamage(), 0.0f);
  Run("other allowDamage false");
  EXPECT_FALSE(other->AllowDamage());
}

TEST_F(ObjectCommandsTest, ObjectIdentityTreatsNullAsDifferentFromEverything) {
  const Ref<EntityAI> car = NewEntity("car", {0, 0, 0});
  const Ref<EntityAI> other = NewEntity("other", {0, 0, 0});
  Hold("sameCar", car.Get());
  struct Case {
    const char* script;
    const char* answer;
  };
  const Case cases[] = {
      {"objNull == objNull", "false"}, {"objNull != objNull", "true"}, {"isNull objNull", "true"},
      {"car == sameCar", "true"},      {"car != sameCar", "false"},    {"car == other", "false"},
      {"car == objNull", "false"},     {"isNull car", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  Hold("gone", NewEntity("goneEntity", {0, 0, 0}).Get());
  // The entity made for "gone" has been released: its value reads as null.
  EXPECT_EQ(Text("isNull gone"), "true");
  EXPECT_EQ(Text("gone == gone"), "false");
}

TEST_F(ObjectCommandsTest, ManyObjectsComingAndGoingKeepOneValueEachAndGoneOnesReadNull) {
  // Enough objects for the value table to grow and sweep several times,
  // with addresses of released objects handed out again.
  std::vector<Ref<Object>> kept;
  std::vector<GameValue> keptValues;
  std::vector<GameValue> goneValues;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 700; ++i) {
      Ref<Object> object(new Object(model_.Get(), CreationRecord{}, true));
      GameValue value = GameValueFromWorldObject(object.Get());
      if (i % 2 == 0) {
        kept.push_back(object);
        keptValues.push_back(std::move(value));
      } else {
        goneValues.push_back(std::move(value));
      }
    }
  }
  for (size_t i = 0; i < kept.size(); ++i) {
    ASSERT_EQ(GameValueToWorldObject(keptValues[i]), kept[i].Get()) << i;
    ASSERT_EQ(GameValueToWorldObject(GameValueFromWorldObject(kept[i].Get())), kept[i].Get()) << i;
    ASSERT_TRUE(GameValueFromWorldObject(kept[i].Get()).IsEqualTo(keptValues[i])) << i;
  }
  for (const GameValue& value : goneValues) ASSERT_EQ(GameValueToWorldObject(value), nullptr);
}

TEST_F(ObjectCommandsTest, VariablesAreFoundByTheirLowerCaseNameWithTheDefaultWhereNone) {
  const Ref<EntityAI> car = NewEntity("car", {0, 0, 0});
  const Ref<Object> tree = NewObject("tree", {0, 0, 0});
  Run("car setVariable [\"Fuel\", 7]");
  struct Case {
    const char* script;
    const char* answer;
  };
  const Case cases[] = {
      {"car getVariable \"fuel\"", "7"},
      {"car getVariable \"FUEL\"", "7"},
      {"car getVariable [\"fUel\", 1]", "7"},
      {"car getVariable [\"other\", 1]", "1"},
      {"tree getVariable [\"fuel\", 5]", "5"},
      {"isNil {tree getVariable \"fuel\"}", "true"},
      {"isNil {objNull getVariable [\"fuel\", 5]}", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  EXPECT_TRUE(Run("tree getVariable [\"fuel\"]").IsNilOrEmpty());
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_NE(ErrorText().find('1'), std::string::npos);
}

TEST_F(ObjectCommandsTest, NamesAndStubs) {
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  const Ref<Object> tree = NewObject("tree", {0, 0, 0});
  const Ref<EntityAI> car = NewEntity("car", {0, 0, 0});
  EXPECT_EQ(Text("name tree"), "\"Error: No vehicle\"");
  EXPECT_EQ(Text("name objNull"), "\"Error: No vehicle\"");
  EXPECT_EQ(Text("name car"), "\"Error: No unit\"");
  EXPECT_TRUE(report.Contains(Slot::LstF, "WARNING: Function 'name' - "));
  EXPECT_TRUE(report.Contains(Slot::LstF, "has no unit"));
  EXPECT_TRUE(report.Contains(Slot::LstF, " - network id 0:0"));
  EXPECT_EQ(Text("0 preloadObject car"), "true");
  EXPECT_EQ(Text("100 preloadObject \"Car\""), "true");
  for (const char* script : {"car disableCollisionWith tree", "car enableCollisionWith tree"}) {
    Run(script);
    EXPECT_EQ(Error(), EvalAccess) << script;
    EXPECT_NE(ErrorText().find("is obsolete"), std::string::npos) << ErrorText();
  }
}

class ObjectClassesTest : public ObjectCommandsTest {
 protected:
  void SetUp() override {
    ObjectCommandsTest::SetUp();
    const std::string tree =
        "class CfgVehicles {\n"
        "  class AllVehicles {};\n"
        "  class Car : AllVehicles {\n"
        "    armor = 10;\n"
        "    class HitPoints { class HitEngine { armor = 1; material = 0; name = \"engine\"; passThrough = 1; }; };\n"
        "  };\n"
        "  class Truck : Car {};\n"
        "  class House {};\n"
        "};\n"
        "class CfgAmmo {\n"
        "  class Default {};\n"
        "  class BulletBase : Default {};\n"
        "};\n";
    ASSERT_EQ(GlobalConfig().Parse(folder_.Write("config.cpp", tree).c_str()), LSOK);
  }
  void TearDown() override {
    // The released types the bank keeps hold entries of the tree.
    GVehicleTypeBank().ReleaseCache();
    GlobalConfig().Clear();
    ObjectCommandsTest::TearDown();
  }

  SharedFolder folder_;
};

TEST_F(ObjectClassesTest, IsKindOfWalksTheBasesOfTheFirstSectionThatHasTheClass) {
  struct Case {
    const char* script;
    const char* answer;
  };
  const Case cases[] = {
      {"\"Truck\" isKindOf \"Car\"", "true"},
      {"\"truck\" isKindOf \"ALLVEHICLES\"", "true"},
      {"\"Truck\" isKindOf \"Truck\"", "true"},
      {"\"Truck\" isKindOf \"House\"", "false"},
      {"\"Car\" isKindOf \"Truck\"", "false"},
      {"\"BulletBase\" isKindOf \"Default\"", "true"},
      {"\"Nothing\" isKindOf \"Default\"", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;

  const Ref<EntityAIType> truck(new EntityAIType(GlobalConfig().FindEntry("CfgVehicles")->GetClassInterface()->FindEntry("Truck")));
  const Ref<EntityAI> entity(new EntityAI(model_.Get(), truck.Get(), CreationRecord{}));
  Hold("truck", entity.Get());
  EXPECT_EQ(Text("truck isKindOf \"Car\""), "true");
  EXPECT_EQ(Text("truck isKindOf \"House\""), "false");
  const Ref<Object> plain = NewObject("plain", {0, 0, 0});
  EXPECT_EQ(Text("plain isKindOf \"Car\""), "false");
  EXPECT_EQ(Text("typeOf plain"), "\"\"");
}

// An AI entity that counts its network updates and may be a person.
class CountingEntity final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return (person && kind == NetworkObjectKind::Person) || EntityAI::IsKindOf(kind);
  }
  void MarkNetworkDirty(int32_t updateClass) override { updates.push_back(updateClass); }
  void Destroy(Object* killer, float damage) override {
    killers.push_back(killer);
    EntityAI::Destroy(killer, damage);
  }

  // A vehicle that a broken engine (its first hit point) destroys.
  bool IsDestroyed() const override {
    return EntityAI::IsDestroyed() || (engineKills && !HitPoints().Empty() && GetHitValue(0) >= 1.0f);
  }

  bool person = false;
  bool engineKills = false;
  std::vector<int32_t> updates;
  std::vector<Object*> killers;
};

class RecordingBody final : public zrn::PhysicsController {
 public:
  void ApplyImpulse(const Vector3& impulse, bool wake) override {
    impulses.push_back(impulse);
    woken = wake;
  }
  std::vector<Vector3> impulses;
  bool woken = false;
};

// Two texture and two material slots on every entity; the mesh is there.
class FixtureSlotsAndMesh final : public ScriptObjectSlots, public ScriptNavigationMesh, public ScriptAnimationSources,
                                  public ScriptCrewSeats {
 public:
  FixtureSlotsAndMesh()
      : previousSlots_(InstallScriptObjectSlots(this)),
        previousMesh_(InstallScriptNavigationMesh(this)),
        previousSources_(InstallScriptAnimationSources(this)),
        previousSeats_(InstallScriptCrewSeats(this)) {}
  ~FixtureSlotsAndMesh() override {
    InstallScriptObjectSlots(previousSlots_);
    InstallScriptNavigationMesh(previousMesh_);
    InstallScriptAnimationSources(previousSources_);
    InstallScriptCrewSeats(previousSeats_);
  }

  int32_t TextureSlots(const EntityAI&) override { return 2; }
  int32_t MaterialSlots(const EntityAI&) override { return 2; }
  void SetTexture(EntityAI&, int32_t index, const RString& name) override {
    textures.push_back(std::to_string(index) + " " + name.CStr());
  }
  void SetMaterial(EntityAI&, int32_t index, const RString& name) override {
    materials.push_back(std::to_string(index) + " " + name.CStr());
  }
  bool Present() override { return true; }
  void OnDoorAnimation(const Vector3&, int32_t animation, Entity&) override { doors.push_back(animation); }
  void UpdateAround(Object& object) override { moved.push_back(&object); }
  void SetPhase(Entity&, const RString& name, float phase) override { phases.emplace_back(name.CStr(), phase); }
  float Phase(const Entity&, const RString& name) override { return phases.empty() ? 0.0f : phases.back().second; }
  int32_t ModelAnimation(const Entity&, const RString& name) override { return 3; }
  Object* VehicleOf(Object& person) override { return &person == seated ? vehicle : nullptr; }
  void GetOut(Object& from, Object& person, const Matrix4& transform) override {
    seated = nullptr;
    outAt = transform.position;
  }

  std::vector<std::string> textures;
  std::vector<std::string> materials;
  std::vector<int32_t> doors;
  std::vector<Object*> moved;
  std::vector<std::pair<std::string, float>> phases;
  Object* seated = nullptr;
  Object* vehicle = nullptr;
  Vector3 outAt;

 private:
  ScriptObjectSlots* previousSlots_;
  ScriptNavigationMesh* previousMesh_;
  ScriptAnimationSources* previousSources_;
  ScriptCrewSeats* previousSeats_;
};

class ObjectSeamsTest : public ObjectCommandsTest {
 protected:
  Ref<CountingEntity> NewCounting(const char* name) {
    Ref<CountingEntity> entity(new CountingEntity(model_.Get(), type_.Get(), CreationRecord{}));
    Hold(name, entity.Get());
    return entity;
  }

  FixtureSlotsAndMesh seams_;
};

TEST_F(ObjectSeamsTest, TexturesAndMaterialsReplaceSlotsInRangeAndAlwaysMarkTheUpdate) {
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  const Ref<CountingEntity> car = NewCounting("car");
  struct Case {
    const char* script;
    const char* texture;
  };
  const Case cases[] = {
      {"car setObjectTexture [1, \"#(argb,8,8,3)color(1,0,0,1)\"]", "1 #(argb,8,8,3)color(1,0,0,1)"},
      {"car setObjectTexture [5, \"paint.paa\"]", nullptr},
      {"car setObjectTexture [-1, \"paint.paa\"]", nullptr},
  };
  for (const Case& c : cases) {
    seams_.textures.clear();
    car->updates.clear();
    Run(c.script);
    EXPECT_EQ(Error(), EvalOK) << c.script;
    EXPECT_EQ(seams_.textures.size(), c.texture != nullptr ? 1u : 0u) << c.script;
    if (c.texture != nullptr && !seams_.textures.empty()) {
      EXPECT_EQ(seams_.textures[0], c.texture);
    }
    EXPECT_EQ(car->updates, std::vector<int32_t>{0}) << c.script;
  }
  // Names a script gives never leave the data.
  seams_.textures.clear();
  for (const char* script : {"car setObjectTexture [0, \"..\\..\\secret.paa\"]",
                             "car setObjectTexture [0, \"/etc/passwd\"]", "car setObjectTexture [0, \"c:\\x.paa\"]"}) {
    Run(script);
    EXPECT_EQ(Error(), EvalOK) << script;
  }
  EXPECT_TRUE(seams_.textures.empty());
  EXPECT_EQ(report.Texts(Slot::LstF).size() >= 3u, true);
  EXPECT_TRUE(report.Contains(Slot::LstF, "outside the data"));
  Run("car setObjectMaterial [1, \"\"]");
  EXPECT_EQ(seams_.materials, std::vector<std::string>{"1 "});
  // The operand is checked before the object is looked at.
  Run("objNull setObjectTexture [1]");
  EXPECT_EQ(Error(), EvalDim);
  Run("objNull setObjectMaterial [\"a\", 1]");
  EXPECT_EQ(Error(), EvalType);
}

TEST_F(ObjectSeamsTest, DoorAnimationsTellTheNavigationMeshAndOthersDoNot) {
  const Ref<CountingEntity> house = NewCounting("house");
  Run("house animate [\"Door_1_rot\", 1]");
  Run("house animate [\"VrataLeva\", 0.5]");
  Run("house animate [\"lamp_on\", 1]");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_EQ(seams_.doors, (std::vector<int32_t>{3, 3}));
  ASSERT_EQ(seams_.phases.size(), 3u);
  EXPECT_EQ(seams_.phases[2].first, "lamp_on");
  EXPECT_EQ(Number("house animationPhase \"lamp_on\""), 1.0f);
  Run("house animate [\"door\"]");
  EXPECT_EQ(Error(), EvalDim);
}

// The driver's brain commands the car; the passenger has one of its own.
class SeatedBrains final : public WorldBrains {
 public:
  SeatedBrains(Entity& driver, Entity& car, Entity& passenger)
      : driver_(driver), car_(car), passenger_(passenger), previous_(InstallWorldBrains(this)) {}
  ~SeatedBrains() override { InstallWorldBrains(previous_); }
  SeatedBrains(const SeatedBrains&) = delete;
  SeatedBrains& operator=(const SeatedBrains&) = delete;
  AIBrain* OwnBrain(const Entity& entity) override {
    if (&entity == &driver_ || &entity == &car_) return Brain(1);
    return &entity == &passenger_ ? Brain(2) : nullptr;
  }
  Entity* BrainPerson(const AIBrain& brain) override {
    if (&brain == Brain(1)) return &driver_;
    return &brain == Brain(2) ? &passenger_ : nullptr;
  }

 private:
  static AIBrain* Brain(uintptr_t tag) { return reinterpret_cast<AIBrain*>(tag); }
  Entity& driver_;
  Entity& car_;
  Entity& passenger_;
  WorldBrains* const previous_;
};

// Taken out, a seated person stands still; the camera on its vehicle's
// unit (the driver commands the car) follows the driver, not a passenger.
TEST_F(ObjectSeamsTest, MovingASeatedPersonTakesItOutStandingStill) {
  const Ref<CountingEntity> driver = NewCounting("driver");
  const Ref<CountingEntity> passenger = NewCounting("passenger");
  const Ref<CountingEntity> car = NewCounting("car");
  driver->person = true;
  passenger->person = true;
  World world(nullptr, false);
  const SeatedBrains brains(*driver, *car, *passenger);
  world.SwitchCameraTo(car.Get(), WorldCameraType::kExternal, false);

  seams_.seated = passenger.Get();
  seams_.vehicle = car.Get();
  Run("passenger setPosASL [1, 2, 3]");
  EXPECT_EQ(seams_.seated, nullptr);
  EXPECT_EQ(world.GetCameraOn(), car.Get());

  seams_.seated = driver.Get();
  driver->SetSpeed({3, 0, 4});
  Run("driver setPosASL [10, 20, 30]");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_EQ(seams_.seated, nullptr);
  EXPECT_EQ(seams_.outAt.x, 10.0f);
  EXPECT_EQ(seams_.outAt.z, 20.0f);
  ExpectNearPoint(driver->CurrentState().Speed(), {0, 0, 0}, "standing still");
  EXPECT_EQ(world.GetCameraOn(), driver.Get());
  EXPECT_EQ(world.CurrentCameraType(), WorldCameraType::kExternal);
}

// What a script's moves and turns tell beside the transform, in order.
class RecordingMoveNotices final : public ScriptMoveNotices {
 public:
  RecordingMoveNotices() : previous_(InstallScriptMoveNotices(this)) {}
  ~RecordingMoveNotices() override { InstallScriptMoveNotices(previous_); }
  RecordingMoveNotices(const RecordingMoveNotices&) = delete;
  RecordingMoveNotices& operator=(const RecordingMoveNotices&) = delete;

  void StampPlacementTime(EntityAI&) override { told.emplace_back("stamp"); }
  bool MayFall(const EntityAI&) const override { return mayFall; }
  void SetTimeStamp(Object&, float seconds) override { told.push_back("grace " + std::to_string(int(seconds))); }
  void ExtendTimeMark(Object&, float seconds) override { told.push_back("mark " + std::to_string(int(seconds))); }
  void ForgetObject(Object&) override { told.emplace_back("shadows"); }
  void SetGroundLocation(EntityAI&, const Matrix4& transform) override {
    told.push_back("ground " + std::to_string(int(std::lround(transform.position.x))));
  }

  std::vector<std::string> told;
  bool mayFall = true;

 private:
  ScriptMoveNotices* const previous_;
};

TEST_F(ObjectSeamsTest, MovesTellThePlacementStampTheLandingGraceTheShadowsAndTheGround) {
  RecordingMoveNotices notices;
  const Ref<CountingEntity> box = NewCounting("box");
  const Ref<CountingEntity> man = NewCounting("man");
  man->person = true;
  const Ref<Object> tree = NewObject("tree", {0, 0, 0});
  using Told = std::vector<std::string>;
  struct Case {
    const char* script;
    Told told;
  };
  const Case cases[] = {
      {"box setPos [3, 4]", {"ground 3", "shadows"}},
      {"box setPos [3, 4, 0.1]", {"ground 3", "shadows"}},
      {"box setPos [3, 4, 5]", {"stamp", "ground 3", "shadows"}},
      {"box setPosASL [1, 2, 20]", {"stamp", "shadows"}},
      {"box setPosATL [1, 2, 4]", {"stamp", "shadows"}},
      {"box setVectorDir [1, 0, 0]", {"stamp"}},
      // Parallel to the up vector, then to the direction (east): no turn.
      {"box setVectorDir [0, 0, 1]", {}},
      {"box setVectorUp [1, 0, 0]", {}},
      {"box setVectorDirAndUp [[0, 1, 0], [0, 0, 1]]", {"stamp"}},
      {"box setVelocity [1, 2, 3]", {}},
      {"box setVelocityTransformation [[0,0,0],[2,2,2],[0,0,0],[1,1,1],[0,1,0],[0,1,0],[0,0,1],[0,0,1],0.5]",
       {"shadows", "stamp"}},
      {"man setPos [7, 4]", {"ground 7", "grace 5", "shadows"}},
      {"man setVelocity [1, 2, 3]", {"mark 1"}},
      {"tree setPos [3, 4]", {"shadows"}},
      {"tree setPosASL [1, 2, 3]", {"shadows"}},
  };
  for (const Case& c : cases) {
    notices.told.clear();
    Run(c.script);
    EXPECT_EQ(Error(), EvalOK) << c.script << ": " << ErrorText();
    EXPECT_EQ(notices.told, c.told) << c.script;
  }
  // A type that does not fall stays on the ground, unstamped, however high.
  notices.mayFall = false;
  notices.told.clear();
  box->SetLandContact(true);
  Run("box setPos [3, 4, 5]");
  EXPECT_EQ(notices.told, (Told{"ground 3", "shadows"}));
  EXPECT_TRUE(box->IsOnLand());
}

TEST_F(ObjectSeamsTest, TheNavigationMeshFollowsEntitiesPlacedAboveSeaLevelOrTurned) {
  const Ref<CountingEntity> box = NewCounting("box");
  const Ref<Object> tree = NewObject("tree", {0, 0, 0});
  for (const char* script : {"box setPosASL [1, 2, 3]", "box setPosATL [1, 2, 3]", "box setDir 45", "box setPos [1, 2]",
                             "tree setPosASL [1, 2, 3]", "tree setDir 45"}) {
    Run(script);
    EXPECT_EQ(Error(), EvalOK) << script;
  }
  EXPECT_EQ(seams_.moved, (std::vector<Object*>{box.Get(), box.Get(), box.Get()}));
}

TEST_F(ObjectSeamsTest, ImpulsesPushOnlyOnTheServerAndOnlyAWholeEntity) {
  const Ref<CountingEntity> crate = NewCounting("crate");
  auto body = std::make_unique<RecordingBody>();
  RecordingBody& recorded = *body;
  crate->SetPhysicsController(std::move(body));
  EXPECT_EQ(Text("crate applyImpulse [0, 0, 0]"), "false");
  EXPECT_EQ(Text("crate applyImpulse [0, 5]"), "error " + std::to_string(EvalDim));
  EXPECT_EQ(Text("objNull applyImpulse [0, 5, 0]"), "false");
  EXPECT_TRUE(recorded.impulses.empty());
  EXPECT_EQ(Text("crate applyImpulse [0, 5, 0]"), "true");
  ASSERT_EQ(recorded.impulses.size(), 1u);
  // Not swapped: the second number is up.
  ExpectNearPoint(recorded.impulses[0], {0, 5, 0}, "upwards");
  EXPECT_TRUE(recorded.woken);
  EXPECT_NE(crate->EventMask() & 0x4000u, 0u);

  NotTheServer client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  EXPECT_EQ(Text("crate applyImpulse [0, 5, 0]"), "error " + std::to_string(EvalAccess));
  EXPECT_NE(ErrorText().find("applyImpulse"), std::string::npos);
  InstallWorldNetwork(previous);
  EXPECT_EQ(recorded.impulses.size(), 1u);
}

TEST_F(ObjectCommandsTest, CollisionBoxAnswersTrueOnEveryOperandError) {
  struct Case {
    const char* script;
    EvalError error;
  };
  const Case cases[] = {
      {"collisionBox [[0, 0, 0], [1, 1, 1]]", EvalDim},
      {"collisionBox [[0, 0, 0], [1, 1, 1], 0, [], 5]", EvalDim},
      {"collisionBox [[0, 0, 0], [1, 1, 1], \"north\"]", EvalType},
      {"collisionBox [[0, 0, 0], [1, 1, 1], [[0, 1, 0]]]", EvalDim},
      {"collisionBox [[0, 0, 0], [1, 1, 1], 0, [1]]", EvalType},
      {"collisionBox [\"here\", [1, 1, 1], 0]", EvalType},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << c.script;
  }
  // Without a landscape nothing is there to meet.
  EXPECT_EQ(Text("collisionBox [[0, 0, 0], [1, 1, 1], 45, objNull]"), "false");
}

TEST_F(ObjectCommandsTest, SelectionPositionsComeFromTheFirstLevelThatHasThePoint) {
  const std::string json =
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,0,-1],"max":[1,2,1]}]},)"
      R"({"resolution":"memory","points":{"both":[0.5,1,0.5],"memoryOnly":[0.25,0.5,0]}},)"
      R"({"resolution":"geometry","boxes":[{"min":[-1,0,-1],"max":[1,2,1],"selection":["both","geometryOnly"]}]}]})";
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(json, "structures\\marked.p3d", error);
  ASSERT_NE(model, nullptr) << error;
  const Ref<Object> marked(new Object(model.Get(), CreationRecord{}, true));
  Hold("marked", marked.Get());
  const Shape& memory = *model->LevelShape(model->memoryLevel);
  const Shape& geometry = *model->LevelShape(model->geometryLevel);
  const auto pointOf = [](const Shape& level, const char* name) {
    const Vector3 p = level.Data()->positions[level.PointIndex(name)];
    return Vector3{p.x, p.z, p.y};
  };
  ExpectNearPoint(Triple("marked selectionPosition \"BOTH\""), pointOf(memory, "both"), "memory first");
  ExpectNearPoint(Triple("marked selectionPosition \"memoryOnly\""), pointOf(memory, "memoryOnly"), "memory");
  ExpectNearPoint(Triple("marked selectionPosition \"geometryOnly\""), pointOf(geometry, "geometryOnly"),
                  "geometry only");
  ExpectNearPoint(Triple("marked selectionPosition \"nowhere\""), {0, 0, 0}, "none");
  const GameValue box = Run("boundingBox marked");
  ASSERT_EQ(box.GetArray().Size(), 2);
  EXPECT_NEAR(ArrayNumber(box.GetArray()[1], 2) - ArrayNumber(box.GetArray()[0], 2), 2.0f, 1e-3f);
  EXPECT_EQ(Text("marked selectionProxy \"nowhere\""), "[]");
}

// A proxy is listed for a selection's point only when the proxy's own
// selection is that one point: the model's proxy triangle (three points)
// never is; linked to a named point it is, placed by the object's turn.
TEST_F(ObjectCommandsTest, SelectionProxiesAreTheOnePointProxiesOfTheSelectionInWorldSpace) {
  const std::string json =
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,0,-1],"max":[1,2,1]}]},)"
      R"({"resolution":"memory","points":{"seat":[0.5,1,0.25],"spare":[0,0,0]},)"
      R"("proxies":[{"name":"structures\\crate.p3d","id":3,"position":[0.5,1,0.25],"direction":[0,0,1],"up":[0,1,0]}]}]})";
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(json, "structures\\seated.p3d", error);
  ASSERT_NE(model, nullptr) << error;
  Shape& memory = *model->LevelShape(model->memoryLevel);
  ASSERT_EQ(memory.proxies.Size(), 1);
  const Ref<Object> seated(new Object(model.Get(), CreationRecord{}, true));
  // Turned to face east, at (100, 5, 200).
  Matrix4 transform = kIdentityMatrix4;
  transform.orientation.SetDirectionAndUp({1, 0, 0}, {0, 1, 0});
  transform.position = {100, 5, 200};
  seated->SetTransform(transform);
  Hold("seated", seated.Get());

  EXPECT_EQ(Text("seated selectionProxy \"seat\""), "[]");
  EXPECT_EQ(Text("seated selectionProxy \"proxy:structures\\crate.p3d.03\""), "[]");

  memory.proxies[0]->selection = memory.FindNamedSel("seat");
  const GameValue found = Run("seated selectionProxy \"SEAT\"");
  ASSERT_EQ(found.GetArray().Size(), 1) << found.GetText().CStr();
  const GameArrayType& entry = found.GetArray()[0].GetArray();
  ASSERT_EQ(entry.Size(), 5);
  EXPECT_STREQ(entry[0].GetString().CStr(), "structures\\crate.p3d");
  EXPECT_EQ(entry[1].GetScalar(), 3.0f);
  // The proxy's point (0.5, 1, 0.25) of the model turned east: x gains the
  // model's forward 0.25, north loses its side 0.5; [x, north, height].
  const Vector3 expectedAt = transform.TransformPoint(memory.proxies[0]->transform.position);
  ExpectNearPoint({ArrayNumber(entry[2], 0), ArrayNumber(entry[2], 1), ArrayNumber(entry[2], 2)},
                  {expectedAt.x, expectedAt.z, expectedAt.y}, "position");
  ExpectNearPoint({ArrayNumber(entry[3], 0), ArrayNumber(entry[3], 1), ArrayNumber(entry[3], 2)}, {1, 0, 0},
                  "direction");
  ExpectNearPoint({ArrayNumber(entry[4], 0), ArrayNumber(entry[4], 1), ArrayNumber(entry[4], 2)}, {0, 0, 1},
                  "up");
  EXPECT_EQ(Text("seated selectionProxy \"spare\""), "[]");
}

TEST_F(ObjectClassesTest, ABrokenEngineDestroysTheVehicleOnceAsItsOwnKiller) {
  const Ref<EntityAIType> type(new EntityAIType(GlobalConfig().FindEntry("CfgVehicles")->GetClassInterface()->FindEntry("Car")));
  const Ref<CountingEntity> car(new CountingEntity(model_.Get(), type.Get(), CreationRecord{}));
  Hold("car", car.Get());
  car->engineKills = true;
  ASSERT_EQ(car->HitPoints().Size(), 1);
  Run("car setHitPointDamage [\"hitENGINE\", 0.5]");
  EXPECT_NEAR(Number("car getHitPointDamage \"HitEngine\""), 0.5f, 1e-6f);
  EXPECT_TRUE(car->killers.empty());
  Run("car setHitPointDamage [\"HitEngine\", 1]");
  Run("car setHitPointDamage [\"HitEngine\", 3]");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_EQ(car->killers, std::vector<Object*>{car.Get()});
  EXPECT_EQ(car->GetHitValue(0), 1.0f);
  EXPECT_TRUE(Run("car getHitPointDamage \"wheel\"").IsNilOrEmpty());
  Run("car setHitPointDamage [\"engine\"]");
  EXPECT_EQ(Error(), EvalDim);
}

TEST_F(ObjectCommandsTest, TheMissionStartGetsTheSameValuesScriptsDo) {
  const MissionObjectValues values;
  const Ref<EntityAI> crate = NewEntity("crate", {4, 7, 3});
  Hold("fromMission", TheWorldMissionEntities().ObjectValue(crate.Get()));
  EXPECT_EQ(Text("fromMission == crate"), "true");
  EXPECT_EQ(Text("isNull fromMission"), "false");
  Hold("nullFromMission", TheWorldMissionEntities().ObjectValue(nullptr));
  EXPECT_EQ(Text("isNull nullFromMission"), "true");
}

// The heights over a real Landscape: its terrain rises a metre per metre
// east from 10 m, in cells of 2 m.
class LandscapeObjectCommandsTest : public ObjectCommandsTest {
 protected:
  void SetUp() override {
    ObjectCommandsTest::SetUp();
    landscape_ = CreateLandscape(nullptr, nullptr);
    constexpr int kSide = 16;
    ASSERT_TRUE(landscape_->SetDimensions(kSide, kSide, kSide, kSide, 2.0f));
    for (int z = 0; z < kSide; ++z) {
      for (int x = 0; x < kSide; ++x) landscape_->GetScenery().SetHeight(x, z, 10.0f + 2.0f * x);
    }
  }
  void TearDown() override {
    zrn::ForgetWorld(landscape_.get());
    landscape_.reset();
    ObjectCommandsTest::TearDown();
  }

  // Replaces the fixture's plane: heights come from the Landscape.
  LandscapeScriptHeights heights_;
  LandscapeHandle landscape_;
};

TEST_F(LandscapeObjectCommandsTest, HeightsComeFromTheLandscapesTerrain) {
  ExpectNearPoint(Triple("ASLToATL [5, 5, 30]"), {5, 5, 15}, "terrain 15 m at x 5");
  ExpectNearPoint(Triple("ATLToASL [3, 1, 2]"), {3, 1, 15}, "terrain 13 m at x 3");
  const Ref<EntityAI> crate = NewEntity("crate", {0, 0, 0});
  Run("crate setPos [6, 6]");
  EXPECT_EQ(Error(), EvalOK);
  ExpectNearPoint(Triple("getPosATL crate"), {6, 6, 0}, "standing on the terrain");
  ExpectNearPoint(Triple("getPos crate"), {6, 6, 0}, "over the surface");
  EXPECT_NEAR(crate->GetVisualState().Transform().TransformPoint(crate->GetLandContactOffset()).y, 16.0f, 1e-3f);
}

}  // namespace
}  // namespace vorn::test
