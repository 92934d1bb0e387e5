// The game options' sound target over a real sound system without a
// device: each option volume reaches its own volume of the system, the
// sample count is clamped by the system, and with no system everything
// reads as absent and no change is taken.

#include "input/options/sound_system_target.h"

#include <gtest/gtest.h>

#include "config/param_file.h"
#include "config/readers/float_readers.h"
#include "sound/definitions/abstract_sound_system.h"
#include "sound/system/output_sound_system.h"
#include "tests/support/temp_dir.h"

namespace {

// Puts a real OutputSoundSystem in place as the program's current sound system for one test. The
// destructor's body runs before the members go, so the previous system is current again before
// system_ drops its reference.
class SoundSystemOptionsTargetTest : public testing::Test {
 protected:
  SoundSystemOptionsTargetTest() {
    Sound::OutputSoundSystemSetup setup;
    const std::string profile = dir_.File("player.vorn").string();
    // The callback holds its own copy of the path, so it stays valid after the constructor's local
    // string is gone.
    setup.profilePath = [profile] { return profile; };
    system_ = new OutputSoundSystem(setup);
    // Read before the new system is set; afterwards this would give the fixture's own system, and
    // the destructor would put that one back.
    previous_ = GetSoundSystem();
    SetSoundSystem(system_.Get());
  }
  ~SoundSystemOptionsTargetTest() override { SetSoundSystem(previous_); }

  vorn::test::TempDir dir_;
  Ref<OutputSoundSystem> system_;
  AbstractSoundSystem* previous_ = nullptr;
  SoundSystemOptionsTarget target_;
};

TEST_F(SoundSystemOptionsTargetTest, EachOptionVolumeIsItsOwnVolumeOfTheSystem) {
  struct Case {
    SoundVolume volume;
    float (AbstractSoundSystem::*read)() const;
  };
  const Case cases[] = {
      {SoundVolume::kMusic, &AbstractSoundSystem::GetCDVolume},
      {SoundVolume::kVoiceChat, &AbstractSoundSystem::GetVoNVolume},
      {SoundVolume::kEffects, &AbstractSoundSystem::GetFXVolume},
      {SoundVolume::kMaster, &AbstractSoundSystem::GetMasterVolume},
      {SoundVolume::kSpeech, &AbstractSoundSystem::GetSpeechVolume},
  };
  // The volumes get 1, 2, 3, 4 and 5 in turn, so a volume wired to the wrong reader shows a wrong
  // number.
  float value = 1.0f;
  for (const Case& c : cases) {
    target_.SetVolume(c.volume, value);
    EXPECT_FLOAT_EQ((system_.Get()->*c.read)(), value) << static_cast<int>(c.volume);
    EXPECT_FLOAT_EQ(target_.GetVolume(c.volume), value) << static_cast<int>(c.volume);
    value += 1.0f;
  }
  // Each set changed only its own volume.
  EXPECT_FLOAT_EQ(system_->GetCDVolume(), 1.0f);
  EXPECT_FLOAT_EQ(system_->GetSpeechVolume(), 5.0f);
}

TEST_F(SoundSystemOptionsTargetTest, TheSampleCountAndThresholdGoThroughTheSystemsRules) {
  // The expected count is asked from the system, not written here, so the test holds whatever its
  // limit is.
  target_.SetMaxSamples(1000);
  EXPECT_EQ(target_.GetMaxSamples(), system_->GetMaxSamplesPlayed());
  EXPECT_LE(target_.GetMaxSamples(), system_->GetMaxSamplesPlayedLimit());
  EXPECT_EQ(target_.GetDefaultMaxSamples(), system_->GetDefaultMaxSamplesPlayed());
  target_.SetRecordingThreshold(0.25f);
  // The two reads are compared with each other, not with 0.25, which leaves the system free to
  // adjust the value.
  EXPECT_FLOAT_EQ(system_->GetVoNRecThreshold(), target_.GetRecordingThreshold());

  ParamFile profile;
  target_.SetVolume(SoundVolume::kMaster, 3.0f);
  target_.SaveSettings(profile);
  EXPECT_FLOAT_EQ(FloatOr(profile, "volumeMaster", 0.0f), 3.0f);
}

TEST_F(SoundSystemOptionsTargetTest, WithoutASoundSystemNothingIsReadOrTaken) {
  SetSoundSystem(nullptr);
  target_.SetVolume(SoundVolume::kMaster, 7.0f);
  EXPECT_EQ(target_.GetVolume(SoundVolume::kMaster), 0.0f);
  EXPECT_FALSE(target_.SetHardwareAcceleration(true));
  EXPECT_FALSE(target_.GetEnvironmentEffects());
  EXPECT_EQ(target_.GetMaxSamples(), 0);
  ParamFile profile;
  target_.SaveSettings(profile);
  EXPECT_FALSE(profile.FindEntry("volumeMaster"));
  // With the system current again, a master volume of 7 would mean that the earlier set had
  // reached it or had been held back for it.
  SetSoundSystem(system_.Get());
  EXPECT_NE(system_->GetMasterVolume(), 7.0f);
}

}  // namespace
