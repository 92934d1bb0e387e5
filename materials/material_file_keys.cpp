#include "materials/material_file_keys.h"

#include "materials/material_class.h"
#include "materials/material_system.h"

namespace zrn {

MaterialOption MaterialOptionOf(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    MaterialOption option;
  } kOptions[] = {
      {"CastShadow", MaterialOption::kCastShadow},
      {"ReceiveShadow", MaterialOption::kReceiveShadow},
      {"Mirror", MaterialOption::kMirror},
      {"Distance", MaterialOption::kDistance},
      {"Sort", MaterialOption::kSort},
      {"SortBias", MaterialOption::kSortBias},
      {"Cull", MaterialOption::kCull},
      {"PassMask", MaterialOption::kPassMask},
      {"SurfParm", MaterialOption::kSurfParm},
      {"PhysMaterial", MaterialOption::kPhysMaterial},
  };
  for (const auto& entry : kOptions)
    if (entry.name == name) return entry.option;
  return MaterialOption::kNone;
}

MaterialFileKeys::MaterialFileKeys(const IMaterialSystem& system,
                                   const MaterialClass* materialClass) {
  if (materialClass != nullptr) {
    for (uint32_t row = 0; row < materialClass->ParameterCount(); ++row) {
      const MaterialVarDef* const definition = materialClass->Parameter(row);
      if (definition == nullptr || definition->Name().empty()) continue;
      keys_.try_emplace(definition->Name(), MaterialFileKey{definition, static_cast<int32_t>(row)});
    }
  }
  for (uint32_t index = 0; index < system.GetCommonParameterCount(); ++index) {
    const MaterialVarDef* const option = system.GetCommonParameter(index);
    if (option == nullptr || option->Name().empty()) continue;
    keys_.try_emplace(option->Name(),
                      MaterialFileKey{option, -1, MaterialOptionOf(option->Name())});
  }
}

const MaterialFileKey* MaterialFileKeys::Find(std::string_view key) const {
  const auto found = keys_.find(key);
  return found != keys_.end() ? &found->second : nullptr;
}

}  // namespace zrn
