// The illuminating flare: its light is lit 2 s after launch from its
// ammunition's "PointLight" class and added to the scene's two lists, the
// burning flare sinks on the added drag and its burning sound takes the
// flying one's place, one whose life is shorter than the delay never
// lights, a fire effect flickers the light over the game time, and its
// position travels in updates 46.

#include "game/weapons/shot_flare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "entities/lights/light_point_visible.h"
#include "network/messages/network_object.h"
#include "objects/sound_scene.h"
#include "entities/lights/scene_lights.h"
#include "game/weapons/shot_factory.h"
#include "tests/game/weapons/shot_scene.h"
#include "tests/support/still_entity_world.h"
#include "core/noise/value_noise.h"

namespace shot_flare_test {
namespace {

constexpr const char* kFlareAmmo = R"(
  class FlareRound : Default { simulation = "shotIlluminating"; caliber = 1; timeToLive = 20; airFriction = 0;
    class PointLight { color[] = {1, 0.5, 0.25, 1}; brightness = 2; radius = 40; fireEffect = 1; };
  };
  class ShortFlare : FlareRound { timeToLive = 1.5; };
  class SteadyFlare : FlareRound { class PointLight { color[] = {1, 1, 1, 1}; radius = 40; }; };
  class LoudFlare : FlareRound { soundFly[] = {"fly", 1, 1}; soundEngine[] = {"burn", 2, 1}; };
)";

class CountingScene final : public SceneLights {
 public:
  void AddLight(Light& light) override { main.push_back(&light); }
  void AddLightSecondary(Light& light) override { secondary.push_back(&light); }
  std::vector<Light*> main;
  std::vector<Light*> secondary;
};

// Counts the sounds started, stopped and moved.
class CountingSounds final : public SoundScene {
 public:
  class Sound final : public PlayingSound {
   public:
    Sound(CountingSounds& scene, std::string name) : scene_(scene), name_(std::move(name)) {}
    ~Sound() override { scene_.stopped.push_back(name_); }
    bool IsFinished() const override { return false; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3&, const Vector3&) override { ++scene_.moves; }
    void SetVolume(float volume, float) override { scene_.volume = volume; }
    void Stop() override {}

   private:
    CountingSounds& scene_;
    std::string name_;
  };
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    started.emplace_back(start.name);
    return std::make_unique<Sound>(*this, std::string(start.name));
  }
  std::vector<std::string> started;
  std::vector<std::string> stopped;
  int moves = 0;
  float volume = 0.0f;
};

class FlareTest : public shot_scene::ShotSceneTest {
 protected:
  FlareTest() {
    UseConfig(shot_scene::ShotAmmoConfig(kFlareAmmo));
    previousScene_ = InstallSceneLights(&scene_);
  }
  ~FlareTest() override { InstallSceneLights(previousScene_); }
  const AmmoType& Type(const char* name) {
    const AmmoType* const ammo = Ammo(name);
    EXPECT_NE(ammo, nullptr) << name;
    return *ammo;
  }
  Ref<Flare> Fired(const char* ammo) {
    Ref<Flare> flare(new Flare(nullptr, Type(ammo), true));
    // Straight up from high above the land, where nothing is met.
    Launch(*flare, Vector3(50.0f, 500.0f, shot_scene::kSceneZ), Vector3(0.0f, 60.0f, 0.0f));
    return flare;
  }

  CountingScene scene_;

 private:
  SceneLights* previousScene_ = nullptr;
};

TEST_F(FlareTest, TheFactoryMakesAFlareForAnIlluminatingRound) {
  const Ref<Entity> made = MakeShotOfAmmo(nullptr, Type("FlareRound"), nullptr, nullptr, true);
  ASSERT_NE(dynamic_cast<Flare*>(made.Get()), nullptr);
  EXPECT_TRUE(made->IsKindOf(NetworkObjectKind::ShotShell));
}

TEST_F(FlareTest, TheLightIsLitTwoSecondsAfterLaunchInBothListsAndTheBurningFlareSinks) {
  const Ref<Flare> flare = Fired("FlareRound");
  Fly(*flare, 1.9f, 0.1f);
  EXPECT_EQ(flare->Light(), nullptr);
  EXPECT_FLOAT_EQ(flare->AirFriction(), 0.0f);
  Fly(*flare, 0.2f, 0.1f);
  ASSERT_NE(flare->Light(), nullptr);
  EXPECT_EQ(scene_.main.size(), 1u);
  EXPECT_EQ(scene_.secondary.size(), 1u);
  EXPECT_FLOAT_EQ(flare->AirFriction(), Flare::kBurningAirFriction);
  // The description's colour times its brightness, alpha too.
  EXPECT_FLOAT_EQ(flare->LightInfo().color.r, 2.0f);
  EXPECT_FLOAT_EQ(flare->LightInfo().color.a, 2.0f);
  EXPECT_FLOAT_EQ(flare->LightInfo().radius, 40.0f);
  EXPECT_GE(flare->FlickerPhase(), 0.0f);
  EXPECT_LT(flare->FlickerPhase(), 10.0f);
  // Lit once.
  Fly(*flare, 1.0f, 0.1f);
  EXPECT_EQ(scene_.main.size(), 1u);
}

