// The infected's share of a server second: 1,000 light AI characters of
// the sample infected's graph standing on the sample island in rings about
// one observer, each stepped at the periods the scheduler gives it for its
// distance (the scheduler's pass every 2 s), its controller writing the
// graph's speed; beside a plain loop over as many bare graph instances,
// stepped at the same periods, that writes the same variable, updates the
// graph, copies its pose record and takes its root motion. The figure to
// read is characters / plain; one iteration is 30 frames of 1/30 s.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/anim_block_stream.h"
#include "animation/compiled/anim_graph_instance.h"
#include "core/name_hash_crc.h"
#include "landscape/landscape.h"
#include "src/base_world/base_world.h"
#include "bench/game/characters/light_ai_ring_crowd.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/game/characters/light_ai/light_ai_graph_scene.h"
#include "tests/support/source_tree.h"
#include "tools/world_builder/world_description.h"

namespace light_ai_step_bench {

using light_ai_ring_crowd::Clock;
using light_ai_ring_crowd::RingPlace;
using light_ai_ring_crowd::SpeedBrains;

constexpr int32_t kCharacters = 1000;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int32_t kFramesPerIteration = 30;
constexpr float kSchedulerPeriod = 2.0f;
const Vector3 kObserver(400.0f, 0.0f, 400.0f);

class InfectedScene final : public light_ai_test::LightAITest {
 public:
  InfectedScene() {
    InstallLightAIBrains(&speedBrains_);
    UseLightAIClasses();
    TypeOf("Driven").animGraph = graph_;
    landscape_ = CreateLandscape(nullptr, nullptr);
    InstallLandscapeObjectSeams(landscape_.get());
    std::string error;
    world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"),
                              "sampleisland.json", *landscape_, built_, error);
    for (int32_t i = 0; i < kCharacters; ++i) {
      Ref<LightAI> infected = Make("Driven");
      Vector3 at = RingPlace(kObserver, i);
      at.y = landscape_->SurfaceY(at.x, at.z);
      Matrix4 placed = kIdentityMatrix4;
      placed.position = at;
      infected->SetTransform(placed);
      infected->CreateAIAgent();
      infected->UpdateSimulationLOD((at - kObserver).SquaredSize());
      infected_.push_back(infected);
      clocks_.emplace_back();
      // The plain loop's instance of the same graph, with the same speed.
      plain_.push_back(std::make_unique<zrn::AnimGraphInstance>(*graph_->System()));
      plain_.back()->Update(0.0f);
      plainSpeed_.push_back(speedBrains_.controllers.back()->speed);
      plainClocks_.emplace_back();
    }
    plainSpeedVariable_ = plain_.front()->Values().FindVariable(CalcNameHash("speed"));
  }
  ~InfectedScene() override {
    infected_.clear();
    TypeOf("Driven").animGraph = nullptr;
    InstallLightAIBrains(&brains_);
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape_.get());
    built_.objects.reset();
    landscape_.reset();
  }
  void TestBody() override {}

  bool Ready() const { return graph_->Loaded() && infected_.size() == static_cast<size_t>(kCharacters); }

  // One frame of every character at its periods.
  int64_t StepCharacters() {
    int64_t steps = 0;
    schedulerClock_ += kFrame;
    const bool schedule = schedulerClock_ >= kSchedulerPeriod;
    if (schedule) schedulerClock_ = 0.0f;
    for (size_t i = 0; i < infected_.size(); ++i) {
      LightAI& infected = *infected_[i];
      if (schedule) infected.UpdateSimulationLOD((infected.ManState().Position() - kObserver).SquaredSize());
      Clock& clock = clocks_[i];
      clock.simulation += kFrame;
      clock.ai += kFrame;
      if (clock.simulation >= infected.SimulationPrecision()) {
        infected.Simulate(clock.simulation, 0);
        clock.simulation = 0.0f;
        ++steps;
      }
      if (clock.ai >= infected.SimulationPrecisionAI()) {
        infected.SimulateAI(clock.ai, 0);
        clock.ai = 0.0f;
      }
    }
    return steps;
  }

  // The same graph work at the same periods, without the character.
  int64_t StepPlain() {
    int64_t steps = 0;
    for (size_t i = 0; i < plain_.size(); ++i) {
      Clock& clock = plainClocks_[i];
      clock.simulation += kFrame;
      if (clock.simulation < infected_[i]->SimulationPrecision()) continue;
      zrn::AnimGraphInstance& instance = *plain_[i];
      instance.SetFloat(plainSpeedVariable_, plainSpeed_[i]);
      instance.Update(clock.simulation);
      zrn::AnimBlockWriter record;
      instance.WritePoseCommands(record);
      if (record.Size() <= pose_.size()) std::memcpy(pose_.data(), record.Data(), record.Size());
      float rotation[4];
      float translation[3];
      instance.GetRootMotion(rotation, translation);
      benchmark::DoNotOptimize(translation);
      clock.simulation = 0.0f;
      ++steps;
    }
    return steps;
  }

 private:
  SpeedBrains speedBrains_;
  Ref<light_ai_graph_scene::InfectedGraph> graph_{new light_ai_graph_scene::InfectedGraph};
  LandscapeHandle landscape_;
  world_builder::BuiltWorld built_;
  std::vector<Ref<LightAI>> infected_;
  std::vector<Clock> clocks_;
  std::vector<std::unique_ptr<zrn::AnimGraphInstance>> plain_;
  std::vector<float> plainSpeed_;
  std::vector<Clock> plainClocks_;
  int32_t plainSpeedVariable_ = -1;
  float schedulerClock_ = 0.0f;
  std::array<uint8_t, ManVisualState::kPackedPoseBytes> pose_{};
};

void BM_LightAICharactersAtTheirPeriods(benchmark::State& state) {
  InfectedScene scene;
  if (!scene.Ready()) {
    state.SkipWithError("the sample infected's graph did not load");
    return;
  }
  int64_t steps = 0;
  for (auto _ : state) {
    for (int32_t frame = 0; frame < kFramesPerIteration; ++frame) steps += scene.StepCharacters();
  }
  state.counters["characters"] = kCharacters;
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}

void BM_PlainGraphLoopAtTheSamePeriods(benchmark::State& state) {
  InfectedScene scene;
  if (!scene.Ready()) {
    state.SkipWithError("the sample infected's graph did not load");
    return;
  }
  int64_t steps = 0;
  for (auto _ : state) {
    for (int32_t frame = 0; frame < kFramesPerIteration; ++frame) steps += scene.StepPlain();
  }
  state.counters["characters"] = kCharacters;
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_LightAICharactersAtTheirPeriods)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGraphLoopAtTheSamePeriods)->Unit(benchmark::kMillisecond);

}  // namespace light_ai_step_bench
