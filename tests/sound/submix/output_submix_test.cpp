// Submixes over the recording device, with an output voice set the tests
// build: their voices, the routing of their waves, the 3D and 2D placement
// and the stereo balance effect.

#include "sound/submix/output_submix.h"

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/time.h"
#include "sound/panning/speaker_layout.h"
#include "sound/system/source_voice_cache.h"
#include "tests/sound/support/recording_output_device.h"
#include "tests/sound/waves/wave_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using Sound::OutputSubmix;
using Sound::OutputWave;
using sound_test::RecordingOutputDevice;
using sound_test::RecordingOutputVoice;

// Gives each test a sound system over a recording device, three output voices to send to, and one
// stereo submix at 44.1 kHz. The tests read the device's log to see which voices were made, routed
// and destroyed, and in what order.
class SubmixTest : public sound_test::WaveTest {
 protected:
  SubmixTest() {
    // Time for the sound system then comes from the clock that Later steps, so the 50 ms rule is
    // tested without waiting.
    manualClock_ = true;
    auto device = std::make_unique<RecordingOutputDevice>();
    // The plain pointer is taken before ownership moves to the system. It does not keep the device
    // alive, so it is for use only while the system is there.
    device_ = device.get();
    system_->AttachDevice(std::move(device));
    Sound::OutputVoiceSet& outputs = system_->OutputVoices();
    const char* const names[] = {"attenuated", "plain", "weapons"};
    const Sound::VoiceKind kinds[] = {Sound::Voice3DWithAtt, Sound::Voice3D, Sound::VoiceWeapons};
    for (int i = 0; i < 3; ++i) {
      outputs.submixes[static_cast<size_t>(5 + i)] = device_->MakeVoice(names[i]);
      // The slots only borrow the voices; the entries 5 to 7 of `submixes` own them. A kind
      // without a slot here has no voice to be sent to.
      outputs.slots[kinds[i]] = outputs.submixes[static_cast<size_t>(5 + i)].get();
    }
    outputs.masteringDetails.inputChannels = 2;
    // Two speakers and a two-channel submix give the output matrices of these tests their four
    // values.
    system_->SetOutputSpeakerLayout(Sound::kSpeakersStereo);
    submix_ = static_cast<OutputSubmix*>(system_->CreateSubmix(2, 44100));
    // This reference owns the submix for the test, while `submix_` is the same object under its
    // concrete type. It lets the submix outlive the system in the last test.
    submixRef_ = submix_;
    wave_ = FileWave(MonoWav("one.wav", 1.0, 22050));
    // Game time is a global that the fade test overwrites, so the destructor puts the old value
    // back for the tests that follow.
    savedTime_ = GlobalGameTime;
  }
  ~SubmixTest() override {
    GlobalGameTime = savedTime_;
    // The source voice cache is shared by the process. It is shut down here so that no voice of
    // this test's device is left in it.
    Sound::Internal::GetSourceVoiceCache().Shutdown();
  }

  std::vector<std::string> Calls() const { return device_->Log()->Calls(); }
  // Keeps the calls in the order they were made. A match counts only at the very start of the
  // line, so "submix1" appearing as another voice's output is not found.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : Calls())
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }
  // A 3D placement at the position, moving at the velocity.
  static SubmixPlacement At(const Vector3& position, const Vector3& velocity = Vector3()) {
    SubmixPlacement placement;
    placement.position = position;
    placement.velocity = velocity;
    // The curves reach 100 m.
    placement.distanceScaler = 100.0f;
    return placement;
  }
  static SubmixPlacement Flat() {
    SubmixPlacement placement;
    placement.is3D = false;
    return placement;
  }
  // Steps the sound clock past the submix's 50 ms rule.
  void Later(uint32_t ms = 50) { clockMs_ += ms; }

  RecordingOutputDevice* device_ = nullptr;
  Ref<AbstractSubmix> submixRef_;
  OutputSubmix* submix_ = nullptr;
  Ref<OutputWave> wave_;
  Time savedTime_;
};

