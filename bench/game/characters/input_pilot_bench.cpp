// One frame of 100 players' soldiers stepped by their input pilots from
// the server's copies of their input (each a NetworkInputRemote that
// received one record: forward with the sprint, a sideways step, a head
// turn and an aim axis), beside a plain loop that asks the same
// NetworkInputRemote objects exactly the queries the pilots ask (recorded
// once from a pilot step) and sums the answers. The figure to read is
// pilots / plain reads.
//
// And one frame of a melee swing: the sweep of its five lines (a blade that
// travelled half a metre gives three lines between and the current one,
// with the eyes' line ahead of them) through a field of crates, with the
// contacts found and the struck ones chosen, beside the bare line queries
// (the ground intersection and the object line test) of the same lines.
// The figure to read is sweep / bare queries.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "bench/landscape/object_field.h"
#include "game/characters/input_actions.h"
#include "game/characters/simulation/melee_sweep.h"
#include "objects/collision_buffer.h"
#include "tools/model_builder/model_builder.h"
#include "game/characters/soldier/soldier.h"
#include "game/characters/soldier/soldier_input.h"
#include "network/manager/network_input.h"

namespace input_pilot_bench {

constexpr int32_t kPlayers = 100;
constexpr float kFrame = 1.0f / 30.0f;

// What an input object was asked, in order.
struct InputQuery {
  enum class Kind { Analog, Keyed, Digital, Axis } kind;
  int32_t action;
  uint8_t variant;
};

// Passes every query on and writes it down.
class QueryRecorder final : public InputInterface {
 public:
  explicit QueryRecorder(InputInterface& source) : source_(source) {}
  float Analog(int32_t action) override {
    queries.push_back({InputQuery::Kind::Analog, action, 0});
    return source_.Analog(action);
  }
  uint8_t Keyed(int32_t action, uint8_t variant) override {
    queries.push_back({InputQuery::Kind::Keyed, action, variant});
    return source_.Keyed(action, variant);
  }
  uint8_t Digital(int32_t action) override {
    queries.push_back({InputQuery::Kind::Digital, action, 0});
    return source_.Digital(action);
  }
  float QuantizedAnalog(int32_t action) override {
    queries.push_back({InputQuery::Kind::Axis, action, 0});
    return source_.QuantizedAnalog(action);
  }
  std::vector<InputQuery> queries;

 private:
  InputInterface& source_;
};

struct PilotCrowd {
  PilotCrowd() : inputs(kPlayers) {
    const std::string text =
        R"(class CfgVehicles { class BenchRunner { scope = 2; simulation = "soldier"; model = ""; maxSpeed = 20;
                                                 minGunElev = -60; maxGunElev = 60; }; };)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    config.ParseStream(in);
    type = Ref<ManType>(new ManType(config.FindEntry("CfgVehicles")->FindEntry("BenchRunner")));
    for (int32_t i = 0; i < kPlayers; ++i) {
      InputBatch batch;
      batch.step = 1;
      InputRecord record;
      record.analog[input_action::kMoveForward] = 1.0f;
      record.analog[input_action::kTurbo] = (i % 2 == 0) ? 1.0f : 0.0f;
      record.analog[input_action::kTurnRight] = (i % 3 == 0) ? 0.5f : 0.0f;
      record.analog[input_action::kLookLeftCont] = 0.25f;
      record.quantized[input_action::kAimRight] = 0.1f * static_cast<float>(i % 5);
      batch.records.push_back(record);
      inputs[static_cast<size_t>(i)].Receive(std::move(batch));
      inputs[static_cast<size_t>(i)].NextInput();
      inputs[static_cast<size_t>(i)].StepInput(-1);
      soldiers.push_back(Ref<Soldier>(static_cast<Soldier*>(CreateSoldier(*type, true, CreationRecord{}))));
    }
    QueryRecorder recorder(inputs[0]);
    soldiers[0]->InputPilot(SoldierInput(recorder, 0), kFrame, 0);
    queries = recorder.queries;
  }

  ParamFile config{"bench.cfg"};
  Ref<ManType> type;
  std::vector<NetworkInputRemote> inputs;
  std::vector<Ref<Soldier>> soldiers;
  std::vector<InputQuery> queries;
};

PilotCrowd& Crowd() {
  static PilotCrowd* const crowd = new PilotCrowd();
  return *crowd;
}

void BM_InputPilotsOfAHundredPlayers(benchmark::State& state) {
  PilotCrowd& crowd = Crowd();
  for (auto _ : state) {
    for (int32_t i = 0; i < kPlayers; ++i) {
      const SoldierInput input(crowd.inputs[static_cast<size_t>(i)], i);
      crowd.soldiers[static_cast<size_t>(i)]->InputPilot(input, kFrame, 0);
    }
    benchmark::DoNotOptimize(crowd.soldiers[0]->walkSpeedWanted);
  }
  state.counters["queries per pilot"] = static_cast<double>(crowd.queries.size());
}

