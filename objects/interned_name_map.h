#pragma once
// A table from interned names to values with open addressing: keys are
// compared by identity (the bank's block), a slot whose key is "::NULL::" is
// empty and one whose key is "::ZOMBIE::" held a removed entry. A name that
// is one of the two markers is never a key: it is neither added nor found.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/strings/interned_string.h"
#include "objects/object_keys.h"

template <class Value>
class InternedNameMap {
 public:
  // False for a marker or a null name; an existing key gets the new value.
  bool Add(const InternedString& name, Value value) {
    if (IsMarker(name)) return false;
    if (Slot* const found = FindSlot(name)) {
      found->value = std::move(value);
      return true;
    }
    if ((used_ + removed_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = slots_[FreeIndex(name)];
    if (slot.key == GetObjectKeys().zombieMarker) --removed_;
    slot.key = name;
    slot.value = std::move(value);
    ++used_;
    return true;
  }

  // Null when the name is not a key.
  const Value* Find(const InternedString& name) const {
    const Slot* const slot = const_cast<InternedNameMap*>(this)->FindSlot(name);
    return slot != nullptr ? &slot->value : nullptr;
  }

  bool Remove(const InternedString& name) {
    Slot* const slot = FindSlot(name);
    if (slot == nullptr) return false;
    slot->key = GetObjectKeys().zombieMarker;
    slot->value = Value();
    --used_;
    ++removed_;
    return true;
  }

  size_t Size() const { return used_; }

 private:
  struct Slot {
    InternedString key = GetObjectKeys().nullMarker;
    Value value{};
  };

  static bool IsMarker(const InternedString& name) {
    const ObjectKeys& keys = GetObjectKeys();
    return name.IsEmpty() || name == keys.nullMarker || name == keys.zombieMarker;
  }
  // Keys are compared by block, so the block's address is their hash.
  size_t HomeIndex(const InternedString& name) const {
    const auto address = reinterpret_cast<uintptr_t>(name.CStr());
    return static_cast<size_t>((address >> 4) * 0x9E3779B97F4A7C15ull) & (slots_.size() - 1);
  }

  Slot* FindSlot(const InternedString& name) {
    if (slots_.empty() || IsMarker(name)) return nullptr;
    const InternedString& empty = GetObjectKeys().nullMarker;
    for (size_t probe = 0, i = HomeIndex(name); probe < slots_.size(); ++probe, i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].key == name) return &slots_[i];
      if (slots_[i].key == empty) return nullptr;
    }
    return nullptr;
  }

  size_t FreeIndex(const InternedString& name) const {
    const ObjectKeys& keys = GetObjectKeys();
    size_t i = HomeIndex(name);
    while (!(slots_[i].key == keys.nullMarker) && !(slots_[i].key == keys.zombieMarker)) i = (i + 1) & (slots_.size() - 1);
    return i;
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(std::max<size_t>(8, std::bit_ceil((used_ + 1) * 4)));
    used_ = 0;
    removed_ = 0;
    const ObjectKeys& keys = GetObjectKeys();
    for (Slot& slot : old) {
      if (slot.key == keys.nullMarker || slot.key == keys.zombieMarker) continue;
      Slot& target = slots_[FreeIndex(slot.key)];
      target.key = std::move(slot.key);
      target.value = std::move(slot.value);
      ++used_;
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  size_t removed_ = 0;
};
