// How an entity poses its model: bones composed from their animations and
// their parents, animated points, the bounding selection's animated
// bounds, the damage textures its hit points show and the ragdoll's bone
// transforms.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/animation_links.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_type.h"
#include "entities/entity_type_classes.h"
#include "models/animation_context.h"
#include "models/shape.h"
#include "modelanim/animation_holder.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "objects/engine_switches.h"
#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_skeleton_controller.h"
#include "src/physics/bullet_world.h"
#include "src/physics/ragdoll_def.h"
#include "tests/entities/type_model_fixtures.h"

namespace entities_test {
namespace {

// The vehicle with a memory selection "bound" of three points whose
// farthest lies 3 m from the origin.
constexpr const char* kBoundedModel = R"({
  "levels": [
    {"resolution": 1.0, "texture": "data\\body.pac", "boxes": [
      {"min": [-2, -0.5, -1], "max": [2, 0.5, 1], "selection": "body"}]},
    {"resolution": "hitpoints", "points": {"engine": [[1.5, 0, 0]], "wheel": [[0, 0, 1]]}},
    {"resolution": "geometry", "boxes": [{"min": [-2, -0.5, -1], "max": [2, 0.5, 1], "selection": "component01"}],
     "mass": 100.0},
    {"resolution": "memory", "points": {"bound": [[1, 0, 0], [-2, 1, 0], [0, 0, 3]], "empty_marker": [0, 0, 0]}}
  ]
})";

// The model names must match those the tests pass to EnterModel. A raw string takes a backslash as
// it stands, so test\bounded here equals "test\\bounded" in an ordinary literal. Bounded and
// Unbounded are given the same model text, which leaves the bounding entry as the difference the
// bounds tests measure. The animateTextures list pairs a selection with its period in seconds, and
// tex[] gives the textures for damage states 0, 1 and 2.
constexpr const char* kAnimatedTypesConfig = R"(class CfgNonAIVehicles {
  class Bounded { simulation = "alwayshide"; model = "test\bounded"; bounding = "bound"; };
  class Unbounded { simulation = "alwayshide"; model = "test\unbounded"; };
  class Damaged {
    simulation = "alwayshide"; model = "test\damaged";
    class Damage { tex[] = {"data\body", "data\body_damaged", "data\body_destroyed"}; };
    class HitPoints {
      class HitEngine { name = "engine"; armor = 1; material = -1; passThrough = 1; };
      class HitWheel { name = "wheel"; armor = 1; material = -1; passThrough = 1; };
    };
  };
  class Arm { simulation = "alwayshide"; model = "test\arm"; };
  class Flag { simulation = "alwayshide"; model = "test\flag"; animateTextures[] = {"body", 0.5, "cloth", 4}; };
};
class CfgVehicles {
  class ArmItem { scope = 2; simulation = "scripted"; model = "test\arm"; };
};)";

// The tests that bind a type from the config enter its model first, so that the model is there
// under its name when the type is bound.
class EntityAnimationTest : public TypeModelTest {
 protected:
  EntityAnimationTest() { UseConfig(kAnimatedTypesConfig); }
};

