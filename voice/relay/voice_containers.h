#pragma once
// The voice system's keyed containers: open-addressing hash tables with
// linear probing, each with its own lock, so that the transport threads
// that relay voice and the main thread that sets the member lists never
// wait on one lock for everything.
//
// slot = key modulo capacity; a lookup probes from there to the key or an
// empty slot; a removal leaves a deleted mark that a later insertion
// reuses. The load factor is 0.5; capacities are the table primes.

#include <cstddef>
#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/containers/hash_prime.h"
#include "core/ref_count.h"
#include "network/transport/net_message.h"

template <class Key, class Value>
class VoNHashTable {
 public:
  // Keys the table never stores (the markers of the original layout);
  // lookups of them fail and insertions are refused.
  explicit VoNHashTable(std::vector<Key> refusedKeys = {}) : refusedKeys_(std::move(refusedKeys)) {}

  // Stores or replaces; false for a refused key.
  bool Insert(Key key, Value value) {
    if (IsRefused(key)) return false;
    std::lock_guard guard(lock_);
    if (const size_t at = FindLocked(key); at != kNone) {
      slots_[at].value = std::move(value);
      return true;
    }
    if (live_ + deleted_ + 1 >= threshold_) {
      size_t wanted = live_ + 1;
      if (deleted_ > 5) {
        wanted += deleted_ / 2;
      } else if (deleted_ > 0) {
        wanted = live_ + 6;
      }
      ResizeLocked(wanted);
    }
    PlaceLocked(key, std::move(value));
    return true;
  }

  std::optional<Value> Find(Key key) const {
    if (IsRefused(key)) return std::nullopt;
    std::lock_guard guard(lock_);
    const size_t at = FindLocked(key);
    if (at == kNone) return std::nullopt;
    return slots_[at].value;
  }

  bool Contains(Key key) const {
    if (IsRefused(key)) return false;
    std::lock_guard guard(lock_);
    return FindLocked(key) != kNone;
  }

  bool Remove(Key key) {
    if (IsRefused(key)) return false;
    std::lock_guard guard(lock_);
    const size_t at = FindLocked(key);
    if (at == kNone) return false;
    slots_[at] = Slot{};
    slots_[at].state = SlotState::kDeleted;
    --live_;
    ++deleted_;
    return true;
  }

  // The keys in slot order, copied under the lock.
  std::vector<Key> Keys() const {
    std::lock_guard guard(lock_);
    std::vector<Key> keys;
    keys.reserve(live_);
    for (const Slot& slot : slots_) {
      if (slot.state == SlotState::kLive) keys.push_back(slot.key);
    }
    return keys;
  }

  // The entries in slot order, copied under the lock.
  std::vector<std::pair<Key, Value>> Entries() const {
    std::lock_guard guard(lock_);
    std::vector<std::pair<Key, Value>> entries;
    entries.reserve(live_);
    for (const Slot& slot : slots_) {
      if (slot.state == SlotState::kLive) entries.emplace_back(slot.key, slot.value);
    }
    return entries;
  }

  void Clear() {
    std::lock_guard guard(lock_);
    slots_.clear();
    live_ = deleted_ = threshold_ = 0;
  }

  size_t Size() const {
    std::lock_guard guard(lock_);
    return live_;
  }

  size_t Capacity() const {
    std::lock_guard guard(lock_);
    return slots_.size();
  }

 private:
  enum class SlotState : uint8_t { kEmpty, kDeleted, kLive };
  struct Slot {
    Key key{};
    Value value{};
    SlotState state = SlotState::kEmpty;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);

  bool IsRefused(Key key) const {
    for (const Key& refused : refusedKeys_) {
      if (refused == key) return true;
    }
    return false;
  }

  size_t HomeSlot(Key key) const { return static_cast<uint32_t>(key) % slots_.size(); }

  size_t FindLocked(Key key) const {
    if (slots_.empty()) return kNone;
    size_t at = HomeSlot(key);
    for (size_t probed = 0; probed < slots_.size(); ++probed) {
      const Slot& slot = slots_[at];
      if (slot.state == SlotState::kEmpty) return kNone;
      if (slot.state == SlotState::kLive && slot.key == key) return at;
      at = at + 1 == slots_.size() ? 0 : at + 1;
    }
    return kNone;
  }

  // The key is not in the table and a free slot exists (the load factor
  // keeps at least half of them free).
  void PlaceLocked(Key key, Value value) {
    size_t at = HomeSlot(key);
    while (slots_[at].state == SlotState::kLive) at = at + 1 == slots_.size() ? 0 : at + 1;
    if (slots_[at].state == SlotState::kDeleted) --deleted_;
    slots_[at].key = key;
    slots_[at].value = std::move(value);
    slots_[at].state = SlotState::kLive;
    ++live_;
  }

  void ResizeLocked(size_t entries) {
    std::vector<Slot> old = std::move(slots_);
    const size_t capacity = static_cast<size_t>(NextHashPrime(static_cast<int64_t>(2 * entries + 1)));
    slots_.assign(capacity, Slot{});
    threshold_ = capacity / 2 + 1;
    live_ = 0;
    deleted_ = 0;
    for (Slot& slot : old) {
      if (slot.state == SlotState::kLive) PlaceLocked(slot.key, std::move(slot.value));
    }
  }

  const std::vector<Key> refusedKeys_;
  mutable std::mutex lock_;
  std::vector<Slot> slots_;
  size_t live_ = 0;
  size_t deleted_ = 0;
  size_t threshold_ = 0;
};

// Objects by unsigned player id.
template <class T>
class VoNIdMap : public VoNHashTable<uint32_t, Ref<T>> {
 public:
  VoNIdMap() : VoNHashTable<uint32_t, Ref<T>>({0xFFFFFFFFu, 0xFFFFFFFEu}) {}
};

// A set of signed player ids.
struct VoNNothing {};
class VoNIdSet : public VoNHashTable<int32_t, VoNNothing> {
 public:
  VoNIdSet() : VoNHashTable<int32_t, VoNNothing>({INT32_MIN, INT32_MIN + 1}) {}
  bool Insert(int32_t id) { return VoNHashTable::Insert(id, VoNNothing{}); }
};

// The last codec announcement of each speaker, by its endpoint id.
class VoNMessageCache : public VoNHashTable<uint32_t, Ref<NetMessage>> {};
