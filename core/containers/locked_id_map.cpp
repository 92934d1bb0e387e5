/*
 * Stores items by open addressing: probes stop at the empty sentinel but step over the deleted
 * one. Operations take the lock and leave the work to private helpers that expect it held. The
 * first Add creates the table; later ones rebuild it when live and deleted slots together reach
 * the fill limit, which also sheds the deleted marks.
 */
#include "core/containers/locked_id_map.h"

#include <cstdint>
#include <new>
#include <utility>

#include "core/containers/hash_prime.h"

namespace {

class SentinelItem final : public LockedIdMapItem {
 public:
  uint32_t GetMapId() const override { return 0; }
  // A sentinel sits in static storage, so a count falling to zero must free nothing.
  void OnUsedZero() const override {}
};

// Built in static storage and never destroyed, so maps that are themselves
// static can still release their references at exit.
SentinelItem* MakeSentinel(void* storage) {
  return new (storage) SentinelItem();
}

}  // namespace

LockedIdMapItem* LockedIdMap::EmptyItem() {
  alignas(SentinelItem) static unsigned char storage[sizeof(SentinelItem)];
  static SentinelItem* const item = MakeSentinel(storage);
  return item;
}

LockedIdMapItem* LockedIdMap::DeletedItem() {
  alignas(SentinelItem) static unsigned char storage[sizeof(SentinelItem)];
  static SentinelItem* const item = MakeSentinel(storage);
  return item;
}

LockedIdMap::LockedIdMap(float loadFactor)
    : loadFactor_(loadFactor > 0.0f && loadFactor <= 1.0f ? loadFactor : 0.5f) {}

LockedIdMap::~LockedIdMap() = default;

int LockedIdMap::FindSlot(uint32_t id) const {
  if (count_ == 0 || buckets_.Empty()) return -1;
  LockedIdMapItem* const empty = EmptyItem();
  LockedIdMapItem* const deleted = DeletedItem();
  int bucket = HomeBucket(id);
  // At most one lap: a table without empty slots must not trap the probe.
  for (int probes = 0; probes < buckets_.Size(); ++probes, bucket = NextBucket(bucket)) {
    LockedIdMapItem* const item = buckets_[bucket].Get();
    if (item == empty) return -1;
    // Identity is tested before the id, because the deleted sentinel answers 0, an id a live item
    // may have too.
    if (item != deleted && item->GetMapId() == id) return bucket;
  }
  return -1;
}

int LockedIdMap::FindEmptySlot(uint32_t id) const {
  LockedIdMapItem* const empty = EmptyItem();
  int bucket = HomeBucket(id);
  for (int probes = 0; probes < buckets_.Size(); ++probes, bucket = NextBucket(bucket)) {
    if (buckets_[bucket].Get() == empty) return bucket;
  }
  return -1;
}

bool LockedIdMap::Find(uint32_t id, LockedIdMapRef& item) {
  platform::ScopedLock lock(lock_);
  const int slot = FindSlot(id);
  // The reference is taken under the lock, so the item outlives a removal by another thread.
  item = slot >= 0 ? buckets_[slot].Get() : EmptyItem();
  return slot >= 0;
}

bool LockedIdMap::Add(LockedIdMapItem* item, LockedIdMapRef& previous) {
  platform::ScopedLock lock(lock_);
  if (item == nullptr || IsSentinel(item)) {
    previous = EmptyItem();
    return false;
  }
  if (buckets_.Empty()) RebuildLocked(2);

  const uint32_t id = item->GetMapId();
  LockedIdMapItem* const empty = EmptyItem();
  LockedIdMapItem* const deleted = DeletedItem();
  int reusable = -1;
  int bucket = HomeBucket(id);
  for (int probes = 0; probes < buckets_.Size(); ++probes, bucket = NextBucket(bucket)) {
    LockedIdMapItem* const held = buckets_[bucket].Get();
    if (held == empty) break;
    // Remember the slot but probe on: the same id may still be stored further along.
    if (held == deleted) {
      reusable = bucket;
    } else if (held->GetMapId() == id) {
      previous = std::move(buckets_[bucket]);
      buckets_[bucket] = item;
      return true;
    }
  }

  // Reusing a deleted slot leaves live plus deleted unchanged, so the fill limit needs no check.
  if (reusable >= 0) {
    buckets_[reusable] = item;
    ++count_;
    --deleted_;
  } else {
    // Deleted slots count towards the limit because they lengthen probes just as live ones do. The
    // size asked for leaves room beyond the new item: 10 live and 8 deleted ask for 15, while 10
    // live and 3 deleted ask for 16.
    if (count_ + 1 + deleted_ >= fillLimit_) {
      int wanted = count_ + 1;
      if (deleted_ > 5) {
        wanted += deleted_ / 2;
      } else if (deleted_ > 0) {
        wanted = count_ + 6;
      }
      RebuildLocked(wanted);
    }
    // Searched only now, since a rebuild changes the home buckets.
    const int slot = FindEmptySlot(id);
    if (slot < 0) {  // only past the largest table size
      previous = empty;
      return false;
    }
    buckets_[slot] = item;
    ++count_;
  }
  previous = empty;
  return false;
}

