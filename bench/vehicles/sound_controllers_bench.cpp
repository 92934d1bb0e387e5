// The sound of 1,000 vehicles for one step: each measures its 31 sound
// controllers and evaluates its type's ten compiled sound expressions,
// beside the same ten expressions evaluated directly over a prepared
// controller array per vehicle. The measuring should keep the vehicle's
// side within 1.5 times the bare evaluation.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/vehicles/transport_bench_scene.h"
#include "exprscript/simple_expression.h"
#include "vehicles/transport/sound_controllers.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

namespace sound_controllers_bench {

using transport_bench::StepScene;
using transport_bench::TheStepScene;

constexpr int kCount = 1000;

std::vector<Ref<Transport>> MakeNoisyCars(StepScene& scene, benchmark::State& state) {
  std::vector<Ref<Transport>> vehicles;
  vehicles.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    Ref<Object> made(NewVehicle("BenchNoisyCar", "", false, &scene.bank));
    if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) {
      state.SkipWithError("no vehicle made");
      return {};
    }
    auto* const vehicle = static_cast<Transport*>(made.Get());
    // Moving with the engine on, so that the expressions meet live values.
    vehicle->engineOff = (i % 4) == 0;
    vehicle->SetSpeed(Vector3(0.0f, 0.0f, static_cast<float>(i % 20)));
    vehicles.emplace_back(vehicle);
  }
  if (vehicles.front()->Type().sounds.Size() == 0) state.SkipWithError("the class has no sounds");
  return vehicles;
}

// The sum of every volume and frequency, so that none is left unused.
float EvaluateType(const Transport& vehicle, const float* controllers) {
  float sum = 0.0f;
  for (const AutoArray<SoundParsEx>& group : vehicle.Type().sounds) {
    for (const SoundParsEx& entry : group) {
      float frequency = 1.0f;
      sum += vehicle.EvaluateSoundPars(entry, frequency, controllers) + frequency;
    }
  }
  return sum;
}

void BM_VehicleSoundControllers(benchmark::State& state) {
  StepScene& scene = TheStepScene();
  const std::vector<Ref<Transport>> vehicles = MakeNoisyCars(scene, state);
  if (vehicles.empty()) return;
  for (auto _ : state) {
    float sum = 0.0f;
    for (const Ref<Transport>& vehicle : vehicles) {
      vehicle->EvaluateSoundControllers();
      sum += EvaluateType(*vehicle, vehicle->SoundControllerValues().Data());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VehicleSoundControllers);

// The peer: the type's compiled expressions over values already measured.
void BM_BareSoundExpressions(benchmark::State& state) {
  StepScene& scene = TheStepScene();
  const std::vector<Ref<Transport>> vehicles = MakeNoisyCars(scene, state);
  if (vehicles.empty()) return;
  std::vector<const SimpleExpressionCode*> codes;
  for (const AutoArray<SoundParsEx>& group : vehicles.front()->Type().sounds) {
    for (const SoundParsEx& entry : group) {
      codes.push_back(&entry.frequencyExpression);
      codes.push_back(&entry.volumeExpression);
    }
  }
  std::vector<std::array<float, kSoundControllerCount>> values(kCount);
  for (int i = 0; i < kCount; ++i) {
    vehicles[static_cast<size_t>(i)]->EvaluateSoundControllers();
    const AutoArray<float>& measured = vehicles[static_cast<size_t>(i)]->SoundControllerValues();
    for (int32_t c = 0; c < kSoundControllerCount; ++c)
      values[static_cast<size_t>(i)][static_cast<size_t>(c)] = measured[c];
  }
  for (auto _ : state) {
    float sum = 0.0f;
    for (const std::array<float, kSoundControllerCount>& controllers : values) {
      for (const SimpleExpressionCode* code : codes) {
        float value = 0.0f;
        EvaluateSimpleExpression(*code, value, controllers.data(), kSoundControllerCount);
        sum += value;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BareSoundExpressions);

}  // namespace sound_controllers_bench
