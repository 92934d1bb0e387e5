// Arbitrary configuration text through the real parser with the item
// types registered: the type of every class of the vehicle roots (an item
// type reads its keys), a shape use and a creation through the factories.
// The bank's counts must match its lists after every step.

#include <cstddef>
#include <cstdint>

#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/inventory/inventory_item_type.h"
#include "models/shape_bank.h"

namespace item_type_fuzz {

extern "C" int VORN_FUZZ_ENTRY(item_type_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  RegisterInventoryItemTypes();
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, data, size)) return 0;
  VehicleTypeBank bank;
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  MakeEachType(
      bank, ClassNames(config, {"CfgVehicles", "CfgNonAIVehicles"}),
      [&](const std::string& name) { return Ref<Object>(NewVehicle(name.c_str(), "", false, &bank)); },
      [](const std::string&) {});
  bank.Clear();
  Check(bank);
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace item_type_fuzz
