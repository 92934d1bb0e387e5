// Waves over the recording device, with an output voice set the tests build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/time.h"
#include "sound/definitions/sound_curve.h"
#include "sound/panning/speaker_layout.h"
#include "sound/system/source_voice_cache.h"
#include "sound/waves/file_wave.h"
#include "tests/sound/support/recording_output_device.h"
#include "tests/sound/waves/wave_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using Sound::OutputWave;
using sound_test::RecordingOutputDevice;
using sound_test::RecordingOutputVoice;

// Gives waves a device and a hand-built output for 3D effects, then reads the results from the
// device's call log and its voices. The device pointer is borrowed from the system, which owns it.
class WaveDeviceTest : public sound_test::WaveTest {
 protected:
  WaveDeviceTest() {
    auto device = std::make_unique<RecordingOutputDevice>();
    device_ = device.get();
    system_->AttachDevice(std::move(device));
    UseLayout(Sound::kSpeakersStereo, 2);
    // With both volumes at 10 the gain is 1, so the matrix values in the tests come from distance
    // and panning alone.
    system_->SetMasterVolume(10.0f);
    system_->SetFXVolume(10.0f);
  }
  // The cache is shared by the whole process and may hold voices of this device. This body runs
  // before the base fixture lets the system and its device go, so the voices go first and none
  // reaches the next test.
  ~WaveDeviceTest() override { Sound::Internal::GetSourceVoiceCache().Shutdown(); }

  // The 3D effects' output takes `channels` on the layout.
  void UseLayout(uint32_t layout, uint32_t channels) {
    // Replacing the submix destroys the voice before it, and the slot is a plain pointer to it, so
    // both have to change together. The layout is set last, when the channel counts already match
    // it. Call this before a wave is started, as Placed computes its matrix for the layout in
    // force.
    Sound::OutputVoiceSet& outputs = system_->OutputVoices();
    outputs.submixes[5] = device_->MakeVoice("effects" + std::to_string(channels));
    auto* const effects = static_cast<RecordingOutputVoice*>(outputs.submixes[5].get());
    effects->inputChannels = channels;
    outputs.slots[Sound::Voice3DWithAtt] = effects;
    outputs.masteringDetails.inputChannels = channels;
    system_->SetOutputSpeakerLayout(layout);
  }
  // Only the start of a call is compared. Callers end a voice's name with a dot, since "source1"
  // alone would match "source10" as well.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : device_->Log()->Calls())
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }
  RecordingOutputVoice* VoiceOf(const OutputWave& wave) const {
    // A wave without a voice gives null here, which the tests check before use.
    return static_cast<RecordingOutputVoice*>(wave.GetSourceVoice());
  }
  // The values of the last recorded SetOutputMatrix call of the voice.
  std::vector<float> LastMatrix(const std::string& voice) const {
    const std::vector<std::string> calls = CallsStartingWith(voice + ".SetOutputMatrix");
    std::vector<float> values;
    // An empty result tells the caller that no matrix was set, and the size checks in the tests
    // catch it.
    if (calls.empty()) return values;
    std::istringstream in(calls.back());
    std::string word;
    in >> word >> word >> word;  // name, destination, shape
    float value = 0.0f;
    while (in >> value) values.push_back(value);
    // The operation set is a number too, so the loop has read it as if it were one more matrix
    // value.
    values.pop_back();  // the operation set
    return values;
  }

  RecordingOutputDevice* device_ = nullptr;
};

