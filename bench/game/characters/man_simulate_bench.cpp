// One frame of 1,000 soldiers walking the physics layer's character course:
// Soldier::Simulate (the fire input, Man::Simulate with the moves advance,
// the lean, breath and water steps, the controller's Move with the moves'
// displacement, and the person's own step), then the world's step; beside
// the same 1,000 controllers given the same displacement (Move, then the
// world's step) and nothing else. The figure to read is soldiers / bare
// controllers.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "game/characters/soldier/soldier.h"
#include "src/physics/physics_character_ctrl.h"
#include "tools/physics_trace/course.h"

namespace man_simulate_bench {

constexpr int32_t kLanes = 200;
constexpr int32_t kRows = 5;
constexpr float kFrame = zrn::course::kFrameTime;

// A soldier whose moves, advanced as any soldier's, ask for the course's
// walk step along x.
class CourseSoldier final : public Soldier {
 public:
  explicit CourseSoldier(ManType& type) : Soldier(type, true, CreationRecord{}) {}
  bool AdvanceMoves(int32_t& events, float& offsetX, float& offsetZ, float& turn, float deltaT,
                    int32_t precision) override {
    const bool changed = Man::AdvanceMoves(events, offsetX, offsetZ, turn, deltaT, precision);
    offsetX = zrn::course::kWalkStep;
    return changed;
  }
};

struct SoldierCourse {
  SoldierCourse() : course(kLanes, kRows, false) {
    const std::string text =
        R"(class CfgVehicles { class BenchSoldier { scope = 2; simulation = "soldier"; model = ""; }; };)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    config.ParseStream(in);
    type = Ref<ManType>(new ManType(config.FindEntry("CfgVehicles")->FindEntry("BenchSoldier")));
    for (size_t i = 0; i < course.CharacterCount(); ++i) {
      Ref<CourseSoldier> soldier(new CourseSoldier(*type));
      zrn::PhysicsCharacterCtrl& controller = course.Character(i);
      soldier->characterController = &controller;
      soldier->ManState().SetTransform(controller.GetTransform());
      soldier->leanZRotWanted = (i % 2 == 0) ? 0.3f : -0.3f;
      soldier->waterDepth = (i % 10 == 0) ? 0.5f : 0.0f;
      soldiers.push_back(soldier);
    }
  }
  ~SoldierCourse() {
    for (const Ref<CourseSoldier>& soldier : soldiers) soldier->characterController = nullptr;
  }

  zrn::course::Course course;
  ParamFile config;
  Ref<ManType> type;
  std::vector<Ref<CourseSoldier>> soldiers;
};

void BM_SoldiersWalkTheCourse(benchmark::State& state) {
  SoldierCourse scene;
  for (auto _ : state) {
    for (const Ref<CourseSoldier>& soldier : scene.soldiers) soldier->Simulate(kFrame, 0);
    scene.course.World().Advance(kFrame);
  }
  state.counters["characters"] = static_cast<double>(scene.soldiers.size());
}

void BM_BareControllersWalkTheCourse(benchmark::State& state) {
  zrn::course::Course walk(kLanes, kRows, false);
  for (auto _ : state) walk.Frame();
  state.counters["characters"] = static_cast<double>(walk.CharacterCount());
}

// Within 100 frames the walkers climb the course's step.
BENCHMARK(BM_SoldiersWalkTheCourse)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareControllersWalkTheCourse)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace man_simulate_bench
