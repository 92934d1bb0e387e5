#pragma once
// The interpreter's hash table: the command tables, namespaces and variable
// spaces all use it. Entries live in per-bucket arrays; the bucket of a key
// is h mod the bucket count, where h = h * 33 + byte over the key's bytes.
// The bucket count and growth points are part of the saved form of
// variables ("slots" and the order of "Item%d"), so they are fixed here:
// 15 buckets to start, rebuilt before the entry count would exceed 16 per
// bucket (15 -> 31 -> 63 ...), each bucket's array grown to powers of two.
//
// The member functions are defined in expr_hash_table.cpp and instantiated
// there for the tables the interpreter uses.

#include <cstdint>

#include "core/containers/auto_array.h"

// Bucket arrays grow to the next power of two.
struct HashBucketAlloc : MemAllocD {
  static int GrowthStep(int capacity) { return capacity < 1 ? 1 : capacity; }
};

// Keys compared byte for byte (the command tables; callers lower-case names).
struct ExactKeyTraits {
  static uint32_t Hash(const char* key);
  static bool Equal(const char* a, const char* b);
};

// Keys compared ignoring ASCII case (variables). The hash folds case too, so
// that keys equal ignoring case always meet in one bucket; for the lower-case
// names the interpreter stores it is the same hash as the exact one.
struct FoldedKeyTraits {
  static uint32_t Hash(const char* key);
  static bool Equal(const char* a, const char* b);
};

// Entry: copyable, with `const char* GetKey() const`.
template <class Entry, class KeyTraits>
class ExprHashTable {
 public:
  using Bucket = AutoArray<Entry, HashBucketAlloc>;
  static constexpr int kInitialBuckets = 15;

  ExprHashTable();

  Entry* Find(const char* key);
  const Entry* Find(const char* key) const;
  // Adds the entry, or replaces the one under an equal key; returns the
  // stored entry.
  Entry& Add(const Entry& entry);
  // False when no entry has the key. Removing the last entry returns the
  // table to its initial empty buckets.
  bool Remove(const char* key);
  // Back to the initial empty buckets.
  void Clear();
  // The same, keeping the storage of the initial buckets for the entries
  // that follow (a table emptied and filled again and again).
  void Empty();
  // Empties the table and gives it the bucket count (at least 1), so that
  // entries added again in saved order take their saved places.
  void Reset(int bucketCount);
  // Shrinks every bucket's storage to its count.
  void Compact();

  int Size() const { return count_; }
  int BucketCount() const { return bucketCount_; }
  int BucketOf(const char* key) const;
  // The buckets' storage is made at the first entry (most variable spaces
  // stay empty); reading an empty table's bucket needs none.
  Bucket& BucketAt(int index) {
    MakeBuckets();
    return buckets_[index];
  }
  const Bucket& BucketAt(int index) const {
    return buckets_.Size() != 0 ? buckets_[index] : EmptyBucket();
  }

  // Visits every entry, bucket by bucket.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const Bucket& bucket : buckets_) {
      for (const Entry& entry : bucket) visit(entry);
    }
  }

 private:
  using Hashes = AutoArray<uint32_t, HashBucketAlloc>;

  void Rebuild(int entryCount);
  void MakeBuckets();
  static const Bucket& EmptyBucket();
  int IndexInBucket(int bucket, uint32_t hash, const char* key) const;
  // hash % bucket count by a multiplication (Lemire's fast remainder; exact
  // for 32-bit operands), since every lookup takes it.
  int BucketOfHash(uint32_t hash) const {
    const uint64_t low = remainderFactor_ * hash;
    return static_cast<int>(
        (static_cast<unsigned __int128>(low) * static_cast<uint32_t>(bucketCount_)) >> 64);
  }
  void SetBucketCount(int count);

  AutoArray<Bucket> buckets_;
  // Beside each bucket the full hashes of its entries, so that a lookup
  // compares keys only where the hashes agree.
  AutoArray<Hashes> hashes_;
  uint64_t remainderFactor_ = 0;
  int bucketCount_ = 0;
  int count_ = 0;
};