TEST_F(SubmixTest, TheFirstWaveMakesTheMainVoiceThenTheInputVoiceAndIsSentToTheInput) {
  // The main voice has to exist first, because the input voice is created with it, "submix1", as
  // its output. The main voice in turn is created to feed the "attenuated" output.
  ASSERT_TRUE(submix_->AddWave(wave_.Get(), false));
  EXPECT_EQ(CallsStartingWith("device.CreateSubmixVoice"),
            (std::vector<std::string>{"device.CreateSubmixVoice 2 44100 8 3 attenuated 128",
                                      "device.CreateSubmixVoice 2 44100 8 2 submix1 0"}));
  EXPECT_EQ(submix_->GetWaveCount(), 1);
  EXPECT_TRUE(wave_->Has(OutputWave::kCustomOutput));
  // GetSourceVoice gives the input voice, which receives the waves. It is a different voice from
  // the main one, which is placed and sent on.
  EXPECT_NE(submix_->GetSourceVoice(), submix_->MainVoice());
  // Its matrix starts as the plain 2D one.
  EXPECT_EQ(submix_->OutputMatrix(), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));

  const Ref<OutputWave> second = FileWave(MonoWav("two.wav", 1.0, 22050));
  // The flag `true` lets the wave join without rerouting it, so its custom output mark stays off.
  // The submix already has its two voices and makes no more.
  ASSERT_TRUE(submix_->AddWave(second.Get(), true));
  EXPECT_FALSE(second->Has(OutputWave::kCustomOutput)) << "routing kept";
  EXPECT_EQ(CallsStartingWith("device.CreateSubmixVoice").size(), 2u);
}

TEST_F(SubmixTest, TheLastWaveLeavingReleasesTheVoicesAndTheNextOneMakesThemAgain) {
  submix_->AddWave(wave_.Get(), false);
  const Ref<OutputWave> stranger = FileWave(MonoWav("two.wav", 1.0, 22050));
  // The result does not tell whether the wave was a member: it is true here for a stranger and
  // false further down for a former member, once the voices are gone.
  EXPECT_TRUE(submix_->RemoveWave(stranger.Get(), false));
  EXPECT_EQ(submix_->GetWaveCount(), 1) << "a wave that never joined frees nobody's place";
  ASSERT_NE(submix_->MainVoice(), nullptr);

  EXPECT_TRUE(submix_->RemoveWave(wave_.Get(), false));
  EXPECT_EQ(submix_->GetWaveCount(), 0);
  EXPECT_EQ(submix_->MainVoice(), nullptr);
  EXPECT_EQ(submix_->GetSourceVoice(), nullptr);
  EXPECT_FALSE(wave_->Has(OutputWave::kCustomOutput));
  EXPECT_TRUE(wave_->IsStopped());
  EXPECT_FALSE(submix_->RemoveWave(wave_.Get(), false)) << "no voices";
  // Shut down before the log is read. By then the log must hold exactly two calls on the submix's
  // voices, one DestroyVoice for each.
  Sound::Internal::GetSourceVoiceCache().Shutdown();
  EXPECT_EQ(CallsStartingWith("submix").size(), 2u);
  EXPECT_EQ(CallsStartingWith("submix2.DestroyVoice").size(), 1u);
  EXPECT_EQ(CallsStartingWith("submix1.DestroyVoice").size(), 1u);

  ASSERT_TRUE(submix_->AddWave(wave_.Get(), false));
  // Two voices from the first round and two new ones: released voices are not taken up again.
  EXPECT_EQ(CallsStartingWith("device.CreateSubmixVoice").size(), 4u);
}

