// The voice system's device over the recording output device: the player
// voices' submixes, a radio's effects and the speakers' sources.

#include "sound/system/output_voice_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sound/effects/effect_processors.h"
#include "tests/sound/support/recording_output_device.h"
#include "tests/sound/waves/wave_fixture.h"
#include "voice/player_voices.h"

namespace {

using sound_test::RecordingOutputDevice;
using sound_test::RecordingOutputVoice;

// The system owns the recording device once it is attached, so the fixture keeps only a borrowed
// pointer for reading the log. A test that wants a system without a device simply leaves out the
// Attach call.
class VoiceDeviceTest : public sound_test::WaveTest {
 protected:
  // Sets up what the voice system needs before it makes a voice: a device, a mastering voice for
  // the submixes to send to, and a stereo layout. The two-element coefficient vectors in the
  // distance test match that layout.
  void Attach() {
    auto device = std::make_unique<RecordingOutputDevice>();
    // The raw pointer has to be taken before the move below, which leaves the local unique_ptr
    // empty.
    device_ = device.get();
    system_->AttachDevice(std::move(device));
    system_->OutputVoices().mastering = device_->MakeVoice("mastering");
    system_->OutputVoices().masteringDetails.inputChannels = 2;
    system_->SetOutputSpeakerLayout(Sound::kSpeakersStereo);
  }
  // Keeps the order of the log, so back() on the result is the latest matching call. The search is
  // pinned to position 0, so a call that merely contains the prefix further along does not match.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : device_->Log()->Calls())
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }
  // The downcast is unchecked and holds only because the attached device is the recording one.
  RecordingOutputVoice* Voice(VoiceSubmix& submix) const {
    return static_cast<RecordingOutputVoice*>(Sound::OutputVoiceAudioDevice::VoiceOf(&submix));
  }

  // Null until Attach runs, and dangling once system_ is released, so a test that outlives the
  // system must take the log beforehand.
  RecordingOutputDevice* device_ = nullptr;
};

TEST_F(VoiceDeviceTest, WithoutAnOutputDeviceTheVoiceSystemFindsNone) {
  EXPECT_EQ(system_->Device(), nullptr);
  // A player voice can still be constructed with no device; it just has no output voice.
  const Ref<PlayerVoice2D> voice = new PlayerVoice2D(*system_);
  EXPECT_EQ(voice->GetOutputVoice(), nullptr);
}

TEST_F(VoiceDeviceTest, PlayerVoicesGetSubmixesSentToTheMasteringVoice) {
  Attach();
  ASSERT_NE(system_->Device(), nullptr);
  const Ref<PlayerVoice2D> plain = new PlayerVoice2D(*system_);
  const Ref<PlayerVoice3D> placed = new PlayerVoice3D(*system_, Vector3(0.0f, 0.0f, 5.0f));
  ASSERT_NE(plain->GetOutputVoice(), nullptr);
  // Submixes are logged in the order the voices were constructed. The two lines differ only in the
  // third number, 0 for the 2D voice and 8 for the 3D one; both go to the mastering voice.
  EXPECT_EQ(CallsStartingWith("device.CreateSubmixVoice"),
            (std::vector<std::string>{"device.CreateSubmixVoice 1 8000 0 0 mastering 0",
                                      "device.CreateSubmixVoice 1 8000 8 0 mastering 0"}));
}

TEST_F(VoiceDeviceTest, ARadioVoiceQuantisesAndAddsNoiseAtItsQuality) {
  Attach();
  const Ref<TransmitterVoice> radio = new TransmitterVoice(*system_, Vector3(0.0f, 0.0f, 5.0f));
  ASSERT_NE(radio->GetOutputVoice(), nullptr);
  RecordingOutputVoice* const voice = Voice(*radio->GetOutputVoice());
  EXPECT_EQ(CallsStartingWith("submix1.SetEffectChain"),
            std::vector<std::string>{"submix1.SetEffectChain 1+ 1+"});
  // One call for each effect in the chain, with the effect's index as the first number.
  EXPECT_EQ(CallsStartingWith("submix1.SetEffectParameters"),
            (std::vector<std::string>{"submix1.SetEffectParameters 0 4 0",
                                      "submix1.SetEffectParameters 1 4 0"}));
  // Asserted rather than expected, because the sample values below need both effects in place.
  ASSERT_EQ(voice->EffectCount(), 2u);
  // Before noise, 1.0 comes out as 127/256, about 0.496, and -0.004 as -1/256, about -0.0039.
  // ProcessEffects overwrites the vector in place.
  std::vector<float> samples{1.0f, -0.004f};
  voice->ProcessEffects(samples);
  const auto& noise = Sound::GaussianNoiseProcessor::NoiseTable();
  // The noise term stands outside the quantised value, so quantising has to run first; the other
  // way round the noise would be rounded too. A new processor starts at the first entry of the
  // table.
  EXPECT_NEAR(samples[0], 127.0f / 256.0f + 0.02f * noise[0], 1e-6f);
  EXPECT_NEAR(samples[1], -1.0f / 256.0f + 0.02f * noise[1], 1e-6f);
}

