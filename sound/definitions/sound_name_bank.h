#pragma once
// The sound engine's name-keyed bank of shared configuration objects: a
// hash table of references to items that carry their name as an interned
// string. Lookups hash the name's bytes once and then compare the bucket's
// names by identity only, so two equal texts that were not interned
// together never match.
//
// The table starts at 15 buckets and grows to 31, 63, ... when an insertion
// would put more than 16 items into a bucket on average; emptying the bank
// frees the table and the next insertion starts at 15 again.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"

namespace Sound {

// h × 33 + byte over the name's bytes, from h = 0, in unsigned 32 bits.
inline uint32_t BankNameHash(const char* name) {
  uint32_t h = 0;
  if (name == nullptr) return h;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
    h = h * 33u + *c;
  return h;
}

// T is reference counted and answers GetName() with a name whose == is
// identity and whose CStr() is its text (an InternedString).
template <class T>
class BaseBank {
 public:
  static constexpr int32_t kInitialBuckets = 15;
  static constexpr int32_t kItemsPerBucket = 16;

  BaseBank() = default;
  BaseBank(const BaseBank&) = delete;
  BaseBank& operator=(const BaseBank&) = delete;

  // The item of that interned name, or null.
  template <class Name>
  T* Find(const Name& name) const {
    if (buckets_.Empty()) return nullptr;
    for (const Ref<T>& item : buckets_[BucketOf(name, bucketCount_)]) {
      if (item->GetName() == name) return item.Get();
    }
    return nullptr;
  }

  // The bucket the item went into; a present name has its item replaced in
  // its slot and keeps the count. -1 for a null item.
  int32_t Insert(T* item) {
    if (item == nullptr || bucketCount_ <= 0) return -1;
    if (!buckets_.Empty()) {
      const int32_t bucket = BucketOf(item->GetName(), bucketCount_);
      for (Ref<T>& present : buckets_[bucket]) {
        if (present->GetName() == item->GetName()) {
          present = item;
          return bucket;
        }
      }
    }
    if (static_cast<int64_t>(count_) + 1 > static_cast<int64_t>(kItemsPerBucket) * bucketCount_) {
      Rehash(GrownBucketCount());
    }
    if (buckets_.Empty()) buckets_.Resize(bucketCount_);
    const int32_t bucket = BucketOf(item->GetName(), bucketCount_);
    buckets_[bucket].Add(Ref<T>(item));
    ++count_;
    return bucket;
  }

  // Whether an item of that name was there; the rest of its bucket keeps
  // its order. The last removal frees the table.
  template <class Name>
  bool Remove(const Name& name) {
    if (buckets_.Empty()) return false;
    AutoArray<Ref<T>>& bucket = buckets_[BucketOf(name, bucketCount_)];
    for (int i = 0; i < bucket.Size(); ++i) {
      if (!(bucket[i]->GetName() == name)) continue;
      bucket.Delete(i);
      if (--count_ == 0) Clear();
      return true;
    }
    return false;
  }

  // Every item moves to its bucket under n buckets.
  void Rehash(int32_t n) {
    if (n <= 0) return;
    AutoArray<AutoArray<Ref<T>>> moved;
    moved.Resize(n);
    for (AutoArray<Ref<T>>& bucket : buckets_) {
      for (Ref<T>& item : bucket) moved[BucketOf(item->GetName(), n)].Add(std::move(item));
    }
    buckets_ = std::move(moved);
    bucketCount_ = n;
  }

  // Releases every item and frees the table.
  void Clear() {
    buckets_.Clear();
    bucketCount_ = kInitialBuckets;
    count_ = 0;
  }

  int32_t Count() const { return count_; }
  int32_t BucketCount() const { return bucketCount_; }
  // Whether the table is allocated.
  bool HasTable() const { return !buckets_.Empty(); }

 private:
  template <class Name>
  static int32_t BucketOf(const Name& name, int32_t buckets) {
    return static_cast<int32_t>(BankNameHash(name.CStr()) % static_cast<uint32_t>(buckets));
  }

  // From count + 1, doubled at least once and until 16 × (value − 1) holds
  // the items; the new count is value − 1 (15 to 31, 31 to 63).
  int32_t GrownBucketCount() const {
    int64_t value = static_cast<int64_t>(bucketCount_) + 1;
    do {
      value *= 2;
    } while (kItemsPerBucket * (value - 1) < static_cast<int64_t>(count_) + 1);
    return static_cast<int32_t>(value - 1);
  }

  AutoArray<AutoArray<Ref<T>>> buckets_;
  int32_t bucketCount_ = kInitialBuckets;
  int32_t count_ = 0;
};

}  // namespace Sound
