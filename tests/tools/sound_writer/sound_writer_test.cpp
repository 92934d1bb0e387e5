// The sample voice and its ".lip" file agree: the voice speaks exactly where
// the lip file opens the mouth, for as long as the file runs, and reads back
// through the server's own WAV reader.

#include "tools/sound_writer/sound_writer.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "banks/streams/file_buffer.h"
#include "tests/support/source_tree.h"
#include "voice/streams/open_wave_stream.h"

namespace sound_writer_test {
namespace {

// A file that cannot be opened gives an empty string here, not an error; the test's check that
// there are frames is what would reveal it.
std::string SampleLipFile() {
  std::ifstream file(vorn::test::SourceTree() / "data/sample/models/voice/hello.lip", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Mean absolute sample value over first up to but not including last: 0, 1000 and -1000 give about
// 667. An empty range gives 0 instead of dividing by zero. The caller must keep last within the
// samples.
double Loudness(const std::vector<int16_t>& samples, size_t first, size_t last) {
  double sum = 0.0;
  for (size_t i = first; i < last; ++i) sum += std::abs(static_cast<double>(samples[i]));
  return last > first ? sum / static_cast<double>(last - first) : 0.0;
}

TEST(SoundWriterTest, TheSampleVoiceSpeaksWhereItsLipFileOpensTheMouthAndIsSilentElsewhere) {
  std::vector<sound_writer::LipFrame> frames;
  std::string error;
  ASSERT_TRUE(sound_writer::ReadLipFrames(SampleLipFile(), frames, error)) << error;
  ASSERT_FALSE(frames.empty());
  constexpr uint32_t kRate = 22050;
  const std::vector<int16_t> voice = sound_writer::VoiceForFrames(frames, kRate);
  EXPECT_EQ(voice.size(), static_cast<size_t>(std::lround(frames.back().end * kRate))) << "as long as the lip file";
  float start = 0.0f;
  for (const sound_writer::LipFrame& frame : frames) {
    SCOPED_TRACE(frame.end);
    // Each frame stores only its end, so its start is the previous frame's end. Rounding both the
    // same way makes neighbouring ranges meet with no gap or overlap: at 22050 Hz a frame ending
    // at 0.2 s stops at sample 4410, where the next one begins.
    const auto first = static_cast<size_t>(std::lround(start * kRate));
    const auto last = static_cast<size_t>(std::lround(frame.end * kRate));
    if (frame.viseme == 0) {
      EXPECT_EQ(Loudness(voice, first, last), 0.0) << "a closed mouth is silent";
    } else {
      EXPECT_GT(Loudness(voice, first, last), 500.0) << "an open mouth speaks";
    }
    start = frame.end;
  }
}

TEST(SoundWriterTest, TheWrittenFileReadsBackAsTheSameSamples) {
  const std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32767, 7};
  const std::vector<uint8_t> wav = sound_writer::WavFile(samples, 22050);
  // The raw pointer is needed to fill the buffer; the Ref made in the ParseWav call then takes it
  // over, so it is not deleted here.
  auto* buffer = new FileBufferMemory(wav.size());
  std::memcpy(buffer->GetWritableData(), wav.data(), wav.size());
  const Ref<WaveStream> stream = ParseWav(Ref<IFileBuffer>(buffer), "hello.wav");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->GetFormat(), WaveFormat::Pcm16(1, 22050));
  // Six samples of two bytes make 12 bytes. This has to be an ASSERT, because GetData below writes
  // that many bytes into a vector sized for exactly six samples.
  ASSERT_EQ(stream->GetDataSize(), static_cast<int32_t>(samples.size() * 2));
  std::vector<int16_t> read(samples.size());
  EXPECT_EQ(stream->GetData(read.data(), 0, stream->GetDataSize()), stream->GetDataSize());
  EXPECT_EQ(read, samples);
}

TEST(SoundWriterTest, ALipFileWhoseTimeGoesBackOrIsNoNumberIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"frame = 0.05\n0.2, 1\n0.1, 2\n", "line 3"},
      {"0.2, 1\nnan, 2\n", "line 2"},
  };
  for (const Case& c : cases) {
    std::vector<sound_writer::LipFrame> frames;
    std::string error;
    EXPECT_FALSE(sound_writer::ReadLipFrames(c.text, frames, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sound_writer_test
