// The visible shapes of lights: cones and halos that live one frame in the
// draw list, placed, scaled and tinted as their lights ask; the tint of the
// light model's glow while one is drawn; and the frame's lights taken from
// the Scene's two light lists: flare lights with their shapes prepared,
// active lights with their daylight boost, and the lights an object is
// drawn with.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entities/lights/light_point.h"
#include "entities/lights/light_point_visible.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object_variants.h"
#include "scene/object_light.h"
#include "scene/scene.h"
#include "tests/support/fixed_answer_engine.h"
#include "textures/tex_material.h"
#include "tools/model_builder/model_builder.h"
#include "world/game_globals.h"

namespace {

constexpr float kTolerance = 1e-4f;

// Compares one component at a time, so a failure names the axis that is off. The checks are
// non-fatal, and the calling test runs on.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// A glowing box off its centre, so that its reference point is not zero.
Ref<LODShape> GlowModel() {
  // Reports a failed build with EXPECT, because a fatal ASSERT cannot be used in a function that
  // returns a value. The Ref then comes back null, so each test using the model starts with
  // ASSERT_TRUE(model_).
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": 1.0, "texture": "glow.paa", "boxes": [{"min": [0, 0, 0], "max": [2, 2, 2]}]}]})",
      "glow.p3d", error);
  EXPECT_TRUE(model) << error;
  if (model) model->SetupLightShape(1);
  return model;
}

// An object choosing how it takes the scene's lights.
class LitObject final : public ObjectPlain {
 public:
  LitObject(int32_t mode, bool dynamic)
      : ObjectPlain(nullptr, CreationRecord{-1, 0}), mode_(mode), dynamic_(dynamic) {}
  // Gives the same mode whatever the argument. The last test shows what the modes select: -1 the
  // list of all active lights, 0x40 no lights, 0 the lights of the grid cell at the object's
  // position.
  int32_t LightMode(int32_t) const override { return mode_; }
  // When true, this outweighs the mode: an object with mode 0x40 still gets a list of its own,
  // built from the lights that reach it.
  bool IsLitDynamically() const override { return dynamic_; }

 private:
  int32_t mode_;
  bool dynamic_;
};

class SceneLightShapesTest : public ::testing::Test {
 protected:
  // Puts the camera at the origin looking along +z and limits the view distance to 1000. The
  // expected halo direction and the light dropped at 2000 m both rest on these values. The view
  // distance is a process-wide setting, which the destructor puts back.
  SceneLightShapesTest() : scene_(&engine_, SceneSettingsFiles{}) {
    TheGameGlobals().visibility.currentViewDistance = 1000.0f;
    Matrix4 placed;
    placed.SetIdentity();
    scene_.SetCameraTransform(placed, Vector3{});
    scene_.SetCameraPerspective(CameraPerspective{0.1f, 1000.0f, 1.0f, 0.8f, 0.0f});
  }
  ~SceneLightShapesTest() override { TheGameGlobals().visibility = saved_; }

  // Returns a raw pointer that the draw list keeps alive: take a Ref before ClearFrameLists if the
  // object is still needed. The result is null when the list is empty or its first entry is
  // another kind of object, so callers check it with ASSERT_NE.
  ObjectLight* OnlyDrawn() {
    EXPECT_EQ(scene_.DrawObjects().size(), 1u);
    if (scene_.DrawObjects().empty()) return nullptr;
    return dynamic_cast<ObjectLight*>(scene_.DrawObjects().front()->object.Get());
  }

  // A light that shines by day at the position, of reach 50.
  Ref<LightPoint> DayLight(const Vector3& position, float brightness = 1.0f) {
    Ref<LightPoint> light(new LightPoint(Color(1, 1, 1, 1), Color(1, 1, 1, 1)));
    light->SetFlags(kLightOn | kLightByDay);
    light->Frame().SetPosition(position);
    light->SetBrightness(brightness);
    return light;
  }

