// The per-frame weapon step every armed entity runs (SimulateWeapons:
// each muzzle's reload, the forced-fire, burst and counter-measure tests)
// over 1,000 persons, each holding the sample rifle with three sample
// magazines carried, beside a plain loop over the same muzzles that only
// decrements their reload timers, and beside the least walk over each
// person's items that finds those muzzles.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/person_hands.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_type.h"
#include "tests/support/source_tree.h"

namespace weapon_activity_bench {

constexpr int kPersons = 1000;
constexpr int kMagazinesEach = 3;
// A step short enough that the timers never run out during a run.
constexpr float kStep = 1e-7f;

// The sample configuration, without its line comments.
std::string SampleConfig() {
  return vorn::test::WithoutLineComments(
      vorn::test::ReadSourceFile("data/sample/source/bin/config.cpp"));
}

// Each person's cargo.
class BenchInventory final : public PersonHandsInventory {
 public:
  void ForEachCargoItem(const Person& person, const std::function<void(EntityAI& item)>& visit) const override {
    const auto found = cargo.find(&person);
    if (found == cargo.end()) return;
    for (EntityAI* item : found->second) visit(*item);
  }
  // As the inventory layer's: the person's own generation (nothing here
  // changes it once the scene is made).
  bool CargoStamp(const Person& person, uint64_t& stamp) const override {
    stamp = person.InventoryGeneration();
    return true;
  }
  std::map<const Person*, std::vector<EntityAI*>> cargo;
};

struct Scene {
  ParamFile config;
  VehicleTypeBank bank;
  GameWeaponItems items;
  BenchInventory inventory;
  Ref<EntityAIType> personType;
  std::vector<Ref<Person>> persons;
  std::vector<Ref<EntityAI>> carried;
  std::vector<Muzzle*> muzzles;
  // Each person's items, the one in the hands first.
  std::vector<std::vector<EntityAI*>> itemsOf;
};

Scene& TheScene() {
  static Scene* const scene = [] {
    SetLogsSilenced(true);
    auto* made = new Scene();
    const std::string text = SampleConfig();
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    made->config.ParseStream(in);
    made->bank.SetConfig(&made->config);
    InstallAmmunition();
    RegisterMagazineTypes();
    RegisterWeaponTypes();
    InstallWeaponItems(&made->items);
    InstallPersonHandsInventory(&made->inventory);
    made->personType = Ref<EntityAIType>(new EntityAIType(ParamEntryPtr()));
    auto* const rifleType = dynamic_cast<WeaponType*>(made->bank.New("SampleRifle"));
    auto* const magazineType = dynamic_cast<MagazineType*>(made->bank.New("Mag_Sample30"));
    if (rifleType == nullptr || magazineType == nullptr) {
      std::fprintf(
          stderr, "weapon_activity_bench: no SampleRifle or Mag_Sample30 in %s\n",
          (vorn::test::SourceTree() / "data/sample/source/bin/config.cpp").string().c_str());
      std::abort();
    }
    for (int i = 0; i < kPersons; ++i) {
      Ref<Person> person(new Person(nullptr, made->personType.Get(), CreationRecord{}));
      Ref<EntityAI> rifle(static_cast<EntityAI*>(rifleType->CreateEntity(false)));
      person->SetItemInHands(rifle.Get());
      auto& weapon = static_cast<Weapon&>(*rifle);
      weapon.GetMuzzle(0)->reload = 1.0f;
      made->muzzles.push_back(weapon.GetMuzzle(0));
      made->carried.push_back(rifle);
      std::vector<EntityAI*>& items = made->itemsOf.emplace_back(1, rifle.Get());
      std::vector<EntityAI*>& cargo = made->inventory.cargo[person.Get()];
      for (int m = 0; m < kMagazinesEach; ++m) {
        Ref<EntityAI> magazine(static_cast<EntityAI*>(magazineType->CreateEntity(false)));
        cargo.push_back(magazine.Get());
        items.push_back(magazine.Get());
        made->carried.push_back(magazine);
      }
      made->persons.push_back(person);
    }
    return made;
  }();
  return *scene;
}

void BM_SimulateWeapons(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    for (const Ref<Person>& person : scene.persons) person->SimulateWeapons(kStep, 0);
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_SimulateWeapons);

// The same muzzles' reload timers, decremented as their reload does.
void BM_PlainReloadTimers(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    for (Muzzle* const muzzle : scene.muzzles) {
      const float span = muzzle->reloadDuration * 0.1f;
      muzzle->reload = std::max(muzzle->reload - kStep / span, 0.0f);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_PlainReloadTimers);

// The least walk the step must make: every item each person carries, its
// kind asked, and each weapon's muzzles' reload timers decremented.
void BM_PlainCarriedWeaponTimers(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    for (const std::vector<EntityAI*>& items : scene.itemsOf) {
      for (EntityAI* const item : items) {
        if (!item->IsKindOf(NetworkObjectKind::Weapon)) continue;
        auto& weapon = static_cast<Weapon&>(*item);
        for (int32_t i = 0; i < weapon.Type()->MuzzleCount(); ++i) {
          Muzzle* const muzzle = weapon.GetMuzzle(i);
          const float span = muzzle->reloadDuration * 0.1f;
          muzzle->reload = std::max(muzzle->reload - kStep / span, 0.0f);
        }
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_PlainCarriedWeaponTimers);

}  // namespace weapon_activity_bench
