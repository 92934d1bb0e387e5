/*
 * Tests models built by hand from tiny levels, from adding and copying levels through roles,
 * bounds, mass and properties to what load handlers, the bank and a physics loader get to see.
 * LevelOf and Box make a level, ModelOf puts such levels into a model, and a test then sets fields
 * directly and calls the recalculation it is about. Where a report is expected, the recording log
 * is created before the call that writes it. Links and hooks are shared by the whole program, so a
 * test that installs its own puts the previous one back before it ends.
 */
#include "models/lod_shape.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "models/model_engine_link.h"
#include "models/resolutions.h"
#include "models/shape_bank_hooks.h"
#include "src/physics/bullet_manager.h"
#include "tests/models/level_builder.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using models_test::LevelBuilder;
using models_test::Surface;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A level with the given vertices and one face over all of them.
Shape* LevelOf(std::vector<Vector3> positions) {
  // The level is returned without a reference held on it, so the caller has to hand it to a model
  // or a Ref at once.
  auto* level = new Shape;
  LevelBuilder builder(*level);
  std::vector<uint16_t> face;
  for (const Vector3& p : positions) face.push_back(static_cast<uint16_t>(builder.Vertex(p)));
  // Fewer than three vertices make no polygon, so such a level keeps its points but gets neither a
  // face nor a section.
  if (face.size() >= 3) {
    level->Faces()->AddFace(face.data(), static_cast<int16_t>(face.size()));
    builder.Close(Surface(nullptr));
  }
  // The vertices were written straight into the level, so its box and sphere have to be worked out
  // before a model gathers them.
  level->RecalculateBounds();
  return level;
}

// Three vertices are enough: the first two are opposite corners and span the whole cube, the third
// only completes the face.
Shape* Box(float half, float centerX = 0.0f) {
  return LevelOf({{centerX - half, -half, -half}, {centerX + half, half, half}, {centerX, half, -half}});
}

// A model holding the levels at the resolutions.
Ref<LODShape> ModelOf(std::vector<float> resolutionList) {
  Ref<LODShape> model = new LODShape;
  // AddLevel also brings the special level indices up to date, so tests can read roles such as
  // geometryLevel right after this.
  for (const float resolution : resolutionList) model->AddLevel(Box(1.0f), resolution);
  return model;
}

TEST(LODShapeTest, ADefaultModelHasNoLevelsRolesOrMass) {
  const Ref<LODShape> model = new LODShape;
  EXPECT_EQ(model->LevelCount(), 0);
  for (const int8_t index : {model->memoryLevel, model->geometryLevel, model->fireGeometryLevel,
                             model->viewGeometryLevel, model->viewPilotGeometryLevel, model->viewGunnerGeometryLevel,
                             model->viewCargoGeometryLevel, model->landContactLevel, model->roadwayLevel,
                             model->pathsLevel, model->hitpointsLevel, model->firstShadowVolumeLevel,
                             model->firstShadowBufferLevel, model->wreckLevel, model->extraSpecialLevels[0],
                             model->extraSpecialLevels[2]}) {
    // A role nobody fills is -1, since 0 is already the index of a level.
    EXPECT_EQ(index, -1);
  }
  EXPECT_EQ(model->mapType, 22);
  EXPECT_EQ(model->viewDensity, -100.0f);
  EXPECT_EQ(model->invMass, 1e10f);
  // FLT_MAX means that no offset has been set; DefaultShadowOffset fills in a value only while it
  // is there.
  EXPECT_EQ(model->shadowOffset, FLT_MAX);
  EXPECT_EQ(model->GetShadowOffset(), FLT_MAX);
  for (const ConvexComponents* components :
       {model->geometryComponents.Get(), model->viewComponents.Get(), model->fireComponents.Get()}) {
    ASSERT_NE(components, nullptr);
    EXPECT_EQ(components->Size(), 0);
  }
  // The component sets exist from the start and are separate objects, so filling one for geometry
  // cannot show up in the view set.
  EXPECT_NE(model->geometryComponents.Get(), model->viewComponents.Get());
  EXPECT_EQ(model->LevelShape(0), nullptr);
  EXPECT_EQ(model->drawValues[0], -1);
}

TEST(LODShapeTest, LoadingAModelWithoutAReaderReportsItAndLeavesItEmpty) {
  RecordingFrameFunctions log;
  // A failed load does not stop the constructor: the result is a usable model without levels, plus
  // an error message of level 1 naming the file.
  const Ref<LODShape> model = new LODShape("data\\house.p3d", false, 55, 0, 0);
  EXPECT_EQ(model->LevelCount(), 0);
  const std::vector<vorn::test::RecordedCall> calls = log.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].slot, Slot::ErrorMessageLevel);
  EXPECT_EQ(calls[0].level, 1);
  EXPECT_EQ(calls[0].text, "Cannot open object data\\house.p3d");
}

TEST(LODShapeTest, AddLevelRefusesAThirtyThirdLevelAndLookupsStayInsideTheLevels) {
  RecordingFrameFunctions log;
  Ref<LODShape> model = new LODShape;
  for (int i = 0; i < LODShape::kMaxLevels; ++i) EXPECT_EQ(model->AddLevel(new Shape, static_cast<float>(i)), i);
  // Held by a reference of its own, so the refused level survives the call. The count of 1
  // afterwards proves that AddLevel took no share in it.
  const Ref<Shape> extra = new Shape;
  EXPECT_EQ(model->AddLevel(extra.Get(), 40.0f), -1);
  EXPECT_EQ(model->LevelCount(), 32);
  EXPECT_EQ(extra->RefCounter(), 1);
  EXPECT_TRUE(log.Contains(Slot::ErrF, "(unnamed model)"));

  // With two levels, index 2 is the first past the end. Lookups there and at -1 give null or false
  // and do not touch the slots, which exist up to 32.
  const Ref<LODShape> small = ModelOf({0.0f, 1.0f});
  EXPECT_NE(small->LevelShape(1), nullptr);
  EXPECT_EQ(small->LevelShape(2), nullptr);
  EXPECT_EQ(small->LevelShape(-1), nullptr);
  EXPECT_FALSE(small->LevelMatches(2, 0.0f));
  EXPECT_FALSE(small->IsShadowVolumeLevel(5));
}

