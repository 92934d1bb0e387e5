/*
 * Checks the life of a wave without any output device: loading its header, moving its position,
 * working out its volume and ending. Play and Skip may come before the header, which a background
 * job loads and Commit brings in, so tests that need byte positions wait for it first. With no
 * device no voice exists, and the results are read from the wave's flags, its position and the
 * volume it would apply. The sound system keeps a list of its waves, through which volume changes
 * and its own end reach them.
 */
#include "sound/waves/output_wave.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/time.h"
#include "sound/waves/file_wave.h"
#include "tests/sound/waves/wave_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using Sound::OutputWave;
using sound_test::CountCall;
using sound_test::CountingContext;
using vorn::test::Slot;

class OutputWaveTest : public sound_test::WaveTest {};

TEST_F(OutputWaveTest, WithoutADeviceAPlayedWaveLoadsItsHeaderAndStartsOnceWithoutPlaying) {
  const Ref<OutputWave> wave = FileWave(MonoWav("one.wav", 1.0, 22050));
  ASSERT_FALSE(wave.IsNull());
  // The test holds one reference and the wave another while the callback is pending. A count of 1
  // afterwards shows that the wave dropped its own after the call.
  const Ref<CountingContext> started = new CountingContext;
  wave->SetOnStart(&CountCall, started.Get());
  wave->Play();
  ASSERT_TRUE(wave->IsPlayRequested());
  // Play only leaves a request. It is served by a later commit, once the header job has answered.
  ASSERT_TRUE(CommitUntil([&] { return !wave->IsPlayRequested(); }))
      << "the header job never answered";
  EXPECT_TRUE(wave->Has(OutputWave::kHeaderLoaded));
  EXPECT_EQ(started->calls, 1);
  EXPECT_EQ(started->RefCounter(), 1) << "the callback's context is let go of";
  system_->Commit();
  wave->Play();
  system_->Commit();
  EXPECT_EQ(started->calls, 1) << "the start callback fires once";
  // Starting without a device leaves the wave neither playing nor terminated.
  EXPECT_FALSE(wave->Has(OutputWave::kPlaying));
  EXPECT_FALSE(wave->IsTerminated());
  EXPECT_FLOAT_EQ(wave->GetLength(), 1.0f);
  EXPECT_EQ(wave->GetSourceVoice(), nullptr);
}

TEST_F(OutputWaveTest, APlaceholderWaitsOutItsDurationAndThenTerminates) {
  const Ref<AbstractWave> wave = system_->CreateEmptyWave(2.0f);
  ASSERT_FALSE(wave.IsNull());
  EXPECT_STREQ(wave->Name().CStr(), "Empty wave");
  // Three steps of 0.5 s leave 1.5, 1.0 and 0.5 s of the 2 s. The fourth reaches 0 and terminates
  // the wave inside Advance, before Update is asked.
  for (int i = 0; i < 3; ++i) {
    wave->Advance(0.5f);
    EXPECT_TRUE(wave->IsWaiting()) << "after advance " << i + 1;
    EXPECT_FALSE(wave->Update());
  }
  wave->Advance(0.5f);
  EXPECT_FALSE(wave->IsWaiting());
  EXPECT_TRUE(wave->IsTerminated());
  EXPECT_TRUE(wave->Update());
}

TEST_F(OutputWaveTest, ANewWaveLoopsUntilItsRepeatCountIsOne) {
  const Ref<OutputWave> wave = FileWave(MonoWav("loop.wav", 0.1, 8000));
  EXPECT_TRUE(wave->Has(OutputWave::kLooping));
  const struct {
    int32_t count;
    bool looping;
  } cases[] = {{2, true}, {1, false}, {3, true}, {0, false}};
  // The order makes the flag flip both ways on one wave. A count of 0 does not loop, just like 1.
  for (const auto& c : cases) {
    wave->SetRepeatCount(c.count);
    EXPECT_EQ(wave->Has(OutputWave::kLooping), c.looping) << c.count;
  }
}

TEST_F(OutputWaveTest, MaximumDistanceAndFrequencyKeepTheirBounds) {
  const Ref<OutputWave> wave = FileWave(MonoWav("bounds.wav", 0.1, 8000));
  // Distances below 0.1 are replaced by one taken from the volume: 0.2 gives 200, and a volume too
  // small for that gives the lower bound 0.1. From 0.1 upwards the distance is kept as asked.
  const struct {
    float volume;
    float distance;
    float expected;
  } distances[] = {
      {0.2f, 0.05f, 200.0f}, {0.00001f, 0.05f, 0.1f}, {1.0f, 0.1f, 0.1f}, {1.0f, 250.0f, 250.0f}};
  for (const auto& c : distances) {
    // The volume has to be set first, since SetMaxDistance reads it for a distance that is too
    // small.
    wave->SetVolumeAndFrequency(c.volume, 1.0f, false);
    wave->SetMaxDistance(c.distance);
    EXPECT_FLOAT_EQ(wave->MaxDistance(), c.expected) << c.volume << " " << c.distance;
  }
  // Ratios are held between 0.5 and 2. The rows depend on their order: NAN is ignored, so the 1.25
  // of the row before it stays.
  const struct {
    float asked;
    float ratio;
  } frequencies[] = {{3.0f, 2.0f}, {0.1f, 0.5f}, {-1.0f, 0.5f}, {1.25f, 1.25f}, {NAN, 1.25f}};
  for (const auto& c : frequencies) {
    wave->SetFrequency(c.asked);
    EXPECT_FLOAT_EQ(wave->GetFrequency(), c.ratio) << c.asked;
  }
}

