// A magazine's 1,000 rounds taken by another and back (TakeCartridgesFrom),
// beside the same elements spliced between two std::vector in the same
// reversed order; and a list of 1,000 cartridges encoded to its portable
// form and decoded back (TransferAmmo), beside a copy of the same array.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/magazine_cartridges.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "game/weapons/ammunition/transfer_ammo.h"

namespace cartridge_bench {

// Four timed loops share one scene, built on first use, that holds a parsed config, a type bank
// reading it and one ammunition type. The two round-trip loops end each pass with the rounds back
// in the container they started from, so the next pass needs no refill. The two list loops read a
// prepared array and put their results in another one. Throughput counts 2,000 elements a pass for
// the round trips and 1,000 for the list loops.
constexpr int32_t kRounds = 1000;

// The bank is handed the address of config, so both sit in one object that has to stay put while
// the bank is in use.
struct CartridgeScene {
  ParamFile config;
  VehicleTypeBank bank;
  Ref<ObjectType> round;
};

CartridgeScene& TheCartridgeScene() {
  // The initializer runs once, on the first call. The scene is never deleted, so the references
  // handed out stay valid until the process ends.
  static CartridgeScene* const scene = [] {
    SetLogsSilenced(true);
    auto* made = new CartridgeScene();
    const std::string text = R"(class CfgAmmo { class Round { simulation = "shotBullet"; model = ""; }; };)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    made->config.ParseStream(in);
    made->bank.SetConfig(&made->config);
    InstallAmmunition();
    // Looks Round up by name, so the config has to be parsed and given to the bank before this.
    made->round = Ref<ObjectType>(made->bank.New("Round"));
    return made;
  }();
  return *scene;
}

AutoArray<Cartridge> FullList(const Ref<ObjectType>& ammo) {
  AutoArray<Cartridge> list;
  // The first field cycles through 100 values: round 250 gets 0.001 * 50 = 0.05, and round 300 is
  // back at 0.
  for (int32_t i = 0; i < kRounds; ++i) list.Add(Cartridge{0.001f * static_cast<float>(i % 100), ammo});
  return list;
}

// Per iteration: all rounds into the other magazine and back.
void BM_TakeCartridgesFrom(benchmark::State& state) {
  CartridgeScene& scene = TheCartridgeScene();
  MagazineCartridges first(kRounds, scene.round, false);
  MagazineCartridges second(kRounds, scene.round, false);
  first.SetAmmoCount(kRounds, nullptr, 0.0f);
  for (auto _ : state) {
    second.TakeCartridgesFrom(first, -1);
    first.TakeCartridgesFrom(second, -1);
    benchmark::DoNotOptimize(first.items.Data());
  }
  state.SetItemsProcessed(state.iterations() * kRounds * 2);
}
BENCHMARK(BM_TakeCartridgesFrom);

// The same elements moved top first into the other vector and back.
void BM_VectorSplice(benchmark::State& state) {
  CartridgeScene& scene = TheCartridgeScene();
  std::vector<Cartridge> first(kRounds, Cartridge{0.0f, scene.round});
  std::vector<Cartridge> second;
  first.reserve(kRounds);
  second.reserve(kRounds);
  for (auto _ : state) {
    // Reverse iterators hand over the last element first, so the second splice restores the
    // original order. Moved-from elements stay in the source until clear() drops them, and clear()
    // keeps the capacity, so the loop doesn't allocate.
    second.insert(second.end(), std::make_move_iterator(first.rbegin()), std::make_move_iterator(first.rend()));
    first.clear();
    first.insert(first.end(), std::make_move_iterator(second.rbegin()), std::make_move_iterator(second.rend()));
    second.clear();
    benchmark::DoNotOptimize(first.data());
  }
  state.SetItemsProcessed(state.iterations() * kRounds * 2);
}
BENCHMARK(BM_VectorSplice);

void BM_TransferAmmoEncodeDecode(benchmark::State& state) {
  CartridgeScene& scene = TheCartridgeScene();
  const AutoArray<Cartridge> list = FullList(scene.round);
  AutoArray<Cartridge> back;
  // Room is reserved before timing starts, and the same array receives every decode.
  back.Reserve(0, kRounds);
  for (auto _ : state) {
    const TransferAmmo form(scene.round.Get(), list);
    form.Decode(scene.round.Get(), back, &scene.bank);
    benchmark::DoNotOptimize(back.Data());
  }
  state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_TransferAmmoEncodeDecode);

void BM_CartridgeArrayCopy(benchmark::State& state) {
  CartridgeScene& scene = TheCartridgeScene();
  const AutoArray<Cartridge> list = FullList(scene.round);
  for (auto _ : state) {
    // A new array each pass, so its allocation and release are timed along with the copying.
    AutoArray<Cartridge> copy(list);
    benchmark::DoNotOptimize(copy.Data());
  }
  state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_CartridgeArrayCopy);

}  // namespace cartridge_bench
