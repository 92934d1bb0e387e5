/*
 * Parses frames from text, renders them to samples and wraps those as a WAV file, each step using
 * just the result of the one before. A frame stores only its end, so its start is the end of the
 * frame before it; that is why the parser refuses times that go back.
 */
#include "tools/sound_writer/sound_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "voice/streams/wave_format.h"

namespace sound_writer {
namespace {

void Append32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads four characters of id. No pad byte follows an odd body; the sample data is even, two bytes
// a sample.
void AppendChunk(std::vector<uint8_t>& out, const char* id, const uint8_t* body, size_t size) {
  out.insert(out.end(), id, id + 4);
  Append32(out, static_cast<uint32_t>(size));
  out.insert(out.end(), body, body + size);
}

}  // namespace

bool ReadLipFrames(std::string_view text, std::vector<LipFrame>& frames, std::string& error) {
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  float last = 0.0f;
  while (std::getline(lines, line)) {
    ++number;
    char* end = nullptr;
    const float time = std::strtof(line.c_str(), &end);
    // Headings and blank lines drop out here: "0.25, 3" passes, as the comma must directly follow
    // the number.
    if (end == line.c_str() || *end != ',') continue;
    const char* const viseme = end + 1;
    const long value = std::strtol(viseme, &end, 10);
    if (end == viseme) continue;
    // Equal times pass and give an empty frame. NaN needs the finite test, as it compares false
    // with everything.
    if (!std::isfinite(time) || time < last) {
      error = "line " + std::to_string(number) + ": the time is no number or goes back";
      return false;
    }
    last = time;
    frames.push_back({time, static_cast<int>(value)});
  }
  return true;
}

std::vector<int16_t> VoiceForFrames(const std::vector<LipFrame>& frames, uint32_t rate) {
  const float length = frames.empty() ? 0.0f : frames.back().end;
  std::vector<int16_t> samples(static_cast<size_t>(std::lround(length * static_cast<float>(rate))), 0);
  const double pi = 3.14159265358979323846;
  float start = 0.0f;
  for (const LipFrame& frame : frames) {
    const auto first = static_cast<size_t>(std::lround(start * static_cast<float>(rate)));
    const auto last = std::min(samples.size(), static_cast<size_t>(std::lround(frame.end * static_cast<float>(rate))));
    if (frame.viseme != 0 && last > first) {
      // Each viseme its own pitch, gliding up by a fifth over the syllable.
      const double pitch = 110.0 + 15.0 * frame.viseme;
      double phase = 0.0;
      const double span = static_cast<double>(last - first);
      for (size_t i = first; i < last; ++i) {
        const double progress = static_cast<double>(i - first) / span;
        // Summing the phase keeps the wave continuous while the pitch moves: viseme 3 glides from
        // 155 Hz towards 232.5 Hz.
        phase += 2.0 * pi * pitch * (1.0 + 0.5 * progress) / rate;
        double value = 0.0;
        for (int harmonic = 1; harmonic <= 8; ++harmonic) value += std::sin(harmonic * phase) / harmonic;
        // Half a sine, zero at the frame's start and near zero at its end, so syllables join
        // silence without a click.
        const double envelope = std::sin(pi * progress);
        samples[i] = static_cast<int16_t>(std::clamp(value * envelope * 6000.0, -32767.0, 32767.0));
      }
    }
    // Silent frames must move the start too.
    start = frame.end;
  }
  return samples;
}

std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, uint32_t rate) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  WaveFormat format = WaveFormat::Pcm16(1, rate);
  uint8_t record[WaveFormat::kRecordSize];
  format.Write(record);
  AppendChunk(out, "fmt ", record, sizeof record);
  std::vector<uint8_t> data(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto value = static_cast<uint16_t>(samples[i]);
    data[2 * i] = static_cast<uint8_t>(value);
    data[2 * i + 1] = static_cast<uint8_t>(value >> 8);
  }
  AppendChunk(out, "data", data.data(), data.size());
  // Known only after both chunks; it leaves out the first 8 bytes.
  const auto riffSize = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riffSize >> (8 * i));
  return out;
}

}  // namespace sound_writer
