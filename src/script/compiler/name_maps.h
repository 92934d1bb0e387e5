#pragma once
// The compiler's small dictionaries from a name to a value: keyword codes and
// table indexes (integers) or syntax tree nodes (pointers). They are the
// engine's text-keyed table; keys are the caller's texts (token texts,
// canonical names), neither copied nor freed by the map.

#include <cstdint>

#include "src/system/name_hash_map.h"

namespace zrn {

using StringIntMap = NameHashTable<int32_t>;
template <typename T>
using StringPointerMap = NameHashTable<T*>;

// True when the key was absent and is now stored; false, without change,
// when it is present already (the first value stays).
inline bool StringHashMapInsert(StringIntMap& map, const char* key, int32_t value) {
  return map.Insert(key, value);
}
template <typename T>
bool StringHashMapInsertB(StringPointerMap<T>& map, const char* key, T* value) {
  return map.Insert(key, value);
}

template <typename T>
bool StringHashMapFind(const StringPointerMap<T>& map, const char* key, T*& out) {
  return map.Find(key, out);
}

template <typename Value>
bool StringHashMapContains(const NameHashTable<Value>& map, const char* key) {
  return map.FindValue(key) != nullptr;
}

// The entry's position in the map's entry array, or the capacity when the
// key is absent; StringHashMapValueAt reads or overwrites a found entry.
template <typename Value>
uint32_t StringHashMapFindEntry(const NameHashTable<Value>& map, const char* key) {
  return map.FindSlot(key);
}
template <typename Value>
Value& StringHashMapValueAt(NameHashTable<Value>& map, uint32_t position) {
  return map.MutableSlot(position).value;
}

}  // namespace zrn
