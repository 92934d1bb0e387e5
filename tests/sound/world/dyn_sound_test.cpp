// The dynamic sound effects of "CfgSFX": which sound plays, how long the
// pause until the next lasts, and that where sound is not simulated no
// wave opens while the pauses still run.

#include "sound/world/dyn_sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "missions/mission_resources.h"
#include "objects/sound_scene.h"
#include "sound/scene/sound_scene.h"
#include "sound/system/sound_file.h"
#include "sound/waves/output_wave.h"
#include "tests/sound/waves/wave_fixture.h"
#include "tests/world/global_config_text.h"

namespace {

// In an entry the fifth value is the chance, and the last three are the shortest, middle and
// longest pause in seconds. Hum has chance 1 and no pauses. The chances of Birds add up to 0.6,
// which leaves 0.4 for its empty entry. Names have no extension here and come out with ".wss".
constexpr const char* kEffects = R"(
class CfgSFX {
  class Hum { empty[] = {"", 0, 0, 0, 0, 0, 0, 0}; hum[] = {"hum", 1, 1, 50, 1, 0, 0, 0}; sounds[] = {"hum"}; };
  class Birds {
    empty[] = {"", 0, 0, 0, 0, 30, 40, 50};
    tweet[] = {"tweet", 1, 1, 50, 0.3, 2, 5, 20};
    chirp[] = {"chirp", 1, 1, 50, 0.3, 2, 5, 20};
    sounds[] = {"tweet", "chirp"};
  };
};
)";

// Every sound file lasts two seconds.
class TwoSecondFiles final : public MissionSoundFiles {
 public:
  // Answers any name with the same length, so the pause test can subtract exactly 2 seconds.
  std::shared_ptr<const SoundFile> Open(const RString& name) override {
    return std::make_shared<const SoundFile>(name, 2.0f);
  }
};

class DynSoundTest : public sound_test::WaveTest {
 protected:
  DynSoundTest()
      : config_(kEffects),
        previousFiles_(InstallMissionSoundFiles(&files_)),
        scene_(system_.Get()),
        source_(new Entity(nullptr, nullptr, CreationRecord{})) {
    InstallSoundScene(&scene_);
    // A fixed seed makes the random choices the same on each run, which the share measured over
    // 2000 draws needs.
    GlobalRandomGenerator().SetSeed(7);
  }
  // Both globals point at members of this fixture, so they are reset before those members are
  // destroyed.
  ~DynSoundTest() override {
    InstallSoundScene(nullptr);
    InstallMissionSoundFiles(previousFiles_);
  }
  // The callback reads simulated_ when it is called, not when the effect is made.
  WorldDynSoundObject Effect(const char* name) {
    return WorldDynSoundObject(DynSound::Get(RString(name)), [this] { return simulated_; });
  }

  vorn::test::GlobalConfigText config_;
  // Hides the WAV writer of the same name in WaveTest. It is declared before previousFiles_
  // because that member's initializer installs it.
  TwoSecondFiles files_;
  MissionSoundFiles* previousFiles_;
  Sound::SoundScene scene_;
  Ref<Entity> source_;
  bool simulated_ = true;
};

TEST_F(DynSoundTest, OneSoundWithoutPausesPlaysAsOneLoopingWaveNeverReplaced) {
  WorldDynSoundObject hum = Effect("Hum");
  ASSERT_TRUE(hum.Sound().IsContinuous());
  hum.Simulate(*source_, 0.1f, 0);
  AbstractWave* const wave = hum.Wave();
  ASSERT_NE(wave, nullptr);
  EXPECT_TRUE(static_cast<Sound::OutputWave*>(wave)->Has(Sound::OutputWave::kLooping));
  // A time this long stands for no next sound: the 100 steps of one second below barely lower it,
  // so the same wave must remain.
  EXPECT_FLOAT_EQ(hum.TimeToNext(), 1e10f);
  for (int step = 0; step < 100; ++step) hum.Simulate(*source_, 1.0f, 0);
  EXPECT_EQ(hum.Wave(), wave);
}

