// Arbitrary configuration text through the real parser, then the type of
// every class of the five roots, a shape use and a creation of each. The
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
#include "models/binarized/shape_ref_loadable.h"
#include "models/shape_bank.h"

namespace type_config_fuzz {

namespace {

void Check(const VehicleTypeBank& bank) {
  if (!bank.CacheConsistent()) std::abort();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(type_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  ParamFile config("fuzz.cpp");
  const std::string text(reinterpret_cast<const char*>(data), size);
  QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  if (config.ParseStream(in) != LSOK) return 0;
  VehicleTypeBank bank;
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  std::vector<std::string> names;
  for (const char* root : kTypeRootNames) {
    const ParamEntryPtr cls = config.FindEntryNoInheritance(root);
    if (!cls || !cls->IsClass()) continue;
    for (int i = 0; i < cls->GetEntryCount() && names.size() < 64; ++i) {
      const ParamEntryPtr member = cls->GetEntryByIndex(i);
      if (member && member->IsClass()) names.push_back(member->GetName().CStr());
    }
  }
  for (const std::string& name : names) {
    Ref<EntityType> type(bank.New(name.c_str()));
    Check(bank);
    if (!type) continue;
    // Models of the input are not read: the type's own model name is dropped.
    if (type->GetModelName().IsEmpty()) {
      type->AddShapeUse();
      type->ReleaseShapeUse();
    }
    Ref<Object> made(NewObjectByTypeName(name.c_str(), "", false, &bank));
    made.Free();
    type.Free();
    Check(bank);
    bank.OnFrame();
    Check(bank);
  }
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
