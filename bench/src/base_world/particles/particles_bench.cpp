// Particle effect reading and curve sampling, each beside its peer in one
// run: the keyword form of a 200-emitter effect against the container text
// reader on the same effect in the current form, and SampleCurve32 against
// a plain Catmull-Rom loop over the same keys.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/base_world/particles/particle_curves.h"
#include "src/base_world/particles/particle_system.h"
#include "src/base_world/particles/ptc_reader.h"
#include "tools/ptc_writer/ptc_writer.h"

namespace particles_bench {
namespace {

// 200 emitters of every kind of value the keyword form has, with curves.
std::string Description() {
  std::string text = "effect 0.25\n";
  for (int i = 0; i < 200; ++i) {
    text += "emitter e" + std::to_string(i) + "\n";
    text += "Material particles/m" + std::to_string(i % 7) + ".emat\n";
    text += "ShapeType Box\nShapeSize 0.5 1 0.25\nOffset 0 0.5 0\nConeAngle 30 0 10\n";
    text += "Velocity " + std::to_string(1 + i % 5) + "\nVelocityRND 0.25\nGravityMultiply 0.5\n";
    text += "AirResistance 0.5\nSizeMultiplier 1.5\nRotMultiplier 20\nMaxNum 40\nBirthRate 8\n";
    text += "LifeTime 6\nLifeTimeRND 1.5\nEffectTime 10\nRepeat 1\nSort 1\nWind 1\n";
    text += "Alpha 0 0 0.25 0.75 0.5 0.5 1 0\nSize 0 0.25 0.5 1 1 0.5\n";
    text += "Color 0 0.5 0.5 0.5 1 0.25 0.25 0.25\nRotationSpeed 0 1 1 0.25\n";
    text += "BRateMast 0 1 0.5 1 1 0\n";
  }
  return text;
}

struct Forms {
  std::string current;
  std::string keywords;
};

const Forms& TheForms() {
  static const Forms forms = [] {
    Forms made;
    std::string error;
    if (!ptc_writer::WriteBothForms(Description(), made.current, made.keywords, error))
      std::abort();
    return made;
  }();
  return forms;
}

void Read(benchmark::State& state, const std::string& text) {
  zrn::ParticleSystem system;
  for (auto _ : state) {
    zrn::CBufferInputStream stream(text.data(), text.size());
    zrn::ContainerPtr effect = zrn::ReadParticleEffectFile(system, stream, "bench.ptc");
    benchmark::DoNotOptimize(effect.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_PtcKeywordForm(benchmark::State& state) {
  Read(state, TheForms().keywords);
}
BENCHMARK(BM_PtcKeywordForm);

void BM_PtcContainerForm(benchmark::State& state) {
  Read(state, TheForms().current);
}
BENCHMARK(BM_PtcContainerForm);

const std::vector<zrn::CurveKey2>& Keys() {
  static const std::vector<zrn::CurveKey2> keys = {
      {0, 0}, {0.125f, 0.5f}, {0.3f, 1}, {0.55f, 0.25f}, {0.8f, 0.75f}, {0.9f, 0.1f}};
  return keys;
}

void BM_SampleCurve32(benchmark::State& state) {
  for (auto _ : state) {
    zrn::SampledCurve sampled = zrn::SampleCurve32(Keys(), zrn::CurveKey4{1, 1, 0, 0});
    benchmark::DoNotOptimize(sampled.table.get());
  }
}
BENCHMARK(BM_SampleCurve32);

// The peer: the samples of a sorted curve of more than two keys walked
// segment by segment, with the same mirrored ends and the same holding of
// the last key.
void BM_PlainCatmullRomLoop(benchmark::State& state) {
  const std::vector<zrn::CurveKey2>& keys = Keys();
  const size_t n = keys.size();
  for (auto _ : state) {
    auto table = std::make_unique<zrn::CurveTable>();
    size_t i = 0;
    for (uint32_t s = 0; s < zrn::kCurveSamples; ++s) {
      const float x = static_cast<float>(s) / 32;
      float value = 0;
      if (!(x > 0)) {
        value = keys[0][1];
      } else {
        while (i + 1 < n && keys[i + 1][0] < x) ++i;
        if (i + 1 >= n) {
          value = keys[n - 1][1];
        } else {
          const float u = (x - keys[i][0]) / (keys[i + 1][0] - keys[i][0]);
          const float p1 = keys[i][1];
          const float p2 = keys[i + 1][1];
          const float p0 = i > 0 ? keys[i - 1][1] : 2 * p1 - p2;
          const float p3 = i + 2 < n ? keys[i + 2][1] : 2 * p2 - p1;
          value = zrn::CatmullRom(u, p0, p1, p2, p3);
        }
      }
      (*table)[s] = std::clamp(value, 0.0f, 1.0f);
    }
    benchmark::DoNotOptimize(table.get());
  }
}
BENCHMARK(BM_PlainCatmullRomLoop);

}  // namespace
}  // namespace particles_bench