// A copy always takes the level count, the resolutions, the role indices and the mass. The flags
// decide about the levels, the component sets and the point masses; the name is left out even when
// everything is asked for.
TEST(LODShapeTest, CopiesTakeLevelsAndDerivedDataOnlyWhenAsked) {
  Ref<LODShape> source = ModelOf({0.0f, 1e13f});
  source->name = RString("source.p3d");
  source->mass = 3.0f;
  source->pointMasses.Add(1.0f);
  source->pointMasses.Add(2.0f);
  source->pointMasses.Add(0.0f);
  Ref<ConvexComponent> component = new ConvexComponent;
  component->id = 4;
  source->geometryComponents->Add(component);
  source->geometryComponents->valid = true;

  const Ref<LODShape> bare = new LODShape(*source, false, false, false, false);
  EXPECT_EQ(bare->LevelCount(), 2);
  EXPECT_EQ(bare->resolutions[1], 1e13f);
  // The copy counts two levels whose slots are empty, so code working on such a copy must expect
  // null from LevelShape for an index within the count.
  EXPECT_EQ(bare->levels[0].Get(), nullptr);
  EXPECT_EQ(bare->LevelShape(1), nullptr);
  EXPECT_TRUE(bare->name.IsEmpty());
  EXPECT_EQ(bare->geometryLevel, 1);
  EXPECT_EQ(bare->mass, 3.0f);
  EXPECT_EQ(bare->geometryComponents->Size(), 0);
  EXPECT_FALSE(bare->geometryComponents->valid);
  EXPECT_TRUE(bare->pointMasses.Empty());

  const Ref<LODShape> full = new LODShape(*source, true, true, true, true);
  ASSERT_NE(full->LevelShape(1), nullptr);
  // The levels themselves are duplicated, so changing the copy's vertices leaves the source alone.
  EXPECT_NE(full->LevelShape(1), source->LevelShape(1));
  EXPECT_EQ(full->LevelShape(1)->VertexCount(), 3);
  // The set is a new object, but the components in it are the same ones the source holds; a change
  // to a component shows in both models.
  EXPECT_NE(full->geometryComponents.Get(), source->geometryComponents.Get());
  EXPECT_EQ((*full->geometryComponents)[0], component.Get());
  EXPECT_TRUE(full->geometryComponents->valid);
  EXPECT_EQ(full->pointMasses.Size(), 3);
  EXPECT_TRUE(full->name.IsEmpty());
  EXPECT_FALSE(full->levelsOnDemand);
  // The source's shared component is changed through the copy.
  (*full->geometryComponents)[0]->radius = 2.5f;
  EXPECT_EQ((*source->geometryComponents)[0]->radius, 2.5f);
}

// The density is 6 x ln(1 - alpha / 170), so alpha 85 gives 6 x ln 0.5. It is never below -10:
// alpha 169 would give about -30.8, and at 255 the logarithm has no value at all. Alpha 0 and 1
// both count as 0.
TEST(LODShapeTest, ViewDensityFollowsTheAlphaOfTheFirstLevel) {
  const struct {
    uint32_t alpha;
    float density;
  } cases[] = {{85, 6.0f * std::log(0.5f)}, {0, 0.0f}, {1, 0.0f}, {2, 6.0f * std::log(1.0f - 2.0f / 170.0f)},
               {169, -10.0f}, {255, -10.0f}};
  for (const auto& c : cases) {
    Ref<LODShape> model = new LODShape;
    Shape* const level = Box(1.0f);
    level->color = c.alpha << 24 | 0x102030u;
    // The first value holds bits that some vertices have, the second bits that all have. The model
    // joins the first kind with or, 0x0300 and 0x0C00 to 0x0F00, and the second with and, 0x0100
    // and 0x0500 to 0x0100.
    level->SetHints(0x0300u, 0x0100u);
    model->AddLevel(level, 0.0f);
    Shape* const second = Box(1.0f);
    second->SetHints(0x0C00u, 0x0500u);
    model->AddLevel(second, 1.0f);
    model->UpdateLevelFlags();
    EXPECT_NEAR(model->viewDensity, c.density, 1e-5f) << c.alpha;
    EXPECT_EQ(model->color, level->color);
    EXPECT_EQ(model->orHints, 0x0F00u);
    EXPECT_EQ(model->andHints, 0x0100u);
  }
  // A model without levels keeps its values.
  Ref<LODShape> empty = new LODShape;
  empty->UpdateLevelFlags();
  EXPECT_EQ(empty->viewDensity, -100.0f);
}

// A special value is met within about a thousandth: 1.0009 x 1e13 is still geometry, 1.0011 x 1e13
// is a plain number. Shadow names show the resolution less 10000, so 11010 reads shadow(1010).
// 10999.5 lies between the shadow volumes and the shadow buffers, so it has a shadow name but
// counts as visual.
TEST(ResolutionTest, NamesAndKindsFollowTheSpecialValues) {
  const struct {
    float resolution;
    const char* name;
    LevelKind kind;
  } cases[] = {
      {1e13f * 1.0009f, "geometry", LevelKind::Geometry},
      {1e13f * 1.0011f, "1.0011e+13", LevelKind::Visual},
      {10005.0f, "shadow(5)", LevelKind::ShadowVolume},
      {11010.0f, "shadow(1010)", LevelKind::ShadowBuffer},
      {10999.5f, "shadow(999.5)", LevelKind::Visual},
      {900.0f, "900", LevelKind::Visual},
      {1000.5f, "VIEW_GUNNER", LevelKind::Visual},
      {3e15f, "roadway", LevelKind::Geometry},
      {8e15f, "geometryViewCargo", LevelKind::Geometry},
      {1.9e16f, "1.9e+16", LevelKind::ShadowVolume},
      {1.7e16f, "1.7e+16", LevelKind::Visual},
      {2.1e16f, "wreck", LevelKind::Visual},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ResolutionName(c.resolution), c.name) << c.resolution;
    EXPECT_EQ(ClassifyResolution(c.resolution), c.kind) << c.resolution;
  }
  EXPECT_TRUE(IsShadowVolumeResolution(2e16f));
  EXPECT_FALSE(IsShadowVolumeResolution(11000.0f));
}

