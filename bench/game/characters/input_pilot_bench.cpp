// One frame of 100 players' soldiers stepped by their input pilots from
// the server's copies of their input (each a NetworkInputRemote that
// received one record: forward with the sprint, a sideways step, a head
// turn and an aim axis), beside a plain loop that asks the same
// NetworkInputRemote objects exactly the queries the pilots ask (recorded
// once from a pilot step) and sums the answers. The figure to read is
// pilots / plain reads.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "game/characters/input_actions.h"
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

BENCHMARK(BM_InputPilotsOfAHundredPlayers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainReadsOfTheSameActions)->Unit(benchmark::kMicrosecond);

}  // namespace input_pilot_bench
