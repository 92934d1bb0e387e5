/*
 * Tests an object's life from its construction on: kind and destruction type, ids and flags,
 * script setters, view limits, default answers, landscape calls, network identity and the body
 * that follows its moves. Objects are mostly made with `Plain` from built models or from none.
 * Calls that depend on a landscape run both without one and with a recording one, which is global
 * and so is installed only for the length of a test. Reports are caught with
 * `RecordingFrameFunctions` wherever their number or wording matters.
 */
#include "objects/object.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/object_id.h"
#include "network/formats/network_message.h"
#include "objects/dummy_transform_component.h"
#include "objects/object_landscape.h"
#include "objects/object_variants.h"
#include "src/base_world/physics_controller.h"
#include "tests/objects/object_fixtures.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using objects_test::BuildModel;
using objects_test::CountingType;
using objects_test::ModelRecipe;
using objects_test::Named;
using objects_test::WithClass;
using objects_test::WithMass;
using objects_test::WithSimulation;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Callers often pass a model they don't keep, as in `Plain(BuildModel(...))`. The object lives on
// after that temporary is gone, so it has to hold its own reference to the model.
Ref<Object> Plain(const Ref<LODShape>& shape, CreationRecord record = {}) {
  return Ref<Object>(new ObjectPlain(shape.Get(), record));
}

// --- construction ------------------------------------------------------------------------------

struct DestructionCase {
  // Becomes part of the test's name, in which Google Test takes letters, digits and underscores
  // only.
  const char* name;
  const char* modelClass;
  float mass;
  DestructType expected;
};

class ObjectDestruction : public testing::TestWithParam<DestructionCase> {};

