// Sound files read through audio streams and their jobs on the two audio
// workers, beside the same files read by their wave streams on one thread:
// 100 sounds of 1 s loaded whole, and 10 of 60 s streamed part by part. And
// the stream mixer on 4 sub-streams beside a plain saturating add loop.
// Targets: the streams at least 0.8 of the wave streams' speed (real time),
// the mixer at most 1.5 times the plain loop's time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sound/jobs/audio_job_manager.h"
#include "sound/streams/audio_header_cache.h"
#include "sound/streams/audio_stream.h"
#include "sound/streams/audio_stream_cache.h"
#include "sound/streams/multi_audio_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/voice/support/sound_writer.h"
#include "voice/streams/open_wave_stream.h"

namespace {

struct Files {
  vorn::test::TempDir dir;
  std::vector<std::string> shortSounds;
  std::vector<std::string> longSounds;

  Files() {
    const WaveFormat format = WaveFormat::Pcm16(2, 44100);
    const std::vector<uint8_t> second(176400, 3);
    for (int i = 0; i < 100; ++i) {
      shortSounds.push_back(dir.File("short" + std::to_string(i) + ".wav").string());
      voice_test::WriteFile(shortSounds.back(), voice_test::WavFile(second, format));
    }
    const std::vector<uint8_t> minute(60 * 176400, 5);
    for (int i = 0; i < 10; ++i) {
      longSounds.push_back(dir.File("long" + std::to_string(i) + ".wav").string());
      voice_test::WriteFile(longSounds.back(), voice_test::WavFile(minute, format));
    }
  }
};

Files& TheFiles() {
  static Files files;
  return files;
}

void Wait() {
  std::this_thread::yield();
}

// Every stream loads at once, as a frame of waves would start them.
int64_t LoadWhole(const std::vector<std::string>& paths) {
  Sound::GetAudioStreamCache().Empty();
  Sound::Internal::GetAudioHeaderCache().Empty();
  std::vector<Ref<Sound::AudioStream>> streams;
  for (const std::string& path : paths)
    streams.push_back(new Sound::AudioStream(InternedString(path.c_str())));
  int64_t bytes = 0;
  for (bool pending = true; pending;) {
    pending = false;
    for (const Ref<Sound::AudioStream>& s : streams)
      pending |= s->Load(false, false, 0) == Sound::LoadPending;
    if (pending) Wait();
  }
  for (const Ref<Sound::AudioStream>& s : streams) {
    int32_t size = 0;
    s->Lock(size);
    bytes += size;
  }
  return bytes;
}

// Each stream plays through: its parts are taken and released as fast as
// the jobs bring them.
int64_t LoadStreamed(const std::vector<std::string>& paths) {
  std::vector<Ref<Sound::AudioStream>> streams;
  for (const std::string& path : paths)
    streams.push_back(new Sound::AudioStream(InternedString(path.c_str())));
  int64_t bytes = 0;
  for (bool busy = true; busy;) {
    busy = false;
    for (const Ref<Sound::AudioStream>& s : streams) {
      Sound::AudioLoadResult result =
          s->GetState() == Sound::Ready ? s->LoadNext(false) : s->Load(false, false, 0);
      int32_t size = 0, parts = 0;
      while (s->Lock(size) != nullptr) {
        bytes += size;
        ++parts;
      }
      s->Unlock(parts);
      const bool ended = result == Sound::LoadDone && s->GetLoadPosition() >= s->GetDataSize() &&
                         s->ReadyParts() == 0;
      busy |= !ended && result != Sound::LoadFailed;
    }
    if (busy) Wait();
  }
  return bytes;
}

// Each sound's data is kept in a buffer of its own, as a wave needs it: a
// whole sound in one, a streamed one part by part.
int64_t ReadDirect(const std::vector<std::string>& paths, int32_t chunk) {
  int64_t bytes = 0;
  for (const std::string& path : paths) {
    Ref<WaveStream> stream;
    OpenWaveStream(path, stream, true);
    if (stream.IsNull()) continue;
    const int32_t size = stream->GetDataSize();
    const int32_t step = chunk > 0 ? chunk : size;
    for (int32_t at = 0; at < size; at += step) {
      const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(step));
      bytes += stream->GetDataClipped(buffer.get(), at, step);
      benchmark::DoNotOptimize(buffer.get());
    }
  }
  return bytes;
}

void BM_WholeThroughStreams(benchmark::State& state) {
  Sound::Internal::Threading::GetAudioJobManager().Start();
  int64_t bytes = 0;
  for (auto _ : state) bytes += LoadWhole(TheFiles().shortSounds);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WholeThroughStreams)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeThroughWaveStreams(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) bytes += ReadDirect(TheFiles().shortSounds, 0);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WholeThroughWaveStreams)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamedThroughStreams(benchmark::State& state) {
  Sound::Internal::Threading::GetAudioJobManager().Start();
  int64_t bytes = 0;
  for (auto _ : state) bytes += LoadStreamed(TheFiles().longSounds);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StreamedThroughStreams)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamedThroughWaveStreams(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) bytes += ReadDirect(TheFiles().longSounds, 16384);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StreamedThroughWaveStreams)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int32_t kMixSamples = 88200;

std::vector<std::vector<int16_t>> MixInputs() {
  std::vector<std::vector<int16_t>> inputs(4, std::vector<int16_t>(kMixSamples));
  for (size_t s = 0; s < inputs.size(); ++s) {
    for (int32_t i = 0; i < kMixSamples; ++i)
      inputs[s][i] = static_cast<int16_t>((i * 37 + s * 1000) % 20000 - 10000);
  }
  return inputs;
}

void BM_StreamMixerFourSubStreams(benchmark::State& state) {
  const std::vector<std::vector<int16_t>> inputs = MixInputs();
  std::vector<int16_t> out(kMixSamples);
  for (auto _ : state) {
    for (size_t s = 0; s < inputs.size(); ++s) {
      Sound::Internal::StreamMixerJob::MixSamples(inputs[s].data(), kMixSamples, 2, out.data(),
                                                  kMixSamples, 2, 0.8f, s == 0);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 4 * kMixSamples);
}
BENCHMARK(BM_StreamMixerFourSubStreams);

void BM_PlainSaturatingAddFour(benchmark::State& state) {
  const std::vector<std::vector<int16_t>> inputs = MixInputs();
  std::vector<int16_t> out(kMixSamples);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0);
    for (const std::vector<int16_t>& in : inputs) {
      for (int32_t i = 0; i < kMixSamples; ++i) {
        const int32_t sum = out[i] + static_cast<int32_t>(in[i] * 0.8f);
        out[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 4 * kMixSamples);
}
BENCHMARK(BM_PlainSaturatingAddFour);

}  // namespace