TEST(SpecialLevelsTest, RolesComeFromTheResolutionsAndALaterLevelWins) {
  // The list is deliberately out of order and holds the geometry value twice, at levels 2 and 6.
  // The role goes to level 6, while the first special level is still 2.
  const Ref<LODShape> model =
      ModelOf({0.0f, 1.0f, 1e13f, 10000.0f, 10010.0f, 11000.0f, 1e13f, 1000.0f, 1.8e16f, 2.1e16f});
  EXPECT_EQ(model->firstSpecialLevel, 2);
  EXPECT_EQ(model->geometryLevel, 6);
  EXPECT_EQ(model->firstShadowVolumeLevel, 3);
  EXPECT_EQ(model->shadowVolumeLevelCount, 2);
  EXPECT_EQ(model->firstShadowBufferLevel, 5);
  EXPECT_EQ(model->shadowBufferLevelCount, 1);
  EXPECT_EQ(model->extraSpecialLevels[0], 8);
  EXPECT_EQ(model->wreckLevel, 9);
  EXPECT_TRUE(model->IsShadowVolumeLevel(4));
  // Level 8 is a shadow volume by its resolution although it lies outside the run of two that
  // starts at level 3.
  EXPECT_TRUE(model->IsShadowVolumeLevel(8));
  EXPECT_FALSE(model->IsShadowVolumeLevel(5));
  EXPECT_TRUE(model->IsViewLevel(7));
  EXPECT_FALSE(model->IsViewLevel(0));
  // 127 lies past the ten levels and has to be answered without a look at the slots.
  EXPECT_FALSE(model->IsViewLevel(127));
  EXPECT_EQ(model->LevelByResolution(1000.0f), 7);
  uint8_t count = 0;
  EXPECT_EQ(model->FindLevelsInRange(10000.0f, 10999.0f, count), 3);
  EXPECT_EQ(count, 2);
  // A range that matches nothing must also reset the count, which still holds the 2 of the call
  // before.
  EXPECT_EQ(model->FindLevelsInRange(5.0f, 6.0f, count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_STREQ(model->GetLevelName(model->LevelShape(6)), "geometry");
  // A level that is not one of the model's has no resolution there, so its name is the word Error
  // and not a null pointer.
  const Ref<Shape> foreign = new Shape;
  EXPECT_STREQ(model->GetLevelName(foreign.Get()), "Error");
}

TEST(SpecialLevelsTest, TheNearestLevelStaysAmongTheVisualLevelsBelow900) {
  const Ref<LODShape> model = ModelOf({0.0f, 1.0f, 2.0f, 1e13f});
  EXPECT_EQ(model->firstSpecialLevel, 3);
  const struct {
    float resolution;
    int32_t nearest;
  } cases[] = {{1.5f, 1}, {5.0f, 2}, {0.5f, 0}, {1e13f, 3}, {1000.0f, 2}};
  // 1.5 is equally far from levels 1 and 2 and goes to the earlier one. A special resolution is
  // found only by an exact level: 1e13 gives level 3, while 1000 has none and falls back to the
  // last visual level.
  for (const auto& c : cases) EXPECT_EQ(model->FindNearestLevel(c.resolution, false), c.nearest) << c.resolution;
  EXPECT_EQ(model->LevelByResolution(1000.0f), -1);
  EXPECT_FALSE(model->IsShadowVolumeLevel(0));
  EXPECT_EQ(Ref<LODShape>(new LODShape)->FindNearestLevel(1e13f, false), -1);

  // Levels whose vertices all carry 0x1000 or 0x2000 are passed over down.
  model->LevelShape(2)->SetHints(0x1000, 0x1000);
  model->LevelShape(1)->SetHints(0x2000, 0x2000);
  EXPECT_EQ(model->FindNearestLevel(5.0f, true), 0);
  EXPECT_EQ(model->FindNearestLevel(5.0f, false), 2);
}

TEST(ConvexComponentsTest, FindComponentTakesTheFirstOfANumber) {
  ConvexComponents set;
  EXPECT_EQ(set.FindComponent(1), -1);
  for (const int32_t id : {3, 1, 1}) {
    Ref<ConvexComponent> component = new ConvexComponent;
    component->id = id;
    component->faces.Add(0);
    set.Add(component);
  }
  // The numbers are 3, 1, 1, so the first component numbered 1 is at index 1; the second one with
  // that number cannot be reached through this search.
  EXPECT_EQ(set.FindComponent(1), 1);
  EXPECT_EQ(set.FindComponent(3), 0);
  EXPECT_EQ(set.FindComponent(2), -1);
  // Only a lower bound is checked, the set itself and at least 4 bytes for each of its three
  // entries.
  EXPECT_GE(set.MemorySize(), sizeof(ConvexComponents) + 3 * 4.0);
}

class BoundsTest : public ::testing::Test {
 protected:
  BoundsTest() : model(new LODShape) {}
  Ref<LODShape> model;
};

TEST_F(BoundsTest, ACentredModelStaysAndAnOffCentreOneMovesOntoItsBox) {
  model->AddLevel(Box(1.0f), 0.0f);
  model->CalculateMinMax(true);
  EXPECT_EQ(model->boundingCenter, Vector3());
  const float sphere = model->boundingSphere;
  EXPECT_GT(sphere, 0.0f);
  // The box is already centred on the origin, so there is nothing to move and the sphere keeps
  // exactly the same value.
  model->AutoCenter(false);
  EXPECT_EQ(model->boundingSphere, sphere);

  Ref<LODShape> moved = new LODShape;
  // The box spans x from 3 to 5. Centring takes 4 off every vertex, the level's box and the proxy,
  // and keeps the 4 in boundingCenter so that the move can be undone.
  Shape* const level = Box(1.0f, 4.0f);
  Ref<ProxyObject> proxy = new ProxyObject;
  proxy->transform.position = Vector3(5.0f, 0.0f, 0.0f);
  level->proxies.Add(proxy);
  moved->AddLevel(level, 0.0f);
  // Raised by hand to see it fall: components worked out in the old coordinates no longer fit once
  // the vertices have moved.
  moved->geometryComponents->valid = true;
  moved->CalculateMinMax(true);
  EXPECT_EQ(moved->boundingCenter, Vector3(4.0f, 0.0f, 0.0f));
  EXPECT_EQ(level->Data()->positions[0], Vector3(-1.0f, -1.0f, -1.0f));
  EXPECT_EQ(level->BoxMaximum(), Vector3(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(moved->minMax[0], Vector3(-1.0f, -1.0f, -1.0f));
  EXPECT_EQ(proxy->transform.position, Vector3(1.0f, 0.0f, 0.0f));
  // The inverse transform has to follow the proxy, from 5 to 1 in position and so to -1 in the
  // inverse.
  EXPECT_EQ(proxy->invTransform.position, Vector3(-1.0f, 0.0f, 0.0f));
  EXPECT_FALSE(moved->geometryComponents->valid);
  // The farthest vertex is the corner (1, 1, 1), whose distance from the centre is the root of 3.
  EXPECT_NEAR(moved->boundingSphere, std::sqrt(3.0f), 1e-6f);

  // Without autoCenter the centring is undone.
  moved->autoCenter = false;
  // The stored centre of 4 is added back, so vertices and proxy return to where they were and
  // boundingCenter becomes zero again.
  moved->AutoCenter(true);
  EXPECT_EQ(moved->boundingCenter, Vector3());
  EXPECT_EQ(level->Data()->positions[0], Vector3(3.0f, -1.0f, -1.0f));
  EXPECT_EQ(proxy->transform.position, Vector3(5.0f, 0.0f, 0.0f));

  // A locked centre never moves.
  moved->autoCenter = true;
  // The box is off centre again and autoCenter is back on, so only the lock can keep the model
  // from moving here.
  moved->lockAutoCenter = true;
  moved->CalculateMinMax(false);
  EXPECT_EQ(moved->boundingCenter, Vector3());
}

TEST_F(BoundsTest, PointMassesGiveCentreMassAndInertia) {
  // One mass belongs to each vertex of the geometry level. The four points lie at distance 1 along
  // x and z, so inertia is 4 x 1 about x and z and 4 x (1 + 1) = 8 about y, and the mixed x and z
  // terms cancel out.
  model->AddLevel(LevelOf({{1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}}), 1e13f);
  for (int i = 0; i < 4; ++i) model->pointMasses.Add(1.0f);
  model->CalculateMass();
  EXPECT_EQ(model->centerOfMass, Vector3());
  EXPECT_EQ(model->mass, 4.0f);
  EXPECT_EQ(model->invMass, 0.25f);
  EXPECT_FLOAT_EQ(model->inertia(0, 0), 4.0f);
  EXPECT_FLOAT_EQ(model->inertia(1, 1), 8.0f);
  EXPECT_FLOAT_EQ(model->inertia(2, 2), 4.0f);
  EXPECT_FLOAT_EQ(model->inertia(0, 2), 0.0f);
  EXPECT_FLOAT_EQ(model->invInertia(1, 1), 0.125f);
  // The list is used up by the calculation, so a later call needs new masses.
  EXPECT_TRUE(model->pointMasses.Empty());
}

// A point mass that is negative, no finite number or beyond any real one
// weighs nothing, with one line for the model: the mass and the inertia the
// physics takes stay finite.
TEST_F(BoundsTest, AHostilePointMassWeighsNothingWithALineNamingTheModel) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<float> masses;
    float mass;
    const char* line;
  } cases[] = {
      {"negative", {-1200.0f, 1.0f, 1.0f, 1.0f}, 3.0f, "Model car.p3d: point 0 has the mass -1200"},
      {"a NaN", {1.0f, kNaN, 1.0f, 1.0f}, 3.0f, "Model car.p3d: point 1 has the mass nan"},
      {"an infinity",
       {1.0f, 1.0f, std::numeric_limits<float>::infinity(), 1.0f},
       3.0f,
       "Model car.p3d: point 2 has the mass inf"},
      {"beyond any real one",
       {1.0f, 1.0f, 1.0f, 3e30f},
       3.0f,
       "Model car.p3d: point 3 has the mass 3e+30"},
      {"all negative",
       {-1.0f, -1.0f, -1.0f, -1.0f},
       0.0f,
       "Model car.p3d: 4 points had such a mass"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingFrameFunctions log;
    // The tests that read LstF lines hold this object as well as the log; the ErrF checks do
    // without it.
    const ReportLinesWhileSilenced reported;
    Ref<LODShape> car = new LODShape;
    car->name = RString("car.p3d");
    car->AddLevel(LevelOf({{1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}}), 1e13f);
    for (const float mass : c.masses) car->pointMasses.Add(mass);
    car->CalculateMass();
    // Three good points of mass 1 remain and sum exactly to 3, so the comparison can be exact. In
    // the last case nothing remains and the mass is 0.
    EXPECT_EQ(car->mass, c.mass);
    // Finite also for the model of mass 0, where a plain 1 / mass would be infinite.
    EXPECT_TRUE(std::isfinite(car->invMass));
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column)
        EXPECT_TRUE(std::isfinite(car->invInertia(row, column)));
    }
    bool said = false;
    // Only the start of a line is compared, so the wording after the value is left open. One
    // matching line is enough.
    for (const std::string& text : log.Texts(Slot::LstF)) said = said || text.starts_with(c.line);
    EXPECT_TRUE(said) << ::testing::PrintToString(log.Texts(Slot::LstF));
  }
}

TEST_F(BoundsTest, MassesSummingToZeroGiveIdentityInertiaAndAMismatchChangesNothing) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  model->AddLevel(LevelOf({{1, 0, 1}, {-1, 0, 1}, {1, 0, -1}}), 1e13f);
  model->name = RString("crate.p3d");
  // Three masses for three vertices fit, but their sum is 0 and cannot be divided by; the model
  // gets an inverse mass of 1 and an identity inertia instead.
  for (int i = 0; i < 3; ++i) model->pointMasses.Add(0.0f);
  model->CalculateMass();
  EXPECT_EQ(model->invMass, 1.0f);
  EXPECT_EQ(model->inertia(0, 0), 1.0f);
  EXPECT_EQ(model->inertia(0, 1), 0.0f);

  // An odd value set by hand, so that any recalculation would show.
  model->mass = 7.0f;
  // The earlier masses were used up, so there is now one mass for three vertices. The call reports
  // it in two lines and keeps both the mass and the list.
  model->pointMasses.Add(1.0f);
  model->CalculateMass();
  EXPECT_EQ(log.Texts(Slot::LstF), (std::vector<std::string>{"CalculateMass crate.p3d", "Cannot recalculate mass"}));
  EXPECT_EQ(model->mass, 7.0f);
  EXPECT_EQ(model->pointMasses.Size(), 1);
}