// A fire effect's intensity is 1 - (noise + 1) / 2 x its fraction (a third
// by default), the noise of 8 octaves over the game time plus the flare's
// flicker phase: it changes with the time. A light without the effect
// burns steady.
TEST_F(FlareTest, AFireEffectFlickersTheLightOverTheGameTimeAndASteadyLightDoesNot) {
  vorn::test::StillEntityWorld world;
  InstallEntityWorld(&world);
  const Ref<Flare> flare = Fired("FlareRound");
  const Ref<Flare> steady = Fired("SteadyFlare");
  Fly(*flare, 2.1f, 0.1f);
  Fly(*steady, 2.1f, 0.1f);
  ASSERT_NE(flare->Light(), nullptr);
  ASSERT_NE(steady->Light(), nullptr);
  std::vector<float> factors;
  for (int64_t ms = 0; ms < 2000; ms += 125) {
    world.now = Time(100000 + ms);
    Fly(*flare, 0.1f, 0.1f);
    Fly(*steady, 0.1f, 0.1f);
    const float seconds = static_cast<float>(100000 + ms) * 0.001f;
    const float expected = 1.0f - (FractalNoise(seconds + flare->FlickerPhase(), 8, 1.0f) + 1.0f) * 0.5f / 3.0f;
    const float factor = flare->Light()->IntensityFactor();
    EXPECT_NEAR(factor, expected, 1e-5f) << ms;
    EXPECT_FLOAT_EQ(steady->Light()->IntensityFactor(), 1.0f);
    factors.push_back(factor);
  }
  EXPECT_GT(*std::max_element(factors.begin(), factors.end()) - *std::min_element(factors.begin(), factors.end()),
            0.01f);
  InstallEntityWorld(nullptr);
}

TEST_F(FlareTest, AFlareWhoseLifeIsShorterThanTheDelayNeverLights) {
  const Ref<Flare> flare = Fired("ShortFlare");
  Fly(*flare, 5.0f, 0.1f);
  EXPECT_TRUE(flare->IsMarkedDeleted());
  EXPECT_EQ(flare->Light(), nullptr);
  EXPECT_TRUE(scene_.main.empty());
}

TEST_F(FlareTest, ABurningFlarePlaysItsBurningSoundInsteadOfTheFlyingOneAndASilentOneLightsWithout) {
  CountingSounds sounds;
  InstallSoundScene(&sounds);
  const Ref<Flare> loud = Fired("LoudFlare");
  const Ref<Flare> silent = Fired("FlareRound");
  for (int i = 0; i < 25; ++i) {
    loud->Simulate(0.1f, 0);
    silent->Simulate(0.1f, 0);
    loud->Sound(false, 0.1f);
    silent->Sound(false, 0.1f);
  }
  ASSERT_NE(loud->Light(), nullptr);
  ASSERT_NE(silent->Light(), nullptr);
  EXPECT_EQ(sounds.started, (std::vector<std::string>{"fly.wss", "burn.wss"}));
  EXPECT_EQ(sounds.stopped, std::vector<std::string>{"fly.wss"});
  EXPECT_TRUE(loud->IsBurningSoundPlaying());
  EXPECT_FALSE(silent->IsBurningSoundPlaying());
  EXPECT_FLOAT_EQ(sounds.volume, 2.0f);
  const int moves = sounds.moves;
  loud->Sound(false, 0.1f);
  EXPECT_EQ(sounds.moves, moves + 1) << "the burning sound follows the flare";
  InstallSoundScene(nullptr);
}

TEST_F(FlareTest, AFlareSendsPositionUpdatesWhereAPlainShellSendsNone) {
  const Ref<Flare> flare = Fired("FlareRound");
  const Ref<ShotShell> shell(new ShotShell(nullptr, Type("FlareRound"), true));
  EXPECT_EQ(flare->GetNMType(NMCUpdatePosition), 46);
  EXPECT_EQ(shell->GetNMType(NMCUpdatePosition), -1);
  EXPECT_EQ(flare->GetNMType(NMCCreate), shell->GetNMType(NMCCreate));
}

}  // namespace
}  // namespace shot_flare_test
