// Arbitrary configuration text through the real parser, then the type of
// every class of the five roots, a shape use and a creation of each. The
// bank's counts must match its lists after every step.

#include <cstddef>
#include <cstdint>
#include <string>

#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/binarized/shape_ref_loadable.h"
#include "models/shape_bank.h"

namespace type_config_fuzz {

extern "C" int VORN_FUZZ_ENTRY(type_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, data, size)) return 0;
  VehicleTypeBank bank;
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  MakeEachType(
      bank, ClassNames(config, kTypeRootNames),
      [&](const std::string& name) { return Ref<Object>(NewObjectByTypeName(name.c_str(), "", false, &bank)); },
      [](const std::string&) {});
  bank.PreloadTypes();
  Check(bank);
  bank.Clear();
  Check(bank);
  // The models the types loaded wait in the shape bank's cache; each input
  // starts without them.
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace type_config_fuzz