// The chances are used up in order: 0.2 is below tweet's 0.3, 0.5 is below 0.3 + 0.3 and gives
// chirp, and 0.7 lies past 0.6 and gives the empty entry.
TEST_F(DynSoundTest, ANumberPastEveryChanceSelectsSilenceAndItsOwnPause) {
  const Ref<DynSound> birds = DynSound::Get(RString("Birds"));
  ASSERT_EQ(birds->Entries().size(), 2u);
  EXPECT_FALSE(birds->IsContinuous());
  struct Case {
    float random;
    const char* file;
  };
  for (const Case c : {Case{0.2f, "tweet.wss"}, Case{0.5f, "chirp.wss"}, Case{0.7f, ""}})
    EXPECT_STREQ(birds->SelectEntry(c.random).pars.name.CStr(), c.file) << c.random;
  EXPECT_EQ(&birds->SelectEntry(0.7f), &birds->Empty());
  EXPECT_FLOAT_EQ(birds->Empty().minDelay, 30.0f);
}

TEST_F(DynSoundTest, APauseLiesBetweenTheDelaysHalfOfThemUpToTheMiddleThenTheSoundsLength) {
  WorldDynSoundObject birds = Effect("Birds");
  int sounds = 0;
  int short_ = 0;
  for (int draw = 0; draw < 2000; ++draw) {
    // The step is longer than any pause, so each call makes a new choice. About 0.6 * 2000 = 1200
    // of them should be sounds, well above the 1000 asked for below.
    birds.Simulate(*source_, 1e6f, 0);
    if (birds.Wave() == nullptr) continue;  // silence, with the empty entry's pause
    ++sounds;
    const float pause = birds.TimeToNext() - 2.0f;
    ASSERT_GE(pause, 2.0f);
    ASSERT_LE(pause, 20.0f);
    short_ += pause <= 5.0f ? 1 : 0;
  }
  ASSERT_GT(sounds, 1000);
  // An even draw from 2 to 20 would put 3/18, about 0.17, at or below 5. A share near 0.5 shows
  // that the middle value splits the draws in half.
  EXPECT_NEAR(static_cast<float>(short_) / static_cast<float>(sounds), 0.5f, 0.05f);
}

TEST_F(DynSoundTest, WhereSoundIsNotSimulatedNoWaveOpensButThePausesRun) {
  simulated_ = false;
  WorldDynSoundObject birds = Effect("Birds");
  birds.Simulate(*source_, 0.1f, 0);
  EXPECT_EQ(birds.Wave(), nullptr);
  EXPECT_EQ(scene_.AliveCount(), 0);
  const float pause = birds.TimeToNext();
  // The bound holds for whichever entry was drawn, as the shortest pauses are 2, 2 and 30. It also
  // means that the step of 1 second below cannot use the pause up and cause a new draw.
  EXPECT_GE(pause, 2.0f) << "a pause was drawn";
  birds.Simulate(*source_, 1.0f, 0);
  EXPECT_FLOAT_EQ(birds.TimeToNext(), pause - 1.0f);
}

TEST_F(DynSoundTest, AFarSourcePlaysItsSoundOutWithoutChoosingAnother) {
  WorldDynSoundObject birds = Effect("Birds");
  birds.Simulate(*source_, 0.1f, 0);
  const AbstractWave* const wave = birds.Wave();
  const float pause = birds.TimeToNext();
  // Ten steps of 100 seconds would outlast any pause. With 3 as the last argument, where the other
  // tests pass 0, neither the wave nor the pause may change.
  for (int step = 0; step < 10; ++step) birds.Simulate(*source_, 100.0f, 3);
  EXPECT_EQ(birds.Wave(), wave);
  EXPECT_FLOAT_EQ(birds.TimeToNext(), pause) << "its pause waits";
}

TEST_F(DynSoundTest, SourcesOfOneEffectShareItsDefinitionWhateverTheCase) {
  const Ref<DynSound> first = DynSound::Get(RString("Birds"));
  EXPECT_EQ(DynSound::Get(RString("birds")).Get(), first.Get());
  // An unknown name still yields an object, one without entries.
  const Ref<DynSound> unknown = DynSound::Get(RString("Nothing"));
  EXPECT_TRUE(unknown->Entries().empty()) << "an unknown effect stays silent";
}

}  // namespace