TEST_F(OutputWaveTest, SkipsMoveThePositionByWholeFramesAndADelayEndsAtTheStart) {
  // 1000 Hz mono: 2000 bytes a second.
  const Ref<OutputWave> wave = FileWave(MonoWav("skip.wav", 3.0, 1000));
  ASSERT_TRUE(HeaderLoads(*wave));
  // 2 s back at 2000 bytes a second is -4000. A negative position is a delay still to wait out
  // before the first sample.
  wave->Skip(-2.0f);
  EXPECT_EQ(wave->Position(), -4000);
  EXPECT_TRUE(wave->IsWaiting());
  EXPECT_TRUE(wave->IsStopped());
  EXPECT_FLOAT_EQ(wave->GetPositionSeconds(), -2.0f);

  const Ref<OutputWave> late = FileWave(MonoWav("late.wav", 3.0, 1000));
  ASSERT_TRUE(HeaderLoads(*late));
  late->Skip(-0.5f);
  ASSERT_EQ(late->Position(), -1000);
  // From -1000 a skip of 3000 bytes would land on 2000, but crossing the start stops at 0.
  late->Skip(1.5f);
  EXPECT_EQ(late->Position(), 0) << "the rest of the skip past the delay is dropped";
  late->Skip(1.0f);
  EXPECT_EQ(late->Position(), 2000);
  // 2000 + 8000 = 10000, and less the 6000 bytes of one round that is 4000.
  late->Skip(4.0f);
  EXPECT_EQ(late->Position(), 4000) << "a looping wave goes round its 6000 bytes";
}

TEST_F(OutputWaveTest, SecondsSkippedBeforeTheHeaderApplyOnceItArrives) {
  const Ref<OutputWave> wave = FileWave(MonoWav("pending.wav", 3.0, 1000));
  wave->Skip(1.5f);
  // The job may or may not have answered by now, so both states are allowed. What must not happen
  // is a loaded header with seconds still pending.
  EXPECT_FALSE(wave->Has(OutputWave::kHeaderLoaded) && wave->PendingSeconds() != 0.0f);
  ASSERT_TRUE(HeaderLoads(*wave));
  EXPECT_EQ(wave->Position(), 3000);
  EXPECT_EQ(wave->PendingSeconds(), 0.0f);
  // Without this the next skip would go round: 3000 + 4000 = 7000 is past the 6000 bytes and would
  // become 1000.
  wave->SetRepeatCount(1);
  wave->Skip(2.0f);
  EXPECT_TRUE(wave->IsTerminated()) << "a wave that ran past its end without looping ends";
  // The play position is a fraction of the length, so 1 is the end.
  EXPECT_FLOAT_EQ(wave->GetPlayPosition(), 1.0f);
}

TEST_F(OutputWaveTest, TheLengthComesFromTheHeaderAndAnUnreadableFileAnswersOneSecond) {
  // 88200 bytes at 44100 bytes a second are 2 s. No commit comes first, so GetLength has to get
  // the header by itself.
  const Ref<OutputWave> two = FileWave(files_.Wav("two.wav", 88200, 1, 22050));
  EXPECT_FLOAT_EQ(two->GetLength(), 2.0f);

  // Both have to exist before the wave loads, because the report is written during the load.
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  const InternedString missing = files_.Missing("gone.wav");
  const Ref<OutputWave> gone = FileWave(missing);
  EXPECT_FLOAT_EQ(gone->GetLength(), 1.0f);
  EXPECT_TRUE(log.Contains(Slot::LstF, std::string("Sound: Error: Error: cannot load sound '") +
                                           missing.CStr() + "', header cannot be loaded."));
  EXPECT_TRUE(gone->IsFailed());
  EXPECT_TRUE(gone->Update()) << "a failed wave terminates";
}

