// Effect chains sent to a recording voice, and the three effects run on the
// recording device's processing thread.

#include "sound/effects/effect_chain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sound/effects/effect_processors.h"
#include "sound/effects/parameter_triple_buffer.h"
#include "tests/sound/support/recording_output_device.h"

namespace {

using Sound::CustomEffectNoPars;
using Sound::EffectChain;
using Sound::GaussianNoisePars;
using Sound::GaussianNoiseProcessor;
using Sound::Stereo3D;
using Sound::Stereo3DEffectPars;
using sound_test::RecordingOutputDevice;
using sound_test::RecordingOutputVoice;

// Passes pars_ to the processor's constructor, so the processor has a parameter block from the
// moment it exists. QuantiserEffect below has no parameters to pass.
class NoiseEffect final : public Sound::CustomEffect<GaussianNoisePars> {
 public:
  std::shared_ptr<Sound::EffectProcessorBase> CreateProcessor() override {
    return std::make_shared<GaussianNoiseProcessor>(pars_);
  }
};

class QuantiserEffect final : public CustomEffectNoPars {
 public:
  std::shared_ptr<Sound::EffectProcessorBase> CreateProcessor() override {
    return std::make_shared<Sound::Discretizer256Processor>();
  }
};

class EffectChainTest : public testing::Test {
 protected:
  EffectChainTest() : voice_(MakeVoice("voice", 2)) {}

  std::unique_ptr<RecordingOutputVoice> MakeVoice(const std::string& name, uint32_t channels) {
    // release() gives up ownership and the new unique_ptr takes it over at once. The static_cast
    // holds only because device_ makes recording voices; with another device behind it the cast
    // would be undefined behaviour.
    auto voice = std::unique_ptr<RecordingOutputVoice>(
        static_cast<RecordingOutputVoice*>(device_.MakeVoice(name).release()));
    voice->inputChannels = channels;
    // At 1000 Hz one frame lasts a millisecond, so the stereo effect's tenth of a second is 100
    // frames and the ramp can be worked out by hand.
    voice->sampleRate = 1000;
    return voice;
  }
  std::vector<std::string> Calls() const { return device_.Log()->Calls(); }

  // Must stay declared before voice_: members are initialised in this order and voice_ is made by
  // calling device_. It also means the voice is destroyed before the device.
  RecordingOutputDevice device_;
  std::unique_ptr<RecordingOutputVoice> voice_;
};

TEST_F(EffectChainTest, TheChainGoesToTheVoiceOnlyAfterAStructuralChange) {
  EffectChain chain;
  // A refused null takes up no slot, which is why the next effect added still gets index 0.
  EXPECT_EQ(chain.Add(nullptr), -1);
  const Ref<Stereo3D> stereo = new Stereo3D();
  EXPECT_EQ(chain.AddEnabled(stereo.Get(), true), 0);
  EXPECT_EQ(chain.Get(1), nullptr);
  chain.ApplyTo(voice_.get(), 2);
  chain.ApplyTo(voice_.get(), 2);
  // Two ApplyTo calls leave a single log entry, because the first one settles the change and the
  // second finds nothing new to send.
  EXPECT_EQ(Calls(), std::vector<std::string>{"voice.SetEffectChain 2+"});
  EXPECT_EQ(stereo->Index(), 0);
  EXPECT_TRUE(chain.IsApplied());
}

TEST_F(EffectChainTest, AChainWhoseLastEffectWasRemovedSendsNothingAndStaysChanged) {
  EffectChain chain;
  const Ref<Stereo3D> stereo = new Stereo3D();
  chain.AddEnabled(stereo.Get(), true);
  chain.ApplyTo(voice_.get(), 2);
  // Removal is a structural change too, but the chain is now empty. The one logged call is
  // therefore the one from before the removal, and the pending change is not cleared by the second
  // ApplyTo.
  chain.Remove(stereo.Get());
  chain.ApplyTo(voice_.get(), 2);
  EXPECT_EQ(Calls().size(), 1u);
  EXPECT_TRUE(chain.IsChanged());
}

TEST_F(EffectChainTest, ParameterAndEnableChangesWaitForTheAppliedChainAndGoOnce) {
  EffectChain chain;
  const Ref<Stereo3D> stereo = new Stereo3D();
  chain.AddEnabled(stereo.Get(), true);
  // Marked before the chain has reached the voice. The mark has to survive the early ApplyChanges,
  // since the parameters are expected in the log once the chain has been applied.
  stereo->MarkParametersChanged();
  chain.ApplyChanges(voice_.get(), 7);  // not applied yet: nothing
  EXPECT_TRUE(Calls().empty());
  chain.ApplyTo(voice_.get(), 2);
  stereo->SetEnabled(false);
  chain.ApplyChanges(voice_.get(), 7);
  chain.ApplyChanges(voice_.get(), 7);
  // The parameter entry carries effect index 0, 40 bytes (ten floats) and the 7 handed to
  // ApplyChanges. Parameters go out before the disable, and the repeated ApplyChanges adds no
  // third or fourth entry because the first one used up both marks.
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"voice.SetEffectChain 2+", "voice.SetEffectParameters 0 40 7",
                                      "voice.DisableEffect 0 7"}));
}