// The offset rises with the diagonal from 0.02 at 1 to 0.1 at 10 and stays at 0.1 for 30.
TEST_F(BoundsTest, TheDefaultShadowOffsetGrowsWithTheBoxDiagonal) {
  const struct {
    float diagonal;
    float offset;
  } cases[] = {{1.0f, 0.02f}, {6.25f, 0.06f}, {10.0f, 0.1f}, {30.0f, 0.1f}};
  for (const auto& c : cases) {
    // Set back each time, because an offset that is already set is kept; without this line every
    // later case would see the first result.
    model->shadowOffset = FLT_MAX;
    model->minMax[0] = Vector3();
    model->minMax[1] = Vector3(c.diagonal, 0.0f, 0.0f);
    model->DefaultShadowOffset();
    EXPECT_NEAR(model->shadowOffset, c.offset, 1e-6f) << c.diagonal;
  }
  model->shadowOffset = 0.5f;
  model->DefaultShadowOffset();
  EXPECT_EQ(model->shadowOffset, 0.5f);
}

TEST_F(BoundsTest, TheTreeCrownIsComputedOnceAndThenHandedOut) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  model->AddLevel(Box(2.0f), 0.0f);
  model->CalculateMinMax(true);
  Vector3 box[2] = {Vector3(9, 9, 9), Vector3(9, 9, 9)};
  // The first call only works the crown out and says so in the log; the caller's box is left
  // untouched, which the nines show. The crown is handed out from the second call on, so one call
  // is not enough to get it.
  model->GetTreeCrown(box);
  EXPECT_EQ(box[0], Vector3(9, 9, 9));
  EXPECT_TRUE(log.Contains(Slot::LstF, "Tree crown?"));
  model->GetTreeCrown(box);
  EXPECT_EQ(box[0], Vector3(-2, -2, -2));
  EXPECT_EQ(box[1], Vector3(2, 2, 2));

  // The base class has no crown to give: it reports that and answers 0 for the shadow offset.
  EngineShapeProperties plain;
  plain.GetTreeCrown(box);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Not a tree - cannot get tree crown property"));
  EXPECT_EQ(plain.GetShadowOffset(), 0.0f);
}

