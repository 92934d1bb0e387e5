#pragma once
// Storage of script maps: open addressing with double hashing over a power of
// two entries (8, 16, 32 ...), tombstones for removed keys, and a rehash
// before an insert once half of the entries are occupied (at the same size
// when fewer than half are live). Iterators are entry indexes; End is the
// capacity. The entry states live in an array of their own after the
// entries: a rehash clears one byte per entry and leaves the key and value
// bytes untouched until an entry is filled, a miss usually reads nothing but
// that small array, and an int pair's entry stays 8 bytes (a state byte
// beside it would pad it to 12, and the larger tables cost more page faults).

#include <cstdint>
#include <type_traits>

#include "src/script/containers/element_traits.h"

namespace zrn {
namespace map_storage {

// The probe path of a hash: start at h, step by the odd 2h + 1, both modulo
// the power-of-two capacity, so the path visits every entry once. The table
// is never more than half occupied, so every walk meets an empty entry.
struct ProbePath {
  uint32_t index;
  uint32_t step;
  uint32_t mask;
  ProbePath(uint32_t hash, uint32_t capacity)
      : index(hash & (capacity - 1)), step((2 * hash + 1) & (capacity - 1)), mask(capacity - 1) {}
  void Advance() { index = (index + step) & mask; }
};

// Only text keys cost more to hash than to compare against the recent entry.
template <typename KeyTrait>
constexpr bool kTriesRecent = std::is_same_v<KeyTrait, StringTrait>;

}  // namespace map_storage

template <typename KeyTrait, typename ValueTrait>
class HashMap {
 public:
  using K = typename KeyTrait::Type;
  using V = typename ValueTrait::Type;
  enum EntryState : uint8_t { kEmpty = 0, kUsed = 1, kRemoved = 2 };
  // Only the entries whose state is kUsed hold a key and a value.
  struct Entry {
    K key;
    V value;
  };

  explicit HashMap(ScriptModule* owner = nullptr) : owner_(owner) {}
  ~HashMap() { Destroy(); }
  HashMap(const HashMap&) = delete;
  HashMap& operator=(const HashMap&) = delete;

  uint32_t Count() const { return used_; }
  uint32_t Capacity() const { return capacity_; }
  uint32_t RemovedCount() const { return removed_; }
  const Entry* Entries() const { return entries_; }
  EntryState StateAt(uint32_t it) const { return static_cast<EntryState>(States()[it]); }

  // Adds the pair when key is absent; false and no change when present.
  bool Insert(const K& key, const V& value);
  // The value of key becomes value, in place when present.
  void Assign(const K& key, const V& value);
  bool Contains(const K& key) const { return FindEntry(key) != capacity_; }
  // The value of key, or the value kind's default.
  typename ValueTrait::Out Get(const K& key) const;
  // The key's entry index, or the capacity when absent.
  inline uint32_t FindEntry(const K& key) const;
  bool Remove(const K& key);

  // The n-th used entry in entry order; false when there is none, and then
  // the result is left as it was.
  bool GetElement(uint32_t n, typename ValueTrait::Out* value) const;
  bool GetKey(uint32_t n, typename KeyTrait::Out* key) const;
  bool RemoveElement(uint32_t n);

  uint32_t Begin() const { return NextUsed(0); }
  uint32_t End() const { return capacity_; }
  // The next used entry after it; "Invalid iterator." on End, which stays.
  uint32_t Next(uint32_t it) const;
  // An entry that is not used is the script's error: "Wrong parameter value"
  // and the kind's default.
  typename KeyTrait::Out KeyAt(uint32_t it) const;
  typename ValueTrait::Out ValueAt(uint32_t it) const;

  void Clear();
  uint32_t CopyFrom(const HashMap& other);
  void Destroy();

 private:
  inline uint32_t FindHashed(const K& key, uint32_t hash) const;
  bool InsertHashed(const K& key, const V& value, uint32_t hash);
  void RemoveAt(uint32_t it);
  uint32_t NextUsed(uint32_t from) const;
  uint32_t EntryAt(uint32_t n) const;
  void Rehash(uint32_t newCapacity);

  // The state bytes follow the entries in the same block; the map's native
  // part has room for no further pointer.
  uint8_t* States() const { return reinterpret_cast<uint8_t*>(entries_ + capacity_); }
  void ReleaseUsedEntries();
  bool UsedEntry(uint32_t it) const;

  Entry* entries_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t removed_ = 0;
  uint32_t used_ = 0;
  // The entry of the key last found or added, tried first by lookups of
  // keys that are costly to hash (a script's Get then Set of one text key
  // hashes it once). Any index is safe: it is checked before use.
  mutable uint32_t recent_ = 0;
  ScriptModule* owner_;
};

// The probe loop is the whole of a lookup: it and the lookups built on it are
// kept inline in each caller.
template <typename KeyTrait, typename ValueTrait>
[[gnu::always_inline]] inline uint32_t HashMap<KeyTrait, ValueTrait>::FindHashed(
    const K& key, uint32_t hash) const {
  if (used_ == 0) return capacity_;
  const uint8_t* const states = States();
  for (map_storage::ProbePath path(hash, capacity_);; path.Advance()) {
    const uint8_t state = states[path.index];
    if (state == kUsed) {
      if (KeyTrait::Equal(entries_[path.index].key, key)) {
        if constexpr (map_storage::kTriesRecent<KeyTrait>) recent_ = path.index;
        return path.index;
      }
    } else if (state == kEmpty) {
      return capacity_;
    }
  }
}

template <typename KeyTrait, typename ValueTrait>
[[gnu::always_inline]] inline uint32_t HashMap<KeyTrait, ValueTrait>::FindEntry(
    const K& key) const {
  if (used_ == 0) return capacity_;
  if constexpr (map_storage::kTriesRecent<KeyTrait>) {
    if (recent_ < capacity_ && States()[recent_] == kUsed &&
        KeyTrait::Equal(entries_[recent_].key, key)) {
      return recent_;
    }
  }
  return FindHashed(key, KeyTrait::Hash(key));
}

}  // namespace zrn