TEST_F(EffectChainTest, TheStereoEffectOfAChainIsGoneOnceRemovedAndIgnoresLaterCalls) {
  EffectChain chain;
  const Ref<Sound::Stereo3DEffect> effect = new Sound::Stereo3DEffect(chain);
  effect->Create();
  EXPECT_EQ(effect->Index(), 0);
  EXPECT_EQ(chain.Size(), 1);
  effect->Remove();
  // Ten floats are three vectors of three and a gain. The count given to this SetParameters is in
  // floats, whereas the processor's SetParameters in the next test takes bytes.
  const float values[10] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  effect->SetParameters(values, 10);
  effect->Enable(false);
  EXPECT_EQ(chain.Size(), 0);
  EXPECT_EQ(effect->Index(), -1);
}

TEST_F(EffectChainTest, AParameterBlockOfAnotherSizeIsRefused) {
  Sound::Stereo3DProcessor processor{Stereo3DEffectPars{}};
  // Eleven floats, so that even the 44-byte call has a full 44 bytes behind its pointer. Accepted
  // is exactly 40, which is 10 x 4; one float more or less is refused.
  const float block[11] = {};
  EXPECT_FALSE(processor.SetParameters(block, 44));
  EXPECT_FALSE(processor.SetParameters(block, 36));
  EXPECT_TRUE(processor.SetParameters(block, 40));
}

// The stereo balance on a voice of the chain, parameters handed over from
// this thread to the processing one.
class Stereo3DTest : public EffectChainTest {
 protected:
  // Runs after chain_ and stereo_ have been initialised, so the effect is in the chain before a
  // test can call Apply.
  Stereo3DTest() { chain_.AddEnabled(stereo_.Get(), true); }
  // Sends the chain first and then the parameters, as ApplyChanges does nothing for a chain that
  // has not been applied. With a null pars nothing is marked, so the effect runs without a block
  // from here.
  void Apply(RecordingOutputVoice& voice, const Stereo3DEffectPars* pars) {
    chain_.ApplyTo(&voice, voice.inputChannels);
    if (pars != nullptr) {
      stereo_->Parameters() = *pars;
      stereo_->MarkParametersChanged();
    }
    chain_.ApplyChanges(&voice, 0);
  }
  // P x Q along V, at 0 dB: s = 1.
  static Stereo3DEffectPars FullyLeft() {
    // P x Q is (1,0,0) x (0,1,0) = (0,0,1), the same direction as V. V is five long and s still
    // comes out as 1. The gains then head for 1 + s = 2 on the left and 1 - s = 0 on the right.
    Stereo3DEffectPars pars;
    pars.p = Vector3(1.0f, 0.0f, 0.0f);
    pars.q = Vector3(0.0f, 1.0f, 0.0f);
    pars.v = Vector3(0.0f, 0.0f, 5.0f);
    return pars;
  }

  EffectChain chain_;
  Ref<Stereo3D> stereo_ = new Stereo3D();
};

