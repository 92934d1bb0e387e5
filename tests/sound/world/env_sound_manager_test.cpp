// The older environment classes of a world's "EnvSounds": their looped
// sounds by the volume expression at the listener, their random sounds,
// the shooting timer shots within 500 m cut, and the classes that do not
// read.

#include "sound/world/env_sound_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/global_config.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "core/time.h"
#include "objects/sound_scene.h"
#include "sound/scene/sound_scene.h"
#include "tests/sound/waves/wave_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/world/global_config_text.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Loud's expression yields 2, which lies above full volume, so it shows the clamp. Broken ends in
// an operator without an operand and NoVolume has no expression at all, so Loud and Birds remain
// and take the indices 0 and 1 that LoopWave is asked for. The 0.3 in tweet and chirp is the
// chance the random test compares its draw with.
constexpr const char* kEnvSounds = R"(
class EnvSounds {
  class Loud { sound[] = {"loud", 0.5, 1}; volume = "2"; };
  class Birds {
    sound[] = {"birds", 1, 1};
    volume = "1";
    random[] = {"tweet", "chirp"};
    tweet[] = {"tweet", 1, 1, 100, 0.3, 1, 2, 3};
    chirp[] = {"chirp", 1, 1, 100, 0.3, 1, 2, 3};
  };
  class Broken { sound[] = {"broken", 1, 1}; volume = "rain +"; };
  class NoVolume { sound[] = {"none", 1, 1}; };
};
)";

// The scene is asked for a category by bit number: 1 << 6 is 64.
constexpr int32_t kEnvironmentCategoryIndex = 6;  // mask 64

class EnvSoundsTest : public sound_test::WaveTest {
 protected:
  // saved_ copies the clock in the initializer list, before the body overwrites it, so the
  // destructor can put the old time back for later tests.
  EnvSoundsTest() : config_(kEnvSounds), saved_(GlobalGameTime), scene_(system_.Get()) {
    InstallSoundScene(&scene_);
    GlobalGameTime = Time(1000);
  }
  ~EnvSoundsTest() override {
    // The scene is a member, so it must be uninstalled here, before it is destroyed and the
    // installed pointer would outlive it.
    InstallSoundScene(nullptr);
    GlobalGameTime = saved_;
  }
  const ParamEntry* Config() const { return GlobalConfig().FindEntry("EnvSounds").GetPointer(); }
  // The random one-shots opened (the loops are held by the manager).
  std::vector<std::string> OneShots() const {
    std::vector<std::string> names;
    for (const LLink<AbstractWave>& wave : scene_.Category(kEnvironmentCategoryIndex).waves) {
      // Links whose wave has gone are skipped. A wave within 1 m of the origin is not counted, so
      // this works only while the test's listener stands at the origin.
      if (!wave.IsNull() && wave->GetPosition().Distance(Vector3(0, 0, 0)) > 1.0f)
        names.emplace_back(wave->Name().CStr());
    }
    return names;
  }

  vorn::test::GlobalConfigText config_;
  Time saved_;
  Sound::SoundScene scene_;
};

TEST_F(EnvSoundsTest, ClassesWithAVolumeReadAndABadExpressionIsReportedAndLeftOut) {
  const ReportLinesWhileSilenced reportLines;
  // The recorder must exist before the manager, because the expressions are read and reported
  // during construction.
  RecordingFrameFunctions recorded;
  const WorldEnvSounds sounds(Config());
  EXPECT_EQ(sounds.ClassCount(), 2) << "Loud and Birds";
  int bad = 0;
  for (const std::string& line : recorded.Texts(Slot::LstF)) {
    // Other report lines are passed over. A count of one therefore also shows that NoVolume, which
    // has no expression, is not reported as a bad one.
    if (line.find("Bad expression in") == std::string::npos) continue;
    ++bad;
    EXPECT_NE(line.find("EnvSounds/Broken.volume"), std::string::npos) << line;
  }
  EXPECT_EQ(bad, 1);
  EXPECT_EQ(WorldEnvSounds(nullptr).ClassCount(), 0) << "a world without environment sounds";
}

