// Scripts name configuration entries by space-separated paths: arbitrary
// texts (long words, runs of spaces, bytes of any value) resolved over a
// small tree, and the entry found read as the natives read it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "fuzz/support/fuzz_entry.h"
#include "bindings/scripting/config_natives.h"
#include "bindings/scripting/config_paths.h"

namespace config_path_fuzz {

namespace {

struct Tree {
  Tree() {
    ParamClass* const vehicles = main.AddClass("CfgVehicles");
    vehicles->AddInt("scope", 2);
    vehicles->AddFloat("half", 2.5f);
    ParamClass* const car = vehicles->AddClass("Car");
    car->Add("displayName", "Car");
    const ParamEntryPtr position = car->AddArray("position");
    position->AddValue(1.0f);
    position->AddValue(int32_t{2});
    ParamClass* const truck = vehicles->AddClass("Truck");
    truck->SetBase(car);
    main.AddClass("CfgWorlds")->AddClass("SampleIsland")->Add("startDate", "10/06/2026");
    mission.Add("onLoadName", "Sample");
  }
  ParamFile main{"config"};
  ParamFile mission{"description.ext"};
};

Tree& TheTree() {
  static Tree tree;
  return tree;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(config_path_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  Tree& tree = TheTree();
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const game::ConfigRoots roots{&tree.main, &tree.mission};
  const game::ConfigPathResult found = game::ResolveConfigPath(path, roots);
  // The same text NUL-terminated, its last word looked up in place, names
  // the same entry (a NUL inside the text ends the last word earlier, so
  // only texts without one are compared).
  const std::string terminated(path);
  const game::ConfigPathResult inPlace = game::ResolveConfigPath(terminated, roots, true);
  if (path.find('\0') == std::string_view::npos &&
      (inPlace.entry.GetPointer() != found.entry.GetPointer() ||
       inPlace.lookedIn.GetPointer() != found.lookedIn.GetPointer())) {
    __builtin_trap();
  }
  const ParamEntry* const entry = found.entry.GetPointer();
  (void)game::ConfigKindOf(entry);
  (void)game::ConfigIntOf(entry);
  if (entry != nullptr && entry->IsClass()) (void)entry->GetEntryCount();
  if (found.lookedIn) (void)found.lookedIn->GetName();
  return 0;
}

}  // namespace config_path_fuzz
