#pragma once
// The engine's text-keyed table: open addressing with double hashing and
// tombstones. Keys are not copied: the table keeps the caller's pointer, which
// must stay valid while the entry exists (an interned text or one the value
// owns). At most half of the slots are ever occupied, so probe paths stay
// short and a lookup always reaches an empty slot.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace zrn {

// h * 37 + c over the bytes taken as signed characters, eight characters per
// step expanded so that the multiplies do not wait on each other:
// h * 37^8 + c0 * 37^7 + ... + c7. Inline: every lookup starts with it.
inline uint32_t NameHashN(const char* text, size_t length) {
  const auto signedByte = [](char c) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  };
  constexpr uint32_t k1 = 37u;
  constexpr uint32_t k2 = k1 * k1;
  constexpr uint32_t k3 = k2 * k1;
  constexpr uint32_t k4 = k3 * k1;
  constexpr uint32_t k5 = k4 * k1;
  constexpr uint32_t k6 = k5 * k1;
  constexpr uint32_t k7 = k6 * k1;
  constexpr uint32_t k8 = k7 * k1;
  uint32_t hash = 0;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    const uint32_t high = signedByte(text[i]) * k7 + signedByte(text[i + 1]) * k6 +
                          signedByte(text[i + 2]) * k5 + signedByte(text[i + 3]) * k4;
    const uint32_t low = signedByte(text[i + 4]) * k3 + signedByte(text[i + 5]) * k2 +
                         signedByte(text[i + 6]) * k1 + signedByte(text[i + 7]);
    hash = hash * k8 + high + low;
  }
  for (; i < length; ++i) hash = hash * k1 + signedByte(text[i]);
  return hash;
}
// The same up to the terminator (the length first, a vectorised scan); a
// null key hashes to 0.
inline uint32_t NameHash(const char* key) {
  return key == nullptr ? 0 : NameHashN(key, std::strlen(key));
}

// The hash of the exact bytes.
struct ExactNameHash {
  static uint32_t Of(const char* key) { return NameHash(key); }
};

// h * 37 + tolower(c) over the bytes taken as signed characters: names that
// differ only in letter case share their probe path.
uint32_t HashNameNoCase(const char* key);
// The first slot and the probe step of the key in a table of that size.
struct NameProbe {
  uint32_t first;
  uint32_t step;
};
NameProbe HashNameNoCase(const char* key, uint32_t tableSize);

struct CaseFoldNameHash {
  static uint32_t Of(const char* key) { return HashNameNoCase(key); }
};

// Keys equal byte for byte.
struct ExactNameCompare {
  static bool Equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
};

// Keys equal when they differ only in ASCII letter case. With the exact hash
// only keys stored in one spelling are found; CaseFoldNameHash finds all.
struct AsciiCaseNameCompare {
  static bool Equal(const char* a, const char* b);
};

template <typename Value, typename Compare = ExactNameCompare, typename Hash = ExactNameHash>
class NameHashTable {
 public:
  enum SlotState : uint32_t { kEmpty = 0, kUsed = 1, kDeleted = 2 };
  // Sixteen bytes for a 32-bit value, so that four slots share a cache line:
  // a lookup's cost is mostly the slot it misses in the cache.
  struct Slot {
    const char* key = nullptr;
    uint32_t state : 2 = kEmpty;
    // The key's hash without its two low bits: most probes that meet another
    // key end here instead of comparing texts.
    uint32_t hashTag : 30 = 0;
    Value value{};
  };

  NameHashTable() = default;
  // The table moved from is left empty, ready for new entries.
  NameHashTable(NameHashTable&& other) noexcept
      : slots_(std::move(other.slots_)),
        count_(std::exchange(other.count_, 0)),
        deleted_(std::exchange(other.deleted_, 0)),
        used_(std::exchange(other.used_, 0)) {}
  NameHashTable& operator=(NameHashTable&& other) noexcept {
    slots_ = std::move(other.slots_);
    count_ = std::exchange(other.count_, 0);
    deleted_ = std::exchange(other.deleted_, 0);
    used_ = std::exchange(other.used_, 0);
    return *this;
  }

  // Copies the value of an equal key into out; false when absent.
  bool Find(const char* key, Value& out) const { return Take(Lookup(key), out); }
  // The forms taking the key's hash (Hash::Of) serve a caller that keeps
  // it, so that a look-up, an insert and a removal of one key hash it once.
  bool Find(const char* key, uint32_t hash, Value& out) const {
    return Take(Lookup(key, hash), out);
  }
  // The stored value of an equal key, or null.
  const Value* FindValue(const char* key) const {
    const Slot* const slot = Lookup(key);
    return slot != nullptr ? &slot->value : nullptr;
  }

  // The position of an equal key's slot, or SlotCount() when absent.
  uint32_t FindSlot(const char* key) const { return PositionOf(Lookup(key)); }
  uint32_t FindSlot(const char* key, uint32_t hash) const { return PositionOf(Lookup(key, hash)); }
  // A slot by position, to overwrite a found entry's value in place.
  Slot& MutableSlot(uint32_t position) { return slots_[position]; }

  // False without change when an equal key is present.
  bool Insert(const char* key, Value value) { return Insert(key, Hash::Of(key), std::move(value)); }
  bool Insert(const char* key, uint32_t hash, Value value) {
    Grow();
    Slot* reusable = nullptr;
    Slot* const match = Probe(key, hash, &reusable);
    if (match != nullptr) return false;
    if (reusable->state == kDeleted) --deleted_;
    reusable->state = kUsed;
    reusable->hashTag = HashTag(hash);
    reusable->key = key;
    reusable->value = std::move(value);
    ++used_;
    return true;
  }

