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
#include <vector>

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
  struct Entry {
    std::string_view name;
    MaterialFileKey key;
  };

  // Keeps the first entry of a name.
  void Add(std::string_view name, const MaterialFileKey& key);

  // Every file line looks its key up here: open addressing over the
  // entries, at most half of the slots used; a slot holds an entry's
  // position plus one, 0 when empty.
  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;
};

}  // namespace zrn