TEST_F(EnvSoundsTest, ALoopPlaysAtTheClampedExpressionTimesItsVolumeAndNotHighAboveTheGround) {
  WorldEnvSounds sounds(Config());
  sounds.Simulate(0.1f, Vector3(0, 0, 0));
  ASSERT_NE(sounds.LoopWave(0), nullptr);
  EXPECT_FLOAT_EQ(sounds.LoopWave(0)->GetVolume(), 0.5f) << "2 is heard as 1, times 0.5";
  EXPECT_EQ(sounds.LoopWave(0)->GetKind(), Sound::WaveEnvironment);
  sounds.Simulate(0.1f, Vector3(0, 250, 0));
  EXPECT_EQ(sounds.LoopWave(0), nullptr) << "nothing from 250 m above the ground";
  EXPECT_EQ(sounds.LoopWave(1), nullptr);
  // The height factor is applied before the clamp. At 125 m it is 0.5: Birds gives 1 * 0.5 = 0.5,
  // and Loud gives 2 * 0.5 = 1, which its own 0.5 then halves. Clamping first would leave Loud at
  // 0.25.
  sounds.Simulate(0.1f, Vector3(0, 125, 0));
  ASSERT_NE(sounds.LoopWave(0), nullptr);
  ASSERT_NE(sounds.LoopWave(1), nullptr);
  EXPECT_NEAR(sounds.LoopWave(1)->GetVolume(), 0.5f, 1e-5f) << "half as loud half way up";
  EXPECT_NEAR(sounds.LoopWave(0)->GetVolume(), 0.5f, 1e-5f) << "2 at half is still 1";
}

TEST_F(EnvSoundsTest, ARandomSoundIsChosenByItsChanceWhenDueAroundTheListener) {
  WorldEnvSounds sounds(Config());
  sounds.Simulate(0.1f, Vector3(0, 0, 0));
  EXPECT_TRUE(OneShots().empty()) << "the first one comes later";
  GlobalGameTime = GlobalGameTime.AddSecondsRounded(30.0f);
  // The two values stand for the two sides of 0.3: 0.1 asks for a draw that picks tweet, 0.5 for
  // one that picks chirp.
  for (const float chance : {0.1f, 0.5f}) {
    scene_.Reset();
    GlobalRandomGenerator().SetSeed(11);
    // The draw the choice will take: at most 0.3 the first sound.
    RandomGenerator next = GlobalRandomGenerator();
    float drawn = next.RandomFloat();
    uint32_t seed = 11;
    // Tries the seeds 11, 12, 13 and so on until the first draw falls on the wanted side of 0.3.
    while ((drawn <= 0.3f) != (chance <= 0.3f)) {
      GlobalRandomGenerator().SetSeed(++seed);
      next = GlobalRandomGenerator();
      drawn = next.RandomFloat();
    }
    GlobalGameTime = GlobalGameTime.AddSecondsRounded(30.0f);
    sounds.Reset();
    sounds.Simulate(0.1f, Vector3(0, 0, 0));
    GlobalGameTime = GlobalGameTime.AddSecondsRounded(30.0f);
    // The first step after Reset only makes the sound wait. The seed is set after that step, since
    // a draw taken there would shift the sequence and spoil the predicted choice.
    GlobalRandomGenerator().SetSeed(seed);
    sounds.Simulate(0.1f, Vector3(0, 0, 0));
    const std::vector<std::string> shots = OneShots();
    ASSERT_EQ(shots.size(), 1u) << chance;
    EXPECT_EQ(shots[0], chance <= 0.3f ? "tweet.wss" : "chirp.wss") << drawn;
  }
}

TEST_F(EnvSoundsTest, AShotWithin500MetresCutsTheShootingTimerToAFifth) {
  // With the listener at the origin, the x coordinates of the shots below are their distances: 600
  // m is outside the limit and 400 m inside it, where 30 becomes 30 / 5 = 6.
  system_->SetListener(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
  WorldEnvSounds sounds(Config());
  EXPECT_FLOAT_EQ(WorldEnvSounds::ShootingValue(), 10.0f) << "from construction";
  sounds.NotifyShot(Vector3(600, 0, 0));
  EXPECT_FLOAT_EQ(sounds.ShootingTimer(), 30.0f);
  sounds.NotifyShot(Vector3(400, 0, 0));
  EXPECT_FLOAT_EQ(sounds.ShootingTimer(), 6.0f);
  sounds.Simulate(1.0f, Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(WorldEnvSounds::ShootingValue(), 10.0f)
      << "the older classes do not recompute it";
  // ShootingValue is static, so it belongs to no single manager. Construction sets it to 10, and
  // Reset to 1.
  sounds.Reset();
  EXPECT_FLOAT_EQ(WorldEnvSounds::ShootingValue(), 1.0f);
}

}  // namespace