  // Must stay a member with an initializer: members are initialised before the constructor body
  // runs, so this copy is taken before the view distance is overwritten. Likewise engine_ stands
  // before scene_, which receives its address and is destroyed first.
  VisibilitySettings saved_ = TheGameGlobals().visibility;
  vorn::test::FixedAnswerEngine engine_{1600, 1200};
  Scene scene_;
  Ref<LODShape> model_ = GlowModel();
};

TEST_F(SceneLightShapesTest, ConesAndHalosLiveOneFrame) {
  ASSERT_TRUE(model_);
  const struct {
    const char* kind;
    bool cone;
  } cases[] = {{"cone", true}, {"halo", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    if (c.cone) {
      scene_.AddLightCone(model_.Get(), {0, 0, 10}, {0, 0, 1}, Color(1, 1, 1, 1), {1, 1, 1});
    } else {
      scene_.AddLightHalo(model_.Get(), Color(1, 1, 1, 1), Matrix4{kIdentityMatrix3, {0, 0, 10}},
                          1.0f, true);
    }
    ObjectLight* const drawn = OnlyDrawn();
    ASSERT_NE(drawn, nullptr);
    // This Ref keeps the object alive past ClearFrameLists; without it the count read afterwards
    // could belong to a destroyed object. The clearing also readies the list for the second case,
    // since OnlyDrawn expects exactly one entry.
    const Ref<Object> held(drawn);
    EXPECT_EQ(held->RefCounter(), 2) << "the draw list holds the only other reference";
    scene_.ClearFrameLists();
    EXPECT_TRUE(scene_.DrawObjects().empty());
    EXPECT_EQ(held->RefCounter(), 1);
  }
}

TEST_F(SceneLightShapesTest,
       AConeStandsAlongItsDirectionOffsetByItsReferencePointAndScaledPerAxis) {
  ASSERT_TRUE(model_);
  const Vector3 reference = model_->boundingCenter;
  // With a zero reference point the offset below would vanish and the position check would prove
  // nothing.
  ASSERT_GT(reference.SquaredSize(), 0.0f);
  // Along +x with up +y: the model's z goes to x, its x to -z.
  scene_.AddLightCone(model_.Get(), {5, 1, 3}, {2, 0, 0}, Color(0.2f, 0.4f, 0.6f, 0.9f), {2, 3, 4});
  ObjectLight* const cone = OnlyDrawn();
  ASSERT_NE(cone, nullptr);
  const Matrix4 transform = cone->GetVisualState().Transform();
  // A fifth of the reference point, turned with the cone but not scaled by its size. A reference
  // of (1, 1, 1) would give (0.2, 0.2, -0.2) and so a position of (5.2, 1.2, 2.8).
  const Vector3 offset{0.2f * reference.z, 0.2f * reference.y, -0.2f * reference.x};
  ExpectNear(transform.position, Vector3{5, 1, 3} + offset);
  ExpectNear(transform.orientation.Aside(), {0, 0, -2});
  ExpectNear(transform.orientation.Up(), {0, 3, 0});
  // The length of the given direction does not count: (2, 0, 0) with a z size of 4 gives 4, not 8.
  ExpectNear(transform.orientation.Direction(), {4, 0, 0});
  EXPECT_FLOAT_EQ(cone->GetColor().r, 0.2f);
  EXPECT_FLOAT_EQ(cone->GetColor().a, scene_.NightFactor()) << "the alpha is the night factor";
}

TEST_F(SceneLightShapesTest, AHaloFacesTheCameraAtItsScaleWithItsColourInBytes) {
  ASSERT_TRUE(model_);
  const Vector3 reference = model_->boundingCenter;
  Matrix4 frame;
  frame.SetIdentity();
  frame.position = {10, 0, 10};
  scene_.AddLightHalo(model_.Get(), Color(0.5f, 0.1f, 2.0f, 1.0f), frame, 3.0f, true);
  ObjectLight* const halo = OnlyDrawn();
  ASSERT_NE(halo, nullptr);
  const Matrix4 transform = halo->GetVisualState().Transform();
  // Here the reference point is scaled along with the halo: (1, 1, 1) at scale 3 would move the
  // centre to (13, 3, 13). As the camera is at the origin, the centre is also the line of sight,
  // which the direction must follow with length 3.
  const Vector3 centre = frame.position + reference * 3.0f;
  ExpectNear(transform.position, centre);
  ExpectNear(transform.orientation.Direction(), centre.Normalized() * 3.0f);
  EXPECT_NEAR(transform.orientation.Aside().Size(), 3.0f, kTolerance);
  EXPECT_NEAR(transform.orientation.Up().Size(), 3.0f, kTolerance);
  // Each channel is rounded to a byte: 0.5 * 255 = 127.5 becomes 128, 0.1 * 255 = 25.5 becomes 26,
  // and 2.0 stops at 255.
  EXPECT_FLOAT_EQ(halo->GetColor().r, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(halo->GetColor().g, 26.0f / 255.0f);
  EXPECT_FLOAT_EQ(halo->GetColor().b, 1.0f) << "clamped to a byte";
}

TEST_F(SceneLightShapesTest, ALightObjectTintsTheGlowWhileDrawnAndGivesItBack) {
  ASSERT_TRUE(model_);
  // The material belongs to the model, not to the light object, so a tint left behind would colour
  // whatever else draws this model. That is why Animate has to be paired with Deanimate.
  TexMaterial& material = *model_->LevelShape(0)->Sections()[0].material;
  ObjectLight light(model_.Get(), CreationRecord{-1, 0});
  light.SetColor(Color(0.5f, 0.25f, 1.0f, 1.0f));
  ASSERT_TRUE(light.IsAnimated(0, false));
  EXPECT_FALSE(light.IsAnimated(0, true)) << "the shadow pass has no glow to tint";
  AnimationContext context;
  light.Animate(context, 0, true, nullptr);
  // Green is checked because its tint is 0.25: still reading 1 shows that the shadow pass left the
  // material alone.
  EXPECT_FLOAT_EQ(material.emmisive.g, 1.0f);
  light.Animate(context, 0, false, nullptr);
  EXPECT_FLOAT_EQ(material.emmisive.r, 0.5f);
  EXPECT_FLOAT_EQ(material.emmisive.g, 0.25f);
  light.Deanimate(0, false);
  EXPECT_FLOAT_EQ(material.emmisive.r, 1.0f);
  EXPECT_FLOAT_EQ(material.emmisive.g, 1.0f);
  const struct {
    float factor;
    // Half the factor, capped at 1: 0.2 gives 0.1, while 4 would give 2 and is cut to 1.
    float adjusted;
  } lods[] = {{1.0f, 0.5f}, {4.0f, 1.0f}, {0.2f, 0.1f}};
  for (const auto& lod : lods)
    EXPECT_FLOAT_EQ(light.AdjustLodFactor(lod.factor), lod.adjusted) << lod.factor;
}

TEST_F(SceneLightShapesTest, FlareLightsAreTheNearOnesOnTheirShapesPreparedAndCutToThirtyTwo) {
  ASSERT_TRUE(model_);
  std::vector<Ref<LightPointVisible>> lights;
  for (int i = 0; i < 40; ++i) {
    lights.emplace_back(
        new LightPointVisible(model_, Color(1, 1, 1, 1), Color(1, 1, 1, 1), false, 1.0f, true));
    // One metre apart, from 10 to 49 m, so the order by distance has no ties and the first light
    // is clearly the nearest.
    lights.back()->Frame().SetPosition({0, 0, 10.0f + static_cast<float>(i)});
    scene_.AddLight(*lights.back());
  }
  Ref<LightPointVisible> far(
      new LightPointVisible(model_, Color(1, 1, 1, 1), Color(1, 1, 1, 1), false, 1.0f, true));
  far->Frame().SetPosition({0, 0, 2000});
  scene_.AddLight(*far);
  scene_.SelectFlareLights();
  ASSERT_EQ(scene_.FlareLights().size(), 32u);
  EXPECT_EQ(scene_.FlareLights().front(), lights.front().Get()) << "the nearest first";
  for (const Light* light : scene_.FlareLights()) EXPECT_NE(light, far.Get());
  // The limit of 32 applies to the list only. Of the 41 lights added, the 40 within 1000 m draw
  // their halos, including the eight that the list leaves out.
  EXPECT_EQ(scene_.DrawObjects().size(), 40u)
      << "each light within the view distance drew its halo";
  scene_.ClearLightSelection();
  EXPECT_TRUE(scene_.FlareLights().empty());
}

TEST_F(SceneLightShapesTest, ActiveLightsComeFromTheSecondaryListAndADaylightOneKeepsItsBoost) {
  // Dim against the day but intense: h = 0.01, w = 1.
  const Ref<LightPoint> near = DayLight({0, 0, 2}, 0.01f);
  // The two factors multiply: 0.01 * 100 = 1. The light thus counts as strong enough to be
  // selected, while the boost below is still measured from its brightness of 0.01.
  near->SetIntensityFactor(100.0f);
  const Ref<LightPoint> off = DayLight({0, 0, 2});
  // Leaves out kLightOn, so the light is in the secondary list but must not become active.
  off->SetFlags(kLightByDay);
  const Ref<LightPoint> primaryOnly = DayLight({0, 0, 2});
  scene_.AddLightSecondary(*near);
  scene_.AddLightSecondary(*off);
  scene_.AddLight(*primaryOnly);
  scene_.SelectActiveLights();
  const auto& active = scene_.LightSelectionState().Active();
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active.front().light, near.Get());
  const Color& day = scene_.MainLightState().DiffuseColor();
  const float luminance = 0.299f * day.r + 0.587f * day.g + 0.114f * day.b;
  ASSERT_GT(luminance, 0.01f);
  // The boost grows with how far the day outshines the light: a luminance of 0.5 would give (50 -
  // 1) * 3 + 1 = 148. The check above makes sure that the day is the brighter one, so that the
  // expected boost is above 1.
  EXPECT_NEAR(near->AdaptationBoost(), (luminance / 0.01f - 1.0f) * 3.0f + 1.0f, 1e-3f);
}

TEST_F(SceneLightShapesTest, AnObjectTakesAllNoneItsCellsOrItsOwnLights) {
  const Ref<LightPoint> left = DayLight({-5, 0, 5});
  const Ref<LightPoint> right = DayLight({400, 0, 5});
  scene_.AddLightSecondary(*left);
  scene_.AddLightSecondary(*right);
  scene_.SelectActiveLights();
  ASSERT_EQ(scene_.LightSelectionState().Active().size(), 1u) << "the far one shows too small";
  scene_.SelectLightsIntoGrid(true);
  const LitObject all(-1, false);
  const LitObject none(0x40, false);
  const LitObject gridded(0, false);
  const LitObject moving(0x40, true);
  // Storage lent by the caller. It is filled for an object that gathers its own lights; the shared
  // lists are returned by reference without a copy, which the address comparisons prove.
  LightIndexList out;
  EXPECT_EQ(&scene_.LightsForObject({0, 0, 0}, all, 0, out),
            &scene_.LightSelectionState().AllActive());
  EXPECT_TRUE(scene_.LightsForObject({0, 0, 0}, none, 0, out).empty());
  EXPECT_EQ(&scene_.LightsForObject({0, 0, 0}, gridded, 0, out),
            &scene_.LightSelectionState().GridLightsAt(0.0f, 0.0f));
  const LightIndexList& own = scene_.LightsForObject({0, 0, 0}, moving, 0, out);
  EXPECT_EQ(&own, &out);
  // The entry is an index into the active lights, and 0 is the left light, about 7 m away and
  // within its reach of 50. Since own refers to out, it has to be checked before out is passed on
  // again.
  EXPECT_EQ(own, (LightIndexList{0}));
  EXPECT_TRUE(scene_.LightsForObject({5000, 0, 0}, moving, 0, out).empty())
      << "out of every light's reach";
}

}  // namespace
