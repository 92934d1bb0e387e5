// How far a parked vehicle has drifted from the last generic update sent
// (the network layer asks this of every vehicle for every player), beside
// the same sums over two plain records written inline. The vehicle's
// measure also adds the inventory entity's own terms; the second peer adds
// them too, with the lists sized as the vehicle's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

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
  // Two seats, like the BenchCar class with transportSoldier = 2. The fixed size lets this record
  // be built without a vehicle; the loop bound of 2 in PlainError has to change with it.
  int64_t cargo[2] = {0, 0};
  int32_t lock = 1;
  float hiddenWanted = 0.0f;
  float fuel = 50.0f;
  // PlainError only tests these for equality, so their values matter just in that both records
  // start alike.
  bool flags[5] = {true, false, false, false, true};
  int64_t currentWeapon = 0;
};

// Sums every term with no early exit. Discrete changes cost a fixed amount, while hiddenWanted and
// fuel cost in proportion to the distance: fuel at 50 against 49 gives 0.1 * 1 = 0.1, and two
// changed cargo seats give 2 * 5000 = 10000.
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
  // The kind is checked before the static_cast below, which does no check of its own; returning
  // here also keeps a null reference from being dereferenced.
  if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) {
    state.SkipWithError("no vehicle made");
    return;
  }
  auto& vehicle = static_cast<Transport&>(*made);
  NetworkMessageUpdateTransport sent;
  NetworkMessageContext sending(&sent, nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  // Fills the record from the vehicle itself, so the two agree before the fuel is lowered. The
  // order matters: a transfer after the subtraction would write the fuel over again.
  vehicle.TransferMsg(sending);
  sent.fuel -= 1.0f;
  for (auto _ : state) benchmark::DoNotOptimize(vehicle.CalculateKindError(sent, NMCUpdateGeneric));
}
BENCHMARK(BM_TransportUpdateError);

// Every level's values the vehicle's measure reads, flat: the entity's
// simulation switches and animation phases, the AI entity's lights, locks
// and name lists, the vehicle's crew, cargo seats, flags and held items.
struct PlainVehicleStateAllLevels {
  bool simulationDisabled = false;
  bool simulationSwitchable = true;
  std::vector<float> phases;
  bool pilotLight = false;
  bool collisionLight = false;
  int32_t inventoryLock = 0;
  std::vector<int32_t> attachmentLocks;
  int32_t textures = 0;
  int32_t materials = 0;
  uint32_t entityFlags = 0;
  int64_t driver = 0;
  int64_t copilot = 0;
  // Sized at run time from the vehicle's seat count, unlike the fixed pair in PlainVehicleState.
  std::vector<int64_t> cargo;
  int32_t lock = 1;
  float hiddenWanted = 0.0f;
  float fuel = 50.0f;
  bool flags[5] = {true, false, false, false, true};
  std::vector<int64_t> weapons;
  std::vector<int64_t> magazines;
  int64_t currentWeapon = 0;
};

// Compares by position, not by content, so an insertion at the front counts every shifted item:
// {7, 1, 2} against {1, 2} gives 1 for the length and 2 for the common places, 3 in all. The sizes
// are cast to signed before subtracting, since a size_t difference would wrap when the sent list
// is longer.
int32_t PlainListChange(const std::vector<int64_t>& now, const std::vector<int64_t>& sent) {
  const size_t common = std::min(now.size(), sent.size());
  int32_t change = std::abs(static_cast<int32_t>(now.size()) - static_cast<int32_t>(sent.size()));
  for (size_t i = 0; i < common; ++i) change += now[i] != sent[i] ? 1 : 0;
  return change;
}

