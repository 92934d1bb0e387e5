// The engine's 3D placement for 1,000 emitters around the listener (mono,
// and stereo spread over two channels; layouts 2 and 128) beside a plain
// loop of the same vector arithmetic over fixed speaker directions, without
// the layout tables or the curves' and flags' branches.
// Target: at most 1.5 times the plain loop's time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "sound/panning/listener_3d.h"

namespace {

using namespace Sound;

// Measures the placement of a ring of emitters by the engine's listener and by a handwritten loop.
// Place and PlainLoop take the same positions and the same destination and source counts, and each
// fills a gain matrix and a Doppler ratio per emitter. The small benchmark functions only choose
// the counts and the layout. One item is one emitter, whatever the size of its matrix.
constexpr int kEmitters = 1000;

std::vector<Vector3> Positions() {
  std::vector<Vector3> positions;
  for (int i = 0; i < kEmitters; ++i) {
    // Each emitter is 0.37 radians further round, at a horizontal distance of 2 to 51 and a height
    // of -3 to 3. None lies at the origin, so PlainLoop can divide by the distance without a
    // check.
    const float angle = static_cast<float>(i) * 0.37f;
    const float distance = 2.0f + static_cast<float>(i % 50);
    positions.emplace_back(std::sin(angle) * distance, static_cast<float>(i % 7) - 3.0f,
                           std::cos(angle) * distance);
  }
  return positions;
}

void Place(benchmark::State& state, uint32_t layout, int32_t destinations, int32_t sources) {
  const std::vector<Vector3> positions = Positions();
  const Listener3D listener;
  const float azimuths[] = {-std::numbers::pi_v<float> / 2, std::numbers::pi_v<float> / 2};
  Emitter3D emitter;
  emitter.channelCount = sources;
  // Only two-channel emitters get azimuths, one quarter turn to each side at radius 1. The emitter
  // keeps a pointer to the local array, which has two entries, so sources must be 1 or 2.
  if (sources == 2) {
    emitter.channelAzimuths = azimuths;
    emitter.channelRadius = 1.0f;
  }
  Calc3DSettings settings;
  settings.speakerLayout = layout;
  settings.destinationChannels = destinations;
  settings.flags = Calc3DSettings::kMatrix | Calc3DSettings::kDoppler;
  std::vector<float> matrix(static_cast<size_t>(destinations * sources));
  // The output points into the vector's storage, so matrix must not be resized after this.
  Calc3DOutput output{matrix.data(), 1.0f};
  for (auto _ : state) {
    for (const Vector3& position : positions) {
      emitter.position = position;
      listener.Calculate(emitter, settings, output);
      benchmark::DoNotOptimize(matrix.data());
      benchmark::DoNotOptimize(output.dopplerRatio);
    }
  }
  state.SetItemsProcessed(state.iterations() * kEmitters);
}

// The same arithmetic written out: per source channel the direction, the
// distance gain, one pan value per speaker, the normalisation; then the
// Doppler ratio.
void PlainLoop(benchmark::State& state, int32_t destinations, int32_t sources) {
  const std::vector<Vector3> positions = Positions();
  const float c = 0.70710677f;
  const Vector3 speakers[6] = {{-c, 0, c}, {c, 0, c},   {0, 0, 1},
                               {0, 0, 0},  {-c, 0, -c}, {c, 0, -c}};
  const float pi = std::numbers::pi_v<float>;
  float azimuths[] = {-pi / 2, pi / 2};
  // Makes the compiler treat the angles as unknown, so the sines and cosines below cannot be
  // folded into constants. The two orientation vectors get the same treatment.
  benchmark::DoNotOptimize(azimuths);
  // The listener's orientation, read as the engine does.
  Vector3 front(0, 0, 1), top(0, 1, 0);
  benchmark::DoNotOptimize(front);
  benchmark::DoNotOptimize(top);
  const Vector3 right(top.y * front.z - top.z * front.y, top.x * front.z - top.z * front.x,
                      top.x * front.y - top.y * front.x);
  std::vector<float> matrix(static_cast<size_t>(destinations * sources));
  float ratio = 1.0f;
  for (auto _ : state) {
    for (const Vector3& position : positions) {
      for (int32_t i = 0; i < sources; ++i) {
        Vector3 at = position;
        if (sources == 2) {
          // The front turned about the top by the channel's azimuth.
          const float angle = azimuths[i];
          // With these axes w is (1, 0, 0), so the azimuths of minus and plus a quarter turn move
          // the channel one unit to the left and right of the emitter.
          const Vector3 k(0, 1, 0), v(0, 0, 1);
          const Vector3 w(k.y * v.z - k.z * v.y, k.x * v.z - k.z * v.x, k.x * v.y - k.y * v.x);
          at = at + (v * std::cos(angle) + w * std::sin(angle) +
                     k * (k.Dot(v) * (1.0f - std::cos(angle))));
        }
        const float t = at.Size();
        const Vector3 u = at * (1.0f / t);
        const float gain = 1.0f / (t + 1.0f);
        const Vector3 local(u.Dot(right), u.Dot(top), u.Dot(front));
        float pans[6];
        float sum = 0.0f;
        for (int32_t j = 0; j < destinations; ++j) {
          const float x = local.Dot(speakers[j]);
          // Turns the cosine into a pan angle: pi towards the speaker, 0 away from it. The outer
          // cases keep a dot product that rounding pushed past 1 or -1 out of acos, which would
          // return NaN. The all-zero speaker entry has a dot product of 0 and so gets pi/2 for any
          // direction.
          const float p = x > 0.9999f ? pi : (x < -0.9999f ? 0.0f : pi - std::acos(x));
          pans[j] = p * p * p;
          sum += pans[j] * pans[j];
        }
        // Scales the pans so that their squares add up to 1. A source straight ahead at distance 2
        // with two speakers has equal pans, so each becomes 0.707, and the distance gain of 1/3
        // brings the stored value to about 0.236.
        const float norm = 1.0f / std::sqrt(sum);
        // The matrix holds one row per speaker and one column per source channel: speaker 3,
        // channel 1 of a two-channel source is element 7.
        for (int32_t j = 0; j < destinations; ++j)
          matrix[j * sources + i] = std::fmin(pans[j] * norm, 1.0f) * gain;
      }
      const Vector3 u = position * (1.0f / position.Size());
      ratio = (343.21f + u.Dot(Vector3(0, 0, 0))) / (343.21f + u.Dot(Vector3(0, 0, 0)));
      benchmark::DoNotOptimize(matrix.data());
      benchmark::DoNotOptimize(ratio);
    }
  }
  state.SetItemsProcessed(state.iterations() * kEmitters);
}

void BM_Listener3DMonoStereoLayout(benchmark::State& state) {
  Place(state, kSpeakersStereo, 2, 1);
}
void BM_Listener3DSpreadStereoLayout(benchmark::State& state) {
  Place(state, kSpeakersStereo, 2, 2);
}
void BM_Listener3DMonoFivePointOne(benchmark::State& state) {
  Place(state, kSpeakers5Point1, 6, 1);
}
void BM_Listener3DSpreadFivePointOne(benchmark::State& state) {
  Place(state, kSpeakers5Point1, 6, 2);
}
void BM_PlainPlacementMonoTwo(benchmark::State& state) {
  PlainLoop(state, 2, 1);
}
void BM_PlainPlacementSpreadTwo(benchmark::State& state) {
  PlainLoop(state, 2, 2);
}
void BM_PlainPlacementMonoSix(benchmark::State& state) {
  PlainLoop(state, 6, 1);
}
void BM_PlainPlacementSpreadSix(benchmark::State& state) {
  PlainLoop(state, 6, 2);
}

// Registered in pairs, so each engine result is followed by the plain loop with the same channel
// counts.
BENCHMARK(BM_Listener3DMonoStereoLayout);
BENCHMARK(BM_PlainPlacementMonoTwo);
BENCHMARK(BM_Listener3DSpreadStereoLayout);
BENCHMARK(BM_PlainPlacementSpreadTwo);
BENCHMARK(BM_Listener3DMonoFivePointOne);
BENCHMARK(BM_PlainPlacementMonoSix);
BENCHMARK(BM_Listener3DSpreadFivePointOne);
BENCHMARK(BM_PlainPlacementSpreadSix);

}  // namespace
