// How far a parked vehicle has drifted from the last generic update sent
// (the network layer asks this of every vehicle for every player), beside
// the same sums over two plain records written inline. The vehicle's
// measure also adds the inventory entity's own terms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench/vehicles/transport_bench_scene.h"
#include "network/formats/network_simple_object.h"
#include "network/messages/network_object.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_messages.h"

namespace transport_error_bench {

// The vehicle's state as the measure reads it, flat.
struct PlainVehicleState {
  int64_t driver = 0;
  int64_t copilot = 0;
  int64_t cargo[2] = {0, 0};
  int32_t lock = 1;
  float hiddenWanted = 0.0f;
  float fuel = 50.0f;
  bool flags[5] = {true, false, false, false, true};
  int64_t currentWeapon = 0;
};

inline float PlainError(const PlainVehicleState& now, const PlainVehicleState& sent) {
  float error = 0.0f;
  if (now.driver != sent.driver) error += 10000.0f;
  if (now.copilot != sent.copilot) error += 10000.0f;
  for (int i = 0; i < 2; ++i) error += now.cargo[i] != sent.cargo[i] ? 5000.0f : 0.0f;
  if (now.lock != sent.lock) error += 10000.0f;
  error += 10.0f * std::fabs(now.hiddenWanted - sent.hiddenWanted);
  error += 0.1f * std::fabs(now.fuel - sent.fuel);
  for (int i = 0; i < 5; ++i) error += now.flags[i] != sent.flags[i] ? 100.0f : 0.0f;
  if (now.currentWeapon != sent.currentWeapon) error += 100.0f;
  return error;
}

void BM_TransportUpdateError(benchmark::State& state) {
  transport_bench::StepScene& scene = transport_bench::TheStepScene();
  Ref<Object> made(NewVehicle("BenchCar", "", false, &scene.bank));
  if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) {
    state.SkipWithError("no vehicle made");
    return;
  }
  auto& vehicle = static_cast<Transport&>(*made);
  NetworkMessageUpdateTransport sent;
  NetworkMessageContext sending(&sent, nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  vehicle.TransferMsg(sending);
  sent.fuel -= 1.0f;
  for (auto _ : state) benchmark::DoNotOptimize(vehicle.CalculateKindError(sent, NMCUpdateGeneric));
}
BENCHMARK(BM_TransportUpdateError);

void BM_PlainRecordsError(benchmark::State& state) {
  PlainVehicleState now;
  PlainVehicleState sent;
  sent.fuel -= 1.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&now);
    benchmark::DoNotOptimize(&sent);
    benchmark::DoNotOptimize(PlainError(now, sent));
  }
}
BENCHMARK(BM_PlainRecordsError);

}  // namespace transport_error_bench