  // Leaves a tombstone that lookups walk over and inserts reuse.
  bool Remove(const char* key) {
    if (used_ == 0) return false;
    Slot* const match = Probe(key, Hash::Of(key), nullptr);
    if (match == nullptr) return false;
    Bury(*match);
    return true;
  }
  // Remove for the slot at a position FindSlot gave: one probe for a
  // look-up that decides on the value before removing.
  bool RemoveAt(uint32_t position) {
    if (position >= count_ || slots_[position].state != kUsed) return false;
    Bury(slots_[position]);
    return true;
  }

  // Rebuilds the slot array with at least newCount slots, dropping tombstones.
  // The count is rounded up to a power of two (and to room for twice the used
  // entries): the odd probe step then reaches every slot.
  void Rehash(uint32_t newCount) {
    uint32_t count = 1;
    while (count < newCount || count < 2 * used_ + 2) count *= 2;
    std::unique_ptr<Slot[]> old = std::exchange(slots_, std::make_unique<Slot[]>(count));
    const uint32_t oldCount = std::exchange(count_, count);
    used_ = 0;
    deleted_ = 0;
    for (uint32_t i = 0; i < oldCount; ++i) {
      Slot& from = old[i];
      if (from.state != kUsed) continue;
      from.state = kDeleted;
      // The slot keeps only part of the hash; the probe path needs all of it.
      const uint32_t hash = Hash::Of(from.key);
      Slot* reusable = nullptr;
      Probe(from.key, hash, &reusable);
      reusable->state = kUsed;
      reusable->hashTag = HashTag(hash);
      reusable->key = from.key;
      reusable->value = std::move(from.value);
      ++used_;
    }
  }

  uint32_t SlotCount() const { return count_; }
  uint32_t UsedCount() const { return used_; }
  uint32_t DeletedCount() const { return deleted_; }
  const Slot* Slots() const { return slots_.get(); }

  // Visits every used slot's key and value.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (uint32_t i = 0; i < count_; ++i) {
      if (slots_[i].state == kUsed) visit(slots_[i].key, slots_[i].value);
    }
  }

 private:
  static uint32_t HashTag(uint32_t hash) { return hash >> 2; }

  static bool SameKey(const char* stored, const char* key) {
    if (stored == key) return true;
    return stored != nullptr && key != nullptr && Compare::Equal(stored, key);
  }

  // Before an insert: when half the slots are occupied, purge tombstones in
  // place if that frees enough, otherwise double (the first table has 8).
  void Grow() {
    const uint32_t half = count_ / 2;
    if (used_ + deleted_ < half) return;
    if (used_ < half) {
      Rehash(count_);
    } else {
      const uint32_t doubled = count_ * 2;
      Rehash(doubled < 10 ? 8 : doubled);
    }
  }

  void Bury(Slot& slot) {
    slot.state = kDeleted;
    slot.key = nullptr;
    slot.value = Value{};
    --used_;
    ++deleted_;
  }
  static bool Take(const Slot* slot, Value& out) {
    if (slot == nullptr) return false;
    out = slot->value;
    return true;
  }
  uint32_t PositionOf(const Slot* slot) const {
    return slot != nullptr ? static_cast<uint32_t>(slot - slots_.get()) : count_;
  }
  // An empty table answers before the key is hashed.
  const Slot* Lookup(const char* key) const {
    return used_ != 0 ? Lookup(key, Hash::Of(key)) : nullptr;
  }
  const Slot* Lookup(const char* key, uint32_t hash) const {
    if (used_ == 0) return nullptr;
    return const_cast<NameHashTable*>(this)->Probe(key, hash, nullptr);
  }

  // Walks the probe path of key; returns the used slot holding an equal key or
  // null, and stores the first slot on the path that is not used in reusable.
  // The slot count is a power of two, so the remainders are masks.
  Slot* Probe(const char* key, uint32_t hash, Slot** reusable) {
    const uint32_t mask = count_ - 1;
    uint32_t index = hash & mask;
    const uint32_t step = (2 * hash + 1) & mask;
    const uint32_t tag = HashTag(hash);
    for (uint32_t visited = 0; visited < count_; ++visited) {
      Slot& slot = slots_[index];
      if (slot.state == kEmpty) {
        if (reusable != nullptr && *reusable == nullptr) *reusable = &slot;
        return nullptr;
      }
      if (slot.state == kUsed) {
        if (slot.key == key || (slot.hashTag == tag && SameKey(slot.key, key))) return &slot;
      } else if (reusable != nullptr && *reusable == nullptr) {
        *reusable = &slot;
      }
      index = (index + step) & mask;
    }
    return nullptr;
  }

  std::unique_ptr<Slot[]> slots_;
  uint32_t count_ = 0;
  uint32_t deleted_ = 0;
  uint32_t used_ = 0;
};

// The name hash map: names to 32-bit indices.
using NameHashMap = NameHashTable<uint32_t>;

template <typename Value, typename Compare, typename Hash>
bool NameHashMapFind(const NameHashTable<Value, Compare, Hash>& map, const char* key, Value& out) {
  return map.Find(key, out);
}
template <typename Value, typename Compare, typename Hash>
bool NameHashMapInsert(NameHashTable<Value, Compare, Hash>& map, const char* key, Value value) {
  return map.Insert(key, std::move(value));
}
template <typename Value, typename Compare, typename Hash>
bool NameHashMapRemove(NameHashTable<Value, Compare, Hash>& map, const char* key) {
  return map.Remove(key);
}
template <typename Value, typename Compare, typename Hash>
void NameHashMapRehash(NameHashTable<Value, Compare, Hash>& map, uint32_t newCount) {
  map.Rehash(newCount);
}

}  // namespace zrn
