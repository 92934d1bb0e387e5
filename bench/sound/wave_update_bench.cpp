// The sound scene's per-frame questions to 1,000 placed, looping waves of
// a system without a device (the server's state): Update and
// EstimateLoudness, beside a plain loop of the same float work (the flag
// tests, the distance, the curve's value, the products).
// Target: at most 3 times the plain loop's time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/ref_count.h"
#include "sound/definitions/sound_curve.h"
#include "sound/system/output_sound_system.h"
#include "sound/waves/file_wave.h"

namespace wave_update_bench {

constexpr int kWaves = 1000;

// A file wave whose header is known, as once its header job has answered.
class LoadedWave final : public Sound::FileWave {
 public:
  explicit LoadedWave(OutputSoundSystem& system) : FileWave(system, RString("bench.wav")) {
    Sound::AudioHeader header;
    header.dataSize = 441000;
    header.frequency = 44100;
    header.channels = 1;
    header.blockAlign = 2;
    SetHeader(header);
    SetFlag(kHeaderLoaded, true);
  }
  void AppendTo(AbstractWave*, int32_t) override {}
};

Vector3 PositionOf(int i) {
  const float angle = static_cast<float>(i) * 0.37f;
  const float distance = 2.0f + static_cast<float>(i % 50);
  return Vector3(std::sin(angle) * distance, 0.0f, std::cos(angle) * distance);
}

void BM_WaveUpdateAndLoudness(benchmark::State& state) {
  Sound::OutputSoundSystemSetup setup;
  setup.profilePath = [] { return std::string(); };
  const Ref<OutputSoundSystem> system = new OutputSoundSystem(setup);
  std::vector<Ref<LoadedWave>> waves;
  for (int i = 0; i < kWaves; ++i) {
    Ref<LoadedWave> wave = new LoadedWave(*system);
    wave->Set3D(true);
    wave->SetMaxDistance(100.0f);
    wave->SetPosition(PositionOf(i), Vector3(0, 0, 0), false);
    wave->Play();
    waves.push_back(std::move(wave));
  }
  float sum = 0.0f;
  for (auto _ : state) {
    for (const Ref<LoadedWave>& wave : waves) {
      benchmark::DoNotOptimize(wave->Update());
      sum += wave->EstimateLoudness();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kWaves);
}
BENCHMARK(BM_WaveUpdateAndLoudness);

struct PlainWave {
  uint32_t flags = 0;
  float stopLoop = 3.4e38f;
  int32_t position = 0;
  int32_t size = 441000;
  float volume = 1.0f;
  float loudness = 1.0f;
  float maxDistance = 100.0f;
  Vector3 at;
};

void BM_PlainLoudnessLoop(benchmark::State& state) {
  std::vector<PlainWave> waves(kWaves);
  for (int i = 0; i < kWaves; ++i) waves[static_cast<size_t>(i)].at = PositionOf(i);
  const Sound::SoundCurve* const curve = Sound::DefaultSoundCurve(0);
  Vector3 listener(0, 0, 0);
  benchmark::DoNotOptimize(listener);
  float now = 0.0f;
  float sum = 0.0f;
  for (auto _ : state) {
    for (PlainWave& wave : waves) {
      const bool ended = (wave.flags & 2u) != 0 || (wave.stopLoop < now) ||
                         ((wave.flags & 0x80u) == 0 && wave.position >= wave.size);
      benchmark::DoNotOptimize(ended);
      if (wave.volume < 0.0001f) continue;
      const float distance = listener.Distance(wave.at);
      sum += curve->GetValue(distance, wave.maxDistance) * wave.volume * wave.loudness;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kWaves);
}
BENCHMARK(BM_PlainLoudnessLoop);

}  // namespace wave_update_bench