TEST_F(Stereo3DTest, TheDefaultBlockIsNeutralAndItsQIsSet) {
  // With V at zero its projection on P x Q is zero as well, so neither side is favoured, and 0 dB
  // leaves the level alone.
  const Stereo3DEffectPars pars = Stereo3D::DefaultParameters();
  EXPECT_EQ(pars.p, Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(pars.q, Vector3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(pars.v, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(pars.gainDb, 0.0f);
}

TEST_F(Stereo3DTest, BeforeItsFirstParametersAndOnAMonoVoiceTheSamplesStayAsTheyAre) {
  Apply(*voice_, nullptr);
  // Two interleaved frames with different left and right values, so a swap or a gain on either
  // side would show in the exact comparison.
  std::vector<float> stereo{0.5f, -0.5f, 0.25f, 0.75f};
  voice_->ProcessEffects(stereo);
  EXPECT_EQ(stereo, (std::vector<float>{0.5f, -0.5f, 0.25f, 0.75f}));

  const std::unique_ptr<RecordingOutputVoice> mono = MakeVoice("mono", 1);
  const Stereo3DEffectPars pars = FullyLeft();
  Apply(*mono, &pars);
  std::vector<float> samples{0.5f, -0.5f, 0.25f};
  mono->ProcessEffects(samples);
  EXPECT_EQ(samples, (std::vector<float>{0.5f, -0.5f, 0.25f}));
}

TEST_F(Stereo3DTest, AFullBalanceMovesLeftTowardsTwoAndRightTowardsZeroOverATenthOfASecond) {
  const Stereo3DEffectPars pars = FullyLeft();
  Apply(*voice_, &pars);
  // Slot 0 holds the chain's only effect, a Stereo3D, which is what makes this downcast valid.
  auto* const processor = static_cast<Sound::Stereo3DProcessor*>(voice_->Effect(0));
  // 25 frames at 1000 Hz: a quarter of the way each buffer, from 0.
  std::vector<float> samples(50, 1.0f);
  voice_->ProcessEffects(samples);
  // 25 of 100 frames is a quarter of the way from 0 to 2, hence 0.5. The right gain starts at 0
  // and has 0 as its target, so it does not move.
  EXPECT_FLOAT_EQ(processor->CurrentLeft(), 0.5f);
  EXPECT_FLOAT_EQ(processor->CurrentRight(), 0.0f);
  EXPECT_FLOAT_EQ(samples[0], 0.5f);
  EXPECT_FLOAT_EQ(samples[1], 0.0f);
  for (int i = 0; i < 40; ++i) {
    // Processing is in place, so the buffer is refilled with ones on each round; otherwise the
    // gains of earlier rounds would multiply up. After 41 buffers in all, a quarter of the
    // remaining way each time leaves 2 x 0.75^41, about 0.000015, well inside the tolerance.
    std::fill(samples.begin(), samples.end(), 1.0f);
    voice_->ProcessEffects(samples);
  }
  EXPECT_NEAR(samples[0], 2.0f, 1e-3f);
  EXPECT_NEAR(samples[1], 0.0f, 1e-3f);
}

TEST_F(Stereo3DTest, ADisabledEffectAndASilentBufferFollowTheBaseRules) {
  const Stereo3DEffectPars pars = FullyLeft();
  Apply(*voice_, &pars);
  std::vector<float> samples{1.0f, 1.0f};
  // The buffer holds ones although it is flagged silent. The zeros that come out show that the
  // flag decides, not the contents.
  voice_->ProcessEffects(samples, Sound::EffectBufferFlags::kSilent);
  EXPECT_EQ(samples, (std::vector<float>{0.0f, 0.0f}));
  // Switching off on the effect alone does not touch the voice; the ApplyChanges that follows
  // carries it over. A disabled effect then passes the samples through, unlike the silent case
  // above.
  stereo_->SetEnabled(false);
  chain_.ApplyChanges(voice_.get(), 0);
  samples = {1.0f, 1.0f};
  voice_->ProcessEffects(samples);
  EXPECT_EQ(samples, (std::vector<float>{1.0f, 1.0f}));
}

TEST(Discretizer256Test, MagnitudesRoundToMultiplesOfOne256thUpTo127) {
  struct Case {
    float in;
    float out;
  };
  // The values fit a scale of 128 rounded to nearest, capped at 127 and divided by 256. So 0.5
  // gives 64 and comes out as 0.25, 0.004 gives 0.512 and rounds to 1, 0.0039 gives 0.4992 and
  // rounds to 0, and 1.0 gives 128, capped to 127. Output is thus about half the input.
  const Case cases[] = {
      {1.0f, 127.0f / 256.0f}, {-0.004f, -1.0f / 256.0f}, {0.0f, 0.0f},
      {0.5f, 64.0f / 256.0f},  {-3.0f, -127.0f / 256.0f}, {0.0039f, 0.0f},
  };
  Sound::Discretizer256Processor processor;
  processor.LockForProcess(8000, 1);
  for (const Case& c : cases) {
    float sample = c.in;
    processor.Process(&sample, 1, true, Sound::EffectBufferFlags::kValid);
    EXPECT_FLOAT_EQ(sample, c.out) << c.in;
  }
}

TEST(GaussianNoiseTest, TheTableIsBellShapedWithinAboutOne) {
  const auto& table = GaussianNoiseProcessor::NoiseTable();
  double sum = 0.0;
  int nearZero = 0;
  for (const float value : table) {
    EXPECT_LE(std::fabs(value), 1.01f);
    sum += value;
    if (std::fabs(value) < 0.5f) ++nearZero;
  }
  EXPECT_NEAR(sum / table.size(), 0.0, 0.02);
  // A sum of three uniforms holds three quarters of its mass within half
  // its half-width; a uniform would hold half.
  EXPECT_GT(nearZero, static_cast<int>(table.size() * 0.7));
}

TEST(GaussianNoiseTest, QualityOnePassesTheSignalAndZeroLeavesOnlyNoise) {
  struct Case {
    float quality;
    float signalGain;
    float noiseGain;
  };
  // The noise gains fit 0.02 + 0.4 x (1 - quality)^2: at 0.4 that is 0.02 + 0.4 x 0.36 = 0.164.
  // The signal gain of 0.5 at the same quality shows that it is not simply the quality.
  const Case cases[] = {{1.0f, 1.0f, 0.02f}, {0.0f, 0.0f, 0.42f}, {0.4f, 0.5f, 0.164f}};
  const auto& table = GaussianNoiseProcessor::NoiseTable();
  for (const Case& c : cases) {
    GaussianNoiseProcessor processor(GaussianNoisePars{c.quality});
    processor.LockForProcess(8000, 2);
    // Eight samples are four stereo frames, which use table entries 0 to 7. The one-frame buffer
    // below must then go on with entries 8 and 9, since each sample, not each frame, takes the
    // next entry.
    std::vector<float> samples(8, 0.5f);
    processor.Process(samples.data(), 4, true, Sound::EffectBufferFlags::kValid);
    // The running index goes on in the next buffer.
    std::vector<float> more(2, 0.5f);
    processor.Process(more.data(), 1, true, Sound::EffectBufferFlags::kValid);
    samples.insert(samples.end(), more.begin(), more.end());
    for (size_t i = 0; i < samples.size(); ++i)
      EXPECT_NEAR(samples[i], c.noiseGain * table[i] + c.signalGain * 0.5f, 1e-5f)
          << c.quality << " " << i;
  }
}

TEST_F(EffectChainTest, TheQuantiserAndNoiseRunInChainOrderOnTheVoice) {
  EffectChain chain;
  const Ref<QuantiserEffect> quantiser = new QuantiserEffect();
  const Ref<NoiseEffect> noise = new NoiseEffect();
  chain.AddEnabled(quantiser.Get(), true);
  chain.AddEnabled(noise.Get(), true);
  const std::unique_ptr<RecordingOutputVoice> voice = MakeVoice("radio", 1);
  chain.ApplyTo(voice.get(), 1);
  // At quality 1 the signal gain is 1, so the quantiser's 127/256 arrives whole with 0.02 of the
  // first table entry on top. In the reverse order the noise would have been rounded to a multiple
  // of 1/256 as well.
  noise->Parameters().quality = 1.0f;
  noise->MarkParametersChanged();
  chain.ApplyChanges(voice.get(), 0);
  std::vector<float> samples{1.0f};
  voice->ProcessEffects(samples);
  EXPECT_NEAR(samples[0], 127.0f / 256.0f + 0.02f * GaussianNoiseProcessor::NoiseTable()[0], 1e-6f);
}

}  // namespace

namespace {

// A writer and a reader on two threads: every block the reader takes is
// whole (all ten values from one write) and never older than the last.
TEST(ParameterTripleBufferTest, TheReaderTakesWholeBlocksInOrderWhileTheWriterGoesOn) {
  Sound::ParameterTripleBuffer<40> blocks;
  const float initial[10] = {};
  blocks.Reset(initial, sizeof initial);
  constexpr int kWrites = 20000;
  std::atomic<bool> done{false};
  // Each block repeats its write number ten times, so a block mixed from two writes shows unequal
  // values. Numbers up to 20000 are exact in a float, which keeps the equality and order checks
  // precise.
  std::thread writer([&] {
    for (int i = 1; i <= kWrites; ++i) {
      float block[10];
      std::fill(std::begin(block), std::end(block), static_cast<float>(i));
      blocks.Write(block, sizeof block);
    }
    done.store(true);
  });
  float last = 0.0f;
  bool whole = true;
  bool ordered = true;
  const auto check = [&] {
    float block[10];
    std::memcpy(block, blocks.Front(), sizeof block);
    for (const float value : block) whole = whole && value == block[0];
    ordered = ordered && block[0] >= last;
    last = block[0];
  };
  while (!done.load()) {
    if (blocks.Take()) check();
  }
  writer.join();
  // The writer can finish its last block and set done between the reader's last Take and its look
  // at done. Without this Take after the join, that block could be missed.
  if (blocks.Take()) check();
  EXPECT_TRUE(whole);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(last, static_cast<float>(kWrites)) << "the last write is taken";
}

}  // namespace
