#pragma once
// The keys a material file may write for one class: the class's named rows
// and the engine-wide options, each resolved once to its definition, its
// row and, for an option, what it sets; every file of the class reads it.
//
// A class adds rows only while it is constructed and the options are the
// module's own from its construction, so a table made on first use never
// goes stale. The names it holds are views of the definitions' own names.

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace zrn {

class IMaterialSystem;
class MaterialClass;
class MaterialVarDef;

// What an engine-wide option sets on the material.
enum class MaterialOption : uint8_t {
  kNone,
  kCastShadow,
  kReceiveShadow,
  kMirror,
  kDistance,
  kSort,
  kSortBias,
  kCull,
  kPassMask,
  kSurfParm,
  kPhysMaterial,
};

// The option of that name; kNone for a name no option has.
MaterialOption MaterialOptionOf(std::string_view name);

struct MaterialFileKey {
  const MaterialVarDef* definition = nullptr;
  int32_t row = -1;  // the class's row; -1 for an engine-wide option
  MaterialOption option = MaterialOption::kNone;
};

class MaterialFileKeys {
 public:
  // The class's rows first: a row of an option's name hides the option.
  MaterialFileKeys(const IMaterialSystem& system, const MaterialClass* materialClass);

  // Null for a key neither the class nor the options know.
  const MaterialFileKey* Find(std::string_view key) const;

 private:
  std::unordered_map<std::string_view, MaterialFileKey> keys_;
};

}  // namespace zrn
