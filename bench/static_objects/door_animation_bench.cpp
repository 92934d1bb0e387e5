// 10,000 house doors animating one step each, two to a house as in the
// sample: each house's type steps the house's doors in one pass over their
// phase pairs (the building type's block step, reached through the type as
// the entity's animation step reaches it), beside a plain loop moving
// 10,000 floats toward their targets with the same clamp: what reaching
// each building's phase pair costs.
//
// Beside them: the same doors stepped one source at a time (the path of a
// type whose door slots do not follow one another), and the floor under
// both, only reaching each house's phase pairs. Each runs at 10,000 doors
// and at 400, where every house stays in the cache.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_visual_state.h"
#include "static_objects/house_doors.h"

namespace {

constexpr int kDoors = 10000;
constexpr int kDoorsInCache = 400;
constexpr int kDoorsPerHouse = 2;
constexpr float kStep = 0.001f;
// Far enough that no door arrives during a run.
constexpr float kFarPhase = 1.0e6f;

// A type holding the two doors' block, stepping it as a building type does.
class DoorBlockType : public EntityAIType {
 public:
  explicit DoorBlockType(const std::vector<const AnimationSourceHouseDoor*>& doors) : EntityAIType(ParamEntryPtr()) {
    block_.Build(doors);
  }
  bool AnimateSourceBlocks(Entity& entity, float deltaT) const override {
    return block_.Step(entity.CurrentState().AnimationStates(), deltaT);
  }
  bool Blocked() const { return block_.Count() == kDoorsPerHouse; }

 private:
  DoorPhaseBlock block_;
};

// The houses of one run with their two doors' sources and type, every door
// far from its wanted phase.
class DoorHouses {
 public:
  explicit DoorHouses(int64_t doors)
      : front_(new AnimationSourceHouseDoor(RString("door"), 0, 1.0f, 0.0f, 0, 0.0f)),
        closet_(new AnimationSourceHouseDoor(RString("door2"), 1, 1.0f, 0.0f, 1, 0.0f)),
        type_(new DoorBlockType({front_.Get(), closet_.Get()})) {
    houses_.reserve(static_cast<size_t>(doors / kDoorsPerHouse));
    for (int64_t i = 0; i < doors / kDoorsPerHouse; ++i) {
      houses_.emplace_back(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
      AutoArray<AnimationPhaseState>& phases = houses_.back()->CurrentState().AnimationStates();
      phases.Resize(kDoorsPerHouse);
      for (AnimationPhaseState& phase : phases) {
        phase.phase = 0.0f;
        phase.wanted = kFarPhase;
      }
    }
  }
  const std::vector<Ref<EntityAI>>& Houses() const { return houses_; }
  const EntityType& Type() const { return *type_; }
  bool Blocked() const { return type_->Blocked(); }
  const AnimationSourceHouseDoor& Front() const { return *front_; }
  const AnimationSourceHouseDoor& Closet() const { return *closet_; }

 private:
  Ref<AnimationSourceHouseDoor> front_;
  Ref<AnimationSourceHouseDoor> closet_;
  Ref<DoorBlockType> type_;
  std::vector<Ref<EntityAI>> houses_;
};

void HouseDoorsStep(benchmark::State& state) {
  const DoorHouses run(state.range(0));
  if (!run.Blocked()) {
    state.SkipWithError("the doors' slots make no block");
    return;
  }
  // Called through the entity type as the entity's step calls it, not
  // turned into a direct call by knowing the bench's own type.
  const EntityType* type = &run.Type();
  benchmark::DoNotOptimize(type);
  for (auto _ : state) {
    bool moving = false;
    for (const Ref<EntityAI>& house : run.Houses()) moving |= type->AnimateSourceBlocks(*house, kStep);
    benchmark::DoNotOptimize(moving);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void HouseDoorsOneByOne(benchmark::State& state) {
  const DoorHouses run(state.range(0));
  for (auto _ : state) {
    bool moving = false;
    for (const Ref<EntityAI>& house : run.Houses()) {
      moving |= run.Front().Animate(*house, kStep);
      moving |= run.Closet().Animate(*house, kStep);
    }
    benchmark::DoNotOptimize(moving);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A house is a few kilobytes, so each one is a page of its own: at 10,000
// doors reaching the pairs alone costs more than the plain loop's step of
// both floats.
void HousePhasesReached(benchmark::State& state) {
  const DoorHouses run(state.range(0));
  for (auto _ : state) {
    int64_t pairs = 0;
    for (const Ref<EntityAI>& house : run.Houses()) pairs += house->CurrentState().AnimationStates().Size();
    benchmark::DoNotOptimize(pairs);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PlainFloatsStep(benchmark::State& state) {
  std::vector<float> phases(static_cast<size_t>(state.range(0)), 0.0f);
  const std::vector<float> wanted(static_cast<size_t>(state.range(0)), kFarPhase);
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
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(HouseDoorsStep)->Arg(kDoors)->Arg(kDoorsInCache);
BENCHMARK(HouseDoorsOneByOne)->Arg(kDoors)->Arg(kDoorsInCache);
BENCHMARK(HousePhasesReached)->Arg(kDoors)->Arg(kDoorsInCache);
BENCHMARK(PlainFloatsStep)->Arg(kDoors)->Arg(kDoorsInCache);

}  // namespace
