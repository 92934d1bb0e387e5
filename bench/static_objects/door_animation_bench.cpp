// 10,000 house doors animating one step each, two to a house as in the
// sample (the door source moving each building's phase toward its wanted
// phase, clamped by the door's speed),
// beside a plain loop moving 10,000 floats toward their targets with the
// same clamp: what reaching each building's phase pair costs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_visual_state.h"
#include "static_objects/house_doors.h"

namespace {

constexpr int kDoors = 10000;
constexpr int kDoorsPerHouse = 2;
constexpr float kStep = 0.001f;
// Far enough that no door arrives during a run.
constexpr float kFarPhase = 1.0e6f;

void HouseDoorsStep(benchmark::State& state) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const AnimationSourceHouseDoor front(RString("door"), 0, 1.0f, 0.0f, 0, 0.0f);
  const AnimationSourceHouseDoor closet(RString("door2"), 1, 1.0f, 0.0f, 1, 0.0f);
  std::vector<Ref<EntityAI>> houses;
  houses.reserve(kDoors / kDoorsPerHouse);
  for (int i = 0; i < kDoors / kDoorsPerHouse; ++i) {
    houses.emplace_back(new EntityAI(nullptr, type.Get(), CreationRecord{}));
    AutoArray<AnimationPhaseState>& phases = houses.back()->CurrentState().AnimationStates();
    phases.Resize(kDoorsPerHouse);
    for (AnimationPhaseState& phase : phases) {
      phase.phase = 0.0f;
      phase.wanted = kFarPhase;
    }
  }
  for (auto _ : state) {
    bool moving = false;
    for (const Ref<EntityAI>& house : houses) {
      moving |= front.Animate(*house, kStep);
      moving |= closet.Animate(*house, kStep);
    }
    benchmark::DoNotOptimize(moving);
  }
  state.SetItemsProcessed(state.iterations() * kDoors);
}

void PlainFloatsStep(benchmark::State& state) {
  std::vector<float> phases(kDoors, 0.0f);
  const std::vector<float> wanted(kDoors, kFarPhase);
  const float speed = 1.0f;
  for (auto _ : state) {
    bool moving = false;
    for (size_t i = 0; i < phases.size(); ++i) {
      const float difference = wanted[i] - phases[i];
      if (std::fabs(difference) >= 1e-6f && std::isfinite(phases[i])) {
        const float step = std::max(kStep, 0.0f) * speed;
        phases[i] += std::clamp(difference, -step, step);
        moving = true;
      } else {
        phases[i] = wanted[i];
      }
    }
    benchmark::DoNotOptimize(moving);
    benchmark::DoNotOptimize(phases.data());
  }
  state.SetItemsProcessed(state.iterations() * kDoors);
}

BENCHMARK(HouseDoorsStep);
BENCHMARK(PlainFloatsStep);

}  // namespace
