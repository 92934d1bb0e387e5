/*
 * Tests the sound system through its public calls: options loaded from and saved to a profile,
 * volumes turned into gains, the wave list, loudness, output gains, shutdown and wave durations.
 * The fixture gives the system callbacks that read the fixture's own fields, so a test can change
 * the conditions under a live system. Saving and teardown happen when the last Ref goes, which is
 * why tests of shutdown hold the system in an inner block and check after it. Calls on the output
 * side are checked against the recording device's log.
 */
#include "sound/system/output_sound_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "sound/definitions/sound_curve.h"
#include "sound/jobs/audio_job_manager.h"
#include "sound/streams/audio_header_cache.h"
#include "sound/waves/file_wave.h"
#include "tests/sound/support/recording_output_device.h"
#include "tests/sound/support/stream_files.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/temp_dir.h"

namespace {

using sound_test::RecordingOutputDevice;
using vorn::test::Slot;

// A wave that only records what the sound system tells it.
class CountingWave final : public Sound::FileWave {
 public:
  // `starts` is what DoPlay will answer; false stands for a wave that cannot start yet.
  explicit CountingWave(OutputSoundSystem& system, bool starts = true)
      : FileWave(system, RString("counting")), starts_(starts) {}
  void AppendTo(AbstractWave*, int32_t) override {}
  void UpdateVolume() override { ++volumeUpdates; }
  bool IsPlayRequested() const override { return playRequested; }
  // Counts attempts, including those that answer false, so a test can see retries.
  bool DoPlay() override {
    ++plays;
    return starts_;
  }
  // A request still standing after Commit shows that the wave was not started.
  void ClearPlayRequest() override { playRequested = false; }

  int volumeUpdates = 0;
  int plays = 0;
  bool playRequested = false;

 private:
  bool starts_;
};

class OutputSoundSystemTest : public testing::Test {
 protected:
  OutputSoundSystemTest() : profile_(dir_.File("player.vorn").string()) {}