inline float PlainErrorAllLevels(const PlainVehicleStateAllLevels& now,
                                 const PlainVehicleStateAllLevels& sent) {
  float error = 0.0f;
  if (now.simulationDisabled != sent.simulationDisabled) error += 10.0f;
  if (now.simulationSwitchable != sent.simulationSwitchable) error += 10.0f;
  // Phases present on one side only cost 1 each, the common ones their distance. Three phases
  // against two, with one of them 0.25 off, give 1.25 and so add 12.5.
  const size_t common = std::min(now.phases.size(), sent.phases.size());
  float change =
      std::fabs(static_cast<float>(now.phases.size()) - static_cast<float>(sent.phases.size()));
  for (size_t i = 0; i < common; ++i) change += std::fabs(now.phases[i] - sent.phases[i]);
  error += 10.0f * change;
  if (now.pilotLight != sent.pilotLight) error += 10.0f;
  if (now.collisionLight != sent.collisionLight) error += 10.0f;
  if (now.inventoryLock != sent.inventoryLock) error += 100.0f;
  // Lists of different length cost a flat 1 however far apart they are; only equal lengths are
  // compared item by item, which also keeps the index within both.
  if (now.attachmentLocks.size() != sent.attachmentLocks.size()) {
    error += 1.0f;
  } else {
    for (size_t i = 0; i < now.attachmentLocks.size(); ++i)
      error += now.attachmentLocks[i] != sent.attachmentLocks[i] ? 1.0f : 0.0f;
  }
  if (now.textures != 0 || sent.textures != 0)
    error += static_cast<float>(std::abs(now.textures - sent.textures));
  if (now.materials != 0 || sent.materials != 0)
    error += static_cast<float>(std::abs(now.materials - sent.materials));
  if ((now.entityFlags & 1u) != 0) error += 1.0f;
  if (now.driver != sent.driver) error += 10000.0f;
  if (now.copilot != sent.copilot) error += 10000.0f;
  for (size_t i = 0; i < now.cargo.size(); ++i) {
    // A seat that the sent record lacks is read as 0, the value of an empty seat, so an additional
    // seat costs 5000 only when it is occupied.
    const int64_t was = i < sent.cargo.size() ? sent.cargo[i] : 0;
    if (now.cargo[i] != was) error += 5000.0f;
  }
  if (now.lock != sent.lock) error += 10000.0f;
  error += 10.0f * std::fabs(now.hiddenWanted - sent.hiddenWanted);
  error += 0.1f * std::fabs(now.fuel - sent.fuel);
  // Flags, list changes and the current weapon are counted as integers and weighted once at the
  // end: two flags and one magazine make 3 changes, or 300.
  int32_t changes = 0;
  for (int i = 0; i < 5; ++i) changes += now.flags[i] != sent.flags[i] ? 1 : 0;
  // Two empty lists would add 0 anyway; the test just spares the call.
  if (!now.weapons.empty() || !sent.weapons.empty())
    changes += PlainListChange(now.weapons, sent.weapons);
  if (!now.magazines.empty() || !sent.magazines.empty())
    changes += PlainListChange(now.magazines, sent.magazines);
  if (now.currentWeapon != sent.currentWeapon) ++changes;
  return error + 100.0f * static_cast<float>(changes);
}

// The vehicle serves only to size the lists and is not touched in the timed loop. Weapons and
// magazines stay empty, so their list comparisons are skipped.
void BM_PlainRecordsErrorAllLevels(benchmark::State& state) {
  transport_bench::StepScene& scene = transport_bench::TheStepScene();
  Ref<Object> made(NewVehicle("BenchCar", "", false, &scene.bank));
  if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) {
    state.SkipWithError("no vehicle made");
    return;
  }
  const auto& vehicle = static_cast<const Transport&>(*made);
  PlainVehicleStateAllLevels now;
  // Only the number of phases comes from the vehicle; zeros will do because both records hold the
  // same values.
  now.phases.assign(static_cast<size_t>(vehicle.CurrentState().AnimationStates().Size()), 0.0f);
  now.attachmentLocks = vehicle.AttachmentLocks();
  now.cargo.assign(static_cast<size_t>(vehicle.CargoSeatCount()), 0);
  // Copied after the lists are sized, so that both records have equal lengths and fuel is the sole
  // difference, for an error of about 0.1.
  PlainVehicleStateAllLevels sent = now;
  sent.fuel -= 1.0f;
  for (auto _ : state) {
    // Handing out the addresses makes the compiler assume that the records may have changed, so it
    // can't compute the sum once and reuse it for every iteration.
    benchmark::DoNotOptimize(&now);
    benchmark::DoNotOptimize(&sent);
    benchmark::DoNotOptimize(PlainErrorAllLevels(now, sent));
  }
}
BENCHMARK(BM_PlainRecordsErrorAllLevels);

// Needs neither scene nor vehicle: the defaults of both records match, and the lowered fuel leaves
// the same 0.1 drift as in the other two benchmarks.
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