TEST_F(OutputWaveTest, ObstructionMovesTowardsItsTargetByOneAndAHalfASecond) {
  const Ref<OutputWave> wave = FileWave(MonoWav("wall.wav", 0.1, 8000), true);
  // Full volumes make the gain 1, so the values below come from obstruction and occlusion alone.
  system_->SetFXVolume(10.0f);
  system_->SetMasterVolume(10.0f);
  // From 1 the value drops by 1.5 * 0.1 = 0.15 a call: 0.85, 0.7, 0.55. The next step would reach
  // 0.4 and is held at the target 0.5.
  for (const float expected : {0.85f, 0.7f, 0.55f, 0.5f, 0.5f}) {
    wave->SetObstruction(0.5f, 1.0f, 0.1f);
    EXPECT_NEAR(wave->GetObstruction(), expected, 1e-5f);
  }
  EXPECT_FLOAT_EQ(wave->GetOcclusion(), 1.0f);
  // An obstruction of 0.5 takes away 0.5 * 0.7 = 0.35 and leaves 0.65.
  EXPECT_NEAR(wave->AppliedVoiceVolume(), 1.0f - 0.5f * 0.7f, 1e-5f)
      << "a 3D wave is quieter behind the obstruction";
  wave->SetObstruction(0.2f, 0.2f, 0.0f);
  // Occlusion takes its 0.2 at once, even for a step of zero seconds. The larger loss counts
  // alone: 0.8 * 0.96 = 0.768 leaves 0.232, where obstruction would have left 0.44.
  EXPECT_NEAR(wave->AppliedVoiceVolume(), 1.0f - 0.8f * 0.96f, 1e-5f) << "occlusion weighs more";
}

TEST_F(OutputWaveTest, TheVoiceVolumeFollowsTheGainOfTheWavesKind) {
  const Ref<OutputWave> wave = FileWave(MonoWav("kinds.wav", 0.1, 8000));
  // Volumes run up to 10 and become gains by a tenth, so an effect volume of 8 is 0.8. Effects, UI
  // and environment share the FX volume, both speech kinds the speech volume, and music follows
  // the CD volume.
  system_->SetMasterVolume(10.0f);
  system_->SetFXVolume(8.0f);
  system_->SetSpeechVolume(5.0f);
  system_->SetCDVolume(2.0f);
  wave->SetVolumeAndFrequency(0.5f, 1.0f, false);
  const struct {
    Sound::WaveKind kind;
    float gain;
  } cases[] = {{Sound::WaveEffect, 0.8f},   {Sound::WaveSpeech, 0.5f},
               {Sound::WaveSpeechEx, 0.5f}, {Sound::WaveMusic, 0.2f},
               {Sound::WaveUI, 0.8f},       {Sound::WaveEnvironment, 0.8f}};
  for (const auto& c : cases) {
    wave->SetKind(c.kind);
    EXPECT_NEAR(wave->AppliedVoiceVolume(), 0.5f * c.gain, 1e-5f) << c.kind;
  }
  wave->SetKind(Sound::WaveMusic);
  // Nothing is called on the wave after this, so the system itself has to pass the new gain on.
  system_->SetCDVolume(10.0f);
  EXPECT_NEAR(wave->AppliedVoiceVolume(), 0.5f, 1e-5f) << "a volume change reaches listed waves";
}

TEST_F(OutputWaveTest, LoudnessFallsWithTheListenersDistanceAndIsZeroForUnplacedWaves) {
  const Ref<OutputWave> flat = FileWave(MonoWav("flat.wav", 0.1, 8000));
  flat->SetVolumeAndFrequency(0.6f, 1.0f, false);
  EXPECT_FLOAT_EQ(flat->EstimateLoudness(), 0.6f) << "a 2D wave is as loud as its volume";

  const Ref<OutputWave> placed = FileWave(MonoWav("placed.wav", 0.1, 8000), true);
  placed->SetMaxDistance(100.0f);
  EXPECT_EQ(placed->EstimateLoudness(), 0.0f) << "no position yet";
  placed->SetPosition(Vector3(0, 0, 10), Vector3(0, 0, 0), false);
  const float near = placed->EstimateLoudness();
  placed->SetPosition(Vector3(0, 0, 60), Vector3(0, 0, 0), false);
  const float far = placed->EstimateLoudness();
  EXPECT_GT(near, far);
  EXPECT_GT(far, 0.0f);
  placed->SetPosition(Vector3(0, 0, 200), Vector3(0, 0, 0), false);
  EXPECT_EQ(placed->EstimateLoudness(), 0.0f) << "beyond the maximum distance";
  // 0.00001 is -100 dB. The wave is moved back to 10, where it was audible before, so that the
  // volume and not the distance silences it.
  placed->SetVolumeAndFrequency(0.00001f, 1.0f, false);
  placed->SetPosition(Vector3(0, 0, 10), Vector3(0, 0, 0), false);
  EXPECT_EQ(placed->EstimateLoudness(), 0.0f) << "below -80 dB";
}

