// Arbitrary configuration text through the real parser with the house
// types registered: the type of every class of the vehicle roots, a shape
// use, a creation through the factories and, for the "Land_" classes, the
// lookup the map's static objects make by model and simulation. The
// bank's counts must match its lists after every step.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/shape_bank.h"
#include "static_objects/building_type.h"
#include "static_objects/static_object_creation.h"

namespace house_type_fuzz {

namespace {

void Check(const VehicleTypeBank& bank) {
  if (!bank.CacheConsistent()) std::abort();
}

std::vector<std::string> ClassNames(const ParamFile& config) {
  std::vector<std::string> names;
  for (const char* root : {"CfgVehicles", "CfgNonAIVehicles"}) {
    const ParamEntryPtr cls = config.FindEntryNoInheritance(root);
    if (!cls || !cls->IsClass()) continue;
    for (int i = 0; i < cls->GetEntryCount() && names.size() < 64; ++i) {
      const ParamEntryPtr member = cls->GetEntryByIndex(i);
      if (member && member->IsClass()) names.push_back(member->GetName().CStr());
    }
  }
  return names;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(house_type_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  RegisterBuildingTypes();
  ParamFile config("fuzz.cpp");
  const std::string text(reinterpret_cast<const char*>(data), size);
  QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  if (config.ParseStream(in) != LSOK) return 0;
  // The map's objects look their types up in the program's bank.
  VehicleTypeBank& bank = GVehicleTypeBank();
  bank.Clear();
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  for (const std::string& name : ClassNames(config)) {
    Ref<EntityType> type(bank.New(name.c_str()));
    Check(bank);
    if (!type) continue;
    // Models of the input are not read: only a type without one binds.
    if (type->GetModelName().IsEmpty()) {
      type->AddShapeUse();
      type->ReleaseShapeUse();
    }
    Ref<Object> made(NewVehicle(name.c_str(), "", false, &bank));
    made.Free();
    if (name.rfind("Land_", 0) == 0) {
      const std::string model = "w\\" + name.substr(5) + ".p3d";
      (void)bank.FindShapeAndSimulation(model.c_str(), "house");
      Check(bank);
    }
    type.Free();
    Check(bank);
    bank.OnFrame();
    Check(bank);
  }
  ClearStaticObjectClassCaches();
  bank.Clear();
  bank.SetConfig(nullptr);
  Check(bank);
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace house_type_fuzz