TEST_F(SubmixTest, ARefusedVoiceIsReportedWithTheDevicesCodeAndTheWaveStaysOut) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  // The device now refuses to create a submix voice, so AddWave must fail before it changes the
  // wave's routing or the count.
  device_->refuseSubmix = true;
  EXPECT_FALSE(submix_->AddWave(wave_.Get(), false));
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF,
                           "Sound: Error: Error: CreateSubmixVoice failed with error: 88960001"));
  EXPECT_EQ(submix_->GetWaveCount(), 0);
  EXPECT_FALSE(wave_->Has(OutputWave::kCustomOutput));
  // Without voices there is nothing to place, and the neutral pitch ratio 1 comes back.
  EXPECT_FLOAT_EQ(submix_->Calculate3D(At(Vector3(0, 0, 9))), 1.0f);
}

TEST_F(SubmixTest, WithoutADeviceNoVoiceIsMadeAndNothingIsCalculated) {
  // The setup gets a profile path and no device is attached, so submixes can be created but can
  // never make a voice.
  const Ref<OutputSoundSystem> plain = new OutputSoundSystem([&] {
    Sound::OutputSoundSystemSetup setup;
    setup.profilePath = [this] { return profile_; };
    return setup;
  }());
  const Ref<AbstractSubmix> submix = plain->CreateSubmix(2, 44100);
  ASSERT_FALSE(submix.IsNull());
  EXPECT_FALSE(submix->AddWave(wave_.Get(), false));
  // The source comes closer at 200 m/s, which would raise the pitch if it were calculated. The
  // ratio 1 shows that it was not.
  EXPECT_FLOAT_EQ(submix->Calculate3D(At(Vector3(0, 0, 9), Vector3(0, 0, -200))), 1.0f);
  // Channel counts of 0 and 9 are refused when the submix is created, with null as the answer.
  EXPECT_EQ(plain->CreateSubmix(0, 44100), nullptr);
  EXPECT_EQ(plain->CreateSubmix(9, 44100), nullptr);
}

TEST_F(SubmixTest, ASecondCalculationWithinFiftyMillisecondsChangesNothing) {
  submix_->AddWave(wave_.Get(), false);
  Later();
  submix_->Calculate3D(At(Vector3(0, 0, 9)));
  const size_t calls = Calls().size();
  // Only 10 ms after the last calculation: the approaching source must neither change the ratio
  // nor cause a single device call.
  Later(10);
  EXPECT_FLOAT_EQ(submix_->Calculate3D(At(Vector3(0, 0, 9), Vector3(0, 0, -200))), 1.0f);
  EXPECT_EQ(Calls().size(), calls);
  // 10 + 40 ms make exactly 50 since the calculation that counted, so the limit itself is enough.
  // The skipped call did not restart the wait.
  Later(40);
  EXPECT_GT(submix_->Calculate3D(At(Vector3(0, 0, 9), Vector3(0, 0, -200))), 1.0f);
}

TEST_F(SubmixTest, TheDopplerRatioIsKeptWithinHalfAndTwice) {
  submix_->AddWave(wave_.Get(), false);
  // The source stands at z = 9 with the listener at the origin, so moving closer means a negative
  // z velocity, hence the minus sign in the call. The speed of sound behind these numbers is
  // 343.21 m/s: 228.80667 is two thirds of it and would give 3, which is held at 2.
  struct Case {
    float speedTowardsListener;
    float ratio;
  };
  // c / (c - v) = 3 at v = 2c/3; 0.3 at v = -c (1/0.3 - 1).
  const Case cases[] = {{228.80667f, 2.0f}, {-800.82336f, 0.5f}, {0.0f, 1.0f}};
  for (const Case& c : cases) {
    // Each case needs its own step of the clock, or the 50 ms rule would skip the calculation.
    Later();
    EXPECT_NEAR(submix_->Calculate3D(At(Vector3(0, 0, 9), Vector3(0, 0, -c.speedTowardsListener))),
                c.ratio, 1e-4f)
        << c.speedTowardsListener;
  }
}