TEST(GeometryPropertiesTest, AGeometryLevelStandsInForTheMissingViewAndFireLevels) {
  Ref<LODShape> model = ModelOf({0.0f, 1e13f});
  EXPECT_EQ(model->viewGeometryLevel, 1);
  EXPECT_EQ(model->fireGeometryLevel, 1);
  // The flags go to the level that serves as view and fire geometry; the visual level gets none.
  EXPECT_EQ(model->LevelShape(1)->special, 0x280100u);
  EXPECT_EQ(model->LevelShape(0)->special, 0u);

  Ref<LODShape> own = ModelOf({0.0f, 1e13f, 7e15f});
  EXPECT_EQ(own->fireGeometryLevel, 2);
  // The property makes the geometry level serve for fire even though the model has a fire level of
  // its own. It takes effect only when the properties are applied again.
  own->LevelShape(1)->SetProperty("firegeometry", "1");
  own->ApplyGeometryProperties();
  EXPECT_EQ(own->fireGeometryLevel, 1);
  EXPECT_EQ(own->LevelShape(2)->special, 0x280100u);
}

// A missing or empty armor property gives 200. Armor 0 has neither a reciprocal nor a logarithm,
// so 1e10 and 25 are used in their place. The draw importance is held between 0.001 and 10000, so
// 0 and 20000 land on the two ends.
TEST(GeometryPropertiesTest, ArmorAndDrawImportanceComeFromTheGeometryLevel) {
  const struct {
    const char* armor;
    const char* importance;
    float armorValue, invArmor, logArmor, drawImportance;
  } cases[] = {
      {nullptr, nullptr, 200.0f, 0.005f, std::log(200.0f), 1.0f},
      {"0", "0", 0.0f, 1e10f, 25.0f, 0.001f},
      {"50", "20000", 50.0f, 0.02f, std::log(50.0f), 10000.0f},
      {"", "2.5", 200.0f, 0.005f, std::log(200.0f), 2.5f},
  };
  for (const auto& c : cases) {
    Ref<LODShape> model = ModelOf({0.0f, 1e13f});
    if (c.armor != nullptr) model->LevelShape(1)->SetProperty("armor", c.armor);
    if (c.importance != nullptr) model->LevelShape(1)->SetProperty("drawImportance", c.importance);
    // AddLevel ran before the properties were set, so they have to be read again.
    model->ReadArmorAndImportance();
    EXPECT_FLOAT_EQ(model->armor, c.armorValue);
    EXPECT_FLOAT_EQ(model->invArmor, c.invArmor);
    EXPECT_FLOAT_EQ(model->logArmor, c.logArmor);
    EXPECT_FLOAT_EQ(model->drawImportance, c.drawImportance);
  }
}

// A model qualifies with a visual and a geometry level, no shadow volume and no 0x2 in its flags.
// A shadow volume rules it out unless the geometry level says hybrid, and a geometry level alone
// has nothing to cast the shadow of.
TEST(GeometryPropertiesTest, HybridShadowsNeedNoShadowVolumeOrAskForIt) {
  const struct {
    std::vector<float> levels;
    uint32_t special;
    const char* shadow;
    bool hybrid;
  } cases[] = {
      {{0.0f, 1e13f}, 0, nullptr, true},
      {{0.0f, 1e13f}, 0x2, nullptr, false},
      {{0.0f, 10000.0f, 1e13f}, 0, nullptr, false},
      {{0.0f, 10000.0f, 1e13f}, 0, "hybrid", true},
      {{0.0f, 10000.0f}, 0, nullptr, false},
      {{1e13f}, 0, nullptr, false},
  };
  for (const auto& c : cases) {
    Ref<LODShape> model = new LODShape;
    // The flags are in place before the levels are added, so whatever AddLevel works out already
    // sees them.
    model->special = c.special;
    for (const float resolution : c.levels) model->AddLevel(Box(1.0f), resolution);
    if (c.shadow != nullptr) model->LevelShape(model->geometryLevel)->SetProperty("shadow", c.shadow);
    model->UpdateHybridShadow();
    EXPECT_EQ(model->hybridShadow, c.hybrid) << c.levels.size() << " " << c.special;
    // The shadow buffer is open to exactly the hybrid models here, and the shadow volume to none
    // of them, even where such a level exists.
    EXPECT_EQ(model->CanUseShadowBuffer(1), c.hybrid);
    EXPECT_FALSE(model->CanUseShadowVolume(1));
  }
}

