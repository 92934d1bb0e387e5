// Sound objects as weapons and vehicles prepare them, one per shot or
// event: a builder prepares a sound object of a two-shader set whose
// shaders have a volume and a frequency expression 100,000 times, beside the bare work of it
// (the same two compiled expressions evaluated over the same variables and
// the same six random numbers drawn, in a plain loop). The preparation
// should stay within 2 times the bare work. A sound curve's value beside a
// plain piecewise-linear loop over the same points: within 1.5 times.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "core/random/random_generator.h"
#include "exprscript/simple_expression.h"
#include "sound/definitions/sound_curve.h"
#include "sound/definitions/sound_object.h"
#include "sound/definitions/sound_params.h"

namespace sound_object_bench {

constexpr int kObjects = 100000;
constexpr const char* kVolume = "speed * 0.05 + 0.2";
constexpr const char* kFrequency = "rpm factor [500, 6000]";

constexpr const char* kConfig = R"(
class CfgSoundShaders {
  class Engine { samples[] = {{"engine1", 1}, {"engine2", 1}}; volume = "speed * 0.05 + 0.2"; };
  class Exhaust { samples[] = {{"exhaust1", 1}, {"exhaust2", 1}, {"exhaust3", 1}}; frequency = "rpm factor [500, 6000]"; };
};
class CfgSoundSets {
  class Drive { soundShaders[] = {"Engine", "Exhaust"}; volumeRandomizer = 1.4; frequencyRandomizer = 1; };
};
)";

Ref<Sound::SoundParams> DriveSet() {
  GlobalConfig().Clear();
  const std::string text(kConfig);
  QIPreprocessedStream in(
      std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  if (GlobalConfig().ParseStream(in) != LSOK) return Ref<Sound::SoundParams>();
  return Sound::SoundParamsBank::GetInstance().Get("Drive");
}

void BM_PrepareSoundObjects(benchmark::State& state) {
  const Ref<Sound::SoundParams> set = DriveSet();
  if (!set || set->ShaderCount() != 2) {
    state.SkipWithError("the set did not load");
    return;
  }
  const Ref<Sound::SoundObjectBuilder> builder = new Sound::SoundObjectBuilder(set.Get());
  const InternedString names[] = {InternedString("speed"), InternedString("rpm")};
  float values[] = {10.0f, 3000.0f};
  builder->SetVariables(names, values, 2);
  const Ref<Sound::SoundObject> object = new Sound::SoundObject(set.Get());
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < kObjects; ++i) {
      if (!builder->Prepare(*object)) state.SkipWithError("no object prepared");
      sum += object->Item(0).volume + object->Item(1).frequency + object->Volume() +
             object->Frequency();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_EvaluateAndDrawPlain(benchmark::State& state) {
  const char* const names[] = {"speed", "rpm"};
  SimpleExpressionCode volume;
  SimpleExpressionCode frequency;
  if (!CompileSimpleExpression(volume, kVolume, names, 2) ||
      !CompileSimpleExpression(frequency, kFrequency, names, 2)) {
    state.SkipWithError("the expressions did not compile");
    return;
  }
  const float values[] = {10.0f, 3000.0f};
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < kObjects; ++i) {
      float v = 0.0f;
      float f = 0.0f;
      EvaluateSimpleExpression(volume, v, values, 2);
      EvaluateSimpleExpression(frequency, f, values, 2);
      for (int draw = 0; draw < 6; ++draw) sum += RandomFloat();
      sum += v + f;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

constexpr int kCurveSamples = 4096;

// The default distance curve's ten points.
const Sound::SoundCurve& Curve() {
  return *Sound::DefaultSoundCurve(0);
}

void BM_SoundCurveGetValue(benchmark::State& state) {
  const Sound::SoundCurve& curve = Curve();
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < kCurveSamples; ++i)
      sum += curve.GetValue(static_cast<float>(i) * 0.25f, 1000.0f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCurveSamples);
}

// A scan for the segment and a straight line along it.
float PlainPiecewiseLinear(const float* xs, const float* ys, int n, float t) {
  if (t >= xs[n - 1]) return ys[n - 1];
  int i = 0;
  while (i + 2 < n && t >= xs[i + 1]) ++i;
  if (t <= xs[i]) return ys[i];
  return ys[i] + (t - xs[i]) / (xs[i + 1] - xs[i]) * (ys[i + 1] - ys[i]);
}

void BM_PlainPiecewiseLinear(benchmark::State& state) {
  const Sound::SoundCurve& curve = Curve();
  const int n = curve.GetPointCount();
  float xs[16];
  float ys[16];
  for (int i = 0; i < n; ++i) xs[i] = curve.X(i), ys[i] = curve.Y(i);
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < kCurveSamples; ++i) {
      sum += PlainPiecewiseLinear(xs, ys, n, static_cast<float>(i) * 0.25f / 1000.0f);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCurveSamples);
}

BENCHMARK(BM_PrepareSoundObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateAndDrawPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundCurveGetValue);
BENCHMARK(BM_PlainPiecewiseLinear);

}  // namespace sound_object_bench