TEST_F(SubmixTest, ThePlacementsOutputKindChoosesTheVoiceTheMainVoiceIsSentTo) {
  submix_->AddWave(wave_.Get(), false);
  Later();
  submix_->Calculate3D(At(Vector3(0, 0, 9)));
  submix_->SetOutputKind(2);
  Later();
  submix_->Calculate3D(At(Vector3(0, 0, 9)));
  Later();
  // The output kind is the same as before, so the voice is not sent anew: four calculations in
  // this test leave three SetOutputVoices calls.
  submix_->Calculate3D(At(Vector3(0, 0, 9)));
  submix_->SetOutputKind(0);
  SubmixPlacement flat = Flat();
  // Kind 0 alone would choose the attenuated voice. The flag in the placement turns that into the
  // plain 3D one.
  flat.plain3DVoice = true;
  Later();
  submix_->Calculate3D(flat);
  EXPECT_EQ(CallsStartingWith("submix1.SetOutputVoices"),
            (std::vector<std::string>{"submix1.SetOutputVoices attenuated 128",
                                      "submix1.SetOutputVoices weapons 128",
                                      "submix1.SetOutputVoices plain 128"}));
  EXPECT_EQ(CallsStartingWith("submix1.SetFilterParameters").back(),
            "submix1.SetFilterParameters 0 1.0000 1.000 0");

  struct Case {
    int32_t kind;
    Sound::VoiceKind voice;
  };
  // The last row is a kind outside the known ones; it falls back to the same voice as kind 0.
  const Case cases[] = {{1, Sound::VoiceCustomFilter},
                        {2, Sound::VoiceWeapons},
                        {3, Sound::VoiceWeaponsNoAtt},
                        {0, Sound::Voice3DWithAtt},
                        {7, Sound::Voice3DWithAtt}};
  for (const Case& c : cases) EXPECT_EQ(Sound::OutputKindToVoiceKind(c.kind), c.voice) << c.kind;
}

TEST_F(SubmixTest, GoingFrom3DTo2DFadesTheMatrixToThe2DOneOverASecondOfGameTime) {
  submix_->AddWave(wave_.Get(), false);
  Later();
  // Far to the right: the stereo pair leans right.
  submix_->Calculate3D(At(Vector3(30, 0, 0)));
  const std::vector<float> placed = submix_->OutputMatrix();
  const std::vector<float> flat{1.0f, 0.0f, 0.0f, 1.0f};
  // If the placed matrix were already the flat one, the fade below would have nothing to show.
  ASSERT_NE(placed, flat);

  // Two clocks take part: the fade is measured in game time, while the sound clock must still pass
  // 50 ms for each calculation to happen at all.
  GlobalGameTime = Time(100000);
  Later();
  submix_->Calculate3D(Flat());
  for (size_t i = 0; i < flat.size(); ++i)
    EXPECT_NEAR(submix_->OutputMatrix()[i], placed[i], 1e-6f) << "the fade starts where it is";
  // 500 of the 1000 ms have passed, so each value lies halfway between the placed and the flat
  // matrix.
  GlobalGameTime = Time(100500);
  Later();
  submix_->Calculate3D(Flat());
  for (size_t i = 0; i < flat.size(); ++i)
    EXPECT_NEAR(submix_->OutputMatrix()[i], 0.5f * (placed[i] + flat[i]), 1e-4f) << i;
  GlobalGameTime = Time(101000);
  Later();
  submix_->Calculate3D(Flat());
  // After the full second the result is the 2D matrix itself, compared without a tolerance.
  EXPECT_EQ(submix_->OutputMatrix(), flat);
}

