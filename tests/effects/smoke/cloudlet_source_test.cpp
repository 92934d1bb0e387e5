// Cloudlet sources: the parameters read from a class, the cloudlet each
// makes, gun smoke that runs for a while after a shot, the muzzle light
// that flares once, the smoke column that runs its phases without a camera,
// and the archive that keeps them.

#include "effects/smoke/cloudlet_source.h"

#include <string>

#include <gtest/gtest.h>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "effects/effects_world.h"
#include "effects/smoke/smoke_source.h"
#include "effects/smoke/sprite_shape.h"
#include "tests/effects/effects_test_support.h"

namespace cloudlet_source_test {
namespace {

using effects_test::EffectsTest;

// One textured quad is enough here: the tests look at the parameters of cloudlets and not at their
// drawing.
constexpr const char* kPuffModel = R"({"levels": [
  {"resolution": 1, "quads": [{"corners": [[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]], "texture": "data\\puff.paa"}]}]})";

// "Exhaust" gives each cloudlet parameter a value that can be traced to its field, with a blue of
// 1.2 to show clamping and a colour table of two items. "Column" adds the phases of a smoke
// column: 1 s in, 2 s full, 1 s out.
constexpr const char* kSourceClasses =
    "class CfgCoreData { cloudletBasic = \"test\\puff\"; cloudletFire = \"test\\puff\"; };\n"
    "class CfgCloudletShapes { puff = \"test\\puff\"; };\n"
    "class CfgCloudlets {\n"
    "  class Exhaust {\n"
    "    interval = 0.2; cloudletDuration = 2; cloudletAnimPeriod = 4; cloudletSize = 1.5; cloudletAlpha = 0.5;\n"
    "    cloudletGrowUp = 0.4; cloudletFadeIn = 0; cloudletFadeOut = 3; cloudletAccY = 1; cloudletMinYSpeed = -1;\n"
    "    cloudletMaxYSpeed = 2; cloudletColor[] = {0.5, 0.25, 1.2, 1}; initT = 1; deltaT = 2; cloudletShape = \"puff\";\n"
    "    size = 0.3; sourceSize = 0.7;\n"
    "    class Table { class T0 { maxT = 1; color[] = {1, 0, 0, 1}; }; class T1 { maxT = 3; color[] = {0, 0, 1, 1}; }; };\n"
    "  };\n"
    "  class Column {\n"
    "    interval = 0.3; cloudletDuration = 2; cloudletAnimPeriod = 4; cloudletSize = 1; cloudletAlpha = 0.5;\n"
    "    cloudletGrowUp = 0.4; cloudletFadeIn = 0; cloudletFadeOut = 3; cloudletAccY = 1; cloudletMinYSpeed = -1;\n"
    "    cloudletMaxYSpeed = 2; cloudletColor[] = {1, 1, 1, 1}; initT = 0; deltaT = 0; cloudletShape = \"puff\";\n"
    "    density = 1; size = 1; timeToLive = 2; in = 1; out = 1; initYSpeed = 2;\n"
    "  };\n"
    "};\n";

// Reports a camera close to any point, so a smoke column emits. Tests install it around a single
// call and put the earlier world back.
class NearCameraWorld final : public EffectsWorld {
 public:
  bool IsCameraNearPoint(const Vector3&, float) const override { return true; }
};

class CloudletSourceTest : public EffectsTest {
 protected:
  // The classes refer to "test\puff", so the model is entered along with them; sources look their
  // shape up when they are built or loaded.
  CloudletSourceTest() {
    for (int32_t flags : {kSpriteShapeFlag, 2 | kSpriteShapeFlag}) EnterModel("test\\puff", kPuffModel, flags);
    UseGlobalConfig(std::string(effects_test::kEffectBoxClass) + kSourceClasses);
  }
  static ParamEntryPtr Class(const char* name) { return GlobalConfig().GetEntry("CfgCloudlets")->GetEntry(name); }
  std::vector<Ref<Entity>>& Cloudlets() { return world_.cloudlets; }
  // An unchecked cast: use it only on entities a cloudlet source has made.
  static Cloudlet& AsCloudlet(const Ref<Entity>& entity) { return static_cast<Cloudlet&>(*entity); }
};

