// One frame of 1,000 walking soldiers: Soldier::Simulate (the fire input,
// Man::Simulate with its lean, hunch, breath and water steps, and the
// person's own step) at 0.025 s, beside the physics layer's sweep
// controllers of 1,000 characters walking the character course 0.1 m a
// frame (Move, then the world's step). The figure to read is soldiers /
// controllers.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "game/characters/soldier/soldier.h"
#include "tools/physics_trace/course.h"

namespace man_simulate_bench {

constexpr int kSoldiers = 1000;
constexpr int32_t kLanes = 200;
constexpr int32_t kRows = 5;
constexpr float kFrame = 0.025f;

struct SoldierScene {
  ParamFile config;
  Ref<ManType> type;
  std::vector<Ref<Soldier>> soldiers;
};

SoldierScene& TheSoldiers() {
  static SoldierScene* const scene = [] {
    auto* made = new SoldierScene();
    const std::string text =
        R"(class CfgVehicles { class BenchSoldier { scope = 2; simulation = "soldier"; model = ""; }; };)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    made->config.ParseStream(in);
    made->type = Ref<ManType>(new ManType(made->config.FindEntry("CfgVehicles")->FindEntry("BenchSoldier")));
    for (int i = 0; i < kSoldiers; ++i) {
      Ref<Soldier> soldier(static_cast<Soldier*>(CreateSoldier(*made->type, true, CreationRecord{})));
      soldier->walkSpeedWanted = 1.5f;
      soldier->leanZRotWanted = (i % 2 == 0) ? 0.3f : -0.3f;
      soldier->waterDepth = (i % 10 == 0) ? 0.5f : 0.0f;
      made->soldiers.push_back(soldier);
    }
    return made;
  }();
  return *scene;
}

void BM_SoldiersSimulate(benchmark::State& state) {
  SoldierScene& scene = TheSoldiers();
  for (auto _ : state) {
    for (const Ref<Soldier>& soldier : scene.soldiers) soldier->Simulate(kFrame, 0);
  }
  state.counters["characters"] = static_cast<double>(scene.soldiers.size());
}

void BM_CourseControllers(benchmark::State& state) {
  zrn::course::Course walk(kLanes, kRows, false);
  for (auto _ : state) walk.Frame();
  state.counters["characters"] = static_cast<double>(walk.CharacterCount());
}

BENCHMARK(BM_SoldiersSimulate)->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CourseControllers)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace man_simulate_bench