  // The callbacks capture the fixture, so a system must not outlive it. A Ref local to the test
  // body is gone before the fixture is destroyed.
  Sound::OutputSoundSystemSetup MakeSetup() {
    Sound::OutputSoundSystemSetup setup;
    setup.profilePath = [this] { return profile_; };
    setup.outOfMemory = [this] { return outOfMemory_; };
    setup.uiTimeMs = [this] { return nowMs_; };
    return setup;
  }
  // The profile is read in the constructor, so WriteProfile must come before this call.
  Ref<OutputSoundSystem> Make() { return new OutputSoundSystem(MakeSetup()); }
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // system opens it.
  void WriteProfile(const std::string& text) const { std::ofstream(profile_) << text; }
  // The raw text shows whether the file was touched at all, layout included; ProfileValue is for
  // checks where the layout may change.
  std::string ProfileText() const {
    std::ifstream in(profile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The profile's value of the key, parsed again from the file.
  std::string ProfileValue(const char* key) const {
    ParamFile file;
    // Two different marker texts let a failed check tell a file that does not parse from a key
    // that is not there.
    if (file.Parse(profile_.c_str()) != LSOK) return "(unreadable)";
    const ParamEntryPtr entry = file.FindEntry(key);
    return entry ? entry->GetValueString().CStr() : "(absent)";
  }

  // A configuration tree parsed from the text.
  static std::unique_ptr<ParamFile> Options(const std::string& text) {
    auto file = std::make_unique<ParamFile>();
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. A parse error
    // is reported and the test goes on.
    EXPECT_EQ(file->ParseStream(in), LSOK) << text;
    return file;
  }

  // Must stay above profile_, whose initialiser uses it: members are built in the order they are
  // declared.
  vorn::test::TempDir dir_;
  std::string profile_;
  // Read by the callback when the system asks, so a change counts from the next question on.
  bool outOfMemory_ = false;
  uint32_t nowMs_ = 1000;
};

TEST_F(OutputSoundSystemTest, WithoutAProfileTheDefaultsApply) {
  const Ref<OutputSoundSystem> system = Make();
  EXPECT_EQ(system->GetMasterVolume(), 10.0f);
  EXPECT_EQ(system->GetCDVolume(), 10.0f);
  EXPECT_EQ(system->GetFXVolume(), 10.0f);
  EXPECT_EQ(system->GetSpeechVolume(), 10.0f);
  EXPECT_EQ(system->GetVoNVolume(), 10.0f);
  EXPECT_EQ(system->GetMaxSamplesPlayed(), 96);
  // Compared with a few units of tolerance, since 0.03 has no exact float value.
  EXPECT_FLOAT_EQ(system->GetVoNRecThreshold(), 0.03f);
  EXPECT_FLOAT_EQ(system->GetVoNThreshold(), 0.03f);
  EXPECT_TRUE(system->TestFlag(AbstractSoundSystem::kFlagReady));
  EXPECT_TRUE(system->TestFlag(AbstractSoundSystem::kFlagCreated));
  EXPECT_TRUE(system->IsEnabled());
  EXPECT_FALSE(system->IsCommitted());
  EXPECT_FALSE(system->IsVoNRecording());
}

// The five volumes all differ, so a key stored into the wrong volume would fail a check.
TEST_F(OutputSoundSystemTest, TheProfilesKeysAreReadAtConstruction) {
  WriteProfile(
      "volumeMaster=5;\nvolumeCD=4;\nvolumeFX=3;\nvolumeSpeech=2;\nvolumeVoN=1;\nmaxSamplesPlayed="
      "40;\n"
      "vonRecThreshold=0.25;\nsingleVoice=1;\n");
  const Ref<OutputSoundSystem> system = Make();
  EXPECT_EQ(system->GetMasterVolume(), 5.0f);
  EXPECT_EQ(system->GetCDVolume(), 4.0f);
  EXPECT_EQ(system->GetFXVolume(), 3.0f);
  EXPECT_EQ(system->GetSpeechVolume(), 2.0f);
  EXPECT_EQ(system->GetVoNVolume(), 1.0f);
  EXPECT_EQ(system->GetMaxSamplesPlayed(), 40);
  EXPECT_FLOAT_EQ(system->GetVoNRecThreshold(), 0.25f);
  EXPECT_TRUE(SingleVoiceOption());
  // Loading a tree without the key must turn the option off, not keep the last value. The option
  // is read through a free function, so this also stops it from staying on for later tests.
  ParamFile none;
  system->LoadOptions(none);
  EXPECT_FALSE(SingleVoiceOption());
}

TEST_F(OutputSoundSystemTest, TheSampleCountIsClampedTo16Through128) {
  const struct {
    const char* profile;
    int32_t stored;
  } cases[] = {
      {"maxSamplesPlayed=5;", 16},
      {"maxSamplesPlayed=500;", 128},
      {"maxSamplesPlayed=16;", 16},
      {"maxSamplesPlayed=128;", 128},
      {"", 96},
      {"maxSamplesPlayed=-3;", 16},
  };
  // One system takes all the rows in turn. The row without the key follows one that stored 128, so
  // its 96 shows that a missing key brings back the default.
  const Ref<OutputSoundSystem> system = Make();
  for (const auto& c : cases) {
    system->LoadOptions(*Options(c.profile));
    EXPECT_EQ(system->GetMaxSamplesPlayed(), c.stored) << c.profile;
  }
}

// Some number parsers accept the text "nan", and a NaN would spread through every product it
// enters. The effects gain depends on the master volume as well, so its check covers both keys.
TEST_F(OutputSoundSystemTest, AProfileValueThatIsNoNumberKeepsTheDefault) {
  WriteProfile("volumeMaster=\"nan\";\nvolumeFX=\"x\";\n");
  const Ref<OutputSoundSystem> system = Make();
  EXPECT_TRUE(std::isfinite(system->GetFXGain()));
  EXPECT_TRUE(std::isfinite(system->GetMasterVolume()));
}

TEST_F(OutputSoundSystemTest, TheOptionsAreWrittenBackToTheProfileOnceAtDestruction) {
  WriteProfile("playerName=\"Admin\";\nvolumeMaster=5;\n");
  {
    // Destroyed at the end of this block, which is when the options are saved.
    const Ref<OutputSoundSystem> system = Make();
    system->SetFXVolume(7.5f);
    system->SetMaxSamplesPlayed(64);
    system->SetVoNRecThreshold(0.125f);
    EXPECT_EQ(ProfileValue("volumeFX"), "(absent)") << "nothing is written before shutdown";
  }
  // A key that is not a sound option must survive the save.
  EXPECT_EQ(ProfileValue("playerName"), "Admin");
  EXPECT_EQ(ProfileValue("volumeMaster"), "5");
  // Options that were neither in the file nor changed are saved with their defaults.
  EXPECT_EQ(ProfileValue("volumeCD"), "10");
  EXPECT_EQ(ProfileValue("volumeFX"), "7.5");
  EXPECT_EQ(ProfileValue("volumeSpeech"), "10");
  EXPECT_EQ(ProfileValue("volumeVoN"), "10");
  EXPECT_EQ(ProfileValue("singleVoice"), "0");
  EXPECT_EQ(ProfileValue("maxSamplesPlayed"), "64");
  // 0.125 and 7.5 are exact in binary, so their text comes back unchanged.
  EXPECT_EQ(ProfileValue("vonRecThreshold"), "0.125");
}

TEST_F(OutputSoundSystemTest, AProfileThatHoldsTheOptionsAlreadyIsNotRewritten) {
  // The uneven spacing is deliberate: a rewrite would lay the keys out anew, so identical text
  // proves that no write took place. 0.029999999 reads back as the same float as the default 0.03,
  // because floats of that size lie about 0.0000000019 apart.
  const std::string text =
      "volumeMaster = 5;  volumeCD=10;volumeFX=10;volumeSpeech=10;volumeVoN=10;singleVoice=0;\n"
      "maxSamplesPlayed=96;vonRecThreshold=0.029999999;\n";
  WriteProfile(text);
  { const Ref<OutputSoundSystem> system = Make(); }
  EXPECT_EQ(ProfileText(), text);
  {
    const Ref<OutputSoundSystem> system = Make();
    // One changed option is enough to cause a save.
    system->SetSpeechVolume(9.0f);
  }
  EXPECT_EQ(ProfileValue("volumeSpeech"), "9");
}

TEST_F(OutputSoundSystemTest, NoProfileIsCreatedAndNoneRewrittenAfterOutOfMemory) {
  { const Ref<OutputSoundSystem> system = Make(); }
  EXPECT_FALSE(std::filesystem::exists(profile_)) << "a missing profile stays missing";

  WriteProfile("volumeMaster=5;\n");
  const std::string before = ProfileText();
  {
    const Ref<OutputSoundSystem> system = Make();
    // Gives the system something to save, so that an unchanged file shows the out-of-memory report
    // held the write back.
    system->SetFXVolume(1.0f);
    outOfMemory_ = true;
    ParamFile options;
    // Checks the save by itself first; the end of the block then goes through the one at
    // destruction.
    system->SaveOptions(options);
    EXPECT_EQ(options.GetEntryCount(), 0)
        << "SaveOptions writes nothing after an out-of-memory report";
  }
  EXPECT_EQ(ProfileText(), before);
}

// A gain is master / 10 times volume / 10: master 5 with effects 4 gives 0.5 * 0.4 = 0.2. The
// voice gain is also multiplied by 0.70794578 and by the multiplier, so 0.5 * 1.0 * 0.70794578 =
// 0.35397289. A multiplier of 20 counts as 10 and one of -1 as 0.
TEST_F(OutputSoundSystemTest, GainsFollowTheVolumesWithTheVoiceTrim) {
  const struct {
    float master, fx, cd, speech, von, multiplier;
    float fxGain, musicGain, speechGain, voiceGain;
  } cases[] = {
      {10, 10, 10, 10, 10, 1, 1.0f, 1.0f, 1.0f, 0.70794578f},
      {0, 10, 10, 10, 10, 1, 0.0f, 0.0f, 0.0f, 0.0f},
      {5, 4, 2, 8, 10, 1, 0.2f, 0.1f, 0.4f, 0.35397289f},
      {10, 10, 10, 10, 10, 20, 1.0f, 1.0f, 1.0f, 7.0794578f},
      {10, 10, 10, 10, 10, -1, 1.0f, 1.0f, 1.0f, 0.0f},
  };
  const Ref<OutputSoundSystem> system = Make();
  for (const auto& c : cases) {
    // Every input is set in each row, so no row depends on the one before.
    system->SetMasterVolume(c.master);
    system->SetFXVolume(c.fx);
    system->SetCDVolume(c.cd);
    system->SetSpeechVolume(c.speech);
    system->SetVoNVolume(c.von);
    system->SetVoNGainMultiplier(c.multiplier);
    EXPECT_NEAR(system->GetFXGain(), c.fxGain, 1e-5f) << c.master;
    EXPECT_NEAR(system->GetMusicGain(), c.musicGain, 1e-5f) << c.master;
    EXPECT_NEAR(system->GetSpeechGain(), c.speechGain, 1e-5f) << c.master;
    EXPECT_NEAR(system->GetVoNGain(), c.voiceGain, 1e-5f) << c.multiplier;
    EXPECT_EQ(system->VoiceGain(), system->GetVoNGain());
  }
}

TEST_F(OutputSoundSystemTest, EveryLiveWaveIsToldOfANewVolumeAndDeadOnesAreCompactedAway) {
  const Ref<OutputSoundSystem> system = Make();
  const Ref<CountingWave> first = new CountingWave(*system);
  Ref<CountingWave> dying = new CountingWave(*system);
  const Ref<CountingWave> last = new CountingWave(*system);
  system->ListWave(first.Get());
  system->ListWave(dying.Get());
  system->ListWave(last.Get());
  // Drops the last reference. The list does not keep the wave alive, yet its entry stays, so the
  // next walk over the list meets a dead entry.
  dying = nullptr;
  system->SetMasterVolume(3.0f);
  EXPECT_EQ(first->volumeUpdates, 1);
  EXPECT_EQ(last->volumeUpdates, 1);
  // Telling the waves of a volume does not shrink the list; CompactWaves does.
  EXPECT_EQ(system->WaveListSize(), 3);
  system->CompactWaves();
  EXPECT_EQ(system->WaveListSize(), 2);
  first->playRequested = true;
  last->playRequested = true;
  // Commit after compaction shows that the two entries left are the live waves.
  system->Commit();
  EXPECT_EQ(first->plays, 1);
  EXPECT_EQ(last->plays, 1);
  EXPECT_FALSE(first->playRequested);
  EXPECT_TRUE(system->IsCommitted());
}

TEST_F(OutputSoundSystemTest, CommitStartsRequestedWavesAndRetriesThoseThatCannotStartYet) {
  const Ref<OutputSoundSystem> system = Make();
  const Ref<CountingWave> waiting = new CountingWave(*system, false);
  const Ref<CountingWave> idle = new CountingWave(*system);
  system->ListWave(waiting.Get());
  system->ListWave(idle.Get());
  waiting->playRequested = true;
  // Two commits give two attempts, as the request stays while DoPlay answers false. The idle wave
  // could start but has no request, so its DoPlay is not called.
  system->Commit();
  system->Commit();
  EXPECT_EQ(waiting->plays, 2);
  EXPECT_TRUE(waiting->playRequested);
  EXPECT_EQ(idle->plays, 0);
}

TEST_F(OutputSoundSystemTest, TheFactoriesAnswerNullForNoSoundAndWithoutWaves) {
  const Ref<OutputSoundSystem> system = Make();
  // The cast gives the null the same type as the other names; without it the element type of the
  // list could not be deduced. The dummy name must be recognised with folder and extension as well
  // as bare.
  for (const char* name :
       {static_cast<const char*>(nullptr), "", "sounds\\dummysound.wss", "dummysound"})
    EXPECT_EQ(system->CreateWave(name, true, false), nullptr) << (name ? name : "(null)");
  EXPECT_EQ(system->CreateWave(nullptr, nullptr), nullptr);
  const Ref<AbstractWave> empty = system->CreateEmptyWave(1.0f);
  EXPECT_NE(empty.Get(), nullptr) << "a placeholder needs no file";
}

// At distance 10 and volume 1 an effect scores 2.0. Speech at volume 5 has a gain of 0.5 and so
// scores 1.0, and the UI row expects the same. Close to the listener the score stops at 3.0, even
// for a volume of 0.001 at distance zero. Music at volume 0 and a negative wave volume come down
// to next to nothing.
TEST_F(OutputSoundSystemTest, AudibilityIsCappedAtThreeAndScaledByTheKindsGain) {
  const Ref<OutputSoundSystem> system = Make();
  system->SetCDVolume(0.0f);
  system->SetSpeechVolume(5.0f);
  // Puts the listener at the origin, so a position's length is its distance.
  system->SetListener(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
  const struct {
    Sound::WaveKind kind;
    Vector3 position;
    float volume;
    float expected;
  } cases[] = {
      {Sound::WaveEffect, Vector3(0, 0, 0), 0.001f, 3.0f},
      {Sound::WaveEffect, Vector3(10, 0, 0), 1.0f, 2.0f},
      {Sound::WaveEffect, Vector3(1, 0, 0), 1.0f, 3.0f},
      {Sound::WaveSpeech, Vector3(10, 0, 0), 1.0f, 1.0f},
      {Sound::WaveUI, Vector3(10, 0, 0), 1.0f, 1.0f},
      {Sound::WaveEffectEx, Vector3(10, 0, 0), 1.0f, 2.0f},
      {Sound::WaveMusic, Vector3(10, 0, 0), 1.0f, 0.0000001f},
      {Sound::WaveEffect, Vector3(10, 0, 0), -1.0f, 0.0000001f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(system->GetAudibility(c.kind, c.position, c.volume, 1.0f), c.expected, 1e-6f)
        << c.kind;
}

TEST_F(OutputSoundSystemTest, LoudnessFollowsTheCurveOverTheRange) {
  const Ref<OutputSoundSystem> system = Make();
  system->SetListener(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
  const Ref<Sound::SoundCurve> linear = new Sound::SoundCurve("linear", {0.0f, 1.0f, 1.0f, 0.0f});
  // A range of zero or below answers silence, with a curve or without one.
  EXPECT_EQ(system->GetLoudness(Vector3(5, 0, 0), 1.0f, 0.0f, linear.Get()), 0.0f);
  EXPECT_EQ(system->GetLoudness(Vector3(5, 0, 0), 1.0f, -1.0f, nullptr), 0.0f);
  // Distance 5 is halfway through the range of 10, where the linear curve gives 0.5; times volume
  // 2 that makes 1.0. Distance 50 lies past the range and keeps the curve's end value, 0.
  EXPECT_NEAR(system->GetLoudness(Vector3(5, 0, 0), 2.0f, 10.0f, linear.Get()), 1.0f, 1e-5f);
  EXPECT_NEAR(system->GetLoudness(Vector3(50, 0, 0), 2.0f, 10.0f, linear.Get()), 0.0f, 1e-5f);
  // The expected value comes from the default curve itself, so the test holds if that curve's
  // shape changes.
  const float atListener = Sound::DefaultSoundCurve(0)->GetValue(0.0f, 10.0f);
  EXPECT_NEAR(system->GetLoudness(Vector3(0, 0, 0), 0.5f, 10.0f, nullptr), 0.5f * atListener,
              1e-5f);
}

TEST_F(OutputSoundSystemTest, TheListenerLooksAlongTheGroundWithUpAlwaysUp) {
  const Ref<OutputSoundSystem> system = Make();
  // The front (3, 7, 4) loses its height and becomes (3, 0, 4), of length 5, hence 0.6 and 0.8.
  // The sideways up vector passed in is ignored in favour of (0, 1, 0).
  system->SetListener(Vector3(1, 2, 3), Vector3(0, 0, 4), Vector3(3, 7, 4), Vector3(1, 0, 0));
  EXPECT_EQ(system->GetListenerPosition().y, 2.0f);
  EXPECT_NEAR(system->ListenerFront().x, 0.6f, 1e-6f);
  EXPECT_EQ(system->ListenerFront().y, 0.0f);
  EXPECT_NEAR(system->ListenerFront().z, 0.8f, 1e-6f);
  EXPECT_EQ(system->ListenerUp().y, 1.0f);
  EXPECT_EQ(system->ListenerUp().x, 0.0f);
  system->SetListenerExtraVector(Vector3(4, 5, 6));
  EXPECT_EQ(system->GetListenerExtraVector().z, 6.0f);
}

TEST_F(OutputSoundSystemTest, TheOutputGainsMoveOnlyOnceTheVoiceSetIsBuilt) {
  const Ref<OutputSoundSystem> system = Make();
  auto owned = std::make_unique<RecordingOutputDevice>();
  // Taken before the move; it stays valid because the system now owns the device.
  RecordingOutputDevice& device = *owned;
  system->AttachDevice(std::move(owned));
  // Sets a target while there are no voices. It is kept, and the first update after the set is
  // built sends it out.
  system->SetSoundOutputGain(0.5f);
  system->UpdateOutputs(0.1f, true);
  EXPECT_EQ(system->OutputVoices().Gain(2).current, 1.0f) << "no voice set: nothing moves";

  Sound::OutputVoiceSet& voices = system->OutputVoices();
  for (int i = 0; i < 4; ++i) voices.submixes[i] = device.MakeVoice("submix" + std::to_string(i));
  voices.mastering = device.MakeVoice("mastering");
  // This flag is what lets UpdateOutputs move the gains, so the voices are put in place first.
  voices.initialised = true;
  // Clamped to 2.0, the value logged for submix0. Gain 1 drives submix 0 and gain 2 drives submix
  // 1.
  system->SetRadioOutputGain(3.0f);
  system->SetSpeechOutputGain(1.0f);
  system->SetOutputGain4(0.9995f);
  system->UpdateOutputs(0.1f, true);
  EXPECT_EQ(device.Log()->Calls(),
            (std::vector<std::string>{"submix1.SetVolume 0.500 0", "submix0.SetVolume 2.000 0"}))
      << "gain 3 is already at 1, gain 4 within 0.001";
}

TEST_F(OutputSoundSystemTest, TheUnderwaterGainFollowsTheListenersHeight) {
  const Ref<OutputSoundSystem> system = Make();
  // No voices are made, so the update also has to cope with empty places in the set.
  system->OutputVoices().initialised = true;
  // Between -0.5 and 0 the target is 0.01 + (height + 0.5) * 2 * 0.99: height -0.25 gives 0.01 +
  // 0.495 = 0.505. Above that range it stays at 1, below it at 0.01.
  const struct {
    float height;
    float target;
  } cases[] = {{1.0f, 1.0f},
               {0.0f, 0.01f + 0.5f * 2.0f * 0.99f},
               {-0.25f, 0.505f},
               {-0.5f, 0.01f},
               {-3.0f, 0.01f}};
  for (const auto& c : cases) {
    system->SetListener(Vector3(0, c.height, 0), Vector3(0, 0, 0), Vector3(0, 0, 1),
                        Vector3(0, 1, 0));
    // Puts in a value that no row expects, so the target checked must come from the update.
    system->SetOutputGain4(0.3f);
    system->UpdateOutputs(0.1f, true);
    EXPECT_NEAR(system->OutputVoices().Gain(4).target, c.target, 1e-6f) << c.height;
  }
}

TEST_F(OutputSoundSystemTest, TheOutputGainTargetsAreClamped) {
  const Ref<OutputSoundSystem> system = Make();
  Sound::OutputVoiceSet& voices = system->OutputVoices();
  // Clamping happens in the setters, with no update needed: 5.0 becomes 2.0 for gain 1, 2.0 and
  // 1.5 become 1.0 for gains 2 and 4, and negative values become 0.
  system->SetSoundOutputGain(2.0f);
  system->SetRadioOutputGain(5.0f);
  system->SetSpeechOutputGain(-1.0f);
  system->SetOutputGain4(1.5f);
  system->SetOutputGain5(-0.5f);
  EXPECT_EQ(voices.Gain(2).target, 1.0f);
  EXPECT_EQ(voices.Gain(1).target, 2.0f);
  EXPECT_EQ(voices.Gain(3).target, 0.0f);
  EXPECT_EQ(voices.Gain(4).target, 1.0f);
  EXPECT_EQ(voices.Gain(5).target, 0.0f);
}

TEST_F(OutputSoundSystemTest, ShutdownDestroysTheVoicesMasteringLastThenReleasesTheDevice) {
  auto owned = std::make_unique<RecordingOutputDevice>();
  // Shares the log before the device is moved away, so that it can still be read once system and
  // device are gone.
  const std::shared_ptr<sound_test::CallLog> log = owned->Log();
  {
    const Ref<OutputSoundSystem> system = Make();
    Sound::OutputVoiceSet& voices = system->OutputVoices();
    // Filling just places 0 and 5 leaves gaps, which the shutdown must step over.
    voices.submixes[0] = owned->MakeVoice("submix0");
    voices.submixes[5] = owned->MakeVoice("submix5");
    voices.mastering = owned->MakeVoice("mastering");
    // The slot points at a voice that submixes[0] owns, so submix0 must still be destroyed once,
    // not twice.
    voices.slots[Sound::Voice3D] = voices.submixes[0].get();
    system->AttachDevice(std::move(owned));
  }
  // Each voice loses its effects before it is destroyed. The device comes last, after the voices
  // it made.
  EXPECT_EQ(log->Calls(),
            (std::vector<std::string>{"submix0.SetEffectChain none", "submix0.DestroyVoice",
                                      "submix5.SetEffectChain none", "submix5.DestroyVoice",
                                      "mastering.SetEffectChain none", "mastering.DestroyVoice",
                                      "device.Release"}));
}

TEST_F(OutputSoundSystemTest, TheJobWorkersRunFromConstructionToShutdown) {
  using Sound::Internal::Threading::GetAudioJobManager;
  {
    const Ref<OutputSoundSystem> system = Make();
    EXPECT_FALSE(GetAudioJobManager().IsStopped());
  }
  // The job manager is one object for the whole process, so a stopped one must be able to start
  // again for the next system.
  EXPECT_TRUE(GetAudioJobManager().IsStopped());
  const Ref<OutputSoundSystem> again = Make();
  EXPECT_FALSE(GetAudioJobManager().IsStopped()) << "a sound system made again starts new workers";
}

TEST_F(OutputSoundSystemTest, TheMemoryParticipantEmptiesTheHeaderCache) {
  const Ref<OutputSoundSystem> system = Make();
  RString name;
  system->GetName(name);
  EXPECT_STREQ(name.CStr(), "Sounds");
  EXPECT_FLOAT_EQ(system->Priority(), 0.4f);
  EXPECT_EQ(system->MemoryControlled(), 0u);
  // The cache is reached through a free function, not through the system, so the entry can be
  // added directly.
  AudioHeader header;
  header.dataSize = 4;
  header.frequency = 44100;
  header.channels = 2;
  header.blockAlign = 4;
  const InternedString file("sounds\\held.wav");
  Sound::Internal::GetAudioHeaderCache().Add(file, header);
  // ASSERT, because without an entry here the last check would pass without proving anything.
  ASSERT_NE(Sound::Internal::GetAudioHeaderCache().Find(file), nullptr);
  // Answers 0 bytes freed although the cache is emptied, in line with MemoryControlled, which
  // reports 0.
  EXPECT_EQ(system->Free(1024), 0u);
  EXPECT_EQ(Sound::Internal::GetAudioHeaderCache().Find(file), nullptr);
}

TEST_F(OutputSoundSystemTest, WithoutAClientTheClientIsIdle) {
  const Ref<OutputSoundSystem> system = Make();
  EXPECT_TRUE(system->IsClientIdle());
  EXPECT_TRUE(system->IsClientIdle2());
  // `told` starts at -1, which the test does not send, so 0.5 afterwards proves the threshold was
  // passed on.
  struct Connected final : Sound::SoundNetworkClient {
    int32_t ClientState() const override { return 3; }
    void SetRecThreshold(float threshold) override { told = threshold; }
    float told = -1.0f;
  } client;
  Sound::OutputSoundSystemSetup setup = MakeSetup();
  setup.client = &client;
  // The setup holds a plain pointer to the client. The client is declared earlier, so it is
  // destroyed after this system.
  const Ref<OutputSoundSystem> connected = new OutputSoundSystem(setup);
  EXPECT_FALSE(connected->IsClientIdle());
  connected->SetVoNRecThreshold(0.5f);
  EXPECT_EQ(client.told, 0.5f);
}

// The answer is the state before the change. A new system has bits 1 and 2 set: clearing 1 answers
// true, then false; setting 3 answers true because of bit 2; setting 4 answers false. Clearing 6
// answers true, and bit 1, set again by the third step, makes the last answer true.
TEST(SoundSystemFlags, SetFlagAnswersWhetherAnyBitOfTheMaskWasSet) {
  const struct {
    uint8_t mask;
    bool on;
    bool wasSet;
    bool setAfter;
  } steps[] = {{1, false, true, false}, {1, false, false, false}, {3, true, true, true},
               {4, true, false, true},  {6, false, true, false},  {1, false, true, false}};
  Sound::OutputSoundSystemSetup setup;
  setup.profilePath = [] { return std::string(); };
  const Ref<OutputSoundSystem> system = new OutputSoundSystem(setup);
  for (const auto& s : steps) {
    EXPECT_EQ(system->SetFlag(s.mask, s.on), s.wasSet) << int(s.mask);
    EXPECT_EQ(system->TestFlag(s.mask), s.setAfter) << int(s.mask);
  }
}

// Adds sound files and a log of the texts the system reports. As fixture members they outlive the
// system each test makes.
class WaveDurationTest : public OutputSoundSystemTest {
 protected:
  sound_test::StreamFiles files_;
  vorn::test::RecordingFrameFunctions log_;
  vorn::test::ReportLogOpen reportLog_;
};

TEST_F(WaveDurationTest, ADurationIsTheFilesSamplesOverItsRate) {
  const Ref<OutputSoundSystem> system = Make();
  // 352800 bytes at 4 bytes per stereo frame are 88200 frames, or 2 seconds at 44100 per second.
  const InternedString wav = files_.Wav("two.wav", 2 * 44100 * 4, 2, 44100);
  // 22051 bytes hold 11025 whole 16-bit samples and one byte over; 11025 / 22050 is exactly 0.5.
  const InternedString mono = files_.Wav("half.wav", 22050 * 2 / 2 + 1, 1, 22050);
  const InternedString ogg = files_.Ogg("two.ogg", std::vector<int16_t>(2 * 22050, 100), 1, 22050);
  EXPECT_FLOAT_EQ(system->GetWaveDuration(wav.CStr()), 2.0f);
  EXPECT_FLOAT_EQ(system->GetWaveDuration(mono.CStr()), 0.5f) << "a part sample does not count";
  EXPECT_FLOAT_EQ(system->GetWaveDuration(ogg.CStr()), 2.0f);
  EXPECT_TRUE(log_.Texts(Slot::LstF).empty());
}

TEST_F(WaveDurationTest, AFileThatCannotBeReadLastsOneSecondAndIsNamed) {
  const Ref<OutputSoundSystem> system = Make();
  const InternedString missing = files_.Missing("gone.wav");
  EXPECT_EQ(system->GetWaveDuration(missing.CStr()), 1.0f);
  EXPECT_TRUE(log_.Contains(Slot::LstF, std::string("Cannot find a sound file ") + missing.CStr()));
  // A null name gets the same one-second answer as a missing file.
  EXPECT_EQ(system->GetWaveDuration(nullptr), 1.0f);
  // A rate of zero cannot be divided by, so the header counts as bad and the one-second answer
  // applies here too.
  const InternedString rateless = files_.Wav("rateless.wav", 400, 2, 0);
  EXPECT_EQ(system->GetWaveDuration(rateless.CStr()), 1.0f);
  EXPECT_TRUE(log_.Contains(Slot::LstF, std::string("Bad header in file ") + rateless.CStr()));
}

}  // namespace