// Follows the class "Exhaust" through Load into the source, and from there through CreateCloudlet
// into a single cloudlet.
TEST_F(CloudletSourceTest, ASourceReadsItsClassAndItsCloudletsTakeEveryParameter) {
  DustSource source(Ref<LODShape>(), 1.0f);
  source.Load(Class("Exhaust"));
  EXPECT_FLOAT_EQ(source.interval, 0.2f);
  EXPECT_FLOAT_EQ(source.size, 0.3f);
  EXPECT_FLOAT_EQ(source.sourceSize, 0.7f);
  ASSERT_NE(source.cloudletShape, nullptr);
  ASSERT_EQ(source.config->Table()->Items().Size(), 2);
  source.cloudletSpeed = {0, 0, 1};

  // The last argument scales the size: 1.5 * 2 = 3. The speed passed in and the source's
  // cloudletSpeed are added, {1, 0, 0} + {0, 0, 1} = {1, 0, 1}.
  const Ref<Cloudlet> cloudlet = source.CreateCloudlet({5, 1, 2}, {1, 0, 0}, 2.0f);
  ASSERT_NE(cloudlet, nullptr);
  EXPECT_FLOAT_EQ(cloudlet->TimeToLive(), 2.0f);
  // The configured period of 4 s is kept as its inverse, 0.25; the grow-up time of 0.4 likewise
  // gives 2.5 below.
  EXPECT_FLOAT_EQ(cloudlet->AnimationSpeed(), 0.25f);
  EXPECT_FLOAT_EQ(cloudlet->size, 3.0f);
  EXPECT_FLOAT_EQ(cloudlet->growUpTime, 0.4f);
  EXPECT_FLOAT_EQ(cloudlet->invGrowUp, 2.5f);
  EXPECT_FLOAT_EQ(cloudlet->Alpha(), 0.5f);
  // A fade-in time of 0 gives an inverse of 0 and not an infinity.
  EXPECT_FLOAT_EQ(cloudlet->InvFadeIn(), 0.0f);
  EXPECT_FLOAT_EQ(cloudlet->FadeOutTime(), 3.0f);
  EXPECT_FLOAT_EQ(cloudlet->accY, 1.0f);
  EXPECT_FLOAT_EQ(cloudlet->minYSpeed, -1.0f);
  EXPECT_FLOAT_EQ(cloudlet->maxYSpeed, 2.0f);
  // The colour in 256 steps, clamped, without alpha.
  EXPECT_FLOAT_EQ(cloudlet->colorCoef.r, 128.0f / 255.0f);
  // Traced for green: 0.25 * 256 = 64, then divided by 255. Blue starts at 1.2, goes past the top
  // step and is held at 255, which gives 1.
  EXPECT_FLOAT_EQ(cloudlet->colorCoef.g, 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(cloudlet->colorCoef.b, 1.0f);
  EXPECT_FLOAT_EQ(cloudlet->colorCoef.a, 0.0f);
  EXPECT_FLOAT_EQ(cloudlet->ColorT(), 1.0f);
  // The colour speed varies between cloudlets, so a range is tested: 30 percent either side of the
  // configured deltaT of 2.
  EXPECT_GE(cloudlet->ColorSpeed(), 1.4f);
  EXPECT_LE(cloudlet->ColorSpeed(), 2.6f);
  EXPECT_EQ(cloudlet->CurrentState().Speed(), (Vector3{1, 0, 1}));
  EXPECT_EQ(cloudlet->CurrentState().Position(), (Vector3{5, 1, 2}));
  // A cloudlet with a grow-up time starts at scale 0 and grows from there.
  EXPECT_FLOAT_EQ(cloudlet->CurrentState().Scale(), 0.0f);

  // Without a shape no cloudlet can be made. The result is null, so callers have to check it.
  source.cloudletShape = nullptr;
  EXPECT_EQ(source.CreateCloudlet({}, {}, 1.0f), nullptr);
}

TEST_F(CloudletSourceTest, StartedGunSmokeEmitsByItsIntervalAndCountsItsTimeDown) {
  WeaponCloudsSource source(0.1f);
  ASSERT_NE(source.cloudletShape, nullptr);
  // A step before Start must neither emit nor change the timing that the next step depends on.
  source.Simulate({}, {}, 1.0f, 0.25f);
  EXPECT_TRUE(Cloudlets().empty()) << "idle before a start";

  source.Start(1.0f);
  source.Simulate({1, 2, 3}, {0, 0, 4}, 1.0f, 0.25f);
  ASSERT_EQ(Cloudlets().size(), 3u);
  // Puffs fall at 0, 0.1 and 0.2 within the step of 0.25. The next is due at 0.3, so 0.05 is left
  // over and carried into the following step, which keeps the rate independent of the step length.
  EXPECT_NEAR(source.nextTime, 0.05f, 1e-6f);
  EXPECT_FLOAT_EQ(source.timeToLive, 0.75f);
  for (const Ref<Entity>& entity : Cloudlets()) {
    const Cloudlet& cloudlet = AsCloudlet(entity);
    EXPECT_FLOAT_EQ(cloudlet.frictionX, 1.5f);
    EXPECT_FLOAT_EQ(cloudlet.accY, 0.6f);
    EXPECT_FLOAT_EQ(cloudlet.minYSpeed, 0.2f);
    EXPECT_FLOAT_EQ(cloudlet.maxYSpeed, 0.8f);
    // Bursting away from the muzzle, never downward, on top of its speed.
    const Vector3 offset = cloudlet.CurrentState().Position() - Vector3{1, 2, 3};
    const Vector3 burst = cloudlet.CurrentState().Speed() - Vector3{0, 0, 4};
    EXPECT_GE(burst.y, 0.0f);
    // A product of zero or more means that burst and offset point to the same side on that axis,
    // so the smoke moves outward from the muzzle.
    EXPECT_GE(burst.x * offset.x, 0.0f);
    EXPECT_GE(burst.z * offset.z, 0.0f);
    // The offset on x stays within 0.2 of the muzzle (0.2 squared is 0.04); the small addition
    // allows for rounding.
    EXPECT_LE(offset.x * offset.x, 0.04f + 1e-6f);
  }
}

TEST_F(CloudletSourceTest, GunSmokeTooFaintEmitsNothingButItsTimeStillRunsOut) {
  WeaponCloudsSource source(0.1f);
  source.Start(0.3f);
  // Four steps of 0.1 use up the 0.3 given to Start although nothing is emitted, so a faint source
  // still comes to an end.
  for (int i = 0; i < 4; ++i) source.Simulate({}, {}, 0.005f, 0.1f);
  EXPECT_TRUE(Cloudlets().empty());
  EXPECT_FALSE(source.IsActive());
  // Full strength after the end shows that the source has really stopped and was not just too
  // faint to be seen.
  source.Simulate({}, {}, 1.0f, 0.1f);
  EXPECT_TRUE(Cloudlets().empty()) << "stopped by itself";
}

TEST_F(CloudletSourceTest, ALoadedIntervalOfZeroEmitsNothingInsteadOfLoopingForever) {
  WeaponCloudsSource clouds(0.1f);
  // Emission moves the next time forward by the interval, so with 0 or less it would never get
  // past the end of the step. The source has to skip emission but still count its time down.
  clouds.interval = 0.0f;
  clouds.Start(1.0f);
  clouds.Simulate({}, {}, 1.0f, 0.25f);
  EXPECT_TRUE(Cloudlets().empty());
  EXPECT_FLOAT_EQ(clouds.timeToLive, 0.75f);

  // Without a near camera the column would emit nothing anyway, and the test would prove nothing
  // about its interval.
  NearCameraWorld near;
  EffectsWorld* const previous = InstallEffectsWorld(&near);
  SmokeSource column(Class("Column"));
  column.interval = -1.0f;
  EXPECT_FALSE(column.Simulate({}, {}, 0.5f));
  // "near" lives on this function's stack, so the earlier world must be back in place before the
  // function returns.
  InstallEffectsWorld(previous);
  EXPECT_TRUE(Cloudlets().empty());
}

// One Start sets both: the fire lasts 0.1 and the light three times as long, 0.3. The brightness
// peaks at half that time and then falls to zero.
TEST_F(CloudletSourceTest, TheMuzzleLightRisesAndFallsOnceOverThreeTimesTheFireTime) {
  WeaponFireSource fire(0.05f);
  fire.Start(0.1f, 2.0f, false);
  EXPECT_FLOAT_EQ(fire.timeToLive, 0.1f);
  WeaponLightSource& light = fire.lightSource;
  EXPECT_FLOAT_EQ(light.timeToLight, 0.3f);
  EXPECT_TRUE(light.IsActive());

  light.Simulate({1, 2, 3}, 0.15f);
  ASSERT_NE(light.light, nullptr);
  EXPECT_EQ(scene_.added, 1);
  EXPECT_EQ(scene_.addedSecondary, 1);
  // Halfway: 2 x 0.5 x the intensity squared.
  EXPECT_NEAR(light.light->BrightnessFactor(), 4.0f, 1e-4f);
  EXPECT_EQ(light.light->Frame().Position(), (Vector3{1, 2, 3}));
  light.Simulate({1, 2, 3}, 0.1f);
  // 0.05 of 0.3 is left, a sixth of the time: 2 * 1/6 * 2 squared = 4/3.
  EXPECT_NEAR(light.light->BrightnessFactor(), 4.0f / 3.0f, 1e-4f);
  // This step goes past the end. The brightness stops at 0 instead of turning negative, and the
  // light is released one step later.
  light.Simulate({1, 2, 3}, 0.1f);
  EXPECT_FLOAT_EQ(light.light->BrightnessFactor(), 0.0f);
  EXPECT_TRUE(light.IsActive()) << "the light is held until the next step";
  light.Simulate({1, 2, 3}, 0.1f);
  EXPECT_EQ(light.light, nullptr);
  EXPECT_FALSE(light.IsActive());
  // Still one: the light is added to the scene once and then updated, not added again at every
  // step.
  EXPECT_EQ(scene_.added, 1);

  WeaponLightSource dim;
  dim.Start(0.1f, 1.0f, true, true);
  dim.Simulate({}, 0.05f);
  ASSERT_NE(dim.light, nullptr);
  // Here the brightness is checked against a range, 0.3 to 0.5, with a small margin for rounding
  // at both ends.
  EXPECT_GE(dim.light->BrightnessFactor(), 0.3f - 1e-6f);
  EXPECT_LE(dim.light->BrightnessFactor(), 0.5f + 1e-6f);
  EXPECT_FLOAT_EQ(dim.light->Radius(), 10.0f);
}

TEST_F(CloudletSourceTest, ASmokeColumnRunsItsPhasesWithoutACameraAndEmitsOnlyNearOne) {
  SmokeSource column(Class("Column"));
  EXPECT_FLOAT_EQ(column.interval, 0.3f);
  EXPECT_FLOAT_EQ(column.speed.y, 2.0f);
  // Simulate returns true once the column has finished. The limit of 100 keeps a column that never
  // ends from hanging the test.
  int steps = 0;
  while (!column.Simulate({}, {}, 0.5f) && steps < 100) ++steps;
  // One second in, two full, one out.
  EXPECT_EQ(steps, 8);
  EXPECT_TRUE(column.Simulate({}, {}, 0.5f));
  EXPECT_TRUE(Cloudlets().empty());

  NearCameraWorld near;
  EffectsWorld* const previous = InstallEffectsWorld(&near);
  SmokeSource watched(Class("Column"));
  watched.SetDensity(2.0f);
  // Doubling the density halves the interval, 0.3 / 2 = 0.15. A density of 0 would make that
  // division meaningless, so it is ignored and the 2 stays.
  EXPECT_FLOAT_EQ(watched.interval, 0.15f);
  watched.SetDensity(0.0f);
  EXPECT_FLOAT_EQ(watched.density, 2.0f);
  EXPECT_FALSE(watched.Simulate({}, {}, 0.5f));
  InstallEffectsWorld(previous);
  // Half a second at 0.15 s: four puffs, at the density and the fade-in's level.
  ASSERT_EQ(Cloudlets().size(), 4u);
  EXPECT_FLOAT_EQ(AsCloudlet(Cloudlets()[0]).Alpha(), 2.0f * 0.5f * 0.7f);

  // The values do not all scale alike: at size 2 the source size becomes 2, while size and
  // cloudletSize go from 1 to 1.5 and the rising speed from 2 to 5.5.
  watched.SetSize(2.0f);
  EXPECT_FLOAT_EQ(watched.sourceSize, 2.0f);
  EXPECT_FLOAT_EQ(watched.speed.y, 5.5f);
  EXPECT_FLOAT_EQ(watched.size, 1.5f);
  EXPECT_FLOAT_EQ(watched.cloudletSize, 1.5f);
}

TEST_F(CloudletSourceTest, TheArchiveKeepsAFireSourceWithItsLightAndItsColourClass) {
  WeaponFireSource saved(0.05f);
  saved.Load(Class("Exhaust"));
  saved.Start(0.1f, 2.0f, false);
  saved.nextTime = 0.02f;
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  // Only the path of the colour class is stored, not its colours, so a load takes them from the
  // configuration present at that time.
  EXPECT_EQ(std::string(root.FindEntry("config")->GetValueText().CStr()), "cfg/CfgCloudlets/Exhaust");
  EXPECT_TRUE(root.FindEntry("cloudletInitT"));
  EXPECT_TRUE(root.FindEntry("light"));

  // Built with an interval of 1, so the 0.2 below must come from the archive.
  WeaponFireSource loaded(1.0f);
  ASSERT_EQ(effects_test::LoadEffectInto(root, loaded), LSOK);
  EXPECT_FLOAT_EQ(loaded.interval, 0.2f);
  EXPECT_FLOAT_EQ(loaded.nextTime, 0.02f);
  EXPECT_FLOAT_EQ(loaded.timeToLive, 0.1f);
  EXPECT_FLOAT_EQ(loaded.size, 0.3f);
  EXPECT_FLOAT_EQ(loaded.cloudletInitT, 1.0f);
  EXPECT_FLOAT_EQ(loaded.lightSource.timeToLight, 0.3f);
  EXPECT_FLOAT_EQ(loaded.lightSource.lightIntensity, 2.0f);
  ASSERT_NE(loaded.cloudletShape, nullptr);
  // The same pointer, not an equal copy: both sources share one colour type for the class.
  EXPECT_EQ(loaded.config.Get(), saved.config.Get());

  // A class gone from the configuration loads the type with no colours.
  root.Add("config", "cfg/CfgCloudlets/Gone");
  WeaponFireSource orphan(1.0f);
  ASSERT_EQ(effects_test::LoadEffectInto(root, orphan), LSOK);
  // The load still succeeds and "config" is an object with no entry behind it, so users have to
  // check Entry() before reading colours.
  EXPECT_EQ(orphan.config->Entry(), nullptr);
}

TEST_F(CloudletSourceTest, ALoadedSmokeColumnWithoutPhasesGetsHugeInverses) {
  SmokeSource saved(Class("Column"));
  // Phases of zero length have no finite inverse. The load puts 1e9 in its place, so a phase is
  // over at once without a division by zero.
  saved.in = saved.out = 0.0f;
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  // This column starts with phases of 1 s from its class, so the huge inverses must come from the
  // loaded values.
  SmokeSource loaded(Class("Column"));
  ASSERT_EQ(effects_test::LoadEffectInto(entities_test::SavedRoot(archive), loaded), LSOK);
  EXPECT_FLOAT_EQ(loaded.invIn, 1e9f);
  EXPECT_FLOAT_EQ(loaded.invOut, 1e9f);
  EXPECT_FLOAT_EQ(loaded.speed.y, 2.0f);
}

}  // namespace
}  // namespace cloudlet_source_test