TEST_F(OutputWaveTest, ALoudnessFactorChangesOnlyWhenEnabledAndClearsWhenDisabled) {
  const Ref<OutputWave> wave = FileWave(MonoWav("factor.wav", 0.1, 8000), true);
  // While the factor is disabled the call is ignored, not remembered.
  wave->SetLoudnessFactor(0.5f);
  EXPECT_EQ(wave->GetLoudnessFactor(), 1.0f);
  wave->EnableLoudnessFactor(true);
  wave->SetLoudnessFactor(0.5f);
  EXPECT_EQ(wave->GetLoudnessFactor(), 0.5f);
  // A factor this close to zero is cut to exact silence.
  wave->SetLoudnessFactor(0.005f);
  EXPECT_EQ(wave->GetLoudnessFactor(), 0.0f);
  wave->EnableLoudnessFactor(false);
  EXPECT_EQ(wave->GetLoudnessFactor(), 1.0f);
}

TEST_F(OutputWaveTest, TheStopLoopTimeEndsALoopingWaveOnItsNextUpdate) {
  const Ref<OutputWave> wave = FileWave(MonoWav("stoploop.wav", 1.0, 8000));
  ASSERT_TRUE(HeaderLoads(*wave));
  // The game time is a global that other tests read too. The checks up to the restore are EXPECTs,
  // which do not leave the test, so the restore is reached.
  const Time saved = GlobalGameTime;
  GlobalGameTime = Time(10000);
  // The stop time is in seconds and the clock in milliseconds: 10000 lies before 12 s and 12500
  // after it.
  wave->SetStopLoopTime(12.0f);
  EXPECT_FALSE(wave->Update());
  GlobalGameTime = Time(12500);
  EXPECT_TRUE(wave->Update());
  EXPECT_FALSE(wave->Has(OutputWave::kLooping));
  GlobalGameTime = saved;
}

TEST_F(OutputWaveTest, ATerminatedWaveIgnoresPlayAndSkipUntilRestarted) {
  const Ref<OutputWave> wave = FileWave(MonoWav("restart.wav", 0.5, 8000));
  ASSERT_TRUE(HeaderLoads(*wave));
  wave->Unload();
  ASSERT_TRUE(wave->IsTerminated());
  // Compared with itself later, so the test does not depend on where Unload leaves the position.
  const int32_t end = wave->Position();
  wave->Play();
  wave->Skip(-1.0f);
  EXPECT_FALSE(wave->IsPlayRequested());
  EXPECT_EQ(wave->Position(), end);
  // Restart does three things at once: it clears the terminated state, goes back to the start and
  // asks to play.
  wave->Restart();
  EXPECT_FALSE(wave->IsTerminated());
  EXPECT_TRUE(wave->IsPlayRequested());
  EXPECT_EQ(wave->Position(), 0);
}

TEST_F(OutputWaveTest, AWaveHeldPastTheSoundSystemAsksNothingOfIt) {
  Ref<OutputWave> wave = FileWave(MonoWav("outlives.wav", 0.5, 8000));
  // The wave stays behind without a system. The calls below, and its destruction at the end, must
  // work without one.
  system_ = nullptr;
  EXPECT_TRUE(wave->IsTerminated());
  EXPECT_TRUE(wave->DoPlay()) << "a terminated wave has nothing to start";
  wave->Restart();
  wave->UpdateVolume();
  EXPECT_EQ(wave->AppliedVoiceVolume(), 0.0f);
  wave->Skip(0.5f);
  wave->Update();
  wave = nullptr;
}

TEST_F(OutputWaveTest, TheWaveListIsCompactedWhenFullAndRefusesWavesPastItsCap) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  std::vector<Ref<AbstractWave>> held;
  for (int32_t i = 0; i < OutputSoundSystem::kMaxListedWaves; ++i)
    held.emplace_back(system_->CreateEmptyWave(1.0f));
  // Dropping the references destroys the waves, but their entries stay in the full list. Creating
  // the next wave removes them: 10 held and 1 new make 11.
  held.resize(10);
  const Ref<AbstractWave> more = system_->CreateEmptyWave(1.0f);
  EXPECT_FALSE(more.IsNull()) << "dead entries made room";
  EXPECT_EQ(system_->WaveListSize(), 11);
  while (system_->WaveListSize() < OutputSoundSystem::kMaxListedWaves)
    held.emplace_back(system_->CreateEmptyWave(1.0f));
  // Every listed wave is still held now, so compacting frees nothing. The Ref takes over whatever
  // is returned, which would release a wave made by mistake.
  EXPECT_EQ(Ref<AbstractWave>(system_->CreateEmptyWave(1.0f)).Get(), nullptr);
  EXPECT_EQ(Ref<AbstractWave>(system_->CreateEmptyWave(1.0f)).Get(), nullptr);
  EXPECT_TRUE(log.Contains(Slot::LstF, "no further wave is made"));
}

}  // namespace