TEST_F(VoiceDeviceTest, ASpeakersSourceIsSentToEveryVoiceItIsHeardThrough) {
  Attach();
  const Ref<PlayerVoice2D> plain = new PlayerVoice2D(*system_);
  const Ref<PlayerVoice3D> placed = new PlayerVoice3D(*system_, Vector3(0.0f, 0.0f, 5.0f));
  VoNSampleFormat format;
  uint32_t error = 0;
  const std::unique_ptr<VoiceSourceVoice> source =
      system_->Device()->CreateSourceVoice(format, error);
  ASSERT_NE(source, nullptr);
  // A default-constructed format gives these numbers. The closing "none" shows the source is
  // created without a send list; its destinations come from SetOutputVoices afterwards.
  EXPECT_EQ(CallsStartingWith("device.CreateSourceVoice").back(),
            "device.CreateSourceVoice 1 1 8000 2 16 2.0 0 none");
  // The submixes are borrowed from the two player voices, whose references stay in scope for the
  // whole test.
  VoiceSubmix* const both[] = {plain->GetOutputVoice(), placed->GetOutputVoice()};
  EXPECT_TRUE(source->SetOutputVoices(both));
  EXPECT_EQ(CallsStartingWith("source1.SetOutputVoiceList"),
            std::vector<std::string>{"source1.SetOutputVoiceList submix1 submix2 0"});
}

TEST_F(VoiceDeviceTest, VoicesTheVoiceSystemStillHoldsGoWithTheDeviceAndAfterwardsDoNothing) {
  Attach();
  // The device dies with the system, so the test shares ownership of the log to read it
  // afterwards.
  const std::shared_ptr<sound_test::CallLog> log = device_->Log();
  std::unique_ptr<VoiceSubmix> submix =
      system_->Device()->CreateSubmix(1, 8000, VoiceSubmixKind::kTransmitter);
  uint32_t error = 0;
  std::unique_ptr<VoiceSourceVoice> source = system_->Device()->CreateSourceVoice({}, error);
  ASSERT_NE(submix, nullptr);
  ASSERT_NE(source, nullptr);
  // Released while submix and source are still held, so the teardown must destroy the underlying
  // voices without waiting for their wrappers.
  system_ = nullptr;
  const auto destroyed = [&] {
    const std::vector<std::string> calls = log->Calls();
    return std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
      // Matching full names leaves out other voices destroyed in the same teardown, such as the
      // mastering voice.
      return call == "submix1.DestroyVoice" || call == "source1.DestroyVoice";
    });
  };
  EXPECT_EQ(destroyed(), 2);
  // Counted after the teardown, so a further entry could come only from the calls and the two
  // resets below. A wrapper's destructor must not destroy its voice a second time.
  const size_t calls = log->Calls().size();
  EXPECT_FALSE(submix->SetVolume(0.5f));
  EXPECT_FALSE(source->Start());
  submix.reset();
  source.reset();
  EXPECT_EQ(log->Calls().size(), calls) << "nothing reaches the device that went";
}

TEST_F(VoiceDeviceTest, TheCoefficientsFollowTheVoiceDistanceCurveOver75Metres) {
  Attach();
  VoiceAudioDevice& device = *system_->Device();
  // Starting at -1 shows that the results were written: a call that left the vector alone could
  // not yield the exact zeros expected beyond 75 metres.
  std::vector<float> near(2, -1.0f);
  std::vector<float> far(2, -1.0f);
  std::vector<float> beyond(2, -1.0f);
  ASSERT_TRUE(device.Calculate3D(Vector3(0.0f, 0.0f, 0.75f), Vector3(), near));
  ASSERT_TRUE(device.Calculate3D(Vector3(0.0f, 0.0f, 7.5f), Vector3(), far));
  ASSERT_TRUE(device.Calculate3D(Vector3(0.0f, 0.0f, 80.0f), Vector3(), beyond));
  EXPECT_FLOAT_EQ(near[0], near[1]) << "straight ahead";
  // A tenth of the curve's reach is at a quarter of the gain near it.
  EXPECT_GT(near[0], far[0]);
  EXPECT_GT(far[0], 0.0f);
  EXPECT_EQ(beyond, (std::vector<float>{0.0f, 0.0f}));
  // The length of the vector is the number of coefficients asked for, and nine is refused with
  // false.
  std::vector<float> tooWide(9);
  EXPECT_FALSE(device.Calculate3D(Vector3(), Vector3(), tooWide));
}

}  // namespace
