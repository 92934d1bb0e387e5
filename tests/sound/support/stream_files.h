#pragma once
// Sound files for the stream tests, written into a temporary folder, and
// the polling loop a wave would run over a stream.

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/strings/interned_string.h"
#include "sound/jobs/audio_job_manager.h"
#include "sound/streams/abstract_audio_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/voice/support/sound_writer.h"
#include "voice/streams/wave_format.h"

namespace sound_test {

// Byte i of the data is i * 7 + 1 (mod 256), so every offset is checkable.
inline std::vector<uint8_t> CountingBytes(size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  return data;
}

class StreamFiles {
 public:
  StreamFiles() { Sound::Internal::Threading::GetAudioJobManager().Start(); }

  // A WAV file of `size` counting bytes; its interned path.
  InternedString Wav(const std::string& file, size_t size, uint16_t channels = 2,
                     uint32_t rate = 44100) {
    const std::string path = dir_.File(file).string();
    voice_test::WriteFile(
        path, voice_test::WavFile(CountingBytes(size), WaveFormat::Pcm16(channels, rate)));
    return InternedString(path.c_str());
  }
  // A WAV file of the given interleaved 16-bit samples.
  InternedString WavSamples(const std::string& file, const std::vector<int16_t>& samples,
                            uint16_t channels, uint32_t rate) {
    const std::string path = dir_.File(file).string();
    voice_test::WriteFile(path, voice_test::WavFile(voice_test::SampleBytes(samples),
                                                    WaveFormat::Pcm16(channels, rate)));
    return InternedString(path.c_str());
  }
  InternedString Ogg(const std::string& file, const std::vector<int16_t>& samples, int channels,
                     long rate) {
    const std::string path = dir_.File(file).string();
    voice_test::WriteFile(path, voice_test::OggFile(samples, channels, rate));
    return InternedString(path.c_str());
  }
  InternedString Missing(const std::string& file) const {
    return InternedString(dir_.File(file).string().c_str());
  }

 private:
  vorn::test::TempDir dir_;
};

// Calls `load` until it answers other than LoadPending (or ten seconds pass).
template <class Load>
Sound::AudioLoadResult Poll(Load load) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  Sound::AudioLoadResult result = load();
  while (result == Sound::LoadPending && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    result = load();
  }
  return result;
}

}  // namespace sound_test
