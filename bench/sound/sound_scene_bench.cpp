// The sound scene's frame step with 500 placed waves spread over its nine
// categories, on a sound system without a device, beside std::sort of the
// same waves' loudness values (copied afresh each time).
// Target: at most 3 times the sort's time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "sound/scene/sound_scene.h"
#include "sound/system/output_sound_system.h"

namespace sound_scene_bench {

// Measures one step of a populated sound scene against sorting as many floats. Both benchmarks
// open the same waves in a scene of their own before timing starts. The first then advances the
// scene repeatedly, each step starting from the state the last one left. The second asks each wave
// for its loudness once and uses only those numbers in its loop.
constexpr int kWaves = 500;
constexpr int32_t kMasks[] = {1, 2, 4, 8, 16, 32, 64, 128, 256};

// Spreads the waves around the origin at distances from 2 to 81, repeating the distances every 80
// waves while the angle keeps turning.
Vector3 PositionOf(int i) {
  const float angle = static_cast<float>(i) * 0.37f;
  const float distance = 2.0f + static_cast<float>(i % 80);
  return Vector3(std::sin(angle) * distance, 0.0f, std::cos(angle) * distance);
}

Ref<OutputSoundSystem> MakeSystem() {
  Sound::OutputSoundSystemSetup setup;
  setup.profilePath = [] { return std::string(); };
  return new OutputSoundSystem(setup);
}

void BM_SoundSceneAdvanceAll(benchmark::State& state) {
  const Ref<OutputSoundSystem> system = MakeSystem();
  // The scene gets a plain pointer, so system is declared first. Locals are destroyed in reverse
  // order: the waves, then the scene, then the system.
  Sound::SoundScene scene(system.Get());
  std::vector<Ref<AbstractWave>> waves;
  for (int i = 0; i < kWaves; ++i) {
    // The masks are taken in turn; 500 waves over 9 masks give the first five 56 waves each and
    // the other four 55.
    waves.emplace_back(scene.OpenPositionedWave("sounds\\bench.wss", kMasks[i % 9], PositionOf(i),
                                                Vector3(0, 0, 0), 1.0f, 1.0f, 200.0f, 1.0f, 1.0f));
  }
  for (auto _ : state) scene.AdvanceAll(0.02f, false, false, false);
  state.SetItemsProcessed(state.iterations() * kWaves);
}
BENCHMARK(BM_SoundSceneAdvanceAll);

void BM_SortLoudnessValues(benchmark::State& state) {
  const Ref<OutputSoundSystem> system = MakeSystem();
  Sound::SoundScene scene(system.Get());
  std::vector<Ref<AbstractWave>> waves;
  for (int i = 0; i < kWaves; ++i) {
    waves.emplace_back(scene.OpenPositionedWave("sounds\\bench.wss", kMasks[i % 9], PositionOf(i),
                                                Vector3(0, 0, 0), 1.0f, 1.0f, 200.0f, 1.0f, 1.0f));
  }
  std::vector<float> values(kWaves);
  for (int i = 0; i < kWaves; ++i) values[i] = waves[i]->EstimateLoudness();
  std::vector<float> loudness(kWaves);
  for (auto _ : state) {
    // Sorting works in place, so without this copy later passes would sort values already in
    // order. The copy is part of the measured time.
    std::copy(values.begin(), values.end(), loudness.begin());
    std::sort(loudness.begin(), loudness.end(), std::greater<float>());
    benchmark::DoNotOptimize(loudness.data());
  }
  state.SetItemsProcessed(state.iterations() * kWaves);
}
BENCHMARK(BM_SortLoudnessValues);

}  // namespace sound_scene_bench