TEST_F(WaveDeviceTest, AStreamedWaveSubmitsPartsAsTheyArriveRetiresPlayedOnesAndLoops) {
  // 60 s of mono at 11025 Hz are 661500 samples or 1323000 bytes, long enough to be streamed in
  // parts.
  std::vector<int16_t> samples(60 * 11025);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(6000 * std::sin(static_cast<double>(i) * 0.07));
  const Ref<OutputWave> wave = FileWave(files_.Ogg("minute.ogg", samples, 1, 11025));
  wave->SetKind(Sound::WaveEffect);
  ASSERT_TRUE(HeaderLoads(*wave));
  ASSERT_EQ(wave->Header().dataSize, samples.size() * 2);
  wave->Play();
  ASSERT_TRUE(CommitUntil([&] { return wave->Has(OutputWave::kPlaying); }));
  ASSERT_TRUE(wave->Stream()->IsStreamed());
  RecordingOutputVoice* const voice = VoiceOf(*wave);
  ASSERT_NE(voice, nullptr);
  const int32_t first = wave->SubmittedParts();
  EXPECT_GT(first, 0);
  // At the start nothing has been played, so the parts the wave counts and the buffers the voice
  // holds have to agree.
  EXPECT_EQ(voice->QueuedBuffers(), static_cast<uint32_t>(first));
  // However many parts were handed over, the voice is started once.
  EXPECT_EQ(CallsStartingWith(voice->Name() + ".Start").size(), 1u);
  EXPECT_EQ(voice->lastBuffer.flags, 0u) << "a looping stream never ends";

  // The device has played all but one part: the next frames retire them
  // and hand over what the stream reads next.
  voice->SetQueued(1);
  // Play on a playing wave feeds the stream, so it is repeated for each frame. Waiting for more
  // than one part shows that new ones followed the retired ones.
  ASSERT_TRUE(CommitUntil([&] {
    wave->Play();
    return wave->Position() > 0 && wave->SubmittedParts() > 1;
  }));
  EXPECT_EQ(wave->Position(), wave->Stream()->GetPlayedPosition());
  EXPECT_FALSE(wave->Update()) << "a looping wave plays on";

  wave->Stop();
  EXPECT_FALSE(wave->Has(OutputWave::kPlaying));
  // Stopping a voice keeps its queue, so the flush is needed as well, or old parts would be heard
  // at the next start.
  EXPECT_FALSE(CallsStartingWith(voice->Name() + ".Stop").empty());
  EXPECT_FALSE(CallsStartingWith(voice->Name() + ".FlushSourceBuffers").empty());
  wave->Unload();
  EXPECT_EQ(wave->GetSourceVoice(), nullptr);
  EXPECT_TRUE(wave->IsTerminated());
}

TEST_F(WaveDeviceTest, ALoopingStreamPlayedPastItsEndKeepsItsPositionWithinTheData) {
  const Ref<OutputWave> wave = FileWave(files_.Wav("round.wav", 300000, 1, 22050));
  wave->Play();
  ASSERT_TRUE(CommitUntil([&] { return wave->Has(OutputWave::kPlaying); }));
  ASSERT_TRUE(wave->Stream()->IsStreamed());
  RecordingOutputVoice* const voice = VoiceOf(*wave);
  // The device plays whatever it is given, frame after frame.
  ASSERT_TRUE(CommitUntil([&] {
    // An empty queue tells the wave that everything handed over has been played, so each round
    // retires it all and submits more.
    voice->SetQueued(0);
    wave->Play();
    return wave->Stream()->GetPlayedPosition() > 300000;
  }));
  // The stream's played position keeps growing over the rounds, while the wave's own position
  // stays within one. A played position of 310000 would be 10000 in the data.
  EXPECT_GE(wave->Position(), 0);
  EXPECT_LT(wave->Position(), 300000);
  EXPECT_FALSE(wave->Update());
}

TEST_F(WaveDeviceTest, ALoopsTailPastTheEndGoesRoundWhenTheWaveLoopsAgain) {
  // 400 frames of 2 bytes; the loop region's end lies past them.
  const Ref<OutputWave> wave = FileWave(files_.Wav("tail.wav", 800, 1, 8000));
  wave->Play();
  ASSERT_TRUE(CommitUntil([&] { return wave->Has(OutputWave::kPlaying); }));
  // 300 frames from frame 300 end at frame 600, or byte 1200, while the data ends at 800.
  wave->SetLoopRegion(300, 300);
  const Time saved = GlobalGameTime;
  // 1000 s is far past the stop time of 1 s, so the next Update leaves the loop and plays what
  // comes after it.
  GlobalGameTime = Time(1000000);
  wave->SetStopLoopTime(1.0f);
  EXPECT_FALSE(wave->Update()) << "the tail after the loop plays on";
  EXPECT_TRUE(wave->Has(OutputWave::kPlayingTail));
  // Looping again turns the tail's position back into one within the loop. It has to be brought
  // under 800 bytes, though the loop's end lies beyond them.
  wave->SetRepeatCount(2);
  EXPECT_GE(wave->Position(), 0);
  EXPECT_LT(wave->Position(), 800);
  GlobalGameTime = saved;
}