void BM_PlainReadsOfTheSameActions(benchmark::State& state) {
  PilotCrowd& crowd = Crowd();
  for (auto _ : state) {
    float sum = 0.0f;
    for (NetworkInputRemote& input : crowd.inputs) {
      for (const InputQuery& query : crowd.queries) {
        switch (query.kind) {
          case InputQuery::Kind::Analog: sum += input.Analog(query.action); break;
          case InputQuery::Kind::Keyed: sum += input.Keyed(query.action, query.variant); break;
          case InputQuery::Kind::Digital: sum += input.Digital(query.action); break;
          case InputQuery::Kind::Axis: sum += input.QuantizedAnalog(query.action); break;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

// A field of 2 m crates, and swings placed among them: half reach a crate.
struct SwingField {
  SwingField() : field(8, 25.0f, 12, CrateModel(), 1.0f, 7) {
    const std::string text = R"(class CfgVehicles { class BenchSwinger { scope = 2; simulation = "soldier"; model = ""; }; };)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    config.ParseStream(in);
    type = Ref<ManType>(new ManType(config.FindEntry("CfgVehicles")->FindEntry("BenchSwinger")));
    swinger = Ref<Soldier>(static_cast<Soldier*>(CreateSoldier(*type, true, CreationRecord{})));
    std::uniform_int_distribution<size_t> pick(0, field.objects.size() - 1);
    for (int32_t i = 0; i < kSwings; ++i) {
      const Vector3 crate = field.objects[pick(field.random)]->GetVisualState().Position();
      // Beside the crate, the blade sweeping toward it or away from it.
      const Vector3 at = crate + Vector3(i % 2 == 0 ? 1.6f : 3.5f, 0.0f, 0.0f);
      std::vector<melee_sweep::Segment> lines;
      for (int32_t step = 1; step <= 4; ++step) {
        const float z = -0.25f + 0.125f * static_cast<float>(step);
        lines.push_back({at + Vector3(-0.2f, 1.4f, z), at + Vector3(-0.9f, 0.9f, z)});
      }
      lines.push_back({at + Vector3(0.0f, 1.6f, 0.0f), at + Vector3(-1.2f, 1.6f, 0.0f)});
      swings.push_back(std::move(lines));
    }
  }
  static Ref<LODShape> CrateModel() {
    const char* const box = R"({"min": [-1, 0, -1], "max": [1, 2, 1], "selection": "component01"})";
    std::string error;
    return model_builder::BuildModel((std::string(R"({"levels": [{"resolution": "geometry", "boxes": [)") + box +
                                      R"(]}, {"resolution": "firegeometry", "boxes": [)" + box + "]}]}")
                                         .c_str(),
                                     "bench_swing_crate", error);
  }

  static constexpr int32_t kSwings = 256;
  object_field::ObjectField field;
  ParamFile config{"swing.cfg"};
  Ref<ManType> type;
  Ref<Soldier> swinger;
  std::vector<std::vector<melee_sweep::Segment>> swings;
};

SwingField& Swings() {
  static SwingField* const swings = new SwingField();
  return *swings;
}

void BM_MeleeSweepOfOneSwingFrame(benchmark::State& state) {
  SwingField& scene = Swings();
  size_t i = 0;
  int64_t struck = 0;
  for (auto _ : state) {
    bool groundSeen = false;
    const std::vector<melee_sweep::LineContact> hits =
        melee_sweep::Sweep(*scene.field.landscape, *scene.swinger, nullptr, scene.swings[i++ % scene.swings.size()],
                           groundSeen);
    struck += static_cast<int64_t>(hits.size());
  }
  state.counters["struck"] = benchmark::Counter(static_cast<double>(struck), benchmark::Counter::kAvgIterations);
}

void BM_BareLineQueriesOfTheSameLines(benchmark::State& state) {
  SwingField& scene = Swings();
  const Landscape& landscape = *scene.field.landscape;
  const Landscape::FilterIgnoreTwo ignore(scene.swinger.Get(), nullptr);
  size_t i = 0;
  int64_t met = 0;
  for (auto _ : state) {
    for (const melee_sweep::Segment& line : scene.swings[i++ % scene.swings.size()]) {
      const Vector3 along = line.end - line.start;
      const float length = along.Size();
      Vector3 ground;
      const float toGround = landscape.IntersectWithGround(&ground, line.start, along * (1.0f / length), length);
      CollisionBuffer hits;
      landscape.ObjectCollisionLine(0.0f, hits, ignore, line.start,
                                    line.start + along * (std::min(toGround, length) / length),
                                    melee_sweep::kLineRadius, IntersectionLevel::Fire, IntersectionLevel::Geom, 0);
      met += hits.Size() + (toGround < length ? 1 : 0);
    }
  }
  state.counters["met"] = benchmark::Counter(static_cast<double>(met), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_InputPilotsOfAHundredPlayers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainReadsOfTheSameActions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeleeSweepOfOneSwingFrame);
BENCHMARK(BM_BareLineQueriesOfTheSameLines);

}  // namespace input_pilot_bench
