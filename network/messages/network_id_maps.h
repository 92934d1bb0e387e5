#pragma once
// Two open-addressing tables keyed by NetworkId, one contiguous slot array
// each with linear probing, prime capacities and a load of at most one
// half: every incoming object message is looked up by its id.
//
// NetworkIdHashMap keeps a pair of 32-bit values per id (the server's map of
// deleted objects: deletion time and last owner). NetworkIdRefMap keeps one
// reference to a record per id, the record carrying its own id (the server's
// object records, the client's tables of its objects).

#include <cstdint>
#include <memory>

#include "core/ref_count.h"
#include "network/messages/network_id.h"

// A counted record that carries its own id, as NetworkIdRefMap keeps it.
class NetworkIdRecord : public RefCount {
 public:
  NetworkId id{};
};

// The counters both tables keep beside their slot array.
struct NetworkIdTableCounts {
  float maxLoad = 0.5f;
  // Live entries, slots, slots holding the deleted marker, and the count
  // of used plus deleted slots at which the table grows.
  uint32_t used = 0;
  uint32_t capacity = 0;
  uint32_t deleted = 0;
  uint32_t threshold = 0;
};

// The first capacity of the table of primes not below `wanted`; the
// largest prime for anything beyond it.
uint32_t NextHashPrime(uint32_t wanted);
// The home-slot hash of an id: creator shifted left by 20 plus the low 32
// bits of the id, in unsigned 32-bit arithmetic.
uint32_t NetworkIdHash(const NetworkId& id);

class NetworkIdHashMap {
 public:
  struct Entry {
    NetworkId key;
    int32_t first = 0;
    int32_t second = 0;
  };
  // The markers: empty {0, 0} and deleted {-1, -1}, both with {0, 0}.
  static constexpr NetworkId kEmptyKey{0, 0};
  static constexpr NetworkId kDeletedKey{-1, -1};

  explicit NetworkIdHashMap(float maxLoad = 0.5f);
  ~NetworkIdHashMap();
  NetworkIdHashMap(const NetworkIdHashMap&) = delete;
  NetworkIdHashMap& operator=(const NetworkIdHashMap&) = delete;

  const Entry* Find(const NetworkId& key) const;
  // True when the key was present (its entry replaced, `old` gets it);
  // false when the entry was added or refused (a marker key), `old` then
  // gets the empty marker.
  bool Insert(const Entry& entry, Entry* old = nullptr);
  bool Remove(const NetworkId& key, Entry* removed = nullptr);
  void Rehash(uint32_t wanted);
  void Clear();

  uint32_t Size() const { return counts_.used; }
  uint32_t Capacity() const { return counts_.capacity; }
  uint32_t DeletedSlots() const { return counts_.deleted; }
  uint32_t Threshold() const { return counts_.threshold; }
  // The live entry in slot `index`, or null for a marker slot; slot order.
  const Entry* SlotEntry(uint32_t index) const;

 private:
  mutable NetworkIdTableCounts counts_;
  mutable std::unique_ptr<Entry[]> slots_;
};

class NetworkIdRefMap {
 public:
  explicit NetworkIdRefMap(float maxLoad = 0.5f);
  ~NetworkIdRefMap();
  NetworkIdRefMap(const NetworkIdRefMap&) = delete;
  NetworkIdRefMap& operator=(const NetworkIdRefMap&) = delete;

  // The slot holding the record with that key, or null.
  NetworkIdRecord* const* FindSlot(const NetworkId& key) const;
  // Found: `record` holds it and true; else it is emptied and false.
  bool Get(const NetworkId& key, Ref<NetworkIdRecord>& record) const;
  NetworkIdRecord* Find(const NetworkId& key) const;
  // As NetworkIdHashMap::Insert with the record's own id as the key; a null
  // record is refused.
  bool Insert(Ref<NetworkIdRecord> record, Ref<NetworkIdRecord>* old = nullptr);
  bool Remove(const NetworkId& key, Ref<NetworkIdRecord>* removed = nullptr);
  // The iteration step: from slot `index` on, the next live record; the
  // index moves past it. At the end the index is -1, `record` empty and
  // the answer false.
  bool Next(int32_t& index, Ref<NetworkIdRecord>& record) const;
  // Every slot back to empty, the records released; the capacity stays.
  void Clear();
  void Rehash(uint32_t wanted);

  uint32_t Size() const { return counts_.used; }
  uint32_t Capacity() const { return counts_.capacity; }
  uint32_t DeletedSlots() const { return counts_.deleted; }

 private:
  // Mutable so that the const lookups share the probing with the others;
  // they change nothing.
  mutable NetworkIdTableCounts counts_;
  mutable std::unique_ptr<NetworkIdRecord*[]> slots_;
};
