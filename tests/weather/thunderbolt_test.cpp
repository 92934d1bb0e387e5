// Thunderbolts: when the storm strikes, where and of which kind, which
// thunder it rolls, and how one bolt flashes, sounds and dies.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "landscape/landscape_world.h"
#include "objects/object.h"
#include "objects/sound_scene.h"
#include "tests/weather/scripted_authority.h"
#include "tests/weather/weather_config_fixture.h"
#include "weather/simulated_weather.h"
#include "weather/thunderbolt.h"
#include "weather/thunderbolt_light.h"
#include "weather/weather_ground.h"

namespace weather_test {
namespace {

// The two kinds told apart by their sounds.
constexpr const char* kBoltKinds = R"(
  class ThunderboltNorm { model = ""; soundFar[] = {"norm_far", 1, 1, 3000}; soundNear[] = {"norm_near", 1, 1, 1500}; };
  class ThunderboltHeavy { model = ""; soundFar[] = {"heavy_far", 2, 1, 4000}; soundNear[] = {"heavy_near", 2, 1, 2000}; };
)";

// A World with a camera of the test's, keeping the effects it is given.
class StormWorld final : public LandscapeWorld {
 public:
  // Members are built in declaration order, so the camera exists before the world is installed.
  // The former world is kept and put back by the destructor, which lets worlds nest.
  StormWorld() : previous_(InstallLandscapeWorld(this)) { camera_->SetFramePosition(Vector3(0, 100, 0)); }
  ~StormWorld() override { InstallLandscapeWorld(previous_); }
  StormWorld(const StormWorld&) = delete;
  StormWorld& operator=(const StormWorld&) = delete;
  const Object* CameraEntity() const override { return camera_.Get(); }
  // Holding a reference here keeps a bolt readable after it has died, until a test clears the
  // list. The method is const, hence the mutable list.
  void AddEffect(Entity& effect) const override { effects.emplace_back(&effect); }
  Vector3 Camera() const { return camera_->GetVisualState().Position(); }

  mutable std::vector<Ref<Entity>> effects;

 private:
  Ref<Object> camera_{new Object(nullptr, CreationRecord{}, true)};
  LandscapeWorld* previous_;
};

// Ground at the camera's height, rising a little to the north-east so that
// the highest candidate is the one farthest that way.
class TiltedGround final : public WeatherGround {
 public:
  // A slope of one millimetre per metre: the point (212, 212) lies at 100.424. A bolt's height
  // thus tells which x and z it was computed from.
  float SurfaceY(float x, float z) const override { return 100 + 0.001f * (x + z); }
  float CellSize() const override { return cellSize; }
  float cellSize = 1;
};

class RecordingLight final : public ThunderboltLight {
 public:
  RecordingLight() : previous_(InstallThunderboltLight(this)) {}
  ~RecordingLight() override { InstallThunderboltLight(previous_); }
  // Passes the request on to the base class, so a bolt still gets a working light point whose
  // colours a test can read.
  std::unique_ptr<ThunderboltLightPoint> Make(const Vector3& position, const Color& diffuse, const Color& ambient,
                                              float brightness) override {
    ++made;
    this->brightness = brightness;
    return ThunderboltLight::Make(position, diffuse, ambient, brightness);
  }
  int made = 0;
  float brightness = 0;

 private:
  ThunderboltLight* previous_;
};

class RecordingSounds final : public SoundScene {
 public:
  // Unlike the world and the light, no former scene is remembered: the destructor leaves none
  // installed.
  RecordingSounds() { InstallSoundScene(this); }
  ~RecordingSounds() override { InstallSoundScene(nullptr); }
  // Distance never silences a thunder here, so a missing start cannot be put down to range.
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    started.push_back({std::string(start.name), start.volume, start.frequency, start.distance});
    auto sound = std::make_unique<Sound>();
    // Only a raw pointer is kept, as the caller owns the sound. It may be used only while the
    // weather still holds that sound.
    playing.push_back(sound.get());
    return sound;
  }
  struct Started {
    std::string name;
    float volume, frequency, distance;
  };
  class Sound final : public PlayingSound {
   public:
    bool IsFinished() const override { return finished; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3&, const Vector3&) override {}
    void Stop() override { finished = true; }
    bool finished = false;
  };
  std::vector<Started> started;
  std::vector<Sound*> playing;
};