TEST_F(SubmixTest, OnlyTheExactNameGivesTheStereoEffectWhichTheMainVoiceGetsOnItsNextPlacement) {
  // The name is matched with its case, and a wrong or null name gives -1. The first effect
  // accepted gets the number 1, not 0.
  EXPECT_EQ(submix_->AddEffect("Stereo3D"), -1);
  EXPECT_EQ(submix_->AddEffect(nullptr), -1);
  EXPECT_EQ(submix_->AddEffect("stereo3d"), 1);
  submix_->AddWave(wave_.Get(), false);
  Later();
  submix_->Calculate3D(At(Vector3(0, 0, 9)));
  // Ten floats are 40 bytes, the size that appears in the recorded call.
  const float pars[10] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  EXPECT_EQ(submix_->SetEffectParameters(1, pars), 0);
  // There is no effect 2, yet the answer is 0 as well. That nothing was passed on shows only in
  // the log, which holds a single parameter call.
  EXPECT_EQ(submix_->SetEffectParameters(2, pars), 0);
  EXPECT_FALSE(submix_->EnableEffect(1, false));
  // Changes to an effect wait for the next placement, so the log is read only after another
  // calculation. The submix's effect 1 is index 0 on the voice, and the chain is set just once
  // over both placements.
  Later();
  submix_->Calculate3D(At(Vector3(0, 0, 9)));
  EXPECT_EQ(CallsStartingWith("submix1.SetEffectChain"),
            std::vector<std::string>{"submix1.SetEffectChain 2+"});
  EXPECT_EQ(CallsStartingWith("submix1.SetEffectParameters"),
            std::vector<std::string>{"submix1.SetEffectParameters 0 40 0"});
  EXPECT_EQ(CallsStartingWith("submix1.DisableEffect"),
            std::vector<std::string>{"submix1.DisableEffect 0 0"});

  // Once the voices go, the effect leaves the chain, and comes back with
  // the next voices.
  submix_->RemoveWave(wave_.Get(), false);
  EXPECT_EQ(submix_->Chain().Size(), 0);
  submix_->AddWave(wave_.Get(), false);
  EXPECT_EQ(submix_->Chain().Size(), 1);
}

TEST_F(SubmixTest, TheConesAnglesAndVolumesAreClamped) {
  struct Case {
    float a, b, c, d;
    Sound::EmitterCone cone;
  };
  const float twoPi = OutputSubmix::kTwoPi;
  // Angles are held between 0 and 2 pi and volumes between 0 and 2. The outer angle is also never
  // below the inner one: in the second row 0.5 is raised to 1.
  const Case cases[] = {
      {-1.0f, 10.0f, 3.0f, -2.0f, {0.0f, twoPi, 2.0f, 0.0f}},
      {1.0f, 0.5f, 0.5f, 1.5f, {1.0f, 1.0f, 0.5f, 1.5f}},
      {8.0f, 9.0f, 1.0f, 1.0f, {twoPi, twoPi, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    submix_->SetCone(c.a, c.b, c.c, c.d);
    EXPECT_FLOAT_EQ(submix_->Cone().innerAngle, c.cone.innerAngle) << c.a;
    EXPECT_FLOAT_EQ(submix_->Cone().outerAngle, c.cone.outerAngle) << c.a;
    EXPECT_FLOAT_EQ(submix_->Cone().innerVolume, c.cone.innerVolume) << c.a;
    EXPECT_FLOAT_EQ(submix_->Cone().outerVolume, c.cone.outerVolume) << c.a;
  }
}

TEST_F(SubmixTest, TheSoundSystemGoingTakesTheVoicesOfItsSubmixesWithIt) {
  submix_->AddWave(wave_.Get(), false);
  ASSERT_NE(submix_->MainVoice(), nullptr);
  // Lets go of the system while the submix lives on through `submixRef_`. The calls below are
  // therefore still allowed, but without a system they find no voices and can make none.
  system_ = nullptr;
  EXPECT_EQ(submix_->MainVoice(), nullptr);
  EXPECT_FALSE(submix_->AddWave(wave_.Get(), false));
  EXPECT_EQ(submix_->AddEffect("stereo3d"), -1);
}

}  // namespace