// A reference that reports an area of its own, exact or not.
class SummaryRef final : public ShapeRef {
 public:
  // There is no shape behind this reference and it never loads one, so a result can only come from
  // the area it reports.
  SummaryRef(float area, bool exact) : ShapeRef(nullptr), area_(area), exact_(exact) {}
  bool IsAreaExact() const override { return exact_; }
  float FaceArea() const override { return area_; }
  void Lock() override {}
  void Unlock() override {}
  bool IsLocked() const override { return false; }
  bool IsLoaded() const override { return false; }
  bool RequestLoading(bool) override { return false; }
  void UpdateFromGeometry(Shape&) override {}

 private:
  float area_;
  bool exact_;
};

// The ratio drops below 1 when a coarser level has more area than a finer one: 60 after 50 gives
// 50 / 60. An area that is not exact is left out of the comparison, and areas of 0 must not lead
// to a division by 0.
TEST(GeometryPropertiesTest, TheDensityRatioIsTheWorstDropBelowAFinerLevel) {
  const struct {
    std::vector<float> areas;
    std::vector<bool> exact;
    float ratio;
  } cases[] = {
      {{100, 50, 60}, {true, true, true}, 50.0f / 60.0f},
      {{100, 50, 25}, {true, true, true}, 1.0f},
      {{100, 50, 60}, {true, true, false}, 1.0f},
      {{100, 0, 0}, {true, true, true}, 1.0f},
  };
  for (const auto& c : cases) {
    Ref<LODShape> model = new LODShape;
    for (size_t i = 0; i < c.areas.size(); ++i) {
      model->levels[i] = new SummaryRef(c.areas[i], c.exact[i]);
      model->resolutions[i] = static_cast<float>(i);
    }
    model->levelCount = static_cast<int32_t>(c.areas.size());
    model->FindSpecialLevels();
    model->UpdateLodDensityRatio();
    EXPECT_FLOAT_EQ(model->lodDensityRatio, c.ratio);
  }
}

TEST(GeometryPropertiesTest, ThePhysicsGeometryIsAskedForUntilOneIsMade) {
  struct Physics final : ModelPhysicsLink {
    Ref<zrn::BulletObjectGeometry> MakeModelGeometry(LODShape&, bool, float, const Vector3& center) override {
      ++asked;
      seenCenter = center;
      // While makes is false the answer is null, which the model must not keep as its result.
      return makes ? zrn::AdoptRef(new zrn::BulletObjectGeometry(manager, "made", center)) : nullptr;
    }
    zrn::BulletManager manager;
    int asked = 0;
    bool makes = false;
    Vector3 seenCenter;
  };
  // Declared before the model, so the manager in it outlives the geometry that the model and the
  // local reference hold.
  Physics physics;
  ModelPhysicsLink* const previous = InstallModelPhysicsLink(&physics);
  Ref<LODShape> model = new LODShape;
  model->centerOfMass = Vector3(0, 1, 0);
  EXPECT_EQ(model->GetPhysicsGeometry(1.0f, false).Get(), nullptr);
  EXPECT_EQ(model->GetPhysicsGeometry(1.0f, false).Get(), nullptr);
  EXPECT_EQ(physics.asked, 2);
  physics.makes = true;
  // The third question is the last one: the geometry is now kept, and the next call returns the
  // same object without asking the link.
  const Ref<zrn::BulletObjectGeometry> first = model->GetPhysicsGeometry(1.0f, false);
  EXPECT_NE(first.Get(), nullptr);
  EXPECT_EQ(model->GetPhysicsGeometry(1.0f, false).Get(), first.Get());
  EXPECT_EQ(physics.asked, 3);
  EXPECT_EQ(physics.seenCenter, Vector3(0, 1, 0));
  // The link is a local object, so the pointer to it has to be taken back before the test returns.
  // The default link behind it then answers for the material.
  InstallModelPhysicsLink(previous);
  EXPECT_STREQ(GetModelPhysicsLink().DefaultMaterial()->GetName().CStr(), "material/default");
}

LSError ParseModelConfig(ParamFile& file, const std::string& text) {
  // The config text is read from memory through the preprocessing stream, which takes over the
  // inner stream.
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  return file.ParseStream(in);
}

TEST(GeometryPropertiesTest, ConfiguredPropertiesGoToTheGeometryLevelOfANamedModel) {
  // The list is read in pairs of name and value. The fifth entry has no partner and is dropped, so
  // two properties are expected and not three.
  ParamFile file;
  ASSERT_EQ(ParseModelConfig(file, "class House { properties[] = {\"FireGeometry\", \"1\", \"Class\", "
                                   "\"House\", \"odd\"}; };\n"),
            LSOK);
  const ParamEntryPtr house = file.FindEntry("House");
  ASSERT_TRUE(house);

  // The same config does nothing for a model without a name.
  Ref<LODShape> unnamed = ModelOf({0.0f, 1e13f, 7e15f});
  unnamed->ApplyConfigProperties(*house);
  EXPECT_TRUE(unnamed->LevelShape(1)->properties.Empty());

  Ref<LODShape> named = ModelOf({0.0f, 1e13f, 7e15f});
  named->name = RString("house.p3d");
  named->ApplyConfigProperties(*house);
  const Shape* const geometry = named->LevelShape(1);
  ASSERT_EQ(geometry->properties.Size(), 2);
  // Names and values arrive in lower case, although the config spells them with capitals.
  EXPECT_STREQ(geometry->GetPropertyValue("class").CStr(), "house");
  // The fire level moves from 2 to 1, so the new properties were not only stored but also applied.
  EXPECT_EQ(named->fireGeometryLevel, 1);
  named->name = RString();
}

