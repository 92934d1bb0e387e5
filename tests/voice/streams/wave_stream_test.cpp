/*
 * Builds small WAV, WSS and Ogg sounds, opens them through the stream readers and checks the
 * format, bytes and messages that come back. The parser tests work on bytes held in memory, while
 * those that go through OpenWaveStream or SoundFileSeconds write real files to a temporary folder
 * or use remote names. Sample data comes from fixed formulas, so an expected result can be
 * computed again in the test instead of being stored. Where messages matter, the recorder of frame
 * functions is created before the call that may report. The installed radio opener is state shared
 * between tests, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "banks/streams/file_buffer.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/temp_dir.h"
#include "tests/voice/support/sound_writer.h"
#include "voice/streams/delta_tables.h"
#include "voice/streams/ogg_stream_buffer.h"
#include "voice/streams/open_wave_stream.h"
#include "voice/streams/radio_wave_opener.h"
#include "voice/streams/sound_file_length.h"
#include "voice/streams/wave_stream_plain.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using voice_test::SampleBytes;
using voice_test::Samples;
using voice_test::WavFile;
using voice_test::WavLayout;
using voice_test::WssFile;

// Copies the bytes into a new buffer owned by the returned reference, so the vector may be a
// temporary. The copy is skipped for an empty vector, whose data() may be null, which memcpy does
// not allow even for a size of 0.
Ref<IFileBuffer> InMemory(const std::vector<uint8_t>& bytes) {
  auto* buffer = new FileBufferMemory(bytes.size());
  if (!bytes.empty()) std::memcpy(buffer->GetWritableData(), bytes.data(), bytes.size());
  return Ref<IFileBuffer>(buffer);
}

// The i / 256 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256 is
// 1792 + 1, which is 1 after the cast. A read that is off by a whole 256 bytes therefore still
// shows.
std::vector<uint8_t> Counting(size_t bytes) {
  std::vector<uint8_t> data(bytes);
  for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return data;
}

// The result is cut to the count GetData returns, so a short read shows up as a smaller vector and
// not as trailing zeros.
std::vector<uint8_t> ReadAll(WaveStream& stream) {
  std::vector<uint8_t> out(static_cast<size_t>(stream.GetDataSize()));
  out.resize(static_cast<size_t>(stream.GetData(out.data(), 0, static_cast<int32_t>(out.size()))));
  return out;
}

struct WavCase {
  const char* what;
  WavLayout layout;
  bool opens;
  // Compared only when the file opens; rows that give no stream put 0 here.
  uint16_t bitsPerSample;
  const char* message;  // ErrF text expected, or null for none
};

class WavFiles : public testing::TestWithParam<WavCase> {};

// The message is checked before the early return, so it is tested for files that open and for
// files that do not. A row without a message demands that nothing at all went to ErrF.
TEST_P(WavFiles, OpenAsTheirFormatChunkSays) {
  const WavCase& c = GetParam();
  RecordingFrameFunctions recorded;
  const std::vector<uint8_t> data = Counting(400);
  WaveFormat format = WaveFormat::Pcm16(2, 22050);
  const Ref<WaveStream> stream = ParseWav(InMemory(WavFile(data, format, c.layout)), "sound\\test.wav");
  ASSERT_EQ(bool(stream), c.opens) << c.what;
  if (c.message != nullptr) {
    EXPECT_TRUE(recorded.Contains(Slot::ErrF, c.message)) << c.what;
  } else {
    EXPECT_TRUE(recorded.Texts(Slot::ErrF).empty()) << c.what;
  }
  if (!stream) return;
  EXPECT_EQ(stream->GetFormat().channels, 2) << c.what;
  EXPECT_EQ(stream->GetFormat().samplesPerSec, 22050u) << c.what;
  EXPECT_EQ(stream->GetFormat().bitsPerSample, c.bitsPerSample) << c.what;
  // Holds for the 20-byte chunk too: its extra bytes are reported but not carried into the
  // stream's format.
  EXPECT_EQ(stream->GetFormat().extraSize, 0) << c.what;
  EXPECT_EQ(ReadAll(*stream), data) << c.what;
}

// The first two layout values are the size of the fmt chunk and its format number. A chunk of 16
// bytes ends before the extra-size field and is still accepted for format 1. One of 20 bytes opens
// but leaves a message, so a message does not always mean failure.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WavFiles,
    testing::Values(WavCase{"a plain file", {}, true, 16, nullptr},
                    WavCase{"an old 16-byte chunk", {16, 1}, true, 16, nullptr},
                    WavCase{"an old chunk of another format", {16, 3}, false, 0, "Old fmt chunk in PCM wave file"},
                    WavCase{"a 20-byte chunk", {20, 1}, true, 16, "Extra data in fmt chunk (PCM wave)"},
                    WavCase{"a chunk too short", {12, 1}, false, 0, "Too short fmt chunk in PCM wave file"},
                    WavCase{"another format", {18, 3}, false, 0, "non-PCM format 3 in 'sound\\test.wav'"},
                    WavCase{"chunks around the format", {18, 1, true, true}, true, 16, nullptr}));

TEST(WavFiles, AFileCutShortOrWithoutItsHeaderGivesNoStreamAndNoMessage) {
  RecordingFrameFunctions recorded;
  const std::vector<uint8_t> whole = WavFile(Counting(100), WaveFormat::Pcm16(1, 8000));
  // 0 is an empty file, 11 is one byte short of the 12-byte RIFF header, and 20 ends right after
  // the first chunk's own 8-byte header.
  for (const size_t size : {size_t{0}, size_t{11}, size_t{20}, size_t{40}}) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(ParseWav(InMemory(cut), "cut.wav")) << size;
  }
  std::vector<uint8_t> noRiff = whole;
  noRiff[0] = 'X';
  EXPECT_FALSE(ParseWav(InMemory(noRiff), "x.wav"));
  EXPECT_TRUE(recorded.Texts(Slot::ErrF).empty());
}

TEST(WavFiles, DataClaimedBeyondTheFileIsReadAsFarAsTheFileGoes) {
  WavLayout layout;
  // The header now promises a million bytes more than the 64 that follow it. The size reported
  // must come from what the file holds, or callers would allocate and wait for data that does not
  // exist.
  layout.extraClaimedData = 1'000'000;
  const Ref<WaveStream> stream = ParseWav(InMemory(WavFile(Counting(64), WaveFormat::Pcm16(1, 8000), layout)), "long.wav");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->GetDataSize(), 64);
  EXPECT_EQ(ReadAll(*stream), Counting(64));
}

// Each byte holds two codes, and each code changes a running sum that starts at 0. Of the codes in
// 0x8F the first adds 64 and the second nothing, and both in 0x77 add nothing, so the sum stays at
// 64. Two bytes give four 16-bit samples, or 8 bytes.
TEST(DeltaFiles, TheFourBitByte0x8FDecodesTo64And64) {
  const Ref<WaveStream> stream = ParseWss(InMemory(WssFile({0x8F, 0x77}, WaveFormat::Pcm16(1, 22050), 4)));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->GetDataSize(), 8);
  EXPECT_EQ(Samples(ReadAll(*stream)), (std::vector<int16_t>{64, 64, 64, 64}));
}

struct EightBitRow {
  int8_t code;
  // Wider than a sample because code 127 steps by 32768, one more than int16_t can hold.
  int32_t delta;
};

class EightBitDeltas : public testing::TestWithParam<EightBitRow> {};

TEST_P(EightBitDeltas, StepByPowersOfTheBase) {
  EXPECT_EQ(EightBitDelta(GetParam().code), GetParam().delta);
  // Codes are symmetric around 0 except for -128, whose positive counterpart does not fit in
  // int8_t; it adds 0.
  if (GetParam().code != -128) {
    EXPECT_EQ(EightBitDelta(static_cast<int8_t>(-GetParam().code)), -GetParam().delta);
  }
}

// Apart from 0 and -128, the rows follow 2 to the power 15 * code / 127, rounded. For code 64 the
// exponent is about 7.559 and the power about 188.6, giving 189; for 127 it is exactly 15, giving
// 32768.
INSTANTIATE_TEST_SUITE_P(Rows, EightBitDeltas,
                         testing::Values(EightBitRow{0, 0}, EightBitRow{-128, 0}, EightBitRow{1, 1}, EightBitRow{5, 2},
                                         EightBitRow{16, 4}, EightBitRow{32, 14}, EightBitRow{64, 189},
                                         EightBitRow{96, 2590}, EightBitRow{120, 18474}, EightBitRow{126, 30192},
                                         EightBitRow{127, 32768}));

TEST(DeltaFiles, SamplesAreLimitedButTheSumIsNot) {
  // Four steps of +8192 reach 32768 (limited to 32767), two of -8192 come
  // back to 16384 from the unlimited sum.
  const Ref<WaveStream> stream = ParseWss(InMemory(WssFile({0xEE, 0xEE, 0x00}, WaveFormat::Pcm16(1, 22050), 4)));
  ASSERT_TRUE(stream);
  // The fifth sample tells the two apart: 32768 - 8192 is 24576, while continuing from the limited
  // 32767 would give 24575.
  EXPECT_EQ(Samples(ReadAll(*stream)), (std::vector<int16_t>{8192, 16384, 24576, 32767, 24576, 16384}));
}

// A delta-coded sample depends on every code before it, so a read from the middle must first have
// the sum up to that point. Each offset is read twice in a row, once after a jump and once as a
// continuation, and both are compared with one read of the whole stream.
TEST(DeltaFiles, AReadAnywhereMatchesTheReadFromTheStart) {
  std::vector<uint8_t> codes(20000);
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint8_t>((i * 37) ^ (i >> 3));
  for (const int32_t pack : {4, 8}) {
    const Ref<WaveStream> stream = ParseWss(InMemory(WssFile(codes, WaveFormat::Pcm16(1, 22050), pack)));
    ASSERT_TRUE(stream);
    const std::vector<uint8_t> all = ReadAll(*stream);
    // A code byte unpacks to 4 bytes with 4-bit codes and to 2 with 8-bit ones: 80000 and 40000
    // bytes here. The furthest read ends at 32000, inside both.
    ASSERT_EQ(all.size(), codes.size() * static_cast<size_t>(16 / pack));
    // The final 4 jumps back from 32000, where a sum kept from the previous read is of no use and
    // must not be applied.
    for (const int32_t offset : {0, 4, 4000, 12344, 30000, 4}) {
      std::vector<uint8_t> part(1000);
      ASSERT_EQ(stream->GetData(part.data(), offset, 1000), 1000) << pack << " at " << offset;
      EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin() + offset)) << pack << " at " << offset;
      // The next read in order continues from the cached sum.
      ASSERT_EQ(stream->GetData(part.data(), offset + 1000, 1000), 1000);
      EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin() + offset + 1000)) << pack << " after " << offset;
    }
  }
}

// Leaving out the header does not leave out the format: the rate still comes from the file, and
// the samples are taken as they are, without unpacking.
TEST(DeltaFiles, WithoutAHeaderTheFileIsPlainFromTheStart) {
  const std::vector<uint8_t> data = Counting(100);
  const Ref<WaveStream> stream = ParseWss(InMemory(WssFile(data, WaveFormat::Pcm16(1, 11025), 0, false)));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->GetFormat().samplesPerSec, 11025u);
  EXPECT_EQ(ReadAll(*stream), data);
  // Nothing after the header: no stream.
  EXPECT_FALSE(ParseWss(InMemory(WssFile({}, WaveFormat::Pcm16(1, 11025), 4))));
  // The file begins with the header's mark but ends after ten bytes. It gives no stream instead of
  // being taken for a plain file without a header.
  EXPECT_FALSE(ParseWss(InMemory({'W', 'S', 'S', '0', 4, 0, 0, 0, 1, 0})));
}

// The packing is not refused on opening; it is reported when data is read. The read still counts
// as complete and overwrites the 0xAA filling with zeros, so a caller gets silence and not
// leftover memory.
TEST(DeltaFiles, AnUnknownPackingZeroFillsAndReports) {
  RecordingFrameFunctions recorded;
  const Ref<WaveStream> stream = ParseWss(InMemory(WssFile({1, 2, 3, 4}, WaveFormat::Pcm16(1, 11025), 5)));
  ASSERT_TRUE(stream);
  std::vector<uint8_t> out(4, 0xAA);
  EXPECT_EQ(stream->GetData(out.data(), 0, 4), 4);
  EXPECT_EQ(out, std::vector<uint8_t>(4, 0));
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Invalid deltaPack value"));
}

// A stream of `size` bytes counting up.
Ref<WaveStream> PlainStream(size_t size) {
  // Packing 0 leaves the samples unpacked, so an offset into the stream is the same offset into
  // Counting's data.
  return ParseWss(InMemory(WssFile(Counting(size), WaveFormat::Pcm16(1, 8000), 0)));
}

TEST(ClippedAndLoopedReads, ALoopedReadWrapsToTheStart) {
  const Ref<WaveStream> stream = PlainStream(1000);
  const std::vector<uint8_t> data = Counting(1000);
  std::vector<uint8_t> out(700);
  // Offset 2500 in a 1000-byte stream is 500 after two full rounds. The read takes the 500 bytes
  // to the end, then 200 from the start.
  EXPECT_EQ(stream->GetDataLooped(out.data(), 2500, 700), 700);
  std::vector<uint8_t> expected(data.begin() + 500, data.end());
  expected.insert(expected.end(), data.begin(), data.begin() + 200);
  EXPECT_EQ(out, expected);
}

TEST(ClippedAndLoopedReads, AClippedReadZeroFillsBeforeAndAfterTheData) {
  const Ref<WaveStream> stream = PlainStream(150);
  std::vector<uint8_t> out(300, 0xAA);
  // The 300 bytes are 100 of silence before the data, 150 of data and 50 of silence after it. The
  // count covers the first two parts only, 250, so a result below the requested size marks the end
  // of the sound.
  EXPECT_EQ(stream->GetDataClipped(out.data(), -100, 300), 250);
  std::vector<uint8_t> expected(100, 0);
  const std::vector<uint8_t> data = Counting(150);
  expected.insert(expected.end(), data.begin(), data.end());
  expected.resize(300, 0);
  EXPECT_EQ(out, expected);

  std::fill(out.begin(), out.end(), 0xAA);
  // A read that lies wholly before the data returns its full size: that silence is still to be
  // played, unlike silence after the end.
  EXPECT_EQ(stream->GetDataClipped(out.data(), -500, 300), 300);
  EXPECT_EQ(out, std::vector<uint8_t>(300, 0));
}

TEST(ClippedAndLoopedReads, ANegativeSizeReadsNothing) {
  RecordingFrameFunctions recorded;
  const Ref<WaveStream> stream = PlainStream(150);
  uint8_t byte = 0;
  EXPECT_EQ(stream->GetDataClipped(&byte, 0, -1), 0);
  EXPECT_EQ(stream->GetDataLooped(&byte, 0, -1), 0);
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "GetDataClipped: Negative size"));
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "GetDataLooped: Negative size"));
}

// Covers a range that straddles the start, one wholly past the end, one that wraps (2900 is offset
// 900, and 300 bytes run past 1000) and an empty one.
TEST(ClippedAndLoopedReads, RequestsOfLoadedDataAreReady) {
  const Ref<WaveStream> stream = PlainStream(1000);
  EXPECT_TRUE(stream->RequestDataClipped(1, -50, 100));
  EXPECT_TRUE(stream->RequestDataClipped(1, 2000, 100));
  EXPECT_TRUE(stream->RequestDataLooped(1, 2900, 300));
  EXPECT_TRUE(stream->RequestDataLooped(1, 0, 0));
}

// Samples are interleaved by frame, and each channel has its own pitch, 440 Hz for the first and
// 550 Hz for the second, so swapped channels would not match.
std::vector<int16_t> Tone(int channels, long rate, size_t frames) {
  std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * (440.0 + 110.0 * c) * static_cast<double>(i) / rate));
    }
  }
  return samples;
}

TEST(OggFiles, DecodeToTheirSamplesAndSeekToAnyOffset) {
  const std::vector<int16_t> samples = Tone(2, 22050, 30000);
  const Ref<WaveStream> stream = ParseOgg(InMemory(voice_test::OggFile(samples, 2, 22050)));
  ASSERT_TRUE(stream);
  const WaveFormat format = stream->GetFormat();
  EXPECT_EQ(format, WaveFormat::Pcm16(2, 22050));
  EXPECT_EQ(stream->GetDataSize(), 30000 * 4);
  const std::vector<int16_t> decoded = Samples(ReadAll(*stream));
  ASSERT_EQ(decoded.size(), samples.size());
  double signal = 0;
  double noise = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    signal += double(samples[i]) * samples[i];
    noise += (double(decoded[i]) - samples[i]) * (double(decoded[i]) - samples[i]);
  }
  // Vorbis is lossy, so the samples are compared by signal-to-noise ratio. 15 dB means the
  // signal's energy is about 32 times that of the error.
  EXPECT_GT(10.0 * std::log10(signal / noise), 15.0);

  std::vector<uint8_t> part(4000);
  ASSERT_EQ(stream->GetData(part.data(), 60000, 4000), 4000);
  const std::vector<int16_t> partSamples = Samples(part);
  for (size_t i = 0; i < partSamples.size(); ++i) {
    // Offsets are in bytes and indices in 16-bit samples: byte 60000 is sample 30000, or frame
    // 15000 of the two-channel sound. A difference of 2 is allowed between decoding after a seek
    // and decoding straight through.
    ASSERT_NEAR(partSamples[i], decoded[30000 + i], 2) << i;
  }
  EXPECT_TRUE(stream->RequestData(1, 0, 4000));
  EXPECT_FALSE(stream->IsLong(false));
}

TEST(OggFiles, AFileVorbisCannotReadGivesNoStream) {
  std::vector<uint8_t> ogg = voice_test::OggFile(Tone(1, 8000, 4000), 1, 8000);
  // Thirty bytes end inside the first Ogg page, before the Vorbis identification header is
  // complete.
  EXPECT_FALSE(ParseOgg(InMemory(std::vector<uint8_t>(ogg.begin(), ogg.begin() + 30))));
  EXPECT_FALSE(ParseOgg(InMemory(Counting(5000))));
}

// Noise, which compresses badly: a file of some size.
std::vector<int16_t> Noise(size_t samples) {
  std::vector<int16_t> noise(samples);
  // A fixed start value gives the same noise on each run. The upper 16 bits of the state, 0 to
  // 65535, are moved down by 32768 to cover the whole range of int16_t.
  uint32_t state = 12345;
  for (int16_t& sample : noise) {
    state = state * 1103515245u + 12345u;
    sample = static_cast<int16_t>(static_cast<int32_t>(state >> 16) - 32768);
  }
  return noise;
}

TEST(OggRadio, DecodesOnlyAfterMoreThan16KiBArrived) {
  const std::vector<uint8_t> ogg = voice_test::OggFile(Noise(10 * 44100), 2, 44100);
  // Makes sure plenty of the file is left after the first 16385 bytes, so the last push and the
  // full 4096-byte read have data to work with.
  ASSERT_GT(ogg.size(), 40000u);
  const Ref<OggStreamBuffer> radio(new OggStreamBuffer(nullptr, "radio"));
  EXPECT_EQ(radio->Push(ogg.data(), 16384), 16384);
  EXPECT_FALSE(radio->IsOpen());
  // Until the decoder has opened, the format is a placeholder of one channel at 22000 Hz and reads
  // give 0 bytes. The real format appears with byte 16385, so a format read earlier must not be
  // kept.
  EXPECT_EQ(radio->GetFormat(), WaveFormat::Pcm16(1, 22000));
  uint8_t out[4096];
  EXPECT_EQ(radio->Read(out, sizeof out), 0);
  EXPECT_EQ(radio->Push(ogg.data() + 16384, 1), 1);
  EXPECT_TRUE(radio->IsOpen());
  EXPECT_EQ(radio->GetFormat(), WaveFormat::Pcm16(2, 44100));
  EXPECT_EQ(radio->Push(ogg.data() + 16385, static_cast<int32_t>(ogg.size() - 16385)),
            static_cast<int32_t>(ogg.size() - 16385));
  EXPECT_EQ(radio->Read(out, sizeof out), 4096);
}

TEST(OggRadio, AStreamOfOtherBytesNeverOpens) {
  const Ref<OggStreamBuffer> radio(new OggStreamBuffer(nullptr, "noise"));
  // More than the ring can hold at once, so the push is accepted whole only if bytes leave the
  // ring while it runs.
  const std::vector<uint8_t> noise = Counting(OggStreamBuffer::kRingSize + 5000);
  // The decoder's attempts read what arrives, so the ring never fills.
  EXPECT_EQ(radio->Push(noise.data(), static_cast<int32_t>(noise.size())), static_cast<int32_t>(noise.size()));
  EXPECT_FALSE(radio->IsOpen());
  EXPECT_EQ(radio->GetFormat(), WaveFormat::Pcm16(1, 22000));
  uint8_t out[64];
  EXPECT_EQ(radio->Read(out, sizeof out), 0);
}

// A result of true means that opening is finished, not that there is a stream, so the reference is
// checked separately. The same reference is reused throughout, and each file that opens replaces
// the stream before it.
TEST(OpenWaveStream, ChoosesTheReaderByTheExtension) {
  vorn::test::TempDir dir;
  const std::vector<uint8_t> data = Counting(256);
  voice_test::WriteFile(dir.File("a.wav").string(), WavFile(data, WaveFormat::Pcm16(1, 8000)));
  voice_test::WriteFile(dir.File("a.wss").string(), WssFile({0x8F}, WaveFormat::Pcm16(1, 8000), 4));
  voice_test::WriteFile(dir.File("a.ogg").string(), voice_test::OggFile(Tone(1, 8000, 8000), 1, 8000));
  voice_test::WriteFile(dir.File("empty.ogg").string(), {});
  Ref<WaveStream> stream;
  ASSERT_TRUE(OpenWaveStream(dir.File("a.wav").string(), stream, true));
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(*stream), data);
  ASSERT_TRUE(OpenWaveStream(dir.File("a.wss").string(), stream, true));
  ASSERT_TRUE(stream);
  EXPECT_EQ(Samples(ReadAll(*stream)), (std::vector<int16_t>{64, 64}));
  ASSERT_TRUE(OpenWaveStream(dir.File("a.ogg").string(), stream, true));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->GetDataSize(), 16000);
  // An empty file leaves the reference as it was.
  ASSERT_TRUE(OpenWaveStream(dir.File("empty.ogg").string(), stream, true));
  EXPECT_EQ(stream->GetDataSize(), 16000);
}

// The length a file's header tells: its decoded data at its rate, the
// delta-packed codes counted as the samples they unpack to.
TEST(SoundFileSeconds, AreTheDecodedBytesOverTheBytesASecondPlays) {
  vorn::test::TempDir dir;
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    float seconds;
  };
  // Each length is decoded bytes over bytes per second. The stereo file has 44100 bytes at 22050 *
  // 4 a second, 0.5; the packed one unpacks 11025 bytes to 44100 at 11025 * 2 a second, 2.0. A
  // format without a rate would divide by zero and must give 0.
  const Case cases[] = {
      {"mono.wav", WavFile(std::vector<uint8_t>(16000), WaveFormat::Pcm16(1, 8000)), 1.0f},
      {"stereo.wav", WavFile(std::vector<uint8_t>(22050 * 2), WaveFormat::Pcm16(2, 22050)), 0.5f},
      // 4-bit codes: each byte unpacks to two 16-bit samples.
      {"packed.wss", WssFile(std::vector<uint8_t>(11025), WaveFormat::Pcm16(1, 11025), 4), 2.0f},
      {"plain.wss", WssFile(std::vector<uint8_t>(11025), WaveFormat::Pcm16(1, 11025), 0, false), 0.5f},
      {"tone.ogg", voice_test::OggFile(std::vector<int16_t>(16000), 1, 8000), 2.0f},
      {"no_rate.wss", WssFile(std::vector<uint8_t>(100), WaveFormat{}, 0, false), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    voice_test::WriteFile(dir.File(c.file).string(), c.bytes);
    EXPECT_NEAR(SoundFileSeconds(dir.File(c.file).string()), c.seconds, 1e-4f);
  }
  EXPECT_FLOAT_EQ(SoundFileSeconds(dir.File("none.wss").string()), 0.0f);
}

TEST(OpenWaveStream, AMissingWavFileIsReported) {
  const vorn::test::ReportLogOpen reportLog;
  RecordingFrameFunctions recorded;
  vorn::test::TempDir dir;
  // Starts with a stream in place to show that a missing WAV file clears the reference, where an
  // empty Ogg file leaves it alone.
  Ref<WaveStream> stream = PlainStream(10);
  const std::string missing = dir.File("none.wav").string();
  ASSERT_TRUE(OpenWaveStream(missing, stream, true));
  EXPECT_FALSE(stream);
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Error: Failed to open file " + missing));
}

// Holds while no radio opener is installed: the remote name is finished at once and the old stream
// is dropped.
TEST(OpenWaveStream, InternetRadioGivesNoStreamAndFetchesNothing) {
  Ref<WaveStream> stream = PlainStream(10);
  EXPECT_TRUE(OpenWaveStream("http://radio.example/stream.ogg", stream, false));
  EXPECT_FALSE(stream);
}

// Answers the names it was asked for with one stream.
class RecordingRadioOpener final : public RadioWaveOpener {
 public:
  bool OpenWaveStream(std::string_view url, Ref<WaveStream>& stream) override {
    // Stored as a string of its own, since a string_view does not keep the caller's text alive.
    asked.emplace_back(url);
    stream = answer;
    return !answer.IsNull();
  }
  std::vector<std::string> asked;
  Ref<WaveStream> answer;
};

TEST(OpenWaveStream, RemoteNamesOfBothSchemesGoToTheInstalledRadioOnly) {
  RecordingRadioOpener opener;
  opener.answer = PlainStream(10);
  // The opener is a local passed by pointer, so it must be uninstalled before the test ends, or
  // later tests could call a destroyed object. The checks up to that point are EXPECTs, which do
  // not leave the test when they fail; an ASSERT would skip the uninstall.
  InstallRadioWaveOpener(&opener);
  Ref<WaveStream> stream;
  EXPECT_TRUE(OpenWaveStream("https://radio.example/a.ogg", stream, false));
  EXPECT_EQ(stream, opener.answer);
  EXPECT_TRUE(OpenWaveStream("http://127.0.0.1/b.ogg", stream, false));
  opener.answer = nullptr;
  // The opener now returns false, yet the call still reports that it is finished, so a caller does
  // not go on asking for this station.
  EXPECT_TRUE(OpenWaveStream("https://radio.example/c.ogg", stream, false));
  EXPECT_FALSE(stream) << "a station not downloading gives none";
  InstallRadioWaveOpener(nullptr);
  EXPECT_TRUE(OpenWaveStream("https://radio.example/d.ogg", stream, false));
  // The fourth name is absent because it was opened after the opener had been removed.
  EXPECT_EQ(opener.asked,
            (std::vector<std::string>{"https://radio.example/a.ogg", "http://127.0.0.1/b.ogg",
                                      "https://radio.example/c.ogg"}));
}

TEST(OpenWaveStream, AFileNotPreloadedOpensOnceItsDataIsThere) {
  vorn::test::TempDir dir;
  voice_test::WriteFile(dir.File("b.wss").string(), WssFile(Counting(64), WaveFormat::Pcm16(1, 8000), 0));
  Ref<WaveStream> stream;
  bool done = false;
  // Without preloading, a call may return false while the data is still on its way, and the caller
  // repeats it with the same name and reference. The limit on attempts makes a load that never
  // finishes fail the test instead of hanging it.
  for (int attempt = 0; attempt < 100000 && !done; ++attempt) {
    done = OpenWaveStream(dir.File("b.wss").string(), stream, false);
  }
  ASSERT_TRUE(done);
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(*stream), Counting(64));
}

}  // namespace
