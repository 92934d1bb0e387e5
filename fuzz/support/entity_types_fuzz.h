#pragma once
// What the entity type fuzz targets share: arbitrary configuration text
// through the real parser, then for every class of the given roots its
// type, a shape use (only for a type without a model: the input's models
// are not read) and a creation of an object of it. The bank's counts must
// match its lists after every step.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "entities/vehicle_type_bank.h"

namespace entity_types_fuzz {

inline void Check(const VehicleTypeBank& bank) {
  if (!bank.CacheConsistent()) std::abort();
}

// The input as a configuration: false when it is too long or does not parse.
inline bool ParseInput(ParamFile& config, const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return false;
  const std::string text(reinterpret_cast<const char*>(data), size);
  QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  return config.ParseStream(in) == LSOK;
}

// The classes directly below the roots, at most 64.
template <class Roots>
std::vector<std::string> ClassNames(const ParamFile& config, const Roots& roots) {
  std::vector<std::string> names;
  for (const char* root : roots) {
    const ParamEntryPtr cls = config.FindEntryNoInheritance(root);
    if (!cls || !cls->IsClass()) continue;
    for (int i = 0; i < cls->GetEntryCount() && names.size() < 64; ++i) {
      const ParamEntryPtr member = cls->GetEntryByIndex(i);
      if (member && member->IsClass()) names.push_back(member->GetName().CStr());
    }
  }
  return names;
}
inline std::vector<std::string> ClassNames(const ParamFile& config, std::initializer_list<const char*> roots) {
  return ClassNames<std::initializer_list<const char*>>(config, roots);
}

// Each class's type, its shape use and an object made by make(name); then
// after(name) while the type is still held.
template <class Make, class After>
void MakeEachType(VehicleTypeBank& bank, const std::vector<std::string>& names, Make make, After after) {
  for (const std::string& name : names) {
    Ref<EntityType> type(bank.New(name.c_str()));
    Check(bank);
    if (!type) continue;
    if (type->GetModelName().IsEmpty()) {
      type->AddShapeUse();
      type->ReleaseShapeUse();
    }
    Ref<Object> made(make(name));
    made.Free();
    after(name);
    type.Free();
    Check(bank);
    bank.OnFrame();
    Check(bank);
  }
}

}  // namespace entity_types_fuzz