class RecordingHandler final : public LODShapeLoadHandler {
 public:
  void ShapeLoaded(LODShape*) override { events.push_back("model"); }
  void ShapeUnloaded(LODShape*) override { events.push_back("model gone"); }
  void LevelLoaded(LODShape*, int32_t level) override { events.push_back("level " + std::to_string(level)); }
  void LevelUnloaded(LODShape*, int32_t level) override { events.push_back("gone " + std::to_string(level)); }
  std::vector<std::string> events;
};

TEST(LoadHandlerTest, HandlersHearOfTheLoadedLevelsOnceAndOfTheModelsEnd) {
  RecordingFrameFunctions log;
  RecordingHandler handler;
  Ref<LODShape> model = new LODShape;
  model->levels[0] = new ShapeRefPermanent(Box(1.0f));
  // This level is never loaded, so the handler hears of levels 0 and 2 only, both when it is added
  // and when the model ends.
  model->levels[1] = new SummaryRef(0.0f, true);
  model->levels[2] = new ShapeRefPermanent(Box(1.0f));
  model->levelCount = 3;
  model->AddLoadHandler(&handler);
  // Adding the same handler again is ignored; otherwise all three events would appear twice.
  model->AddLoadHandler(&handler);
  EXPECT_EQ(handler.events, (std::vector<std::string>{"model", "level 0", "level 2"}));

  RecordingHandler stranger;
  // Removing a handler that was never added is reported and calls nothing on it.
  model->RemoveLoadHandler(&stranger);
  EXPECT_TRUE(log.Contains(Slot::ErrF, "Handler not present"));
  EXPECT_TRUE(stranger.events.empty());

  handler.events.clear();
  // Drops the last reference. The handler hears of the levels first and of the model last, so the
  // model can still be asked about while its levels go. It must still exist here, as the model
  // does not own it.
  model.Free();
  EXPECT_EQ(handler.events, (std::vector<std::string>{"gone 0", "gone 2", "model gone"}));
}

TEST(LoadHandlerTest, AHandlerTakingAReferenceWhileTheModelDiesDoesNotDestroyItTwice) {
  struct Grabbing final : LODShapeLoadHandler {
    void LevelLoaded(LODShape*, int32_t) override {}
    void LevelUnloaded(LODShape*, int32_t) override {}
    void ShapeUnloaded(LODShape* model) override {
      // The count goes from 0 to 1 and back to 0 in the middle of the destruction. If that second
      // zero started another one, the model would be destroyed twice.
      const Ref<LODShape> held(model);
      ++told;
    }
    int told = 0;
  };
  Grabbing handler;
  Ref<LODShape> model = ModelOf({0.0f});
  model->AddLoadHandler(&handler);
  model.Free();
  EXPECT_EQ(handler.told, 1);
}

TEST(LoadHandlerTest, AModelOfTheBankGoesBackToItWhenItsLastReferenceGoes) {
  struct Bank final : ShapeBankHooks {
    void ReleaseNamedModel(LODShape* model) override { released.push_back(model); }
    // The name is copied into a string of its own, because the model it belongs to is being
    // destroyed at this moment.
    void RemoveFromNameMap(LODShape& model) override { removed.push_back(model.bankName.CStr()); }
    std::vector<LODShape*> released;
    std::vector<std::string> removed;
  };
  Bank bank;
  ShapeBankHooks* const previous = InstallShapeBankHooks(&bank);
  Ref<LODShape> named = new LODShape;
  named->name = RString("tree.p3d");
  named->bankName = InternedString("tree.p3d");
  // The plain pointer is kept because releasing the last reference of a bank model does not delete
  // it: the object goes to the hook, which owns it from then on.
  LODShape* const raw = named.Get();
  named.Free();
  ASSERT_EQ(bank.released.size(), 1u);
  EXPECT_EQ(bank.released[0], raw);
  // The bank in this test only writes the pointer down, so the test has to delete the model. Its
  // destructor then takes the name out of the map.
  delete raw;
  EXPECT_EQ(bank.removed, std::vector<std::string>{"tree.p3d"});
  InstallShapeBankHooks(previous);
}

TEST(FacePlanesTest, PlanesPointInwardAndFollowMovedVerticesOnRequest) {
  Ref<Shape> level = new Shape;
  LevelBuilder builder(*level);
  builder.UpwardTriangle();
  builder.Vertex({0, 0, 0});
  builder.Vertex({1, 0, 0});
  // The triangle uses vertices 0 to 2, so 3 and 4 are the two just added. Such a face has no plane
  // and keeps a default one, which holds its place so that planes and faces share their indices.
  builder.Face({3, 4});
  builder.Close(Surface(nullptr));
  // False only refreshes planes that exist already; on a level without any it does nothing.
  level->RecalculateFacePlanes(false);
  EXPECT_TRUE(level->facePlanes.Empty());
  EXPECT_FALSE(level->facePlanesValid);

  level->EnsureFacePlanes();
  ASSERT_EQ(level->facePlanes.Size(), 2);
  EXPECT_TRUE(level->facePlanesValid);
  // A copy, since the recalculation further down writes over the list.
  const FacePlane plane = level->facePlanes[0];
  EXPECT_NEAR(plane.normal.y, -1.0f, 1e-6f);
  EXPECT_NEAR(plane.d, 0.0f, 1e-6f);
  EXPECT_EQ(level->facePlanes[1], FacePlane{});
  // A point below the upward face is on its inner side.
  EXPECT_GT(plane.normal.Dot(Vector3(0.2f, -1.0f, 0.2f)) + plane.d, 0.0f);

  for (Vector3& position : level->Data()->positions) position.y += 2.0f;
  level->RecalculateFacePlanes(false);
  // The normal still points down and the face now lies at y = 2, so d must be 2 for -1 x 2 + d to
  // be 0.
  EXPECT_NEAR(level->facePlanes[0].d, 2.0f, 1e-6f);
  EXPECT_NEAR(level->facePlanes[0].normal.y, -1.0f, 1e-6f);
}