TEST_F(WaveDeviceTest, AWholeWaveIsOneLoopingBufferStartedOnce) {
  const Ref<OutputWave> wave = FileWave(MonoWav("short.wav", 0.5, 8000));
  wave->Play();
  ASSERT_TRUE(CommitUntil([&] { return wave->Has(OutputWave::kPlaying); }));
  RecordingOutputVoice* const voice = VoiceOf(*wave);
  ASSERT_NE(voice, nullptr);
  // The single buffer is the entire stream, so it carries the end flag even though it loops. A
  // streamed wave leaves the flag out, because more parts follow.
  EXPECT_EQ(voice->lastBuffer.flags, Sound::OutputBuffer::kEndOfStream);
  // 0.5 s at 8000 Hz are 4000 frames of 2 bytes, so 8000 bytes but a play length of 4000.
  EXPECT_EQ(voice->lastBuffer.audioBytes, 8000u);
  EXPECT_EQ(voice->lastBuffer.loopCount, Sound::OutputBuffer::kLoopForever);
  EXPECT_EQ(voice->lastBuffer.playLength, 4000u);
  // The loop count is part of the buffer already handed to the voice. A change can only take
  // effect with a new buffer, so the wave gives its voice up and asks to play again.
  wave->SetRepeatCount(1);
  EXPECT_EQ(wave->GetSourceVoice(), nullptr) << "a change of looping while playing restarts";
  EXPECT_TRUE(wave->IsPlayRequested());
}