TEST_F(EntityAnimationTest, WithoutABoundingSelectionTheBoundsAreTheObjects) {
  EnterModel("test\\unbounded", kBoundedModel);
  ProbeEntity* const entity = MakeEntity(BoundType("Unbounded"));
  const Object& asObject = *entity;
  ObjectBox objectBox;
  // The qualified call bypasses the virtual override and gives the plain object's own box and
  // radius. It is taken before the controllers run, as the baseline that the entity's override
  // must reproduce.
  const float objectRadius = asObject.Object::GetAnimatedBoundingBox(0, objectBox, entity->CurrentState(), 0);
  entity->AnimateControllers(0.1f, 0);
  // A radius of 0 means that there are no animated bounds. The radius and box queries then fall
  // back to the object's own values.
  EXPECT_FLOAT_EQ(entity->AnimatedRadius(), 0.0f);
  EXPECT_FLOAT_EQ(entity->GetAnimatedRadius(0), entity->GetRadius());
  ObjectBox box;
  EXPECT_FLOAT_EQ(entity->GetAnimatedBoundingBox(0, box, entity->CurrentState(), 0), objectRadius);
  EXPECT_EQ(box, objectBox);
  // These start values are arbitrary but distinct, so any write to the centre or radius would
  // show. With animated bounds the same call moves the centre to the entity's position, as the
  // test of the unmoved points checks.
  Vector3 centre{1, 2, 3};
  float radius = 0.5f;
  entity->ExtendBoundingSphere(0, centre, radius, entity->CurrentState(), 1.0f);
  EXPECT_EQ(centre, (Vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(radius, 0.5f);
}

// A bounding selection without any source: the frame's step still follows
// the bounds, while a type with neither leaves them alone.
TEST_F(EntityAnimationTest, TheFramesStepFollowsTheBoundsOfATypeWithABoundingSelectionOnly) {
  EnterModel("test\\bounded", kBoundedModel);
  EnterModel("test\\unbounded", kBoundedModel);
  ProbeEntity* const bounded = MakeEntity(BoundType("Bounded"));
  ProbeEntity* const unbounded = MakeEntity(BoundType("Unbounded"));
  // Making the entity does not compute the bounds yet, so the later value can only come from the
  // simulated step.
  ASSERT_FLOAT_EQ(bounded->AnimatedRadius(), 0.0f);
  bounded->Simulate(0.1f, 0);
  unbounded->Simulate(0.1f, 0);
  // The limit of 1 holds wherever re-centring puts the origin: the points (-2, 1, 0) and (0, 0, 3)
  // lie about 3.74 m apart, so one of them is at least 1.87 m from any origin.
  EXPECT_GT(bounded->AnimatedRadius(), 1.0f);
  EXPECT_FLOAT_EQ(unbounded->AnimatedRadius(), 0.0f);
}

TEST_F(EntityAnimationTest, UnmovedPointsBoundFivePercentBeyondTheFarthestAndTwoAndAHalfPercentPerSide) {
  EnterModel("test\\bounded", kBoundedModel);
  ProbeEntity* const entity = MakeEntity(BoundType("Bounded"));
  entity->AnimateControllers(0.1f, 0);
  // The model is re-centred when built: the expectations follow its points.
  const LODShape& model = *entity->GetShape();
  const Shape& memory = *model.LevelShape(model.memoryLevel);
  // The selection holds vertex indices into the memory level's positions, not positions of its
  // own.
  const IndexSelection& points = memory.namedSelections[memory.FindNamedSel("bound")].Points().Indices();
  ASSERT_EQ(points.Size(), 3);
  // The box starts from the first point instead of from zero, because a zero start would pull the
  // origin into a box that need not contain it.
  Vector3 lowest = memory.Data()->positions[points[0]];
  Vector3 highest = lowest;
  float farthest = 0.0f;
  for (int32_t i = 0; i < points.Size(); ++i) {
    const Vector3 p = memory.Data()->positions[points[i]];
    lowest = Vector3{std::min(lowest.x, p.x), std::min(lowest.y, p.y), std::min(lowest.z, p.z)};
    highest = Vector3{std::max(highest.x, p.x), std::max(highest.y, p.y), std::max(highest.z, p.z)};
    farthest = std::max(farthest, p.Size());
  }
  // The radius is measured from the model's origin and not from the middle of the points. A
  // farthest point at 3 m would give 3.15 m.
  const float radius = 1.05f * farthest;
  EXPECT_NEAR(entity->AnimatedRadius(), radius, 1e-5f);
  // The points span 3 x 1 x 3 m.
  const Vector3 margin = (highest - lowest) * 0.025f;
  EXPECT_NEAR(margin.x, 0.075f, 1e-5f);
  EXPECT_NEAR(margin.y, 0.025f, 1e-5f);
  const Vector3 low = entity->AnimatedMinimum();
  const Vector3 high = entity->AnimatedMaximum();
  // The margin goes on both sides, so an axis grows by five percent in total: the 3 m span in x
  // becomes 3.15 m.
  EXPECT_NEAR((low - (lowest - margin)).Size(), 0.0f, 1e-5f);
  EXPECT_NEAR((high - (highest + margin)).Size(), 0.0f, 1e-5f);

  // The bounds that use them widen the object's.
  EXPECT_NEAR(entity->GetAnimatedRadius(0), std::max(entity->GetRadius(), radius), 1e-5f);
  ObjectBox box;
  entity->GetAnimatedBoundingBox(0, box, entity->CurrentState(), 0);
  // The bounding box joins the object's box with the animated one, so it can only be tested as at
  // least as large. GetAnimatedBox below returns the animated box alone, which is why its corner
  // is compared exactly.
  EXPECT_GE(box[1].z, high.z);
  EXPECT_LE(box[0].x, low.x);
  ObjectBox animated;
  ASSERT_TRUE(entity->GetAnimatedBox(animated));
  EXPECT_EQ(animated[0], low);
  // The sphere moves onto the entity and must still enclose what it held before. With the entity
  // at the origin, a sphere of radius 1 centred 10 m away needs 10 + 1 = 11 m. The last argument
  // scales the entity's own radius, and the larger of the two results is kept.
  Vector3 centre{0, 0, 10};
  float sphere = 1.0f;
  entity->ExtendBoundingSphere(0, centre, sphere, entity->CurrentState(), 2.0f);
  EXPECT_EQ(centre, entity->CurrentState().Position());
  EXPECT_NEAR(sphere, std::max(2.0f * radius, 1.0f + 10.0f), 1e-5f);
}

TEST_F(EntityAnimationTest, ScriptedBoundsAreKeptAsGiven) {
  EnterModel("test\\bounded", kBoundedModel);
  ProbeEntity* const entity = MakeEntity(BoundType("Bounded"));
  entity->SetCollisionBox(Vector3{-3, -1, -2}, Vector3{1, 4, 2});
  // The radius reaches the farthest corner, taking the larger absolute value on each axis: 3 of
  // (-3, 1), 4 of (-1, 4) and 2 of (-2, 2), which gives sqrt(29), about 5.39.
  EXPECT_FLOAT_EQ(entity->AnimatedRadius(), std::sqrt(9.0f + 16.0f + 4.0f));
  // Here the radius is given and is not derived from the box, whose corners lie only sqrt(3),
  // about 1.73 m, from the origin.
  entity->SetClippingInfo(Vector3{-1, -1, -1}, Vector3{1, 1, 1}, 7.0f);
  EXPECT_FLOAT_EQ(entity->AnimatedRadius(), 7.0f);
  entity->SetCollisionBox(Vector3{}, Vector3{});
  EXPECT_FLOAT_EQ(entity->AnimatedRadius(), 0.0f);
  // An all-zero box is none: the object's box answers.
  ObjectBox box;
  ASSERT_TRUE(entity->GetAnimatedBox(box));
  EXPECT_EQ(box[0], entity->GetShape()->minMax[0]);
}

TEST_F(EntityAnimationTest, HitPointsShowTheirDamageTextureState) {
  EnterModel("test\\damaged", kBoundedModel);
  ProbeEntity* const entity = MakeEntity(BoundType("Damaged"));
  ASSERT_EQ(entity->HitPoints().Size(), 2);
  EXPECT_FALSE(entity->IsAnimated(0, false));
  // The demand is already 1 while IsAnimated is still false, so the two answer different
  // questions. Only IsAnimated depends on the damage present at the moment.
  EXPECT_EQ(entity->GetAnimationDemand(0), 1);
  struct Case {
    const char* what;
    float total, engine, wheel;
    int32_t engineState, wheelState;
  };
  // A hit point's own value moves its state, with 0.49 still giving 0 and 0.6 giving 1. Total
  // damage counts for both hit points as well: in the last row their own values are 0, yet both
  // show state 2.
  const Case cases[] = {
      {"intact", 0.0f, 0.0f, 0.0f, 0, 0},
      {"one hit point at 0.6", 0.0f, 0.6f, 0.0f, 1, 0},
      {"just under half", 0.0f, 0.49f, 0.0f, 0, 0},
      {"total damage 1", 1.0f, 0.0f, 0.0f, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One entity runs through the rows, so a row sets the total and both hit values itself.
    // Otherwise the 0.49 of the third row would carry over into the fourth.
    entity->SetDamageRaw(c.total);
    entity->SetHitValueRaw(0, c.engine);
    entity->SetHitValueRaw(1, c.wheel);
    EXPECT_EQ(entity->WoundStateOf(0), c.engineState);
    EXPECT_EQ(entity->WoundStateOf(1), c.wheelState);
    EXPECT_EQ(entity->IsAnimated(0, false), c.engineState > 0 || c.wheelState > 0);
  }
}

// Records what the entity shows of each animated section.
class RecordingSections final : public AnimatedSectionLevels {
 public:
  struct Shown {
    std::string selection;
    int32_t level;
    float phase;
  };
  void InitLevel(AnimatedTextureRecord&, LODShape&, int32_t) override {}
  void DeinitLevel(AnimatedTextureRecord&, LODShape&, int32_t) override {}
  void ApplyLevel(const AnimatedTextureRecord& record, AnimationContext&, const LODShape&, int32_t level,
                  float phase) override {
    // The selection is stored as a std::string, so the later comparison is by content and not by
    // pointer.
    shown.push_back({record.selection.CStr(), level, phase});
  }
  std::vector<Shown> shown;
};

TEST_F(EntityAnimationTest, AnimatedTexturesAreShownAtTheEntitysOwnPhases) {
  RecordingSections sections;
  InstallAnimatedSections(&sections);
  EnterModel("test\\flag", kBoundedModel);
  ProbeEntity* const entity = MakeEntity(BoundType("Flag"));
  // This entity is drawn but not simulated. Its phases must stay at 0, which shows that the phases
  // belong to the entity and not to the type both share.
  ProbeEntity* const other = MakeEntity(BoundType("Flag"));
  // Periods 0.5 s and 4 s: after 0.3 s the phases are 0.6 and 0.075; after
  // 0.9 s the first has wrapped to 0.8.
  entity->Simulate(0.3f, 0);
  AnimationContext context;
  entity->Animate(context, 0, false, nullptr);
  entity->Simulate(0.6f, 0);
  entity->Animate(context, 0, false, nullptr);
  other->Animate(context, 0, false, nullptr);
  // The recorder is a local object, so it is uninstalled before the first ASSERT. A failing ASSERT
  // returns from the test at once and would leave the installed pointer dangling.
  InstallAnimatedSections(nullptr);
  ASSERT_EQ(sections.shown.size(), 6u);
  // Three Animate calls with two sections each give six entries, in the config's order within a
  // call. The slower texture does not wrap in this time: 0.9 s of its 4 s period is 0.225.
  const RecordingSections::Shown expected[] = {{"body", 0, 0.6f}, {"cloth", 0, 0.075f}, {"body", 0, 0.8f},
                                               {"cloth", 0, 0.225f}, {"body", 0, 0.0f}, {"cloth", 0, 0.0f}};
  for (size_t i = 0; i < sections.shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sections.shown[i].selection, expected[i].selection);
    EXPECT_EQ(sections.shown[i].level, expected[i].level);
    EXPECT_NEAR(sections.shown[i].phase, expected[i].phase, 1e-5f);
  }
  EXPECT_TRUE(entity->IsAnimated(0, false));
}

// --- bones -------------------------------------------------------------------------------------

class BoneTest : public EntityAnimationTest {
 protected:
  BoneTest() {
    model_ = EnterModel("test\\arm", kBoundedModel);
    // A constructor cannot use ASSERT, so it returns early and leaves entity_ null. The tests
    // check the pointers they use before relying on the setup.
    if (model_ == nullptr) return;
    Ref<SkeletonSource> skeleton(new SkeletonSource(RString("arm_skeleton")));
    SkeletonBone root;
    InternString(root.name, "root");
    SkeletonBone arm;
    InternString(arm.name, "arm");
    // The parent is given by name. The skeleton's order, root 0 and arm 1, sets the bone indices
    // the tests use.
    InternString(arm.parent, "root");
    skeleton->bones.Add(root);
    skeleton->bones.Add(arm);
    model_->skeletonSource = skeleton;
    // Level 0 maps its bones in skeleton order; its first vertex is bound
    // to the arm.
    Shape& level = *model_->LevelShape(0);
    // The level keeps the mapping in both directions. The way back is a list for each skeleton
    // bone, so both tables have to be changed together.
    level.subSkeletonToSkeleton.Add(0);
    level.subSkeletonToSkeleton.Add(1);
    level.skeletonToSubSkeleton.Resize(2);
    level.skeletonToSubSkeleton[0].Add(0);
    level.skeletonToSubSkeleton[1].Add(1);
    VertexTableData& data = *level.Data();
    data.boneRecords.Resize(data.positions.Size());
    for (VertexBoneRecord& record : data.boneRecords) record = VertexBoneRecord{};
    data.boneRecords[0].count = 1;
    // This index points into the level's own bone map, where entry 1 leads to the arm. The other
    // vertices keep empty records and are therefore not moved by any bone.
    data.boneRecords[0].boneMapIndex = 1;

    // The root bone turns about the vertical axis by a quarter turn per
    // unit of "turn"; the arm slides along x by its phase of "slide".
    auto holder = std::make_unique<AnimationHolder>();
    holder->animations.Add(animation_type_text::MakeType(
        "turn", R"(type = "direct"; source = "turn"; selection = "root"; axisPos[] = {0, 0, 0};
                   axisDir[] = {0, 1, 0}; angle = 90; axisOffset = 0;)",
        model_->AnimatedView()));
    holder->animations.Add(animation_type_text::MakeType(
        "slide", R"(type = "translationX"; source = "slide"; selection = "arm"; maxValue = 10;)",
        model_->AnimatedView()));
    // The tables are indexed by level and then by bone, and they hold indices into the animations
    // added above: the root uses 0, the turn, and the arm uses 1, the slide. Swapping the two Add
    // calls for the animations would swap the bones' motions.
    holder->levelTables.Resize(1);
    holder->levelTables[0].Resize(2);
    holder->levelTables[0][0].Add(0);
    holder->levelTables[0][1].Add(1);
    model_->animationHolder = std::move(holder);
    // The entity comes last, so its type is bound to a model that already has its skeleton, vertex
    // records and animations.
    entity_ = MakeEntity(BoundType("Arm"));
  }
  LODShape* model_ = nullptr;
  ProbeEntity* entity_ = nullptr;
};

TEST_F(BoneTest, AChildBoneMovesInItsParentsFrame) {
  ASSERT_NE(entity_, nullptr);
  entity_->SetAnimationSourcePhase("turn", 1.0f);
  entity_->SetAnimationSourcePhase("slide", 2.0f);
  // Slid 2 m along x, then turned a quarter about y (x onto z): the
  // slide happens in the turned frame.
  const Vector3 rootX = entity_->GetBoneTransform(0, 0).TransformPoint(Vector3{1, 0, 0});
  EXPECT_NEAR(rootX.x, 0.0f, 1e-5f);
  // Only the size is checked here, which leaves the turning sense open. The arm's check below
  // takes its sign from rootX.z, so both must turn the same way.
  EXPECT_NEAR(std::fabs(rootX.z), 1.0f, 1e-5f);
  // The arm's origin first slides to (2, 0, 0) and the root's turn then carries it onto the z axis
  // at a distance of 2. With the order swapped it would stay on the x axis.
  const Vector3 armOrigin = entity_->GetBoneTransform(0, 1).TransformPoint(Vector3{});
  EXPECT_NEAR(armOrigin.x, 0.0f, 1e-5f);
  EXPECT_NEAR(armOrigin.z, 2.0f * rootX.z, 1e-5f);
  // An index of -1 stands for no bone and gives the identity, so a caller can pass on a failed
  // lookup.
  EXPECT_EQ(entity_->GetBoneTransform(0, -1), kIdentityMatrix4);

  AutoArray<Matrix4> skinning;
  ASSERT_TRUE(entity_->AnimateBones(skinning, *model_, 0));
  ASSERT_EQ(skinning.Size(), 2);
  EXPECT_EQ(skinning[1], entity_->GetBoneTransform(0, 1));
  EXPECT_EQ(skinning[0], entity_->GetBoneTransform(0, 0));

  // The bound vertex follows the arm; the others stay.
  const Vector3 stored = model_->LevelShape(0)->Data()->positions[0];
  const Vector3 moved = entity_->AnimatePoint(0, 0);
  const Vector3 expected = entity_->GetBoneTransform(0, 1).TransformPoint(stored);
  EXPECT_NEAR((moved - expected).Size(), 0.0f, 1e-5f);
  EXPECT_TRUE(entity_->IsPointAnimated(0, 0));
  EXPECT_FALSE(entity_->IsPointAnimated(0, 1));
  EXPECT_EQ(entity_->AnimatePoint(0, 1), model_->LevelShape(0)->Data()->positions[1]);
}

TEST_F(BoneTest, AProxysAnimatedTransformIsItsBonesPoseAfterItsOwnTransform) {
  ASSERT_NE(model_, nullptr);
  // The proxy test needs an EntityAI, whose constructor is given an EntityAIType here, so the type
  // found by name must pass this cast. It uses the fixture's arm model and with it the same bones.
  auto* const type = dynamic_cast<EntityAIType*>(BoundType("ArmItem"));
  ASSERT_NE(type, nullptr);
  const Ref<EntityAI> item(new EntityAI(type->GetShape(), type, CreationRecord{}));
  item->SetAnimationSourcePhase("turn", 1.0f);
  item->SetAnimationSourcePhase("slide", 2.0f);
  // A proxy 1 m up the z axis, turned a quarter itself.
  Matrix4 proxy = kIdentityMatrix4;
  proxy.SetRotationY(1.5707964f);
  proxy.position = Vector3{0.0f, 0.0f, 1.0f};
  const Matrix4 arm = item->GetBoneTransform(0, 1);
  const Matrix4 animated = item->GetAnimatedTransform(item->CurrentState(), 0, proxy, 1);
  const Vector3 point{1.0f, 0.0f, 0.0f};
  // The proxy's own transform places the point in the model first, and the bone then moves the
  // result.
  const Vector3 expected = arm.TransformPoint(proxy.TransformPoint(point));
  EXPECT_NEAR((animated.TransformPoint(point) - expected).Size(), 0.0f, 1e-5f);
  // The other order would put the point elsewhere.
  EXPECT_GT((proxy.TransformPoint(arm.TransformPoint(point)) - expected).Size(), 0.5f);
  // A proxy without a bone keeps its own transform.
  EXPECT_EQ(item->GetAnimatedTransform(item->CurrentState(), 0, proxy, -1), proxy);
}

class PhysicsDoors final : public EngineSwitches {
 public:
  bool UsePhysDoors() const override { return on; }
  // The test flips this while the object stays installed. The next AnimateBones call sees the new
  // value without another install.
  bool on = true;
};

TEST_F(BoneTest, WithPhysicsDoorsAMovingBoneIsPosedByItsBody) {
  ASSERT_NE(entity_, nullptr);
  PhysicsDoors doors;
  InstallEngineSwitches(&doors);
  // Declared before the world, so it is destroyed after the world it created.
  zrn::BulletManager manager;
  std::unique_ptr<zrn::PhysicsWorld> world = manager.CreateWorld("");
  auto& bullet = static_cast<zrn::BulletWorld&>(*world);
  btCollisionShape* const box = manager.CreateBoxShape(Vector3(0.5f, 1.0f, 0.1f));
  zrn::BulletSkeletonController* const skeleton = bullet.CreateSkeletonController(entity_, 2);
  ASSERT_NE(skeleton, nullptr);
  zrn::GeometryElement element;
  element.shape = box;
  element.layerMask = 0x3;
  // The root is a static object, the arm a body of its own.
  EXPECT_TRUE(skeleton->CreateBoneObject(&element, 1, 0));
  EXPECT_TRUE(skeleton->CreateBoneBody(&element, 1, 1));
  skeleton->UpdateTransforms(*world);
  // The slide gives the arm an animated pose that differs from its body's pose, so the checks can
  // tell which of the two was used.
  entity_->SetAnimationSourcePhase("slide", 2.0f);

  // The arm's body swung a quarter turn and moved 1 m up from where it
  // entered the world.
  zrn::BulletController* const arm = skeleton->Child(1);
  ASSERT_NE(arm, nullptr);
  const Matrix4 entered = arm->GetTransform();
  Matrix4 swing = kIdentityMatrix4;
  swing.SetRotationY(1.5707964f);
  swing.position = Vector3{0.0f, 1.0f, 0.0f};
  arm->SetTransform(swing * entered);
  AutoArray<Matrix4> skinning;
  ASSERT_TRUE(entity_->AnimateBones(skinning, *model_, 0));
  ASSERT_EQ(skinning.Size(), 2);
  EXPECT_EQ(skinning[0], kIdentityMatrix4) << "a static bone stays at rest";
  // A body's bone pose is its movement since it entered the world. The current transform is swing
  // * entered, so undoing the entered one leaves swing, and applying that to an entered point must
  // land where the body now holds it.
  const Vector3 moved = skinning[1].TransformPoint(entered.TransformPoint(Vector3{1.0f, 0.0f, 0.0f}));
  const Vector3 expected = (swing * entered).TransformPoint(Vector3{1.0f, 0.0f, 0.0f});
  EXPECT_NEAR((moved - expected).Size(), 0.0f, 1e-4f);

  // Without the switch the animations pose the bones.
  doors.on = false;
  ASSERT_TRUE(entity_->AnimateBones(skinning, *model_, 0));
  EXPECT_EQ(skinning[1], entity_->GetBoneTransform(0, 1));

  // The teardown order matters: the local switches are uninstalled before they go out of scope,
  // and the entity drops its controller before the shape that both bone objects share is
  // destroyed.
  InstallEngineSwitches(nullptr);
  entity_->SetPhysicsController(nullptr);
  manager.DestroyShape(box);
}

TEST_F(BoneTest, ALevelWithoutASkeletonIsReported) {
  ASSERT_NE(entity_, nullptr);
  AutoArray<Matrix4> skinning;
  // Asking directly for the bones of a level without bone maps fails and logs a message, unlike
  // Animate, which passes over such a level quietly.
  EXPECT_FALSE(entity_->AnimateBones(skinning, *model_, model_->geometryLevel));
  EXPECT_TRUE(Logged("No skeleton for this shape"));
}

// A house's roadway carries none of its skeleton's bones: animating it, as
// the navigation mesh does for what stands on the house, skins nothing and
// asks no level for bones it lacks.
TEST_F(BoneTest, ALevelThatCarriesNoBonesIsAnimatedWithoutSkinning) {
  ASSERT_NE(entity_, nullptr);
  AnimationContext context;
  entity_->Animate(context, model_->geometryLevel, false, nullptr);
  EXPECT_FALSE(Logged("No skeleton for this shape"));
  EXPECT_FALSE(entity_->IsAnimated(model_->geometryLevel, false));
  EXPECT_TRUE(entity_->IsAnimated(0, false));
}

TEST_F(BoneTest, BonesAreFoundByNameAndPosedForARagdoll) {
  ASSERT_NE(entity_, nullptr);
  EXPECT_EQ(entity_->GetBoneIndex("arm"), 1);
  EXPECT_EQ(entity_->GetBoneIndex("leg"), -1);
  entity_->SetAnimationSourcePhase("slide", 1.0f);
  AutoArray<Matrix4> current;
  AutoArray<Matrix4> previous;
  // The names are in an order of their own, and "tail" is not in the skeleton. The results are
  // indexed by skeleton bone, so the arm is found at 1 although it is entry 0 here.
  AutoArray<RString> ragdoll;
  ragdoll.Add(RString("arm"));
  ragdoll.Add(RString("tail"));
  ASSERT_TRUE(entity_->GetRagdollBoneTransforms(current, previous, ragdoll));
  ASSERT_EQ(current.Size(), 2);
  EXPECT_EQ(current[1], entity_->GetBoneTransform(0, 1));
  // Both outputs hold the same pose, so a reader of the two sees no movement between them.
  EXPECT_EQ(previous[1], current[1]);
}

TEST_F(BoneTest, ARagdollSeesTheDefinitionsRestFramesAsTheEntityAnimatesThem) {
  ASSERT_NE(model_, nullptr);
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> person(new EntityAI(model_, type.Get(), CreationRecord{}));
  zrn::RagdollDef definition;
  zrn::RagdollBoneDef arm;
  arm.name = "arm";
  arm.restRotation.SetRotationZ(0.5f);
  arm.restPosition = Vector3{0.0f, 1.0f, 0.0f};
  zrn::RagdollBoneDef tail;
  tail.name = "tail";
  // The definition lists the arm first, while the skeleton has it at 1. The rest frames come back
  // in the skeleton's order, and the tail, which has no skeleton bone, gets no slot.
  definition.bones = {arm, tail};
  // The ragdoll reaches the pose through the engine entity it is given.
  zrn::Entity& engineEntity = *person;
  // This is a cast across to another base of the same object, so it needs the run-time type and
  // gives null if the entity does not implement the interface.
  auto* const pose = dynamic_cast<zrn::RagdollPoseSource*>(&engineEntity);
  ASSERT_NE(pose, nullptr);
  std::vector<Matrix4> current;
  std::vector<Matrix4> rest;
  ASSERT_TRUE(pose->GetRagdollPose(current, rest, definition));
  ASSERT_EQ(rest.size(), 2u);
  const Matrix4 frame{arm.restRotation, arm.restPosition};
  EXPECT_EQ(rest[1], frame);
  EXPECT_EQ(current[1], Matrix34Multiply(person->GetBoneTransform(0, 1), frame));
  EXPECT_EQ(rest[0], kIdentityMatrix4) << "a bone the definition does not name";
  EXPECT_EQ(pose->FindSkeletonBone("arm"), 1);
}

TEST_F(EntityAnimationTest, ARagdollPoseNeedsAModelWithASkeleton) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> entity(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  AutoArray<Matrix4> current;
  AutoArray<Matrix4> previous;
  AutoArray<RString> bones;
  bones.Add(RString("spine"));
  // Without a model the call reports failure and leaves the output arrays empty, and the bone
  // lookup gives the same -1 as an unknown name.
  EXPECT_FALSE(entity->GetRagdollPose(current, previous, bones));
  EXPECT_EQ(current.Size(), 0);
  EXPECT_EQ(entity->FindSkeletonBone("spine"), -1);
}

}  // namespace
}  // namespace entities_test
