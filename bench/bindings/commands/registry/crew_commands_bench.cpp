// The crew readers beside Lua 5.4 on the same reads, over 1,000 crewed
// vehicles, each with a driver and one of its two cargo seats taken:
// (1) `crew` of every vehicle, counted, beside Lua building each vehicle's
// crew list out of its driver and cargo fields; (2) `driver` of every
// vehicle, counted when present, beside Lua reading each table's driver.

#include <benchmark/benchmark.h>

// The entities tests' world stand-in is declared beside test fixtures.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "bench/bindings/commands/registry/script_loops.h"
#include "config/param_file.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "exprscript/game_state.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

namespace {

constexpr int kVehicles = 1000;

GameState& CrewBenchState() {
  static const bool registered = [] {
    RegisterGameScriptCommands();
    return true;
  }();
  (void)registered;
  return GlobalGameState();
}

// 1,000 vans of a driver's seat and two cargo seats, each with its driver
// and one passenger, as the array "benchVans".
class CrewedVans {
 public:
  CrewedVans() {
    vorn::test::RegisterVehicleSimulation<TransportType>("benchtransport");
    InstallEntityWorld(&world_);
    entities_test::ParseConfig(config_, "class CfgVehicles {" + vorn::test::VehicleBaseClass("benchtransport") +
                                            vorn::test::kCrewClasses +
                                            " class Van : VehicleBase { scope = 2; transportSoldier = 2; }; };");
    bank_.SetConfig(&config_);
    GameArrayType vans;
    vans.Realloc(kVehicles);
    for (int i = 0; i < kVehicles; ++i) {
      const Ref<Object> made(::NewVehicle("Van", "", false, &bank_));
      if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) continue;
      Ref<Transport> van(static_cast<Transport*>(made.Get()));
      for (int seat = -1; seat < 1; ++seat) {
        people_.emplace_back(new Person(nullptr, personType_.Get(), CreationRecord{}));
        if (seat < 0) {
          van->GetInDriver(*people_.back(), false, true);
        } else {
          van->GetInCargo(*people_.back(), seat, false, true);
        }
      }
      vans.Add(GameValueFromWorldObject(van.Get()));
      vans_.push_back(std::move(van));
    }
    CrewBenchState().VarSet("benchVans", GameValue(std::move(vans)), false, false, &DefaultNamespace());
  }
  ~CrewedVans() {
    CrewBenchState().VarSet("benchVans", GameValue(), false, false, &DefaultNamespace());
    for (const Ref<Transport>& van : vans_) van->CleanUpCrew();
    vans_.clear();
    people_.clear();
    bank_.Clear();
    InstallEntityWorld(nullptr);
    vorn::test::UnregisterVehicleSimulation("benchtransport");
  }

 private:
  WorldScriptObjects objects_;
  entities_test::RecordingEntityWorld world_;
  ParamFile config_;
  VehicleTypeBank bank_;
  Ref<EntityAIType> personType_{new EntityAIType(ParamEntryPtr())};
  std::vector<Ref<Transport>> vans_;
  std::vector<Ref<Person>> people_;
};

// The Lua side: each van a table with its driver, an empty turret list and
// its two cargo seats, the second empty.
constexpr const char* kLuaVans =
    "vans = {}\n"
    "for i = 1, 1000 do vans[i] = {driver = {}, turrets = {}, cargo = {{}, false}} end";

void OursCrew(benchmark::State& state) {
  const CrewedVans vans;
  script_loops::RunOurs(state, CrewBenchState(), "_n = 0; {_n = _n + count crew _x} forEach benchVans; _n", "2000",
                        kVehicles);
}
BENCHMARK(OursCrew)->Unit(benchmark::kMicrosecond);

void LuaCrew(benchmark::State& state) {
  script_loops::LuaOptions options;
  options.setup = kLuaVans;
  options.expected = 2 * kVehicles;
  script_loops::RunLua(state,
                       "local n = 0\n"
                       "for i = 1, #vans do\n"
                       "  local v = vans[i]\n"
                       "  local crew = {}\n"
                       "  if v.driver then crew[#crew + 1] = v.driver end\n"
                       "  for t = 1, #v.turrets do if v.turrets[t] then crew[#crew + 1] = v.turrets[t] end end\n"
                       "  for s = 1, #v.cargo do if v.cargo[s] then crew[#crew + 1] = v.cargo[s] end end\n"
                       "  n = n + #crew\n"
                       "end\n"
                       "return n",
                       kVehicles, options);
}
BENCHMARK(LuaCrew)->Unit(benchmark::kMicrosecond);

void OursDriver(benchmark::State& state) {
  const CrewedVans vans;
  script_loops::RunOurs(state, CrewBenchState(),
                        "_n = 0; {if (!isNull driver _x) then {_n = _n + 1}} forEach benchVans; _n", "1000",
                        kVehicles);
}
BENCHMARK(OursDriver)->Unit(benchmark::kMicrosecond);

void LuaDriver(benchmark::State& state) {
  script_loops::LuaOptions options;
  options.setup = kLuaVans;
  options.expected = kVehicles;
  script_loops::RunLua(state,
                       "local n = 0\n"
                       "for i = 1, #vans do if vans[i].driver ~= nil then n = n + 1 end end\n"
                       "return n",
                       kVehicles, options);
}
BENCHMARK(LuaDriver)->Unit(benchmark::kMicrosecond);

}  // namespace
