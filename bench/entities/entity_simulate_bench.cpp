// The inventory entity's per-frame step over a world's worth of items:
// 10,000 idle ones, and 1,000 with a steady and a blinking marker light
// switched on, each beside a loop of the same float updates through one
// virtual call per item (the frame's budget: idle at most 1.5 times it).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "tests/support/still_entity_world.h"

namespace entity_simulate_bench {

// Measures EntityAI::Simulate on idle and on lit items, with PlainItem loops as the yardstick.
// SimulateScene installs a world and builds both item types once, and MakeItems creates the
// entities from them before timing starts. The lit benchmarks advance a clock so that the blinking
// light changes state, while the idle ones leave it alone.
constexpr const char* kBenchConfig = R"(class CfgVehicles {
  class BenchItem { scope = 2; simulation = "scripted"; model = ""; };
};)";

constexpr float kFrame = 0.02f;

// The idle step's own work, written plainly: the smoothed value and the
// checks of the light lists, once per item through a virtual call.
class PlainItem {
 public:
  // Must be virtual: the entity-sized items are deleted through pointers to PlainItem.
  virtual ~PlainItem() = default;
  virtual void Step(float deltaT, float now) {
    // The value moves quickly away from zero or across it and slowly back towards it. From 0 to a
    // target of 1 with a 0.02 step the limit is 0.4, giving 0.4, 0.8 and then 1; after that the
    // step changes nothing.
    const bool rising = std::fabs(target_) > std::fabs(value_) || target_ * value_ < 0.0f;
    const float limit = (rising ? 20.0f : 0.2f) * deltaT;
    const float d = target_ - value_;
    value_ += d > limit ? limit : (d < -limit ? -limit : d);
    if (lit_) {
      // The light switches every half second. With start_ at 0, now = 100 gives 200, which is
      // even, so off; now = 100.3 gives 200.6, rounded to 201, so on.
      const bool on = std::fmod(std::fabs(std::nearbyint((now - start_) * 2.0f)), 2.0f) == 1.0f;
      flags_[0] |= 1u;
      flags_[1] = on ? flags_[1] | 1u : flags_[1] & ~1u;
    }
  }
  void Light() { lit_ = true; }
  float value_ = 0.0f;
  float target_ = 1.0f;
  float start_ = 0.0f;
  bool lit_ = false;
  unsigned flags_[2] = {0, 0};
};

struct SimulateScene {
  SimulateScene() {
    SetLogsSilenced(true);
    // The world is a member of a scene that is not destroyed, so the installed pointer stays valid
    // after the constructor returns.
    InstallEntityWorld(&world);
    const std::string text = kBenchConfig;
    // The stream receives only a pointer and a length, so the text is a named string that lives
    // until parsing is done.
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    config.ParseStream(in);
    const ParamEntryPtr entry = config.FindEntry("CfgVehicles")->FindEntry("BenchItem");
    idleType = Ref<EntityAIType>(new EntityAIType(entry));
    idleType->Load(entry, nullptr);
    // A second type from the same config entry, so that the marker lights added below do not reach
    // the idle items.
    litType = Ref<EntityAIType>(new EntityAIType(entry));
    litType->Load(entry, nullptr);
    MarkerLightInfo steady;
    steady.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    steady.radius = 1.0f;
    MarkerLightInfo blinking = steady;
    blinking.blinking = 1;
    blinking.position = Vector3(1.0f, 0.0f, 0.0f);
    litType->AddMarkerLightInfo(steady);
    litType->AddMarkerLightInfo(blinking);
  }
  vorn::test::StillEntityWorld world;
  ParamFile config;
  Ref<EntityAIType> idleType;
  Ref<EntityAIType> litType;
};

// Never destroyed: the types outlive every benchmark and the exit.
SimulateScene& TheSimulateScene() {
  // Built on the first call, so the world is installed when the first entity benchmark runs and
  // not during static initialisation.
  static SimulateScene* const scene = new SimulateScene;
  return *scene;
}

std::vector<Ref<EntityAI>> MakeItems(EntityAIType& type, int count, bool lit) {
  std::vector<Ref<EntityAI>> items;
  items.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    items.emplace_back(new EntityAI(nullptr, &type, CreationRecord{}));
    items.back()->SetSmoothedTarget(1.0f);
    if (lit) {
      items.back()->SetCollisionLight(true);
      // One untimed step after the light is switched on, keeping the cost of the first lit step
      // out of the measurement.
      items.back()->Simulate(kFrame, 0);
    }
  }
  return items;
}

void BM_EntitySimulateIdle(benchmark::State& state) {
  SimulateScene& scene = TheSimulateScene();
  const std::vector<Ref<EntityAI>> items = MakeItems(*scene.idleType, 10000, false);
  for (auto _ : state) {
    for (const Ref<EntityAI>& item : items) item->Simulate(kFrame, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_EntitySimulateIdle);

void BM_PlainIdleLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainItem>> items;
  for (int i = 0; i < 10000; ++i) items.push_back(std::make_unique<PlainItem>());
  for (auto _ : state) {
    // The time passed here has no effect, since only lit items read it.
    for (const std::unique_ptr<PlainItem>& item : items) item->Step(kFrame, 100.0f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_PlainIdleLoop);

// The same loop over items as large as an entity, each allocated on its
// own: one virtual call per entity-sized object.
class EntitySizedItem final : public PlainItem {
 public:
  // Fills the object up to the size of EntityAI, which must stay larger than PlainItem or the
  // array bound is invalid. Compared with the smaller items, this shows what spreading the same
  // work over more memory costs.
  char padding[sizeof(EntityAI) - sizeof(PlainItem)] = {};
};

void BM_PlainIdleLoopEntitySized(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainItem>> items;
  for (int i = 0; i < 10000; ++i) items.push_back(std::make_unique<EntitySizedItem>());
  for (auto _ : state) {
    for (const std::unique_ptr<PlainItem>& item : items) item->Step(kFrame, 100.0f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_PlainIdleLoopEntitySized);

void BM_EntitySimulateTwoMarkers(benchmark::State& state) {
  SimulateScene& scene = TheSimulateScene();
  const std::vector<Ref<EntityAI>> items = MakeItems(*scene.litType, 1000, true);
  int64_t tick = 0;
  for (auto _ : state) {
    // Runs through 100 steps of 20 and then jumps back, matching the plain loop's 100 to 101.98
    // seconds. Two seconds cover two full blink cycles, so both states of the light are measured.
    scene.world.now = Time(100000 + 20 * (++tick % 100));
    for (const Ref<EntityAI>& item : items) item->Simulate(kFrame, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_EntitySimulateTwoMarkers);

void BM_PlainTwoMarkerLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainItem>> items;
  for (int i = 0; i < 1000; ++i) {
    items.push_back(std::make_unique<PlainItem>());
    // Leaves start_ at 0, so all the items blink in phase.
    items.back()->Light();
  }
  int64_t tick = 0;
  for (auto _ : state) {
    const float now = 100.0f + 0.02f * static_cast<float>(++tick % 100);
    for (const std::unique_ptr<PlainItem>& item : items) item->Step(kFrame, now);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_PlainTwoMarkerLoop);

}  // namespace entity_simulate_bench
