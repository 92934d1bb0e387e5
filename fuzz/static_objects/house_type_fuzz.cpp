// Arbitrary configuration text through the real parser with the house
// types registered: the type of every class of the vehicle roots, a shape
// use, a creation through the factories and, for the "Land_" classes, the
// lookup the map's static objects make by model and simulation. The
// bank's counts must match its lists after every step.

#include <cstddef>
#include <cstdint>
#include <string>

#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/shape_bank.h"
#include "static_objects/building_type.h"
#include "static_objects/static_object_creation.h"

namespace house_type_fuzz {

extern "C" int VORN_FUZZ_ENTRY(house_type_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  RegisterBuildingTypes();
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, data, size)) return 0;
  // The map's objects look their types up in the program's bank.
  VehicleTypeBank& bank = GVehicleTypeBank();
  bank.Clear();
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  MakeEachType(
      bank, ClassNames(config, {"CfgVehicles", "CfgNonAIVehicles"}),
      [&](const std::string& name) { return Ref<Object>(NewVehicle(name.c_str(), "", false, &bank)); },
      [&](const std::string& name) {
        if (name.rfind("Land_", 0) != 0) return;
        const std::string model = "w\\" + name.substr(5) + ".p3d";
        (void)bank.FindShapeAndSimulation(model.c_str(), "house");
        Check(bank);
      });
  ClearStaticObjectClassCaches();
  bank.Clear();
  bank.SetConfig(nullptr);
  Check(bank);
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace house_type_fuzz
