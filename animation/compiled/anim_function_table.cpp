/*
 * Builds function keys from a name hash and argument types, and keeps handlers sorted by key for
 * binary search.
 */
#include <algorithm>
#include <string>

#include "animation/compiled/anim_graph_context.h"
#include "core/name_hash_crc.h"

namespace zrn {

// Treats the types as base-4 digits, the first argument lowest: types 1 and 3 add 1 + 3 * 4 = 13
// to the hash. Sums wrap at 32 bits.
uint32_t AnimFunctionKey(uint32_t nameHash, std::span<const AnimValueType> argumentTypes) {
  uint32_t key = nameHash;
  uint32_t weight = 1;
  for (const AnimValueType type : argumentTypes) {
    key += static_cast<uint32_t>(type) * weight;
    weight *= 4;
  }
  return key;
}

uint32_t AnimFunctionKey(std::string_view name, std::span<const AnimValueType> argumentTypes) {
  // A string_view need not end in a zero character, so it is copied before c_str is hashed.
  const std::string text(name);
  return AnimFunctionKey(CalcNameHash(text.c_str()), argumentTypes);
}

bool AnimFunctionTable::Register(uint32_t key, AnimFunctionHandler* handler) {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& entry, uint32_t wanted) { return entry.key < wanted; });
  if (at != entries_.end() && at->key == key) return false;
  // Inserting at the lower bound keeps the order that Find depends on.
  entries_.insert(at, Entry{key, handler});
  return true;
}

AnimFunctionHandler* AnimFunctionTable::Find(uint32_t key) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& entry, uint32_t wanted) { return entry.key < wanted; });
  return at != entries_.end() && at->key == key ? at->handler : nullptr;
}

}  // namespace zrn
