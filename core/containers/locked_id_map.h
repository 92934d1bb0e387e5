#pragma once
// A hash table of reference-counted items keyed by a 32-bit id that each item
// supplies: open addressing with linear probing, guarded by its own critical
// section so that any thread may use it. Every operation holds the lock for
// its whole duration.
//
// A slot holds a live item or one of two shared sentinel items, "empty" and
// "deleted". Out parameters are item references: answers that find nothing
// set them to the empty sentinel.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "platform/sync.h"

class LockedIdMapItem : public RefCount {
 public:
  virtual uint32_t GetMapId() const = 0;
};

using LockedIdMapRef = Ref<LockedIdMapItem>;

class LockedIdMap {
 public:
  // A load factor outside (0, 1] is taken as 0.5.
  explicit LockedIdMap(float loadFactor = 0.5f);
  LockedIdMap(const LockedIdMap&) = delete;
  LockedIdMap& operator=(const LockedIdMap&) = delete;
  ~LockedIdMap();

  // The shared sentinels; they live for the whole process.
  static LockedIdMapItem* EmptyItem();
  static LockedIdMapItem* DeletedItem();
  static bool IsSentinel(const LockedIdMapItem* item) {
    return item == EmptyItem() || item == DeletedItem();
  }

  [[nodiscard]] bool Find(uint32_t id, LockedIdMapRef& item);
  // Stores the item. An item with the same id is replaced and handed back in
  // previous (true); otherwise previous is the empty sentinel (false).
  // Sentinels and null are not stored.
  bool Add(LockedIdMapItem* item, LockedIdMapRef& previous);
  bool Remove(uint32_t id, LockedIdMapRef& item);
  // Removes whatever is stored under the item's id.
  bool RemoveItem(LockedIdMapItem* item);
  // Walks the live items: start with index 0; each call returns the next
  // item and moves index past it. At the end index becomes -1 (false).
  bool Next(int& index, LockedIdMapRef& item);
  // Sizes the table for n items and forgets deleted slots; nothing when n is
  // below the item count.
  void Rebuild(int n);

  int Count() const;
  int BucketCount() const;
  int DeletedCount() const;
  int FillLimit() const;
  float LoadFactor() const { return loadFactor_; }

 private:
  int HomeBucket(uint32_t id) const {
    return static_cast<int>(id % static_cast<uint32_t>(buckets_.Size()));
  }
  int NextBucket(int bucket) const { return bucket + 1 < buckets_.Size() ? bucket + 1 : 0; }
  // The slot of the live item with that id, or -1.
  int FindSlot(uint32_t id) const;
  int FindEmptySlot(uint32_t id) const;
  void RebuildLocked(int n);

  mutable platform::CriticalSection lock_;
  int count_ = 0;
  int deleted_ = 0;
  float loadFactor_;
  int fillLimit_ = 0;
  AutoArray<LockedIdMapRef> buckets_;
};