bool LockedIdMap::Remove(uint32_t id, LockedIdMapRef& item) {
  platform::ScopedLock lock(lock_);
  const int slot = FindSlot(id);
  if (slot < 0) {
    item = EmptyItem();
    return false;
  }
  item = std::move(buckets_[slot]);
  // An empty slot here would cut probe chains. With 5 buckets, ids 1 and 6 share bucket 1 and 6
  // moves to bucket 2; emptying bucket 1 would hide 6.
  buckets_[slot] = DeletedItem();
  --count_;
  ++deleted_;
  return true;
}

bool LockedIdMap::RemoveItem(LockedIdMapItem* item) {
  if (item == nullptr || IsSentinel(item)) return false;
  // Holds the removed reference until Remove has dropped the lock, so a last release happens
  // outside it.
  LockedIdMapRef removed;
  return Remove(item->GetMapId(), removed);
}

bool LockedIdMap::Next(int& index, LockedIdMapRef& item) {
  platform::ScopedLock lock(lock_);
  // The index is a bucket number, and the lock covers one call only, so a rebuild between calls
  // disturbs the walk.
  if (index >= 0) {
    for (; index < buckets_.Size(); ++index) {
      LockedIdMapItem* const held = buckets_[index].Get();
      if (!IsSentinel(held)) {
        item = held;
        ++index;
        return true;
      }
    }
  }
  index = -1;
  item = EmptyItem();
  return false;
}

void LockedIdMap::Rebuild(int n) {
  platform::ScopedLock lock(lock_);
  RebuildLocked(n);
}

void LockedIdMap::RebuildLocked(int n) {
  if (n < count_) return;
  const double wanted = static_cast<double>(n) / loadFactor_ + 1.0;
  // The cap keeps the conversion to an integer defined when a tiny load factor makes the quotient
  // huge.
  const int bucketCount = NextHashPrime(wanted < 1e12 ? static_cast<int64_t>(wanted) : INT64_MAX);
  if (bucketCount == buckets_.Size() && deleted_ == 0) return;
  AutoArray<LockedIdMapRef> old = std::move(buckets_);
  buckets_.Realloc(bucketCount);
  for (int i = 0; i < bucketCount; ++i) buckets_.Add(EmptyItem());
  for (LockedIdMapRef& item : old) {
    if (!IsSentinel(item.Get())) buckets_[FindEmptySlot(item->GetMapId())] = std::move(item);
  }
  deleted_ = 0;
  // At load factor 0.5, n = 2 gives 5 buckets and limit 3, so the third item triggers growth to 13
  // buckets and limit 7.
  fillLimit_ = static_cast<int>(static_cast<float>(bucketCount) * loadFactor_ + 1.0f);
}

int LockedIdMap::Count() const {
  platform::ScopedLock lock(lock_);
  return count_;
}

int LockedIdMap::BucketCount() const {
  platform::ScopedLock lock(lock_);
  return buckets_.Size();
}

int LockedIdMap::DeletedCount() const {
  platform::ScopedLock lock(lock_);
  return deleted_;
}

int LockedIdMap::FillLimit() const {
  platform::ScopedLock lock(lock_);
  return fillLimit_;
}