class ThunderboltTest : public WeatherConfigTest {
 protected:
  // The base fixture's weather is replaced before Load, which writes into whatever weather_ holds
  // at that moment. The world, ground, authority, sounds and light are members and so already
  // exist when this body runs.
  ThunderboltTest() {
    weather_ = Ref<SimulatedWeather>(new SimulatedWeather(authority_, ground_));
    Load(kBoltKinds + std::string(R"(
      temperatureDayMax[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
      temperatureDayMin[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
      temperatureNightMax[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
      temperatureNightMin[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
      overcastTemperatureFactor = 0.5; blackSurfaceTemperatureDelta = 10; whiteSurfaceTemperatureDelta = 5;)"),
         false);
    authority_.server = false;
  }
  // The cast gives write access to the weather's own controls, so a change made through it is seen
  // by the next Simulate.
  WeatherControls& Steer() { return const_cast<WeatherControls&>(weather_->Controls()); }
  // A storm of the threshold at the overcast, nothing else moving.
  void Storm(float overcast, float threshold, float timeout = 5) {
    // Target and current are equal and the rate is zero, so the overcast stays put. The next
    // change lies 1234.5 s ahead, and a test that moves the clock further after this call would
    // run into it.
    Steer().overcast = WeatherComponent{overcast, overcast, 0};
    Steer().nextWeatherChange = Steer().weatherTime + 1234.5f;
    weather_->SetStorm(threshold, timeout);
    weather_->ApplyOvercast(overcast, true);
  }
  // The cast holds only because the storm's bolts are the sole effects these tests add; at()
  // throws if none has struck.
  ThunderBolt& Bolt(size_t index = 0) { return static_cast<ThunderBolt&>(*world_.effects.at(index)); }
  float HorizontalDistance(const ThunderBolt& bolt) const {
    const Vector3 d = bolt.GetVisualState().Position() - world_.Camera();
    return std::hypot(d.x, d.z);
  }

  StormWorld world_;
  TiltedGround ground_;
  ScriptedAuthority authority_;
  RecordingSounds sounds_;
  RecordingLight light_;
};

// A bolt needs an overcast at or above the threshold: 0.8 at 0.8 strikes, 0.79 at 0.8 does not.
// One weather serves all the cases, so their order matters for the pause a strike leaves behind.
TEST_F(ThunderboltTest, NoBoltBelowTheThresholdAndAtOneOnlyAtFullOvercast) {
  struct Case {
    float overcast, threshold;
    bool strikes;
  };
  for (const Case c : {Case{0.79f, 0.8f, false}, Case{0.999f, 1, false}, Case{1, 1, true}, Case{0.8f, 0.8f, true}}) {
    world_.effects.clear();
    Storm(c.overcast, c.threshold);
    // Passes the pause left by an earlier case, at most 5 s for 1 at 1, yet stays well short of
    // the weather change 1234.5 s ahead.
    Steer().weatherTime += 100;
    weather_->Simulate(0.05f);
    EXPECT_EQ(world_.effects.size(), c.strikes ? 1u : 0u) << c.overcast << " at " << c.threshold;
    if (c.strikes) {
      // With both values at 1 there is no room above the threshold, and a share taken of that room
      // would be 0 / 0. The time of the next bolt must still be a finite number.
      EXPECT_TRUE(std::isfinite(weather_->NextLightning())) << c.overcast << " at " << c.threshold;
    }
  }
}

TEST_F(ThunderboltTest, AThresholdOfOneAtFullOvercastStrikesTheHeavyBoltAndPausesByTheTimeout) {
  Storm(1, 1, 5);
  Steer().weatherTime += 100;
  weather_->Simulate(0.05f);
  ASSERT_EQ(world_.effects.size(), 1u);
  // rfind with position 0 tests for a prefix, so the far and the near thunder of the kind both
  // pass.
  EXPECT_EQ(std::string(Bolt().Sound().name.CStr()).rfind("heavy", 0), 0u) << Bolt().Sound().name.CStr();
  const float pause = weather_->NextLightning() - weather_->Controls().weatherTime;
  EXPECT_GT(pause, 0);
  EXPECT_LE(pause, 5.0f) << "d = 1: at most the timeout";
}

// With a threshold of 0.5, an overcast of 0.5001 uses 0.0001 of the 0.5 above it and gives the
// normal bolt; an overcast of 1 uses all of it and gives the heavy one.
TEST_F(ThunderboltTest, TheKindFollowsHowFarTheOvercastLiesAboveTheThreshold) {
  struct Case {
    float overcast;
    const char* kind;
  };
  for (const Case c : {Case{0.5001f, "norm"}, Case{1, "heavy"}}) {
    world_.effects.clear();
    // Past any pause: just above the threshold they last up to an hour.
    Steer().weatherTime += 10000;
    // Called after the clock has moved, because it sets the next weather change from the current
    // time. In the other order the 10000 s would run past that change.
    Storm(c.overcast, 0.5f);
    weather_->Simulate(0.05f);
    ASSERT_EQ(world_.effects.size(), 1u) << c.overcast;
    EXPECT_EQ(std::string(Bolt().Sound().name.CStr()).rfind(c.kind, 0), 0u) << Bolt().Sound().name.CStr();
  }
}

TEST_F(ThunderboltTest, TheStormWaitsOutItsPauseBetweenBolts) {
  Storm(1, 0.5f, 5);
  weather_->Simulate(0.05f);
  ASSERT_EQ(world_.effects.size(), 1u);
  const float next = weather_->NextLightning();
  // Steps only while the step would end no later than the planned time, so any second bolt inside
  // the loop is too early.
  while (weather_->Controls().weatherTime + 0.05f <= next) {
    weather_->Simulate(0.05f);
    ASSERT_EQ(world_.effects.size(), 1u) << "struck again at " << weather_->Controls().weatherTime;
  }
  // Two steps, so it does not matter whether the weather compares the time before or after a step
  // advances it. Exactly one more bolt may come of them.
  weather_->Simulate(0.05f);
  weather_->Simulate(0.05f);
  EXPECT_EQ(world_.effects.size(), 2u);
}

TEST_F(ThunderboltTest, ABoltNearerThan300MetresIsPushedOutAlongTheLevelDirection) {
  ground_.cellSize = 1;  // every candidate within 23 m
  Storm(1, 0.5f);
  weather_->Simulate(0.05f);
  ASSERT_EQ(world_.effects.size(), 1u);
  const ThunderBolt& bolt = Bolt();
  const Vector3 at = bolt.GetVisualState().Position();
  EXPECT_NEAR(HorizontalDistance(bolt), 300, 10) << "the push keeps the direction's level part";
  EXPECT_LE(HorizontalDistance(bolt), 300.001f);
  // The height has to be read again after the push. A candidate at (16, 16) lies at 100.032, but
  // pushed out to about (212, 212) the ground is at 100.424.
  EXPECT_FLOAT_EQ(at.y, ground_.SurfaceY(at.x, at.z)) << "on the ground, no noise above it";
  EXPECT_GT(at.x + at.z, 0) << "towards the highest candidate";
  EXPECT_EQ(std::string(bolt.Sound().name.CStr()), "heavy_near.wss");
}

TEST_F(ThunderboltTest, ABoltAKilometreOrMoreAwayRollsTheFarThunder) {
  ground_.cellSize = 1000;
  Storm(1, 0.5f);
  weather_->Simulate(0.05f);
  ASSERT_EQ(world_.effects.size(), 1u);
  const ThunderBolt& bolt = Bolt();
  const Vector3 away = bolt.GetVisualState().Position() - world_.Camera();
  // Checks the premise first: with cells of 1000 m the chosen candidate must really lie a
  // kilometre away, or the sound's name would prove nothing.
  ASSERT_GE(away.Size(), 1000);
  EXPECT_EQ(std::string(bolt.Sound().name.CStr()), "heavy_far.wss");
  EXPECT_FLOAT_EQ(bolt.GetVisualState().Scale(), bolt.Scale());
}

TEST_F(ThunderboltTest, ABoltLivesSevenStepsOfAFiftiethFlashingFromItsFirstOddQuarter) {
  // The age grows by 0.15 a step: 0, 0.15, 0.3 and so on to 0.9, and the seventh step takes it
  // past 1. Age 0.3 is the first to fall in the second quarter, where the light appears and then
  // stays.
  const Ref<ThunderBolt> bolt(new ThunderBolt(nullptr, 1, weather_->ThunderboltNorm().soundNear, nullptr));
  const std::vector<bool> lit = {false, false, true, true, true, true, true};
  for (size_t step = 0; step < lit.size(); ++step) {
    ASSERT_FALSE(bolt->IsDeleted()) << step;
    const float age = bolt->Age();
    bolt->Simulate(0.05f, 0);
    EXPECT_EQ(bolt->Light() != nullptr, lit[step]) << "step " << step << " at age " << age;
  }
  EXPECT_TRUE(bolt->IsDeleted());
  EXPECT_EQ(light_.made, 1);
  EXPECT_EQ(light_.brightness, 1000);
  // The last step began at age 0.9: the third flicker's rise, faded to a tenth.
  const float f = 3 * 0.9f - std::floor(3 * 0.9f);
  // At age 0.9, f is 0.7, so w = 0.85 * 0.6 + 0.075 = 0.585. With the fade of 0.1 the diffuse blue
  // is 0.117 and the ambient red 0.02925.
  const float w = 0.85f * (0.5f - std::fabs(f - 0.5f)) * 2 + 0.15f * 0.5f;
  EXPECT_NEAR(bolt->Light()->Diffuse().b, 2 * w * 0.1f, 1e-4f);
  EXPECT_NEAR(bolt->Light()->Ambient().r, 0.5f * w * 0.1f, 1e-4f);
}

TEST_F(ThunderboltTest, TheThunderStartsInTheFirstStepAndRollsOnAfterTheBolt) {
  Storm(1, 0.5f);
  weather_->Simulate(0.05f);
  ASSERT_EQ(world_.effects.size(), 1u);
  ThunderBolt& bolt = Bolt();
  // The test world only stores effects, so the bolt ages and sounds only when stepped by hand.
  bolt.Simulate(0.05f, 0);
  ASSERT_EQ(sounds_.started.size(), 1u);
  EXPECT_TRUE(bolt.SoundStarted());
  const RecordingSounds::Started& thunder = sounds_.started[0];
  EXPECT_EQ(thunder.name, bolt.Sound().name.CStr());
  EXPECT_EQ(thunder.volume, bolt.Sound().volume);
  EXPECT_EQ(thunder.distance, bolt.Sound().distance);
  EXPECT_GE(thunder.frequency, 0.95f * bolt.Sound().frequency);
  EXPECT_LE(thunder.frequency, 1.05f * bolt.Sound().frequency);
  for (int step = 0; step < 6; ++step) bolt.Simulate(0.05f, 0);
  EXPECT_EQ(sounds_.started.size(), 1u) << "once";
  EXPECT_TRUE(bolt.IsDeleted());
  // Drops the world's reference to the bolt, so the local reference must not be used from here on.
  // The weather's own hold on the sound keeps the thunder counted.
  world_.effects.clear();
  EXPECT_EQ(weather_->Thunder().Count(), 1u) << "the thunder outlives its bolt";
  sounds_.playing[0]->finished = true;
  Storm(1, 0.5f);
  Steer().weatherTime += 100;
  // This step may strike a new bolt, but nobody simulates that bolt, so it starts no thunder and
  // the count can fall to zero.
  weather_->Simulate(0.05f);
  EXPECT_EQ(weather_->Thunder().Count(), 0u) << "dropped once it ended";
}

TEST_F(ThunderboltTest, WithoutSoundOutputABoltStillFlashesAndDies) {
  // With no scene to play in, the seven steps must still run the bolt's whole life, including the
  // light.
  InstallSoundScene(nullptr);
  const Ref<ThunderBolt> bolt(new ThunderBolt(nullptr, 1, weather_->ThunderboltNorm().soundNear, nullptr));
  for (int step = 0; step < 7; ++step) bolt->Simulate(0.05f, 0);
  EXPECT_TRUE(bolt->IsDeleted());
  EXPECT_NE(bolt->Light(), nullptr);
  InstallSoundScene(&sounds_);
}

}  // namespace
}  // namespace weather_test