// A 3D wave straight ahead at 9 m, coming closer at 10 m/s, with a flat
// distance curve at 0.1: the gain before panning is 0.1.
class WaveMatrixAtNineMetres : public WaveDeviceTest {
 protected:
  // Sets curve, position and listener before Play, so the matrix computed at the start already
  // uses them. The velocity of -10 along z points at the listener in the origin.
  Ref<OutputWave> Placed() {
    Ref<OutputWave> wave = FileWave(MonoWav("nine.wav", 0.5, 8000), true);
    const Ref<Sound::SoundCurve> flat = new Sound::SoundCurve("flat", {0.0f, 0.1f, 1.0f, 0.1f});
    wave->SetDistanceCurve(flat.Get());
    wave->SetMaxDistance(100.0f);
    wave->SetKind(Sound::WaveEffect);
    wave->SetPosition(Vector3(0, 0, 9), Vector3(0, 0, -10), false);
    system_->SetListener(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    wave->Play();
    // An ASSERT cannot be used in a function that returns a value, so a time-out is only recorded
    // here.
    EXPECT_TRUE(CommitUntil([&] { return wave->Has(OutputWave::kPlaying); }));
    return wave;
  }
  // A speaker at the angle from straight ahead, before the power and the
  // normalization.
  static float Pan(float cosine) { return std::numbers::pi_v<float> - std::acos(cosine); }
};

TEST_F(WaveMatrixAtNineMetres, StereoSplitsTheGainEquallyAndTheDopplerRaisesThePitch) {
  const Ref<OutputWave> wave = Placed();
  const std::string name = VoiceOf(*wave)->Name();
  const std::vector<float> matrix = LastMatrix(name);
  ASSERT_EQ(matrix.size(), 2u);
  // Both sides get 0.1 * 0.7071 = 0.0707. Their squares add up to 0.01, the square of the gain, so
  // the power is kept.
  EXPECT_NEAR(matrix[0], 0.1f * std::numbers::sqrt2_v<float> / 2, 1e-3f);
  EXPECT_NEAR(matrix[1], matrix[0], 1e-6f);
  const std::vector<std::string> ratios = CallsStartingWith(name + ".SetFrequencyRatio");
  ASSERT_FALSE(ratios.empty());
  char expected[64];
  // With a speed of sound of 343.21 m/s and 10 m/s of approach the ratio is 343.21 / 333.21,
  // logged as 1.030.
  std::snprintf(expected, sizeof(expected), "%s.SetFrequencyRatio %.3f 0", name.c_str(),
                343.21 / (343.21 - 10.0));
  EXPECT_EQ(ratios.back(), expected);
  EXPECT_FALSE(CallsStartingWith(name + ".SetFilterParameters 0 1.0000 1.000").empty())
      << "no distance filter: the voice's filter is cleared";
}

TEST_F(WaveMatrixAtNineMetres, FivePointOneLeavesTheCentreSilentAndPansByTheSpeakersAngles) {
  // Has to come before Placed, which starts the wave and fixes its matrix.
  UseLayout(Sound::kSpeakers5Point1, 6);
  const Ref<OutputWave> wave = Placed();
  const std::vector<float> matrix = LastMatrix(VoiceOf(*wave)->Name());
  ASSERT_EQ(matrix.size(), 6u);
  const float c = std::numbers::sqrt2_v<float> / 2;
  // The third power sharpens the panning: 13.08 in front, 3.88 at the side and 0.48 at the back.
  const float front = std::pow(Pan(c), 3.0f);
  const float side = std::pow(Pan(0.0f), 3.0f);
  const float back = std::pow(Pan(-c), 3.0f);
  // The root of 2 * 171.1 + 15.0 + 2 * 0.23 is about 18.91, so the front gets 0.0692 and the back
  // 0.0026. The centre has no share in the sum; the single side term is the LFE row.
  const float norm = std::sqrt(2 * front * front + side * side + 2 * back * back);
  EXPECT_NEAR(matrix[0], 0.1f * front / norm, 1e-3f);
  EXPECT_NEAR(matrix[1], 0.1f * front / norm, 1e-3f);
  EXPECT_EQ(matrix[2], 0.0f) << "the centre stays silent";
  EXPECT_LE(matrix[3], 0.1f * side / norm + 1e-3f) << "the LFE row at most its pan value";
  EXPECT_NEAR(matrix[4], 0.1f * back / norm, 1e-3f);
  EXPECT_NEAR(matrix[5], 0.1f * back / norm, 1e-3f);
}

TEST_F(WaveDeviceTest, AKindOutsideTheTableFailsTheWaveWithOneReport) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  const Ref<OutputWave> wave = FileWave(MonoWav("kind.wav", 0.5, 8000));
  // SetKind accepts the value. The failure comes later, when the wave looks for an output to make
  // its voice for.
  wave->SetKind(static_cast<Sound::WaveKind>(7));
  wave->Play();
  ASSERT_TRUE(CommitUntil([&] { return wave->IsFailed(); }));
  EXPECT_TRUE(
      log.Contains(vorn::test::Slot::LstF,
                   "Sound: Error: Unknown wave \"kind\", default mastering output selected"));
  EXPECT_TRUE(wave->IsTerminated());
}

TEST_F(WaveDeviceTest, AWaveWhoseOutputWasNeverMadeWaitsWithoutAVoiceOrFailure) {
  // Speech is a known kind, but its output is missing. Unlike an unknown kind this is no failure,
  // and the wave keeps waiting.
  system_->OutputVoices().slots[Sound::Voice2D] = nullptr;
  const Ref<OutputWave> wave = FileWave(MonoWav("speech.wav", 0.5, 8000));
  wave->SetKind(Sound::WaveSpeech);
  // The sound scene asks again every frame.
  ASSERT_TRUE(CommitUntil([&] {
    wave->Play();
    // The data has to be ready first, otherwise a missing voice would only mean that loading is
    // not done.
    return wave->Stream()->GetState() == Sound::Ready;
  }));
  // More frames with the data ready show that waiting does not turn into a failure after some
  // tries.
  for (int i = 0; i < 5; ++i) {
    wave->Play();
    system_->Commit();
  }
  EXPECT_EQ(wave->GetSourceVoice(), nullptr);
  EXPECT_FALSE(wave->IsFailed());
  EXPECT_FALSE(wave->IsTerminated());
}