// The class named in the model decides first; mass comes in only where the class leaves the choice
// open.
TEST_P(ObjectDestruction, ClassOfTheModelThenItsMass) {
  const DestructionCase& c = GetParam();
  const Ref<LODShape> model = BuildModel(WithClass(c.modelClass, c.mass));
  ASSERT_NE(model, nullptr);
  const Ref<Object> object = Plain(model);
  EXPECT_EQ(object->GetObjectKind(), ObjectKind::Primary);
  EXPECT_EQ(object->GetDestructType(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectDestruction,
    testing::Values(DestructionCase{"building_light", "building", 50.0f, DestructType::Building},
                    DestructionCase{"house_below_limit", "house", 9999.9f, DestructType::Tree},
                    DestructionCase{"house_at_limit", "house", 10000.0f, DestructType::Building},
                    DestructionCase{"no_class_light", "", 5.0f, DestructType::Tree},
                    DestructionCase{"no", "no", 50000.0f, DestructType::NoDestruct},
                    DestructionCase{"engine", "engine", 5.0f, DestructType::Engine},
                    DestructionCase{"wreck", "wreck", 5.0f, DestructType::Wreck},
                    DestructionCase{"tree_heavy", "tree", 50000.0f, DestructType::Tree},
                    DestructionCase{"tent", "tent", 50000.0f, DestructType::Tent}),
    [](const testing::TestParamInfo<DestructionCase>& info) { return std::string(info.param.name); });

// A named building of this mass would be destructible, so both results follow from the missing
// name. An object with no model at all is treated the same way.
TEST(ObjectConstruction, ModelWithoutNameIsTemporaryAndNotDestructible) {
  Ref<LODShape> model = BuildModel(WithClass("building", 50000.0f));
  model->name = RString();
  const Ref<Object> object = Plain(model);
  EXPECT_EQ(object->GetObjectKind(), ObjectKind::Temporary);
  EXPECT_EQ(object->GetDestructType(), DestructType::NoDestruct);
  const Ref<Object> none = Plain(nullptr);
  EXPECT_EQ(none->GetObjectKind(), ObjectKind::Temporary);
  EXPECT_EQ(none->GetDestructType(), DestructType::NoDestruct);
}

TEST(ObjectConstruction, StartsVisibleAndChangedWithItsIds) {
  const Ref<Object> object = Plain(nullptr, CreationRecord{12, -77});
  // Masked, because other entity flags may be set as well; the object flags below are compared
  // whole.
  EXPECT_EQ(object->Flags() & (zrn::EntityFlags::kVisible | zrn::EntityFlags::kDirty),
            zrn::EntityFlags::kVisible | zrn::EntityFlags::kDirty);
  EXPECT_EQ(object->ObjectFlags(), Object::kCanSmoke | Object::kRefreshesGridCell);
  EXPECT_EQ(object->CreationId(), 12);
  EXPECT_EQ(object->Id(), -77);
  EXPECT_TRUE(object->GetVisualState().IsUniform());
  object->SetCreationId(40);
  EXPECT_EQ(object->CreationId(), 40);
}

// With no shape given, the object takes the model of its type, counts as one use of that type and
// has the type make its visual state. The inner scope ends the object, so that the giving back can
// be checked too.
TEST(ObjectConstruction, TypedObjectWithoutShapeUsesTheTypeModelOnce) {
  const Ref<LODShape> model = BuildModel(WithClass("tree"));
  const Ref<CountingType> type(new CountingType("Land_Tree", model));
  {
    const Ref<Object> object(new ObjectTyped(nullptr, type.Get(), CreationRecord{}));
    EXPECT_EQ(type->uses, 1);
    EXPECT_EQ(object->GetShape(), model.Get());
    EXPECT_EQ(object->GetType(), type.Get());
    EXPECT_EQ(type->statesMade, 1);
    EXPECT_EQ(object->GetVisualState().Position().y, 5.0f);
    EXPECT_STREQ(object->GetName(), "Land_Tree");
    // One reference is the test's own and one the object's; after the scope only the first is
    // left.
    EXPECT_EQ(type->RefCounter(), 2);
  }
  EXPECT_EQ(type->uses, 0);
  EXPECT_EQ(type->RefCounter(), 1);
}

TEST(ObjectConstruction, PlainObjectHasNoName) {
  const Ref<Object> object = Plain(BuildModel(ModelRecipe{}));
  EXPECT_STREQ(object->GetName(), "");
  EXPECT_EQ(object->GetType(), nullptr);
}

TEST(ObjectConstruction, ColoredObjectStartsWhite) {
  const Ref<LODShape> model = BuildModel(ModelRecipe{});
  // Held by its own class, since the colour and flag setters below belong to `ObjectColored`.
  const Ref<ObjectColored> object(new ObjectColored(model.Get(), CreationRecord{}));
  EXPECT_EQ(object->GetColor(), Color(1, 1, 1, 1));
  EXPECT_EQ(object->ExtraFlags(), 0u);
  EXPECT_FALSE(model->levelsOnDemand);
  object->SetColor(Color(0.5f, 0.25f, 0, 1));
  object->SetExtraFlags(0x200000);
  EXPECT_EQ(object->GetColor().g, 0.25f);
  // The extra flags are added to those passed in: 0x1 and 0x200000 give 0x200001.
  EXPECT_EQ(object->AdjustSpecialFlags(0x1), 0x200001u);
  EXPECT_EQ(object->GetShapeFlags() & 0x200000u, 0x200000u);
}

struct WindCase {
  const char* name;
  // A function and not a ready object: the case table is built before the tests run, and this way
  // the object is first made inside its own test.
  Ref<Object> (*make)();
  float stiffness, bend, waveRate, waveAmplitude;
  int32_t flag;
};

// Each parameter class gives a separate function with the same signature, so that its address fits
// into `WindCase`.
template <class Params>
Ref<Object> MakeWind() {
  return Ref<Object>(new ObjectWindAnimPar<Params>(nullptr, nullptr, CreationRecord{}));
}

class ObjectWind : public testing::TestWithParam<WindCase> {};

TEST_P(ObjectWind, ParametersAndTheirDerivedValue) {
  const WindCase& c = GetParam();
  const Ref<Object> object = c.make();
  const auto* wind = dynamic_cast<const ObjectWindAnim*>(object.Get());
  // Stops here if the class is no wind object, before the pointer is used.
  ASSERT_NE(wind, nullptr);
  const WindAnimParams p = wind->GetWindAnimParams();
  EXPECT_FLOAT_EQ(p.stiffness, c.stiffness);
  EXPECT_FLOAT_EQ(p.bend, c.bend);
  EXPECT_FLOAT_EQ(p.waveRate, c.waveRate);
  EXPECT_FLOAT_EQ(p.waveAmplitude, c.waveAmplitude);
  EXPECT_EQ(p.flag, c.flag);
  // Worked out anew from the case's own numbers. For TreeSoft that is the root of 0.0006² +
  // 0.008², about 0.00802.
  const float expected = std::sqrt(std::pow(0.2f * c.waveRate, 2.0f) + std::pow(c.waveRate + c.waveAmplitude, 2.0f));
  EXPECT_NEAR(p.derived, expected, 1e-7f);
  EXPECT_EQ(wind->GetDamageSpotColor(), Color(0.45f, 0.375f, 0.18f, 0.7f));
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ObjectWind,
    testing::Values(WindCase{"TreeHard", &MakeWind<WindAnimParTreeHard>, 0.25f, 0.25f, 0.002f, 0.0f, 0},
                    WindCase{"TreeSoft", &MakeWind<WindAnimParTreeSoft>, 0.25f, 0.35f, 0.003f, 0.005f, 0},
                    WindCase{"BushHard", &MakeWind<WindAnimParBushHard>, 0.35f, 0.7f, 0.003f, 0.02f, 1},
                    WindCase{"BushSoft", &MakeWind<WindAnimParBushSoft>, 0.5f, 1.0f, 0.004f, 0.1f, 1}),
    [](const testing::TestParamInfo<WindCase>& info) { return std::string(info.param.name); });

// --- operations --------------------------------------------------------------------------------

TEST(ObjectOperations, ScriptOrientationTurnsTheEntityAndMarksPositionUpdates) {
  const Ref<Object> object = Plain(nullptr);
  // A new object starts out changed, so the mask is emptied first; then the exact comparison below
  // shows the script call's mark alone.
  object->ClearAllDirty();
  object->ScriptSetOrientation({90.0f, 0.0f, 0.0f});
  Matrix3 expected;
  // Scripts give degrees and the matrix takes radians: 90 degrees are 1.5707964.
  expected.SetFromYawPitchRoll(1.5707964f, 0.0f, 0.0f);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(object->GetTransform().orientation.m[i], expected.m[i], 1e-6f);
  EXPECT_EQ(object->DirtyMask(), 1u << NMCUpdatePosition);
}

// The raw setters write the axes and leave the stored scale alone. None of the matrices set here
// has a scale of 2, so a setter that measured the scale anew would fail.
TEST(ObjectOperations, RawSettersKeepTheCachedScale) {
  const Ref<Object> object = Plain(nullptr);
  object->SetFrameScale(2.0f);
  Matrix3 identity;
  identity.SetIdentity();
  object->SetOrientationRaw(identity);
  EXPECT_FLOAT_EQ(object->GetVisualState().Scale(), 2.0f);
  object->SetDirectionAndUpRaw({1, 0, 0}, {0, 1, 0});
  EXPECT_FLOAT_EQ(object->GetVisualState().Scale(), 2.0f);
  EXPECT_FLOAT_EQ(object->GetTransform().orientation.Direction().x, 1.0f);
  // Takes up first and direction second, the other way round from the setter above.
  object->SetUpAndDirectionRaw({0, 1, 0}, {0, 0, -1});
  EXPECT_FLOAT_EQ(object->GetVisualState().Scale(), 2.0f);
  // The length of 3 must not reach the matrix: the direction reads back as a unit vector and up
  // stays on the y axis.
  object->ScriptSetDirection({0, 0, 3});
  EXPECT_NEAR(object->ScriptGetDirection().z, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(object->GetTransform().orientation.Up().y, 1.0f);
}

// A view before and after limiting. The braces in the table give heading, pitch and field of view,
// in that order.
struct ViewCase {
  const char* name;
  int32_t viewKind;
  ObjectView in;
  ObjectView out;
};

class ObjectLimitView : public testing::TestWithParam<ViewCase> {};

TEST_P(ObjectLimitView, ClampsPitchAndFieldOfView) {
  const ViewCase& c = GetParam();
  const Ref<Object> object = Plain(nullptr);
  ObjectView view = c.in;
  object->LimitView(c.viewKind, view);
  // Compared with a tolerance, because wrapping subtracts a full turn and leaves a rounding error.
  EXPECT_NEAR(view.heading, c.out.heading, 1e-5f);
  EXPECT_FLOAT_EQ(view.pitch, c.out.pitch);
  EXPECT_FLOAT_EQ(view.fieldOfView, c.out.fieldOfView);
}

// Pitch is held within 0.9424778 either way, which is 54 degrees. The field of view depends on the
// kind: kind 0 raises 0.3 to 0.42, kind 2 lowers 1.2 to 0.85, and kind 1 goes down to 0.01. The
// heading wraps: 7.2831855 less a full turn is 1.0. Values that are not finite must not pass
// through: heading and pitch become 0, and the field of view takes the lower limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectLimitView,
    testing::Values(ViewCase{"pitch_and_fov_kind0", 0, {0.0f, 1.0f, 0.3f}, {0.0f, 0.9424778f, 0.42f}},
                    ViewCase{"wide_kind2", 2, {0.0f, -2.0f, 1.2f}, {0.0f, -0.9424778f, 0.85f}},
                    ViewCase{"free_kind1", 1, {0.0f, 0.5f, 0.001f}, {0.0f, 0.5f, 0.01f}},
                    ViewCase{"heading_wrapped", 0, {7.2831855f, 0.0f, 0.7f}, {1.0f, 0.0f, 0.7f}},
                    ViewCase{"infinite_heading", 0, {INFINITY, NAN, NAN}, {0.0f, 0.0f, 0.42f}}),
    [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST(ObjectOperations, InitialViewLooksSlightlyDownFromVehicleKinds) {
  const Ref<Object> object = Plain(nullptr);
  // Of the two kinds whose pitch is checked, 2 starts at 0.1 and 0 starts level.
  EXPECT_FLOAT_EQ(object->GetInitialView(2).pitch, 0.1f);
  EXPECT_FLOAT_EQ(object->GetInitialView(0).pitch, 0.0f);
  EXPECT_FLOAT_EQ(object->GetInitialView(3).fieldOfView, 0.7f);
}

// What an object answers about itself from its model, and the fixed values it falls back on
// without one.
TEST(ObjectOperations, ModelValues) {
  const Ref<Object> none = Plain(nullptr);
  // Without a model the inverse mass is 1 although the mass is 0, so the two are not reciprocals
  // here.
  EXPECT_FLOAT_EQ(none->GetInvMass(), 1.0f);
  EXPECT_FLOAT_EQ(none->GetMass(), 0.0f);
  const Ref<Object> massless = Plain(BuildModel(ModelRecipe{}));
  EXPECT_FLOAT_EQ(massless->GetMass(), 0.0f);
  // A model of zero mass gets a very large inverse in place of a division by zero.
  EXPECT_FLOAT_EQ(massless->GetInvMass(), 1e10f);
  const Ref<Object> heavy = Plain(BuildModel(WithMass(250.0f)));
  EXPECT_NEAR(heavy->GetInvMass(), 1.0f / 250.0f, 1e-6f);
  EXPECT_EQ(none->GetDamageSpotColor(), Color(0.006f, 0.005f, 0.0025f, 1.0f));
  EXPECT_EQ(none->GetCameraPosition(0), (Vector3{0, 2, -20}));
  EXPECT_EQ(none->ScriptGetSpeed(), Vector3{});
  EXPECT_EQ(none->ScriptGetModelSpeed(), Vector3{});
  EXPECT_EQ(none->GetColor(), kWhite);
}

// Asks the same questions of a dynamic object without a model and of a map object with one. The
// loop holds the answers they share, and the lines after it those in which they differ.
TEST(ObjectOperations, LandscapeQueriesAnswerTheirDefaults) {
  const Ref<Object> none = Plain(nullptr, CreationRecord{3, 5});
  // The large negative id makes this one a map object, as the last check confirms.
  const Ref<Object> still = Plain(BuildModel(WithClass("tree")), CreationRecord{3, -(int64_t{1} << 40)});
  for (const Object* object : {none.Get(), still.Get()}) {
    SCOPED_TRACE(object->HasShape() ? "static with a model" : "without a model");
    EXPECT_FALSE(object->KeepsOwnPlacement());
    EXPECT_TRUE(object->IsRoadwayActive());
    EXPECT_TRUE(object->IsCollidable());
    EXPECT_TRUE(object->TestsView());
    EXPECT_TRUE(object->TestsFire());
    EXPECT_TRUE(object->TakesExplosionDamage());
    EXPECT_FALSE(object->IsWreck());
    // Level 0 of the built model has one phase, and an object without a model has none at any
    // level.
    EXPECT_EQ(object->AnimationPhases(object->HasShape() ? 0 : 5), object->HasShape() ? 1 : 0);
    // Level 31 is beyond the levels of either object, so the answer is 0 and the index must not be
    // used to read a level.
    EXPECT_EQ(object->AnimationPhases(31), 0);
  }
  EXPECT_FLOAT_EQ(none->ViewDensity(0), -100.0f);
  EXPECT_FLOAT_EQ(none->CollisionRadius(none->GetVisualState()), 0.0f);
  EXPECT_FLOAT_EQ(none->VisibleSize(none->GetVisualState()), 0.0f);
  EXPECT_EQ(none->GetLandContactOffset(), Vector3{});
  EXPECT_EQ(none->ExplosionArmor()[0], 200.0f);
  // The object with a dynamic id counts as changed from the start; the map object, left as it was
  // placed, does not.
  EXPECT_TRUE(none->IsChangedState());
  EXPECT_FALSE(still->IsChangedState());
  EXPECT_GT(still->CollisionRadius(still->GetVisualState()), 1.0f);
  const Vector3 centre = still->GetShape()->boundingCenter;
  // The offset is the model's bounding centre with its sign turned.
  EXPECT_EQ(still->GetLandContactOffset(), -centre);
  EXPECT_TRUE(still->IsStaticMapObject());
}

// With no landscape installed, the same calls set the position straight into the visual state.
TEST(ObjectOperations, MoveWithoutLandscapeMovesOnlyTheVisualState) {
  RecordingFrameFunctions recorder;
  const Ref<Object> object = Plain(nullptr);
  object->Move(Matrix4{kIdentityMatrix3, {1, 2, 3}});
  EXPECT_EQ(object->GetTransform().position, (Vector3{1, 2, 3}));
  object->SetPositionInGrid({4, 5, 6});
  EXPECT_EQ(object->GetTransform().position, (Vector3{4, 5, 6}));
}

// Counts the calls that reach the landscape and carries the moves out, so that the object really
// ends up where it was sent.
class RecordingLandscape final : public ObjectLandscape {
 public:
  void MoveObject(Object& object, const Matrix4& transform) override {
    ++moves;
    // Sets the transform directly. `MoveInGrid` would lead back to the landscape, and so to this
    // method again.
    object.SetTransform(transform);
  }
  void MoveObjectTo(Object& object, const Vector3& position) override {
    ++moves;
    object.SetFramePosition(position);
  }
  float ObjectRandom(const Object&, int32_t) const override { return 0.5f; }
  Object* GetObject(int64_t) override { return nullptr; }
  void LinkStaticObject(Object&) override {}
  // Keeps the cell asked for last, from which the test sees how an id was taken apart. Uses are
  // counted over all cells together.
  void AddCellRef(int32_t x, int32_t z) override { cellUses += 1, lastX = x, lastZ = z; }
  void ReleaseCellRef(int32_t, int32_t) override { cellUses -= 1; }
  bool IsCellInUse(int32_t, int32_t) const override { return cellUses > 0; }
  // Says yes to a budget of 100 only, so a caller that passes any other number is told that the
  // cell is not ready.
  bool IsCellReady(int32_t, int32_t, int32_t budget) override { return budget == 100; }

  int moves = 0;
  int cellUses = 0;
  int32_t lastX = -1;
  int32_t lastZ = -1;
};

// Installs a landscape for a scope. Declared after the landscape it points to, it is destroyed
// first and takes the global pointer back in time, also when a check ends the test early.
struct InstalledLandscape {
  explicit InstalledLandscape(ObjectLandscape& landscape) { InstallObjectLandscape(&landscape); }
  ~InstalledLandscape() { InstallObjectLandscape(nullptr); }
};

TEST(ObjectOperations, MovesAndCellUsesGoThroughTheLandscape) {
  RecordingLandscape landscape;
  const InstalledLandscape installed(landscape);
  // Cell 12, 34 and a number within it are packed into the id. Pinning has to read the cell back
  // from there, as the object is given no position for it.
  const int64_t staticId = static_cast<int64_t>(ObjectId::MapObject(12, 34, 5).Value());
  const Ref<Object> object = Plain(nullptr, CreationRecord{1, staticId});
  object->ScriptSetPosition({7, 8, 9});
  object->MoveInGrid(Matrix4{kIdentityMatrix3, {1, 1, 1}});
  // One move by the script position and one by `MoveInGrid`.
  EXPECT_EQ(landscape.moves, 2);
  object->PinCell();
  EXPECT_EQ(landscape.cellUses, 1);
  EXPECT_EQ(landscape.lastX, 12);
  EXPECT_EQ(landscape.lastZ, 34);
  // With `true` the answer follows the use count and turns false after the release; with `false`
  // the cell counts as loaded even without a user.
  EXPECT_TRUE(Object::IsCellLoaded(staticId, true));
  object->ReleaseCell();
  EXPECT_FALSE(Object::IsCellLoaded(staticId, true));
  EXPECT_TRUE(Object::IsCellLoaded(staticId, false));
  // A dynamic id names no cell, so pinning does nothing and the count stays at 0.
  const Ref<Object> dynamic = Plain(nullptr, CreationRecord{1, 9});
  dynamic->PinCell();
  EXPECT_EQ(landscape.cellUses, 0);
}

// One component instance serves all objects and is handed the entity with each call, so it can't
// keep values of any one of them.
TEST(ObjectTransformComponent, SharedComponentEditsTheVisualState) {
  const Ref<Object> object = Plain(nullptr);
  zrn::EntityComponent* const found = object->FindComponent(&zrn::TransformComponent::kTypeInfo);
  ASSERT_EQ(found, &DummyTransformComponent::Instance());
  const DummyTransformComponent& component = DummyTransformComponent::Instance();
  EXPECT_TRUE(component.IsKindOf(&zrn::EntityComponent::kTypeInfo));
  EXPECT_STREQ(component.GetClassName(), "DummyTransformComponent");

  // `Update` clears the dirty flag and `SetFrameScale` leaves it clear. Without that the check
  // after `SetPosition` would prove nothing.
  object->Update();
  object->SetFrameScale(2.0f);
  ASSERT_EQ(object->Flags() & zrn::EntityFlags::kDirty, 0u);
  component.SetPosition(*object, {3, 0, 0});
  EXPECT_EQ(object->GetVisualState().Position().x, 3.0f);
  EXPECT_NE(object->Flags() & zrn::EntityFlags::kDirty, 0u);

  // Cleared a second time, so that the next dirty flag can only be the work of `SetOrientation`.
  object->Update();
  Matrix3 turned;
  turned.SetRotationY(0.5f);
  component.SetOrientation(*object, turned);
  EXPECT_EQ(object->GetVisualState().Orientation(), turned);
  EXPECT_FLOAT_EQ(object->GetVisualState().Scale(), 2.0f);
  EXPECT_NE(object->Flags() & zrn::EntityFlags::kDirty, 0u);
  // `GetScale` answers 1, the scale of the turned matrix, while the stored scale checked above is
  // still 2.
  EXPECT_NEAR(component.GetScale(*object), 1.0f, 1e-6f);
  // A point sent through the transform and back through the inverse has to return to where it
  // began.
  const Vector3 back = component.GetInvTransform(*object).TransformPoint(object->GetTransform().TransformPoint({1, 2, 3}));
  EXPECT_NEAR(back.y, 2.0f, 1e-5f);
}

// --- classification ----------------------------------------------------------------------------

class RoadObject final : public ObjectPlain {
 public:
  using ObjectPlain::ObjectPlain;
  // Adds the road to the kinds of the base class, so it still counts as an object as well.
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Road || ObjectPlain::IsKindOf(kind);
  }
};

struct KindCase {
  const char* name;
  const char* simulation;
  int32_t expected;
};

class LandscapeObjectKind : public testing::TestWithParam<KindCase> {};

// Plain objects are sorted by the simulation named in their model, and by nothing else here.
TEST_P(LandscapeObjectKind, BySimulation) {
  RecordingFrameFunctions recorder;
  const Ref<Object> object = Plain(BuildModel(WithSimulation(GetParam().simulation)));
  EXPECT_EQ(GetLandscapeObjectKind(*object), GetParam().expected);
  // An object whose model says "road" without being of the road kind is reported once. The other
  // names are sorted without a word, even when the result is 0 as well.
  EXPECT_EQ(recorder.Texts(Slot::ErrF).size(), std::string(GetParam().simulation) == "road" ? 1u : 0u);
}

// Names that aren't listed fall to 3, as "church" does; an empty name gives 0, as do the bush and
// tree simulations.
INSTANTIATE_TEST_SUITE_P(Cases, LandscapeObjectKind,
                         testing::Values(KindCase{"house", "@house", 16}, KindCase{"road", "road", 0},
                                         KindCase{"forest", "forest", 8}, KindCase{"bushsoft", "bushsoft", 0},
                                         KindCase{"treehard", "treehard", 0}, KindCase{"other", "church", 3},
                                         KindCase{"none", "", 0}),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// The object's own kind is asked before its simulation. So "@house" gives 4 and not 16, no error
// is reported, and a road without a model is sorted like any other.
TEST(LandscapeObjectKindRoad, RoadIsFourWhateverItsSimulation) {
  RecordingFrameFunctions recorder;
  const Ref<Object> road(new RoadObject(BuildModel(WithSimulation("@house")).Get(), CreationRecord{}));
  EXPECT_EQ(GetLandscapeObjectKind(*road), 4);
  const Ref<Object> bare(new RoadObject(nullptr, CreationRecord{}));
  EXPECT_EQ(GetLandscapeObjectKind(*bare), 4);
  EXPECT_TRUE(recorder.Texts(Slot::ErrF).empty());
}

// --- network identity --------------------------------------------------------------------------

struct NameCase {
  const char* name;
  const char* model;
  // Used in the name when no id is set; -1 stands for none.
  int32_t creationId;
  int64_t setId;  // 0: none
  const char* expected;
};

class ObjectDebugName : public testing::TestWithParam<NameCase> {};

TEST_P(ObjectDebugName, IdAndShortModelName) {
  const NameCase& c = GetParam();
  Ref<LODShape> model;
  if (c.model != nullptr) model = BuildModel(Named(c.model));
  const Ref<Object> object = Plain(model, CreationRecord{c.creationId, 0});
  // Called only for a real id, so that the other cases show what the name makes of the creation
  // id.
  if (c.setId != 0) object->SetId(c.setId);
  EXPECT_STREQ(object->GetDebugName(), c.expected);
}

// The name is the id, a colon and the model's file name: what follows the last backslash or the
// drive's colon, so "ca\structures\house.p3d" becomes "house.p3d". With neither kind of id it
// starts with NOID. An id above the signed 32-bit range has to be printed as a positive number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectDebugName,
    testing::Values(NameCase{"no_id", nullptr, -1, 0, "NOID <no shape>"},
                    NameCase{"id_7", nullptr, -1, 7, "7: <no shape>"},
                    NameCase{"creation_id", nullptr, 4, 0, "4: <no shape>"},
                    NameCase{"drive_letter", "c:tree.p3d", -1, 3, "3: tree.p3d"},
                    NameCase{"backslashes", "ca\\structures\\house.p3d", -1, 3, "3: house.p3d"},
                    NameCase{"large_id", nullptr, -1, int64_t{2147483653}, "2147483653: <no shape>"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(ObjectNetwork, LargeIdKeepsItsLowBitsAsCreationId) {
  const Ref<Object> object = Plain(nullptr);
  object->SetId(int64_t{2147483653});
  EXPECT_EQ(object->Id(), int64_t{2147483654});
  // The creation id has 32 bits: 2147483653 is 0x80000005, which read as a signed number is
  // -2147483643.
  EXPECT_EQ(object->CreationId(), static_cast<int32_t>(0x80000005u));
}

// An object made at run time answers 0 as its map id, while one with a map id gives it back whole.
// Both have a named model, so the identity calls have nothing to report.
TEST(ObjectNetwork, DynamicAndStaticIdentity) {
  RecordingFrameFunctions recorder;
  const Ref<Object> dynamic = Plain(BuildModel(ModelRecipe{}), CreationRecord{1, 42});
  EXPECT_EQ(dynamic->GetObjectId(), 0);
  EXPECT_FALSE(dynamic->IsStaticMapObject());
  const int64_t staticId = static_cast<int64_t>(ObjectId::MapObject(1, 2, 3).Value());
  const Ref<Object> still = Plain(BuildModel(ModelRecipe{}), CreationRecord{1, staticId});
  EXPECT_EQ(still->GetObjectId(), staticId);
  EXPECT_TRUE(still->IsStaticMapObject());
  // The first half is a fixed 1, not the creation id: the next test has a creation id of -1 and
  // gets 1 as well.
  EXPECT_EQ(still->GetNetworkId(), NetworkId(1, staticId));
  EXPECT_FLOAT_EQ(still->GetMaxUpdateDistance(), 1000.0f);
  EXPECT_TRUE(still->IsLocal());
  EXPECT_TRUE(still->IsKindOf(NetworkObjectKind::Object));
  EXPECT_FALSE(still->IsKindOf(NetworkObjectKind::Entity));
  EXPECT_TRUE(recorder.Texts(Slot::ErrF).empty());
}

// The three calls are refused, each with its own message, and leave the object as it was.
TEST(ObjectNetwork, RefusalsReportAndChangeNothing) {
  RecordingFrameFunctions recorder;
  const Ref<Object> object = Plain(nullptr, CreationRecord{-1, 0});
  object->SetNetworkId(NetworkId(5, 6));
  object->SetLocal(false);
  object->DestroyObject();
  EXPECT_EQ(object->GetNetworkId(), NetworkId(1, 0));
  EXPECT_TRUE(object->IsLocal());
  const std::vector<std::string> errors = recorder.Texts(Slot::ErrF);
  // Stops the test before the four entries are read, should any be missing.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "Cannot set network id");
  EXPECT_EQ(errors[1], "Object is always local");
  EXPECT_EQ(errors[2], "Cannot remove primary object");
  // Comes from the missing model: such an object is temporary, not primary. Its creation id of -1
  // is why the name reads NOID.
  EXPECT_EQ(errors[3], "Type is not primary for object NOID <no shape>");
}

TEST(ObjectNetwork, MessageTypesByUpdateClass) {
  const Ref<Object> object = Plain(nullptr);
  EXPECT_EQ(object->GetNMType(NMCCreate), 42);
  EXPECT_EQ(object->GetNMType(NMCUpdateGeneric), 43);
  EXPECT_EQ(object->GetNMType(NMCUpdateDamage), 84);
  // A plain object has no message for position updates and says so with -1.
  EXPECT_EQ(object->GetNMType(NMCUpdatePosition), -1);
}

}  // namespace

namespace {

// A construction record may bring a shape and a type with a model of its own. The type's model
// wins, and the record's shape is used only when there is no type.
TEST(ObjectScriptConstruction, TypeModelWinsOverTheRecordShape) {
  const Ref<LODShape> typeModel = BuildModel(WithClass("tree"));
  const Ref<LODShape> other = BuildModel(ModelRecipe{});
  const Ref<CountingType> type(new CountingType("Land_Tree", typeModel));
  {
    // The typed object counts as a use of its type until the inner scope ends it.
    const Ref<Object> typed =
        Object::ConstructForScript(ObjectConstructionRecord{other.Get(), type.Get(), CreationRecord{2, 3}}, nullptr);
    EXPECT_EQ(typed->GetShape(), typeModel.Get());
    EXPECT_EQ(type->uses, 1);
    EXPECT_EQ(typed->CreationId(), 2);
    EXPECT_EQ(typed->GetClass(), nullptr);
  }
  EXPECT_EQ(type->uses, 0);
  const Ref<Object> plain = Object::ConstructForScript(ObjectConstructionRecord{other.Get(), nullptr, {}}, nullptr);
  EXPECT_EQ(plain->GetShape(), other.Get());
  EXPECT_TRUE(plain->GetVisualState().IsUniform());
}

// Walks from a type up through its parents. A type derives from itself, and nothing derives from
// null.
TEST(ObjectTypeChain, DerivesThroughParentsAndStopsOnLoops) {
  const Ref<CountingType> root(new CountingType("Root", nullptr));
  const Ref<CountingType> child(new CountingType("Child", nullptr));
  const Ref<CountingType> stranger(new CountingType("Stranger", nullptr));
  child->SetParent(root.Get());
  EXPECT_TRUE(TypeDerivesFrom(child.Get(), root.Get()));
  EXPECT_TRUE(TypeDerivesFrom(child.Get(), child.Get()));
  EXPECT_FALSE(TypeDerivesFrom(root.Get(), child.Get()));
  EXPECT_FALSE(TypeDerivesFrom(child.Get(), nullptr));
  // Child and root now name each other as parent. The stranger is in neither place, so the search
  // can end only by noticing that it goes in circles.
  root->SetParent(child.Get());
  EXPECT_FALSE(TypeDerivesFrom(child.Get(), stranger.Get()));
  // Undoes the loop before the types go, so that neither is left naming the other as its parent.
  root->SetParent(nullptr);
}

}  // namespace

namespace {

// A body that only notes where it was put. It writes into variables of the test, because the
// object owns the body and destroys it, while the count has to be read afterwards.
class RecordingBody final : public zrn::PhysicsController {
 public:
  explicit RecordingBody(int& calls, Matrix4& last, bool kinematic = false)
      : calls_(calls), last_(last), kinematic_(kinematic) {}
  void SetTransform(const Matrix4& transform) override {
    ++calls_;
    last_ = transform;
  }
  bool IsKinematic() const override { return kinematic_; }

 private:
  int& calls_;
  Matrix4& last_;
  bool kinematic_;
};

// A move of the object takes its body along, and a move within the grid does not. The second half
// does the same with a kinematic body.
TEST(ObjectPhysicsBody, FollowsAMoveButNotAGridRefiling) {
  int calls = 0;
  Matrix4 last = kIdentityMatrix4;
  const Ref<Object> object = Plain(nullptr);
  object->SetPhysicsController(std::make_unique<RecordingBody>(calls, last));
  // Reset after attaching, so that a placement made at that moment isn't counted as a move.
  calls = 0;
  object->Move(Matrix4{kIdentityMatrix3, {3, 4, 5}});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(last.position, (Vector3{3, 4, 5}));
  object->MoveInGrid(Matrix4{kIdentityMatrix3, {6, 0, 0}});
  // Still 1: the object has gone to x = 6 and its body stays where the first move put it.
  EXPECT_EQ(calls, 1);
  object->SetPhysicsController(nullptr);

  // A kinematic body keeps to its own motion.
  object->SetPhysicsController(std::make_unique<RecordingBody>(calls, last, true));
  // Reset again for the second body, which reports into the same counter.
  calls = 0;
  object->Move(Matrix4{kIdentityMatrix3, {7, 0, 0}});
  EXPECT_EQ(calls, 0);
  object->SetPhysicsController(nullptr);
}

TEST(ObjectBounds, ModelBoxTurnedAroundThePosition) {
  const Ref<Object> object = Plain(BuildModel(ModelRecipe{}));
  Matrix3 quarter;
  quarter.SetRotationY(1.5707964f);
  object->SetTransform(Matrix4{quarter, {10, 0, 0}});
  // Goes through the shared component, which has to get the box from the object it is handed.
  const zrn::Bounds bounds = DummyTransformComponent::Instance().GetWorldBounds(*object);
  const LODShape& model = *object->GetShape();
  // A quarter turn about the up axis swaps the box's x and z extents.
  EXPECT_NEAR(bounds.maxs[0] - bounds.mins[0], model.minMax[1].z - model.minMax[0].z, 1e-4f);
  // The turn is about the vertical axis, so the height stays as it is in the model.
  EXPECT_NEAR(bounds.maxs[1] - bounds.mins[1], model.minMax[1].y - model.minMax[0].y, 1e-4f);
  // The box stands around the object's x = 10; bounds left in model space would lie around the
  // origin.
  EXPECT_GT(bounds.mins[0], 5.0f);
  const zrn::Bounds none = Plain(nullptr)->GetWorldBounds();
  // Without a model the box is inverted, its least corner above its greatest, so it holds no point
  // at all.
  EXPECT_GT(none.mins[0], none.maxs[0]);
}

}  // namespace
