// The seeds of fuzz/voice/replayer_fuzz: for each of its codecs, packets a
// recorder made from a speech-like signal with the matching encoder, queued
// and played in turn. Written with VORN_WRITE_FUZZ_SEEDS=<folder>; each
// seed's packets decode to sound.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/fuzz_seed_writer.h"
#include "tests/voice/support/speech_signal.h"
#include "tests/voice/support/voice_test_doubles.h"
#include "voice/codecs/codec_factory.h"
#include "voice/von_recorder.h"
#include "voice/von_replayer.h"

namespace replayer_fuzz_seeds_test {

using voice_test::CaptureRing;
using voice_test::RecordingRing;

// Gives the recorder fixed answers and copies each packet it sends, because a span does not own
// its bytes. Announcements are dropped, so they never reach a seed.
class CollectingLink final : public VoNRecorderLink {
 public:
  uint32_t MaxMessageSize() const override { return 1438; }
  uint8_t ModeByte() const override { return 0x80; }
  bool Transmit() const override { return true; }
  bool VoiceActivation() const override { return false; }
  void SendPacket(std::span<const uint8_t> packet) override { packets.emplace_back(packet.begin(), packet.end()); }
  void SendAnnouncement(std::span<const uint8_t>) override {}
  std::vector<std::vector<uint8_t>> packets;
};

struct SeedCodec {
  uint8_t index;  // the target's codec choice
  const char* name;
  int32_t rate;
  int32_t frameSamples;
  // The decoder is built from these bytes, the encoder from the name, rate and frame size above,
  // so both must describe the same codec. Bytes two and three are the rate, low byte first: 0x40,
  // 0x1F is 0x1F40, or 8000.
  std::vector<uint8_t> descriptor;
};

TEST(ReplayerFuzzSeeds, EachCodecsRecordedPacketsDecodeToSound) {
  const std::vector<SeedCodec> codecs{{0, "PCM", 8000, 0, {1, 0x40, 0x1F, 100, 0}},
                                      {1, "Speex", 8000, 0, {4, 0x40, 0x1F}},
                                      {2, "Speex", 16000, 0, {4, 0x80, 0x3E}},
                                      {3, "Speex", 32000, 0, {4, 0x00, 0x7D}},
                                      {4, "OpenLPC", 8000, 250, {2, 0x40, 0x1F, 250, 0, 40}}};
  std::vector<std::vector<uint8_t>> seeds;
  for (const SeedCodec& codec : codecs) {
    VoNCodecInfo info;
    std::strcpy(info.name, codec.name);
    info.family = codec.index == 0 ? 1 : 3;
    info.sampleRate = codec.rate;
    info.frameSamples = codec.frameSamples;
    CollectingLink link;
    Ref<VoNRecorder> recorder(new VoNRecorder(link, 9, CreateEncoder(info), 0.03f));
    Ref<CaptureRing> ring(new CaptureRing);
    // Half a second of signal, which is 4000 samples at 8000 Hz and 16000 at 32000 Hz.
    ring->samples = voice_test::SpeechLikeSignal(codec.rate, codec.rate / 2);
    const auto samples = static_cast<uint32_t>(ring->samples.size());
    recorder->ProcessCapture(*ring, 0, 0, samples);
    ring->Pause();
    recorder->ProcessCapture(*ring, 0, 0, 0);
    ASSERT_FALSE(link.packets.empty()) << codec.name << codec.rate;

    std::vector<uint8_t> seed{codec.index};
    Ref<VoNReplayer> replayer(new VoNReplayer(9, CreateDecoder(codec.descriptor.size(), codec.descriptor.data())));
    Ref<RecordingRing> played(new RecordingRing);
    for (const std::vector<uint8_t>& packet : link.packets) {
      // A packet step is two zero bytes, the packet's size with the low byte first, then the
      // packet itself. A size of 300 is written as 0x2C, 0x01.
      seed.push_back(0);
      seed.push_back(0);
      seed.push_back(static_cast<uint8_t>(packet.size()));
      seed.push_back(static_cast<uint8_t>(packet.size() >> 8));
      seed.insert(seed.end(), packet.begin(), packet.end());
      // A play step is a 1, then 0x0640 (1600) and 0x0FA0 (4000), low byte first. They repeat the
      // arguments of the Fill call below, so change both together.
      seed.insert(seed.end(), {1, 0x40, 0x06, 0xA0, 0x0F});
      ASSERT_TRUE(replayer->AddPacket(packet));
      replayer->Fill(*played, 0, 1600, 4000);
    }
    double energy = 0.0;
    // One nonzero sample is enough to pass; only complete silence fails.
    for (const int16_t sample : played->played) energy += std::abs(sample);
    EXPECT_GT(energy, 0.0) << codec.name << codec.rate;
    seeds.push_back(std::move(seed));
  }
  // A failed ASSERT above leaves the test before this call, so no codec's seeds are written then.
  // A silent codec only fails its EXPECT and still gets here.
  vorn::test::WriteFuzzSeedsOnRequest("replayer_fuzz", seeds);
}

}  // namespace replayer_fuzz_seeds_test