TEST_F(WaveDeviceTest, AVoiceGoesBackToTheCacheAndTheNextWaveOfTheFormatReusesIt) {
  const InternedString file = MonoWav("again.wav", 0.5, 8000);
  const Ref<OutputWave> first = FileWave(file);
  first->Play();
  ASSERT_TRUE(CommitUntil([&] { return first->Has(OutputWave::kPlaying); }));
  const std::string name = VoiceOf(*first)->Name();
  // The voice goes back to the cache with nothing left queued, as if the device had played it all.
  VoiceOf(*first)->SetQueued(0);
  first->Unload();
  const Ref<OutputWave> second = FileWave(file);
  second->Play();
  ASSERT_TRUE(CommitUntil([&] { return second->Has(OutputWave::kPlaying); }));
  // The same file means the same format, which is what lets the second wave take the cached voice.
  // The log confirms it with a single created voice.
  EXPECT_EQ(VoiceOf(*second)->Name(), name);
  EXPECT_EQ(CallsStartingWith("device.CreateSourceVoice").size(), 1u);
}

TEST_F(WaveDeviceTest, PastThePlayedSampleCountWavesWaitForAVoice) {
  system_->SetMaxSamplesPlayed(16);
  const InternedString file = MonoWav("many.wav", 0.5, 8000);
  std::vector<Ref<OutputWave>> waves;
  // One wave more than the limit of 16, so exactly one must go without a voice.
  for (int i = 0; i < 17; ++i) {
    waves.push_back(FileWave(file));
    waves.back()->Play();
  }
  // The sound scene asks again every frame for the waves it wants heard.
  const auto frame = [&] {
    for (const Ref<OutputWave>& wave : waves) wave->Play();
  };
  ASSERT_TRUE(CommitUntil([&] {
    frame();
    // Both conditions are needed: the voices are all taken, and the last wave's data is loaded, so
    // that loading is not what keeps it silent.
    return system_->VoicesHeld() == 16 && waves[16]->Stream()->GetState() == Sound::Ready;
  }));
  // The limit has to hold while all 17 keep asking.
  for (int i = 0; i < 5; ++i) {
    frame();
    system_->Commit();
  }
  EXPECT_EQ(system_->VoicesHeld(), 16);
  const auto withoutVoice = std::count_if(waves.begin(), waves.end(), [](const Ref<OutputWave>& w) {
    return w->GetSourceVoice() == nullptr;
  });
  EXPECT_EQ(withoutVoice, 1);
  // Which wave goes without depends on the order the loads finish in, so it is searched for and
  // not taken to be the last one.
  const auto waiting = std::find_if(waves.begin(), waves.end(), [](const Ref<OutputWave>& w) {
    return w->GetSourceVoice() == nullptr;
  });
  ASSERT_NE(waiting, waves.end());
  EXPECT_FALSE((*waiting)->IsFailed());
  const Ref<OutputWave> last = *waiting;
  // Picks a wave that does hold a voice: the first, or the second if the first is the one waiting.
  Ref<OutputWave>& first = waiting == waves.begin() ? waves[1] : waves[0];
  // Unloading terminates the wave, and a terminated wave ignores Play. The frames below therefore
  // cannot win the voice back for it, and it goes to the waiting one.
  first->Unload();
  ASSERT_TRUE(CommitUntil([&] {
    frame();
    return last->GetSourceVoice() != nullptr;
  })) << "a voice let go of goes to a waiting wave";
  EXPECT_EQ(system_->VoicesHeld(), 16);
}

}  // namespace
