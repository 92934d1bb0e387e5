// The seed inputs of the voice fuzz targets, made by the project's own
// writers and checked to read as the targets read them; written out with
// VORN_WRITE_FUZZ_SEEDS=<folder>.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "banks/streams/file_buffer.h"
#include "tests/support/fuzz_seed_writer.h"
#include "tests/voice/support/sound_writer.h"
#include "tests/voice/support/speech_signal.h"
#include "tests/voice/support/voice_test_players.h"
#include "voice/codecs/lpc_codec.h"
#include "voice/streams/open_wave_stream.h"
#include "voice/wire/voice_wire.h"

namespace {

// One record of voice_message_fuzz: control byte, 16-bit length, message.
void AppendRecord(std::vector<uint8_t>& input, uint8_t control, const std::vector<uint8_t>& message) {
  input.push_back(control);
  // Low byte first, in 16 bits, so a message must stay below 65536 bytes.
  input.push_back(static_cast<uint8_t>(message.size()));
  input.push_back(static_cast<uint8_t>(message.size() >> 8));
  input.insert(input.end(), message.begin(), message.end());
}

std::vector<uint8_t> Announcement(uint32_t speaker) {
  std::vector<uint8_t> message(voice_wire::kMessageHeaderSize);
  // The last field is the body length and has to match the three bytes appended next.
  voice_wire::WriteMessageHeader(message.data(), {speaker, 1, 3});
  message.insert(message.end(), {4, 0x40, 0x1F});
  return message;
}

TEST(VoiceFuzzSeeds, MessagesAnnounceAndSpeakThroughTheRelay) {
  using voice_test::MakePacket;
  using voice_test::MakeVoiceData;
  // A seed is a run of records, one after another. This test builds the messages and checks their
  // framing; it does not send them through a router.
  std::vector<std::vector<uint8_t>> seeds(2);
  // Player 20 (index 0) speaks to 21 and 22 after naming them its members
  // (bits 5-7), to the server (bit 2).
  AppendRecord(seeds[0], 0x04 | 0x08 | 0x10 | 0x60, Announcement(20));
  // MakeVoiceData puts the two recipients behind the packet and ends the message with their count,
  // 2.
  AppendRecord(seeds[0], 0x04, MakeVoiceData(20, MakePacket(20), {{21, 0x40}, {22, 0}}));
  // A relayed copy straight to player 21's client.
  std::vector<uint8_t> copy = MakePacket(20);
  // The byte where MakeVoiceData has its recipient count; here it is zero and no table stands
  // before it. It has to be added before the header is written, because the length there includes
  // it.
  copy.push_back(0);
  std::vector<uint8_t> relayed(voice_wire::kMessageHeaderSize);
  voice_wire::WriteMessageHeader(relayed.data(), {2, 7, static_cast<uint16_t>(copy.size())});
  relayed.insert(relayed.end(), copy.begin(), copy.end());
  AppendRecord(seeds[1], 0x01, relayed);
  AppendRecord(seeds[1], 0x01 | 0x08, Announcement(22));
  for (const std::vector<uint8_t>& seed : seeds) {
    // Steps from record to record by the stored lengths. A 300-byte message has the length bytes
    // 0x2C and 0x01 and moves `at` by 303. The walk ends exactly at the seed's size only if the
    // lengths agree with what was appended.
    size_t at = 0;
    while (at + 3 <= seed.size()) at += 3 + (seed[at + 1] | seed[at + 2] << 8);
    EXPECT_EQ(at, seed.size());
  }
  vorn::test::WriteFuzzSeedsOnRequest("voice_message_fuzz", seeds);
}

TEST(VoiceFuzzSeeds, LpcFramesAreFramesOfTheEncoder) {
  std::vector<std::vector<uint8_t>> seeds;
  for (const int32_t bits : {32, 40, 80}) {
    const Ref<OpenLPCCodec> encoder(new OpenLPCCodec(16, 250, bits));
    std::vector<int16_t> signal = voice_test::SpeechLikeSignal(8000, 1000, 100.0f, 150.0f, 30000.0f);
    // Room for four frames of the largest size, as 1000 samples at 250 a frame make four.
    std::vector<uint8_t> frames(4 * encoder->GetMaxFrameBytes());
    // Encode takes both counts by reference: what is available on entry, what was used on return.
    // They are set anew for each bit size.
    uint32_t samples = 1000;
    uint32_t bytes = static_cast<uint32_t>(frames.size());
    // ASSERT ends the test here, so a failed encoding never gets written out as a seed.
    ASSERT_EQ(encoder->Encode(voice_test::RegionOver(signal), samples, frames.data(), bytes, 0, 1.0f), kVoNCodecOk);
    // 250 is 2 + 248 in the target's frame size field.
    std::vector<uint8_t> seed = {248, 0, static_cast<uint8_t>(bits), 0};
    // Takes the whole buffer and not just the `bytes` written; what the encoder left unused
    // follows as zeros.
    seed.insert(seed.end(), frames.begin(), frames.end());
    seeds.push_back(seed);
  }
  vorn::test::WriteFuzzSeedsOnRequest("lpc_decode_fuzz", seeds);
}

TEST(VoiceFuzzSeeds, SoundFilesOpenAsTheirKind) {
  std::vector<int16_t> tone = voice_test::SpeechLikeSignal(8000, 4000);
  const std::vector<uint8_t> pcm = voice_test::SampleBytes(tone);
  // The order matters: the index picks the parser below and becomes the first byte of the seed.
  // The delta-packed file simply carries the first 2000 PCM bytes as its packed data.
  const std::vector<std::vector<uint8_t>> files = {
      voice_test::WavFile(pcm, WaveFormat::Pcm16(1, 8000)),
      voice_test::WssFile(std::vector<uint8_t>(pcm.begin(), pcm.begin() + 2000), WaveFormat::Pcm16(1, 8000), 4),
      voice_test::OggFile(tone, 1, 8000),
  };
  std::vector<std::vector<uint8_t>> seeds;
  for (size_t kind = 0; kind < files.size(); ++kind) {
    // Filled through the concrete type first; `file` then takes over the pointer, so nothing is
    // deleted here.
    auto* buffer = new FileBufferMemory(files[kind].size());
    std::memcpy(buffer->GetWritableData(), files[kind].data(), files[kind].size());
    const Ref<IFileBuffer> file(buffer);
    // Any index above 1 goes to ParseOgg, so another kind of file needs its own branch here.
    const Ref<WaveStream> stream = kind == 0 ? ParseWav(file, "seed.wav") : kind == 1 ? ParseWss(file) : ParseOgg(file);
    // EXPECT lets the other kinds run after a failure, and the printed index tells which one did
    // not open.
    EXPECT_TRUE(stream) << kind;
    std::vector<uint8_t> seed = {static_cast<uint8_t>(kind), 0x10, 0};
    seed.insert(seed.end(), files[kind].begin(), files[kind].end());
    seeds.push_back(seed);
  }
  // A fourth seed with the Ogg bytes again, under the first byte 3. It is not parsed here, and it
  // relies on the Ogg file staying at index 2.
  std::vector<uint8_t> radio = {3, 0, 0};
  radio.insert(radio.end(), files[2].begin(), files[2].end());
  seeds.push_back(radio);
  vorn::test::WriteFuzzSeedsOnRequest("wave_stream_fuzz", seeds);
}

}  // namespace
