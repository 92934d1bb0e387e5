/*
 * Builds and searches the hash table that turns a key of a material file into its definition. The
 * constructor adds the class's named rows, then the engine-wide options, all through Add. Find
 * walks the same probe path as Add, so both must use SpreadKey and the mask alike. Nothing is
 * added after construction, so the pointers Find returns stay valid as long as the table.
 */
#include "materials/material_file_keys.h"

#include "materials/material_class.h"
#include "materials/material_system.h"

namespace zrn {
namespace {

// Keys are short distinct words: their length and three of their letters
// spread them well enough.
inline uint32_t SpreadKey(std::string_view name) {
  const size_t size = name.size();
  // An empty name has no letters, and size - 1 would wrap around.
  if (size == 0) return 0;
  const auto letter = [&](size_t at) {
    // Through unsigned char, so a byte above 127 is not sign-extended.
    return static_cast<uint32_t>(static_cast<unsigned char>(name[at]));
  };
  // Four products side by side rather than one chain: every line looks a
  // key up, and the chain's latency was most of the look-up.
  const uint32_t hash = static_cast<uint32_t>(size) * 0x9E3779B1u + letter(0) * 0x85EBCA77u +
                        letter(size / 2) * 0xC2B2AE3Du + letter(size - 1) * 0x27D4EB2Fu;
  // Folds high bits into the low ones, the only bits the slot mask keeps.
  return hash ^ (hash >> 15);
}

}  // namespace

// Matches exact case, so "castshadow" gives kNone. The scan is linear, but the table calls it once
// per option while being built.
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
  const uint32_t rows = materialClass != nullptr ? materialClass->ParameterCount() : 0;
  uint32_t room = 16;
  while (room < 2 * (rows + system.GetCommonParameterCount())) room *= 2;
  slots_.assign(room, 0);
  entries_.reserve(rows + system.GetCommonParameterCount());
  for (uint32_t row = 0; row < rows; ++row) {
    const MaterialVarDef* const definition = materialClass->Parameter(row);
    // Unnamed rows get no key but still count, so the stored row remains the index in the class's
    // table.
    if (definition == nullptr || definition->Name().empty()) continue;
    Add(definition->Name(), MaterialFileKey{definition, static_cast<int32_t>(row)});
  }
  for (uint32_t index = 0; index < system.GetCommonParameterCount(); ++index) {
    const MaterialVarDef* const option = system.GetCommonParameter(index);
    if (option == nullptr || option->Name().empty()) continue;
    Add(option->Name(), MaterialFileKey{option, -1, MaterialOptionOf(option->Name())});
  }
}

void MaterialFileKeys::Add(std::string_view name, const MaterialFileKey& key) {
  const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
  // Steps to the next slot on a collision and wraps at the end: with 64 slots, 63 is followed by
  // 0. The free half guarantees that the loop ends.
  for (uint32_t slot = SpreadKey(name) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0) {
      entries_.push_back(Entry{name, key});
      // Taken after the push, so the size is already position plus one; the first entry stores 1.
      slots_[slot] = static_cast<uint32_t>(entries_.size());
      return;
    }
    if (entries_[slots_[slot] - 1].name == name) return;
  }
}

const MaterialFileKey* MaterialFileKeys::Find(std::string_view key) const {
  const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
  // An empty slot proves the key absent, because entries are never removed and Add would have used
  // that slot.
  for (uint32_t slot = SpreadKey(key) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const Entry& entry = entries_[slots_[slot] - 1];
    if (entry.name == key) return &entry.key;
  }
  return nullptr;
}

}  // namespace zrn
