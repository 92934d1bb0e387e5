/*
 * Pins down the arithmetic of the lights: falloff and cone, when a light counts as on, how lights
 * are ranked, and what they hand to shaders and drawing. Most tests place a light with PlaceAt(),
 * prepare its colours from the scene's factors and then ask for the light at a point. Prepared
 * queries use those stored colours, so preparation has to come first. NightScene supplies the
 * night factor where being on matters, and the recording drawings keep what a light submits. The
 * last tests compare the packed set with its single lights and follow the slots of the scene list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "entities/lights/light_ordering.h"
#include "entities/lights/light_point.h"
#include "entities/lights/light_point_visible.h"
#include "entities/lights/light_reflector.h"
#include "entities/lights/packed_lights.h"
#include "entities/lights/scene_lights.h"

namespace light_rules_test {
namespace {

constexpr Color kWhiteLight{1, 1, 1, 1};
// The alpha is zero as well, so this ambient adds nothing to the alpha of a sum.
constexpr Color kNoAmbient{0, 0, 0, 0};

// Scene lights with a night factor the test sets.
class NightScene final : public SceneLights {
 public:
  // Members are initialised in the order they are declared, so the night factor is set before the
  // object is installed and can be asked for it.
  explicit NightScene(float night) : night_(night), previous_(InstallSceneLights(this)) {}
  ~NightScene() override { InstallSceneLights(previous_); }
  NightScene(const NightScene&) = delete;
  NightScene& operator=(const NightScene&) = delete;
  float NightFactor() const override { return night_; }

 private:
  float night_;
  SceneLights* previous_;
};

// A light at the point, its frame and world transform both there.
template <typename L>
void PlaceAt(L& light, const Vector3& position, const Vector3& direction = Vector3(0, 0, 1)) {
  Matrix4 frame;
  // The up vector must not run along the direction, or the frame has no defined side axis. A light
  // pointing straight down has a y of -1, beyond 0.9 in size, so it takes z as up.
  frame.SetDirectionAndUpAt(direction, std::fabs(direction.y) > 0.9f ? Vector3(0, 0, 1) : Vector3(0, 1, 0));
  frame.position = position;
  light.Frame().SetTransform(frame);
  light.SetWorldTransform(kIdentityMatrix4);
}

void ExpectColor(const Color& actual, const Color& expected, const std::string& name) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f) << name;
  EXPECT_NEAR(actual.g, expected.g, 1e-5f) << name;
  EXPECT_NEAR(actual.b, expected.b, 1e-5f) << name;
  EXPECT_NEAR(actual.a, expected.a, 1e-5f) << name;
}

TEST(LightPointTest, AtHalfTheRadiusTheLightIsOneSixteenthOfItsPreparedColours) {
  LightPoint light(Color(1, 0.5f, 0.25f, 1), Color(0.2f, 0.2f, 0.2f, 1));
  light.SetRadius(10);
  PlaceAt(light, Vector3(1, 2, 3));
  // These factors leave the colours as they are: the ambient is taken once, no diffuse is mixed
  // into it, and the diffuse is taken once.
  light.PrepareLitColors(SceneLightFactors{1, 0, 1}, 1);
  // The point is 5 away with a radius of 10, so the falloff is (1 - 5 / 10)^4 = 0.0625. A normal
  // that runs along the ray from the light to the point gets the full diffuse on top of the
  // ambient: 1 + 0.2 = 1.2 in red, and 1 + 1 = 2 in alpha.
  const Color lit = light.LightAtPrepared(Vector3(6, 2, 3), Vector3(1, 0, 0));
  ExpectColor(lit, Color(0.0625f * 1.2f, 0.0625f * 0.7f, 0.0625f * 0.45f, 0.0625f * 2), "facing");
  // A normal facing away takes the ambient alone.
  ExpectColor(light.LightAtPrepared(Vector3(6, 2, 3), Vector3(-1, 0, 0)), Color(0.0125f, 0.0125f, 0.0125f, 0.0625f),
              "away");
}

TEST(LightPointTest, PreparedColoursFollowTheScenesFactors) {
  LightPoint light(Color(1, 1, 1, 1), Color(0.5f, 0.5f, 0.5f, 1));
  // The ambient is (0.5 * 2 + 1 * 0.25) * 0.5 = 0.625, since the second factor mixes some diffuse
  // into it. The diffuse is 1 * 3 * 0.5 = 1.5. Alpha follows the same sums, which gives 1.125 and
  // 1.5.
  light.PrepareLitColors(SceneLightFactors{2, 0.25f, 3}, 0.5f);
  ExpectColor(light.PreparedAmbient(), Color(0.625f, 0.625f, 0.625f, 1.125f), "ambient");
  ExpectColor(light.PreparedDiffuse(), Color(1.5f, 1.5f, 1.5f, 1.5f), "diffuse");
}

// A query at the light's reach.
struct ReachCase {
  const char* name;
  bool reflector;
  float distance;
  bool lit;
};

class LightReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(LightReachTest, NothingIsLitAtOrBeyondTheRadius) {
  const ReachCase& c = GetParam();
  // Full night is needed for LightAt(), which gives nothing while the light is off.
  const NightScene night(1);
  LightPoint point(kWhiteLight, kWhiteLight);
  LightReflector reflector(nullptr, kWhiteLight, kWhiteLight, 90, 0.5f, Vector3(), false);
  // The cast gives both branches the base type, so the reference binds to the chosen light itself
  // and one body serves both kinds.
  LightPositionedColored& light = c.reflector ? static_cast<LightPositionedColored&>(reflector) : point;
  light.SetRadius(8);
  PlaceAt(light, Vector3(0, 0, 1));
  light.PrepareLitColors(SceneLightFactors{}, 1);
  // The light stands at z = 1 and looks along +z, so the point lies on a reflector's axis and only
  // the distance decides.
  const Vector3 at(0, 0, 1 + c.distance);
  const Vector3 normal(0, 0, 1);
  const bool prepared = light.LightAtPrepared(at, normal).a > 0;
  const bool own = light.LightAt(at, normal).a > 0;
  EXPECT_EQ(prepared, c.lit) << c.name;
  EXPECT_EQ(own, c.lit) << c.name;
  // The range check is looser than the lighting at the edge: at exactly 8 the point is unlit but
  // not yet out of range. Only beyond the radius do both agree.
  EXPECT_EQ(light.IsOutOfRange(at, 0), !c.lit && c.distance > 8) << c.name;
  // The flare reaches twice as far.
  EXPECT_EQ(light.GetIntensityAt(Vector3(0, 0, 1 + 2 * c.distance), Vector3(0, 0, -1)) > 0, c.lit) << c.name;
}

// The case name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, LightReachTest,
                         ::testing::Values(ReachCase{"pointInside", false, 7.9f, true},
                                           ReachCase{"pointAtRadius", false, 8, false},
                                           ReachCase{"pointBeyond", false, 9, false},
                                           ReachCase{"reflectorInside", true, 7.9f, true},
                                           ReachCase{"reflectorAtRadius", true, 8, false}),
                         [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

struct OnCase {
  const char* name;
  float night;
  uint32_t flags;
  bool on;
};

class LightIsOnTest : public ::testing::TestWithParam<OnCase> {};

TEST_P(LightIsOnTest, ALightShinesAtNightOrByDayWhenMarked) {
  const OnCase& c = GetParam();
  const NightScene night(c.night);
  LightPoint light;
  // Replaces the whole set of flags, including the switch flag a new light starts with; that is
  // how the switched-off case loses it.
  light.SetFlags(c.flags);
  EXPECT_EQ(light.IsOn(), c.on) << c.name;
  PlaceAt(light, Vector3(0, 0, 0));
  EXPECT_EQ(light.LightAt(Vector3(0, 0, 1), Vector3(0, 0, 1)).a > 0, c.on) << c.name;
}

// The limit is a night factor of 0.01, itself included: 0.0099 is still day. The day mark
// overrides daylight but not the switch, so a marked light without kLightOn stays dark at full
// night.
INSTANTIATE_TEST_SUITE_P(Cases, LightIsOnTest,
                         ::testing::Values(OnCase{"day", 0.0099f, kLightOn, false},
                                           OnCase{"dusk", 0.01f, kLightOn, true},
                                           OnCase{"dayMarked", 0, kLightOn | kLightByDay, true},
                                           OnCase{"nightSwitchedOff", 1, kLightByDay, false},
                                           OnCase{"nightOn", 1, kLightOn, true}),
                         [](const ::testing::TestParamInfo<OnCase>& info) { return std::string(info.param.name); });

TEST(LightIsOnTest, WithoutASceneOnlyDayLightsShine) {
  LightPoint light;
  // The light is switched on from the start, but with no scene there is no night to light it.
  EXPECT_FALSE(light.IsOn());
  light.SetDayLight(true);
  EXPECT_TRUE(light.IsOn());
}

TEST(ReflectorConeTest, TheInnerFractionAndTheAngleAreCapped) {
  ReflectorCone capped;
  capped.angle = 60;
  // A fraction of 1 or more would leave no width between the inner and the outer cone for the
  // fade, so it is cut to 0.999 and the scale stays finite and positive. The exact comparisons
  // show that both cones end up with the same inputs.
  capped.innerFraction = 1.5f;
  capped.Update();
  ReflectorCone limit;
  limit.angle = 60;
  limit.innerFraction = 0.999f;
  limit.Update();
  EXPECT_EQ(capped.scale, limit.scale);
  EXPECT_EQ(capped.bias, limit.bias);
  EXPECT_GT(capped.scale, 0);

  ReflectorCone wide;
  // Update() writes the capped angle back into the field. Half of 179.9 is 89.95 degrees, so the
  // cosine of the half angle stays just above zero.
  wide.angle = 200;
  wide.innerFraction = 0.5f;
  wide.Update();
  EXPECT_FLOAT_EQ(wide.angle, 179.9f);
  EXPECT_NEAR(wide.cosHalf, std::cos(179.9f * 0.5f * kPi / 180.0f), 1e-6f);
  EXPECT_EQ(wide.outerScale, wide.scale);

  ReflectorCone shut;
  // An angle this close to zero counts as shut: the terms become zero instead of results divided
  // by a vanishing sine.
  shut.angle = 0.005f;
  shut.Update();
  EXPECT_EQ(shut.cosHalf, 0);
  EXPECT_EQ(shut.scale, 0);
  EXPECT_EQ(shut.invSinHalf, 0);
}

// A point lit by a reflector at the origin pointing along +z.
struct ConeCase {
  const char* name;
  Vector3 point;
  float strength;
};

class ReflectorConeLightTest : public ::testing::TestWithParam<ConeCase> {};

TEST_P(ReflectorConeLightTest, TheConeFadesFromItsInnerAngleToItsEdge) {
  const ConeCase& c = GetParam();
  // 90 degrees open, full within 22.5 degrees of the axis.
  LightReflector reflector(nullptr, kWhiteLight, kNoAmbient, 90, 0.5f, Vector3(), false);
  // A large radius keeps the falloff small beside the cone: at a distance of 10 it is 0.99^4,
  // about 0.96, and the expected value multiplies it in.
  reflector.SetRadius(1000);
  PlaceAt(reflector, Vector3(0, 0, 0));
  reflector.PrepareLitColors(SceneLightFactors{}, 1);
  // The normal is taken along the ray, so the surface angle takes nothing away and only the cone
  // and the falloff are left.
  const Vector3 towards = c.point.Normalized();
  const Color lit = reflector.LightAtPrepared(c.point, towards);
  const float d = c.point.Size();
  const float attenuation = std::pow(1 - d / 1000, 4.0f);
  EXPECT_NEAR(lit.r, c.strength * attenuation, 1e-4f) << c.name;
}

// The fade is linear in the cosine, from 0 at 45 degrees, half the opening, to 1 at 22.5, the
// inner fraction of that half. At 30 degrees it is (0.866 - 0.707) / (0.924 - 0.707), about 0.73.
const float kCos45 = std::cos(45.0f * kPi / 180.0f);
const float kCos22 = std::cos(22.5f * kPi / 180.0f);
const float kCos30 = std::cos(30.0f * kPi / 180.0f);

// The inner point is about 11 degrees off the axis and fully lit; the outside one is about 63
// degrees off, past the edge at 45.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReflectorConeLightTest,
    ::testing::Values(ConeCase{"onAxis", Vector3(0, 0, 10), 1}, ConeCase{"inner", Vector3(0, 2, 10), 1},
                      ConeCase{"between", Vector3(0, 10 * std::tan(30.0f * kPi / 180.0f), 10),
                               (kCos30 - kCos45) / (kCos22 - kCos45)},
                      ConeCase{"outside", Vector3(0, 20, 10), 0}, ConeCase{"behind", Vector3(0, 0, -10), 0}),
    [](const ::testing::TestParamInfo<ConeCase>& info) { return std::string(info.param.name); });

TEST(ReflectorRangeTest, TheMarginWidensTheConeFromAnApexMovedBack) {
  LightReflector reflector(nullptr, kWhiteLight, kNoAmbient, 90, 0.5f, Vector3(), false);
  PlaceAt(reflector, Vector3(0, 0, 0));
  EXPECT_FALSE(reflector.IsOutOfRange(Vector3(0, 0, 10), 0));
  EXPECT_TRUE(reflector.IsOutOfRange(Vector3(0, 11, 10), 0));
  // At z = 10 the edge of a 90 degree cone is 10 from the axis, so 11 is outside. A margin of 2
  // moves the apex back by 2 / sin 45, about 2.83, and the edge there widens to about 12.83.
  EXPECT_FALSE(reflector.IsOutOfRange(Vector3(0, 11, 10), 2));
  EXPECT_TRUE(reflector.IsOutOfRange(Vector3(0, 0, -1), 0));
  // No radius is set in this test, so the result rests on the reflector's default, which has to
  // reach 10 but not 60.
  EXPECT_TRUE(reflector.IsOutOfRange(Vector3(0, 0, 60), 0));
  EXPECT_TRUE(reflector.ContainsCamera(Vector3(0, 0, 10), 0));
  EXPECT_FALSE(reflector.ContainsCamera(Vector3(0, 0, -10), 0));
}

TEST(LightWeightTest, APointLightIsFiveTimesAsImportantAsAReflectorOfItsColour) {
  LightPoint point(Color(0.5f, 0.25f, 1, 1), kNoAmbient);
  LightReflector reflector(nullptr, Color(0.5f, 0.25f, 1, 1), kNoAmbient, 60, 0.5f, Vector3(), false);
  point.SetBrightness(3);
  reflector.SetBrightness(3);
  point.SetIntensityFactor(7);
  // The usual luma weights give 0.1495 + 0.14675 + 0.114 = 0.41025, times the brightness of 3
  // about 1.231. The point light's importance is five times that, about 6.15, and the intensity
  // factor of 7 enters neither value.
  const float brightness = (0.299f * 0.5f + 0.587f * 0.25f + 0.114f) * 3;
  EXPECT_FLOAT_EQ(point.Brightness(), brightness);
  EXPECT_FLOAT_EQ(reflector.Importance(), brightness);
  EXPECT_FLOAT_EQ(point.Importance(), 5 * brightness);
  // The weighted brightness carries the intensity factor, which the day
  // light's switch resets.
  EXPECT_FLOAT_EQ(point.WeightedBrightness(Vector3(1, 1, 1)), 7 * brightness);
  point.SetDayLight(true);
  EXPECT_FLOAT_EQ(point.WeightedBrightness(Vector3(1, 1, 1)), brightness);
}

TEST(LightShaderTest, APointLeavesTheConeTermsAndAReflectorWritesThem) {
  LightPoint point(Color(1, 0.5f, 0, 1), Color(0.25f, 0.25f, 0.25f, 1));
  point.SetBrightness(2);
  // A radius of zero has no inverse, so the shader gets a large fixed value of 1e6 instead.
  point.SetRadius(0);
  LightShaderParams params;
  // Fills the cone terms with values no light here would write. The half cosine must survive a
  // point light, while the scale and the bias must be cleared to zero.
  params.cosHalf = 0.75f;
  params.coneScale = params.coneBias = 9;
  // The brightness of 2 times the factor of 0.5 is 1, so the colours arrive unchanged.
  point.FillShaderLight(params, 0.5f);
  EXPECT_EQ(params.kind, LightKind::kPoint);
  EXPECT_EQ(params.diffuse, Color(1, 0.5f, 0, 1));
  EXPECT_EQ(params.ambient, Color(0.25f, 0.25f, 0.25f, 1));
  EXPECT_EQ(params.invRadius, 1e6f);
  EXPECT_EQ(params.cosHalf, 0.75f);
  EXPECT_EQ(params.coneScale, 0);
  EXPECT_EQ(params.coneBias, 0);
  LightReflector reflector(nullptr, kWhiteLight, kNoAmbient, 60, 0.5f, Vector3(), false);
  // Uses the same parameters again, so the reflector has to replace what the point light left in
  // them.
  reflector.FillShaderLight(params, 1);
  EXPECT_EQ(params.kind, LightKind::kReflector);
  EXPECT_EQ(params.cosHalf, reflector.Cone().cosHalf);
  EXPECT_EQ(params.coneScale, reflector.Cone().scale);
}

TEST(LightOrderingTest, ImportanceOverSquaredDistanceFromTheCameraOrTheSphere) {
  LightPoint near(kWhiteLight, kNoAmbient);
  LightPoint far(kWhiteLight, kNoAmbient);
  PlaceAt(near, Vector3(0, 0, 1));
  PlaceAt(far, Vector3(0, 0, 3));
  // A result of 1 means the first light ranks higher. Both have equal importance, so it is 1 / 1
  // against 1 / 9.
  EXPECT_EQ(CompareLights(near, far, Vector3()), 1);
  EXPECT_EQ(CompareLights(far, near, Vector3()), -1);
  EXPECT_EQ(CompareLights(near, near, Vector3()), 0);
  // Nine times as bright at three times the distance: equal.
  far.SetBrightness(9);
  // 9 / 9 equals 1 / 1, and a tie gives 0.
  EXPECT_EQ(CompareLights(near, far, Vector3()), 0);
  // Seen from the sphere's point nearest the camera (0, 0, 4): the far one
  // is the nearer.
  far.SetBrightness(1);
  EXPECT_EQ(CompareLightsForSphere(near, far, Vector3(0, 0, 10), Vector3(0, 0, 5), 1), -1);
  // A camera inside the sphere stays where it is.
  EXPECT_EQ(CompareLightsForSphere(near, far, Vector3(), Vector3(0, 0, 1), 5), 1);
}

// Records what a visible light gives the drawing.
class RecordingDrawing final : public LightDrawing {
 public:
  Vector3 CameraPosition() const override { return Vector3(0, 0, -10); }
  void DrawFlare(const LODShape*, const Matrix4&, const Color&, float) override { ++flares; }
  // Keeps a pointer to the sprite that belongs to the light, so it may be read only while that
  // light lives.
  void QueueSprite(PointLight& sprite) override { sprites.push_back(&sprite); }

  int flares = 0;
  std::vector<PointLight*> sprites;
};

TEST(LightPointVisibleTest, ALightOfNoSizeSubmitsNothing) {
  const NightScene night(1);
  LightPointVisible light(nullptr, kWhiteLight, kWhiteLight, true, 0, false);
  RecordingDrawing drawing;
  light.PrepareDraw(drawing, false);
  EXPECT_TRUE(drawing.sprites.empty());
  light.SetSize(1);
  // The second argument skips the light: even with a size it submits nothing.
  light.PrepareDraw(drawing, true);
  EXPECT_TRUE(drawing.sprites.empty());
  light.PrepareDraw(drawing, false);
  EXPECT_EQ(drawing.sprites.size(), 1u);
}

TEST(LightPointVisibleTest, ByDayTheSpriteIsNormalisedAndLargest) {
  const NightScene day(0);
  LightPointVisible light(nullptr, Color(0.5f, 0.25f, 0.1f, 1), kNoAmbient, true, 2, true);
  PlaceAt(light, Vector3(0, 0, 0));
  RecordingDrawing drawing;
  light.PrepareDraw(drawing, false);
  ASSERT_EQ(drawing.sprites.size(), 1u);
  // By day the colour is divided by its largest channel: 0.5, 0.25 and 0.1 over 0.5 give 1, 0.5
  // and 0.2.
  ExpectColor(drawing.sprites[0]->SpriteColor(), Color(1, 0.5f, 0.2f, 1), "day");
  // With a night factor of 0 the full 4000 applies: 4000 * 2 / 100 = 80.
  EXPECT_FLOAT_EQ(drawing.sprites[0]->SpriteSize(), 4000 * 2 / 100.0f);
  // Without the day flag nothing shows by day.
  LightPointVisible nightOnly(nullptr, kWhiteLight, kNoAmbient, true, 2, false);
  // The drawing is shared with the first light, so a count that stays at one means this light
  // added nothing.
  nightOnly.PrepareDraw(drawing, false);
  EXPECT_EQ(drawing.sprites.size(), 1u);
}

TEST(LightPointVisibleTest, AtNightTheSpriteKeepsItsColourAndShrinks) {
  const NightScene night(0.5f);
  LightPointVisible light(nullptr, Color(0.5f, 0.25f, 0.1f, 1), kNoAmbient, true, 1, false);
  PlaceAt(light, Vector3(0, 0, 0));
  RecordingDrawing drawing;
  light.PrepareDraw(drawing, false);
  ASSERT_EQ(drawing.sprites.size(), 1u);
  EXPECT_EQ(drawing.sprites[0]->SpriteColor(), Color(0.5f, 0.25f, 0.1f, 1));
  // Night takes up to 3960 off the 4000: at 0.5 that leaves 2020, and 2020 / 100 = 20.2.
  EXPECT_FLOAT_EQ(drawing.sprites[0]->SpriteSize(), (4000 - 3960 * 0.5f) / 100.0f);
  // With false as the fourth argument the light draws a flare instead of queueing a sprite.
  LightPointVisible flare(nullptr, kWhiteLight, kNoAmbient, false, 1, false);
  flare.PrepareDraw(drawing, false);
  EXPECT_EQ(drawing.flares, 1);
}

// A camera that sees every point at one depth, with the projection scale
// the test sets, and keeps what the lights hand it.
class ProjectingDrawing final : public LightDrawing {
 public:
  // World x and y pass through as screen coordinates, so a light at (3, 4, 5) must give a spot at
  // 3. When the point is not visible the projection is left unwritten, and the caller must not
  // read it.
  bool Project(const Vector3& point, LightProjection& projection) const override {
    if (!visible) return false;
    projection.screenX = point.x;
    projection.screenY = point.y;
    projection.depth = depth;
    projection.depthTerm = 0.5f;
    projection.scaleX = scale;
    projection.scaleY = scale;
    return true;
  }
  float FarDistance() const override { return 1000; }
  float DistanceFade() const override { return 0.001f; }
  void AddHeatHaze(const HeatHazeSpot& spot) override { spots.push_back(spot); }
  void DrawCone(const LODShape*, const Vector3& position, const Vector3& direction, const Color& color,
                const Vector3& params) override {
    cones.push_back({position, direction, color, params});
  }

  struct Cone {
    Vector3 position;
    Vector3 direction;
    Color color;
    Vector3 params;
  };
  bool visible = true;
  float depth = 10;
  float scale = 100;
  std::vector<HeatHazeSpot> spots;
  std::vector<Cone> cones;
};

// The spot fades in from 10 units on screen and out toward the far
// distance; nothing before the near plane, beyond the far distance or
// fainter than 0.01.
TEST(LightHeatHazeTest, TheSpotFadesInWithItsSizeAndOutWithItsDistance) {
  struct Case {
    const char* name;
    bool visible;
    float depth;
    float radius;
    float strength;  // negative: no spot
  };
  // Strength is the fade times the 2 given to the light. The size on screen is 2 * radius / depth
  // * 100: a radius of 1 at depth 10 gives 20 units and half the fade, 0.45 gives 9 and no spot, 5
  // gives 100 and the full fade. At depth 900 the size is again 100, so the loss there comes from
  // the distance alone.
  const Case cases[] = {
      {"half faded in", true, 10, 1, 0.5f * 2},
      {"fully faded in", true, 10, 5, 1.0f * 2},
      {"smaller than 10 units", true, 10, 0.45f, -1},
      {"before the near plane", false, 10, 5, -1},
      {"beyond the far distance", true, 1001, 1000, -1},
      {"fading out far away", true, 900, 450, 0.4f * 2},
      {"too faint near the far distance", true, 999, 1000, -1},
  };
  for (const Case& c : cases) {
    LightPoint light(kWhiteLight, kNoAmbient);
    light.SetHeatHaze(c.radius, 2);
    PlaceAt(light, Vector3(3, 4, 5));
    ProjectingDrawing drawing;
    drawing.visible = c.visible;
    drawing.depth = c.depth;
    light.CollectHeatHaze(drawing);
    if (c.strength < 0) {
      EXPECT_TRUE(drawing.spots.empty()) << c.name;
      continue;
    }
    // Stops the test before the first spot is read from an empty list.
    ASSERT_EQ(drawing.spots.size(), 1u) << c.name;
    const HeatHazeSpot& spot = drawing.spots[0];
    EXPECT_NEAR(spot.strength, c.strength, 1e-4f) << c.name;
    EXPECT_NEAR(spot.sizeX, 2 * c.radius / c.depth * 100, 1e-3f) << c.name;
    EXPECT_EQ(spot.screenX, 3.0f) << c.name;
    EXPECT_EQ(spot.depthTerm, 0.5f) << c.name;
  }
}

// A reflector that draws its cone hands it over while it shows; one that
// does not, a skipped one and a night light by day hand over nothing.
TEST(ReflectorConeDrawTest, TheConeObjectIsSubmittedOnlyWhenDrawnAndShowing) {
  struct Case {
    const char* name;
    bool drawCone;
    bool byDay;
    float night;
    bool skip;
    bool submitted;
  };
  const Case cases[] = {
      {"at night", true, false, 1, false, true},
      {"a day light by day", true, true, 0, false, true},
      {"a night light by day", true, false, 0, false, false},
      {"skipped", true, false, 1, true, false},
      {"no cone", false, false, 1, false, false},
  };
  for (const Case& c : cases) {
    const NightScene scene(c.night);
    // The vector (1, 2, 3) holds the cone's own parameters, which must reach the drawing
    // unchanged.
    LightReflector light(nullptr, Color(1, 0.5f, 0.25f, 1), kNoAmbient, 60, 0.5f, Vector3(1, 2, 3), c.drawCone);
    light.SetDayLight(c.byDay);
    PlaceAt(light, Vector3(3, 4, 5), Vector3(0, -1, 0));
    ProjectingDrawing drawing;
    light.PrepareDraw(drawing, c.skip);
    // The count is checked for each case, so one that should submit nothing is tested before the
    // loop moves on.
    ASSERT_EQ(drawing.cones.size(), c.submitted ? 1u : 0u) << c.name;
    if (!c.submitted) continue;
    EXPECT_EQ(drawing.cones[0].position, Vector3(3, 4, 5)) << c.name;
    // The direction goes through the frame's orientation and may pick up rounding, so it has a
    // tolerance; position, colour and parameters are compared exactly.
    EXPECT_NEAR(drawing.cones[0].direction.y, -1.0f, 1e-5f) << c.name;
    EXPECT_EQ(drawing.cones[0].color, Color(1, 0.5f, 0.25f, 1)) << c.name;
    EXPECT_EQ(drawing.cones[0].params, Vector3(1, 2, 3)) << c.name;
  }
}

// The packed set answers what asking every light answers, reflectors and
// points alike, whether one light, several or none reach the point.
TEST(PackedLightsTest, TheSumIsEveryLightsOwnAnswer) {
  // The references keep the lights alive for the whole test, while the second list has the plain
  // pointers that Pack() takes.
  std::vector<Ref<LightPositionedColored>> held;
  std::vector<LightPositionedColored*> lights;
  // Lays out a grid of 15 by 10 lights, 4 apart and 6 up. Every third one is a reflector pointing
  // down, which makes 50 reflectors and 100 point lights, and the radii run from 5 to 11 so that
  // reaches overlap unevenly.
  for (int i = 0; i < 150; ++i) {
    Ref<LightPositionedColored> light;
    if (i % 3 == 0) {
      light = new LightReflector(nullptr, Color(1, 0.5f, 0.25f, 1), Color(0.1f, 0.1f, 0.1f, 1), 90, 0.5f,
                                 Vector3(), false);
    } else {
      light = new LightPoint(Color(0.5f, 1, 0.5f, 1), Color(0.2f, 0.2f, 0.2f, 1));
    }
    light->SetRadius(5.0f + static_cast<float>(i % 7));
    PlaceAt(*light, Vector3(static_cast<float>(i % 15) * 4, 6, static_cast<float>(i / 15) * 4), Vector3(0, -1, 0));
    // Colours are prepared before packing, because both sides of the comparison answer from
    // prepared colours.
    light->PrepareLitColors(SceneLightFactors{}, 1);
    held.push_back(light);
    lights.push_back(light.Get());
  }
  // A null entry must be passed over and not counted, so the size stays 150.
  lights.push_back(nullptr);
  PackedLights packed;
  packed.Pack(lights);
  EXPECT_EQ(packed.Size(), 150u);
  const Vector3 up(0, 1, 0);
  // The last point is hundreds of units from the grid while the largest radius is 11, so its sum
  // is zero.
  for (const Vector3& point : {Vector3(0, 0, 0), Vector3(21, 2, 17), Vector3(58, 5, 38), Vector3(500, 0, 500)}) {
    Color expected(0, 0, 0, 0);
    for (const Ref<LightPositionedColored>& light : held)
      expected = light_color::Sum(expected, light->LightAtPrepared(point, up));
    ExpectColor(packed.LightAtPrepared(point, up), expected, "packed");
  }
}

TEST(SceneLightListTest, ADyingLightLeavesItsSlotForTheNext) {
  SceneLightList list;
  Ref<LightPoint> first(new LightPoint);
  Ref<LightPoint> second(new LightPoint);
  list.Add(*first);
  list.Add(*second);
  EXPECT_EQ(list.Alive(), (std::vector<Light*>{first.Get(), second.Get()}));
  // Drops the only reference. The list does not own its lights, so the light dies and Alive()
  // leaves it out.
  first = nullptr;
  EXPECT_EQ(list.Alive(), (std::vector<Light*>{second.Get()}));
  Ref<LightPoint> third(new LightPoint);
  list.Add(*third);
  EXPECT_EQ(list.Slots(), 2u);
  // The third light takes the first one's slot, so it comes before the second although it was
  // added later, and the list does not grow.
  EXPECT_EQ(list.Alive(), (std::vector<Light*>{third.Get(), second.Get()}));
}

}  // namespace
}  // namespace light_rules_test
