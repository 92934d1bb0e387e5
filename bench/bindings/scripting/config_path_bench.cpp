// "ConfigGetInt" over a four-word path ("configfile CfgVehicles Car
// maxSpeed") beside the same three look-ups made directly with
// ParamClass::FindEntry and the value read, over one tree of 200 vehicle
// classes with ten members each.

#include <benchmark/benchmark.h>

#include <string>

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "bindings/scripting/config_natives.h"
#include "src/script/vm/script_types.h"

namespace {

// Builds a config tree in the shared GlobalConfig and times one integer look-up in it, first
// through the script native and then through chained FindEntry calls. Each benchmark fills the
// tree before its timed loop and clears it afterwards, so neither depends on what the other left.
// Class number 150 is the one named Car, so its maxSpeed is 120 + 150 = 270, the value both
// benchmarks check once their loops end.
void FillVehicles() {
  ParamFile& config = GlobalConfig();
  config.Clear();
  ParamClass* const vehicles = config.AddClass("CfgVehicles");
  for (int n = 0; n < 200; ++n) {
    ParamClass* const vehicle = vehicles->AddClass(n == 150 ? "Car" : ("Vehicle" + std::to_string(n)).c_str());
    for (int m = 0; m < 9; ++m) vehicle->AddInt(("value" + std::to_string(m)).c_str(), m);
    vehicle->AddInt("maxSpeed", 120 + n);
  }
  for (int n = 0; n < 50; ++n) config.AddClass(("CfgOther" + std::to_string(n)).c_str());
}

void BM_ConfigGetIntByPath(benchmark::State& state) {
  FillVehicles();
  const char* path = "configfile CfgVehicles Car maxSpeed";
  // The native takes an array of argument addresses, so the slot points at the variable path and
  // not at the text itself.
  void* arguments[] = {&path};
  zrn::Variable result;
  for (auto _ : state) {
    game::ConfigGetInt(nullptr, arguments, &result);
    benchmark::DoNotOptimize(result.value.i);
  }
  if (result.value.i != 270) state.SkipWithError("wrong value");
  GlobalConfig().Clear();
}
BENCHMARK(BM_ConfigGetIntByPath);

void BM_FindEntryDirect(benchmark::State& state) {
  FillVehicles();
  const ParamFile& config = GlobalConfig();
  int32_t value = 0;
  for (auto _ : state) {
    const ParamEntryPtr vehicles = config.FindEntry("CfgVehicles");
    const ParamEntryPtr car = vehicles->FindEntry("Car");
    const ParamEntryPtr speed = car->FindEntry("maxSpeed");
    // A missing maxSpeed reads as 0, which the check after the loop rejects.
    value = speed ? speed->GetInt() : 0;
    benchmark::DoNotOptimize(value);
  }
  if (value != 270) state.SkipWithError("wrong value");
  GlobalConfig().Clear();
}
BENCHMARK(BM_FindEntryDirect);

}  // namespace