// The triangle has an area of 0.5. It counts once in the plain section, not at all under 0x1000
// and twice under 0x10000000, which makes 0.5 + 0 + 1.
TEST(FacePlanesTest, FaceAreaLeavesProxyFacesOutAndCountsDoubleSidedTwice) {
  Ref<Shape> level = new Shape;
  LevelBuilder builder(*level);
  builder.UpwardTriangle();
  builder.Close(Surface(nullptr));
  builder.UpwardTriangle();
  builder.Close(Surface(nullptr, nullptr, 0x1000));
  builder.UpwardTriangle();
  builder.Close(Surface(nullptr, nullptr, 0x10000000));
  level->ComputeFaceArea();
  EXPECT_FLOAT_EQ(level->faceArea, 0.5f + 1.0f);
}

TEST(ShapeRefTest, ALevelsOwnReferenceIsMadeOnceAndForgottenWhenItGoes) {
  Ref<Shape> level = new Shape;
  Ref<ShapeRef> own = level->GetShapeRef();
  // The level only notes its reference and holds no count on it. Otherwise level and reference
  // would keep each other alive, and the note could not become null when the last holder lets go.
  EXPECT_EQ(level->permanentRef, own.Get());
  EXPECT_EQ(level->GetShapeRef().Get(), own.Get());
  EXPECT_EQ(own->GetShape(), level.Get());
  EXPECT_TRUE(own->IsLoaded());
  EXPECT_EQ(own->AsManaged(), nullptr);
  own.Free();
  EXPECT_EQ(level->permanentRef, nullptr);

  Ref<LODShape> model = new LODShape;
  // The model's slot now holds the reference, which is made anew because the earlier one is gone.
  // Storing null later empties the slot.
  model->StoreOwnPermanentLevel(0, level.Get());
  EXPECT_EQ(model->levels[0].Get(), level->permanentRef);
  model->StoreOwnPermanentLevel(0, nullptr);
  EXPECT_EQ(model->levels[0].Get(), nullptr);
  // Written this way it means at least the size of the level object itself.
  EXPECT_GT(level->MemoryUsed(true), sizeof(Shape) - 1);
}

}  // namespace

namespace {

// What a physics loader would build from a model: the geometry level's
// polygons by section, its points and its components.
struct FakePhysicsConsumer {
  // Reads everything through the source interface and never through the model, so it sees no more
  // than a real loader could.
  explicit FakePhysicsConsumer(zrn::PhysicsModelSource& source) {
    name = source.PhysicsModelName();
    source.PhysicsBoundingBox(minimum, maximum);
    const int32_t level = source.PhysicsGeometryLevel();
    fireLevel = source.PhysicsFireGeometryLevel();
    roadwayLevel = source.PhysicsRoadwayLevel();
    for (int32_t i = 0; i < source.PhysicsPointCount(level); ++i) points.push_back(source.PhysicsPoint(level, i));
    for (int32_t s = 0; s < source.PhysicsSectionCount(level); ++s) {
      const zrn::PhysicsModelSource::Section section = source.PhysicsSection(level, s);
      // A section names its polygons as a half-open range, so endPolygon is the first one of the
      // next section. Going by section also gives each polygon its section number, kept at the
      // same index as its vertices.
      for (int32_t p = section.firstPolygon; p < section.endPolygon; ++p) {
        std::vector<uint16_t> vertices;
        source.PhysicsPolygon(level, p, vertices);
        polygons.push_back(vertices);
        polygonSections.push_back(s);
      }
    }
    componentCount = source.PhysicsComponentCount(level);
    // Level 0 is a visual level without a component set, and -1 tells that apart from a set that
    // is empty.
    noComponents = source.PhysicsComponentCount(0) == -1;
    reference = source.PhysicsReferencePoint(level);
  }

  std::string name;
  Vector3 minimum, maximum, reference;
  int32_t fireLevel = 0, roadwayLevel = 0, componentCount = 0;
  bool noComponents = false;
  std::vector<Vector3> points;
  std::vector<std::vector<uint16_t>> polygons;
  std::vector<int32_t> polygonSections;
};

TEST(PhysicsModelSourceTest, APhysicsLoaderReadsTheGeometryLevelsPointsPolygonsBySectionAndComponents) {
  Ref<LODShape> model = new LODShape;
  model->AddLevel(Box(1.0f), 0.0f);
  Shape* const geometry = new Shape;
  LevelBuilder builder(*geometry);
  // The points lie on one line, which does no harm as only indices and positions are compared.
  for (int i = 0; i < 4; ++i) builder.Vertex({static_cast<float>(i), 2.0f, 0.0f});
  const Ref<Texture> stone = LoadTexture("physics\\stone.paa");
  builder.Face({0, 1, 2});
  builder.Close(Surface(nullptr));
  builder.Face({1, 2, 3});
  builder.Face({0, 2, 3, 1});
  // The two faces added since the last Close form the second section, so the section numbers read
  // 0, 1, 1.
  builder.Close(Surface(stone.Get()));
  geometry->RecalculateBounds();
  model->AddLevel(geometry, 1e13f);
  Ref<ConvexComponent> component = new ConvexComponent;
  model->geometryComponents->Add(component);
  model->name = RString("rock.p3d");
  // This may shift the model onto its box, so the values read by the consumer are compared with
  // what the model holds now and not with the numbers written above.
  model->CalculateMinMax(false);

  const FakePhysicsConsumer consumer(*model);
  EXPECT_EQ(consumer.name, "rock.p3d");
  EXPECT_EQ(consumer.maximum, model->minMax[1]);
  // No level has the fire resolution, so the geometry level at index 1 serves; a roadway has no
  // such substitute and stays -1.
  EXPECT_EQ(consumer.fireLevel, 1);
  EXPECT_EQ(consumer.roadwayLevel, -1);
  ASSERT_EQ(consumer.points.size(), 4u);
  EXPECT_EQ(consumer.points[3], geometry->Data()->positions[3]);
  EXPECT_EQ(consumer.polygons,
            (std::vector<std::vector<uint16_t>>{{0, 1, 2}, {1, 2, 3}, {0, 2, 3, 1}}));
  EXPECT_EQ(consumer.polygonSections, (std::vector<int32_t>{0, 1, 1}));
  EXPECT_EQ(consumer.componentCount, 1);
  EXPECT_TRUE(consumer.noComponents);
  EXPECT_EQ(consumer.reference, geometry->SphereCenter());
  model->name = RString();
}

}  // namespace
