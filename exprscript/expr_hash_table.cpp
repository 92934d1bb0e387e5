/*
 * Implements a chained hash table whose bucket layout is reproducible, because saved variables
 * depend on it. Two parallel arrays hold the data: buckets_[b][i] is an entry and hashes_[b][i]
 * its full hash, so whatever changes one must change the other at the same index. Storage is
 * created by MakeBuckets on the first Add, and lookups in an empty table return before touching
 * it. Growth goes through Rebuild, which changes bucket numbers and moves entries, so references
 * to entries do not survive it.
 */
#include "exprscript/expr_hash_table.h"

#include <cstring>
#include <utility>

#include "core/strings/c_string.h"
#include "exprscript/game_functions.h"
#include "exprscript/game_variable.h"

namespace {

unsigned char FoldAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace

// Bytes are read as unsigned so that characters above 127 hash alike whether or not char is
// signed. For "ab" the hash is 97 * 33 + 98 = 3299, which falls in bucket 14 of 15.
uint32_t ExactKeyTraits::Hash(const char* key) {
  uint32_t h = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(key); *c != 0; ++c)
    h = h * 33 + *c;
  return h;
}

bool ExactKeyTraits::Equal(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

uint32_t FoldedKeyTraits::Hash(const char* key) {
  uint32_t h = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(key); *c != 0; ++c) {
    h = h * 33 + FoldAscii(*c);
  }
  return h;
}

bool FoldedKeyTraits::Equal(const char* a, const char* b) {
  return StrICmp(a, b) == 0;
}

template <class Entry, class KeyTraits>
ExprHashTable<Entry, KeyTraits>::ExprHashTable() {
  Reset(kInitialBuckets);
}

template <class Entry, class KeyTraits>
int ExprHashTable<Entry, KeyTraits>::BucketOf(const char* key) const {
  return BucketOfHash(KeyTraits::Hash(key));
}

template <class Entry, class KeyTraits>
int ExprHashTable<Entry, KeyTraits>::IndexInBucket(int bucket, uint32_t hash,
                                                   const char* key) const {
  const Hashes& hashes = hashes_[bucket];
  const uint32_t* const stored = hashes.Data();
  for (int i = 0, n = hashes.Size(); i < n; ++i) {
    // The hash comparison comes first because it is cheap; the keys still have to be compared,
    // since different keys can share a hash.
    if (stored[i] == hash && KeyTraits::Equal(buckets_[bucket][i].GetKey(), key)) return i;
  }
  return -1;
}

template <class Entry, class KeyTraits>
const Entry* ExprHashTable<Entry, KeyTraits>::Find(const char* key) const {
  // An empty table may have no bucket storage yet, so indexing a bucket would be out of range.
  if (count_ == 0) return nullptr;
  const uint32_t hash = KeyTraits::Hash(key);
  const int bucket = BucketOfHash(hash);
  const int index = IndexInBucket(bucket, hash, key);
  return index >= 0 ? &buckets_[bucket][index] : nullptr;
}

template <class Entry, class KeyTraits>
Entry* ExprHashTable<Entry, KeyTraits>::Find(const char* key) {
  return const_cast<Entry*>(static_cast<const ExprHashTable*>(this)->Find(key));
}

template <class Entry, class KeyTraits>
Entry& ExprHashTable<Entry, KeyTraits>::Add(const Entry& entry) {
  const char* const key = entry.GetKey();
  const uint32_t hash = KeyTraits::Hash(key);
  // Must come before IndexInBucket, which indexes the bucket arrays.
  MakeBuckets();
  {
    const int bucket = BucketOfHash(hash);
    const int index = IndexInBucket(bucket, hash, key);
    if (index >= 0) {
      // Replacing leaves the entry's position and the count alone, and with them the saved order.
      // It returns before the growth check, so it never triggers a rebuild.
      buckets_[bucket][index] = entry;
      return buckets_[bucket][index];
    }
  }
  // With 15 buckets the limit is 16 * 15 = 240 entries, so adding the 241st rebuilds first. The
  // bucket is computed again below because the bucket count may have changed.
  if (count_ + 1 > 16 * bucketCount_) Rebuild(count_ + 1);
  const int bucket = BucketOfHash(hash);
  hashes_[bucket].Add(hash);
  const int index = buckets_[bucket].Add(entry);
  ++count_;
  return buckets_[bucket][index];
}

template <class Entry, class KeyTraits>
bool ExprHashTable<Entry, KeyTraits>::Remove(const char* key) {
  if (count_ == 0) return false;
  const uint32_t hash = KeyTraits::Hash(key);
  const int bucket = BucketOfHash(hash);
  const int index = IndexInBucket(bucket, hash, key);
  if (index < 0) return false;
  // The key is not read after this point, so it may belong to the entry being deleted.
  buckets_[bucket].Delete(index);
  hashes_[bucket].Delete(index);
  if (--count_ == 0) Clear();
  return true;
}

template <class Entry, class KeyTraits>
void ExprHashTable<Entry, KeyTraits>::Clear() {
  Reset(kInitialBuckets);
}

template <class Entry, class KeyTraits>
void ExprHashTable<Entry, KeyTraits>::Empty() {
  // A table that has grown must go back to the initial bucket count, so its storage cannot be
  // kept.
  if (bucketCount_ != kInitialBuckets) {
    Clear();
    return;
  }
  for (int b = 0; b < buckets_.Size() && count_ > 0; ++b) {
    const int entries = buckets_[b].Size();
    if (entries == 0) continue;
    buckets_[b].Resize(0);
    hashes_[b].Resize(0);
    count_ -= entries;
  }
}

// The count only: storage waits for the first entry.
template <class Entry, class KeyTraits>
void ExprHashTable<Entry, KeyTraits>::SetBucketCount(int count) {
  bucketCount_ = count;
  // This is 2^64 / count rounded up, the factor BucketOfHash multiplies by. For a count of 1 it
  // wraps to 0, which still sends every hash to bucket 0. The count must not be 0; Reset raises
  // smaller values to 1.
  remainderFactor_ = UINT64_MAX / static_cast<uint32_t>(count) + 1;
}

template <class Entry, class KeyTraits>
void ExprHashTable<Entry, KeyTraits>::MakeBuckets() {
  if (buckets_.Size() == bucketCount_) return;
  buckets_.Resize(bucketCount_);
  hashes_.Resize(bucketCount_);
}

template <class Entry, class KeyTraits>
const typename ExprHashTable<Entry, KeyTraits>::Bucket&
ExprHashTable<Entry, KeyTraits>::EmptyBucket() {
  static const Bucket empty;
  return empty;
}

template <class Entry, class KeyTraits>
void ExprHashTable<Entry, KeyTraits>::Reset(int bucketCount) {
  buckets_.Clear();
  hashes_.Clear();
  SetBucketCount(bucketCount < 1 ? 1 : bucketCount);
  count_ = 0;
}

template <class Entry, class KeyTraits>
void ExprHashTable<Entry, KeyTraits>::Compact() {
  for (int b = 0; b < buckets_.Size(); ++b) {
    buckets_[b].Realloc(buckets_[b].Size());
    hashes_[b].Realloc(hashes_[b].Size());
  }
  buckets_.Realloc(buckets_.Size());
  hashes_.Realloc(hashes_.Size());
}

template <class Entry, class KeyTraits>
void ExprHashTable<Entry, KeyTraits>::Rebuild(int entryCount) {
  // 2 * a - 1 buckets hold 16 * (2 * a - 1) = a * 32 - 16 entries. From 15 buckets with 241
  // entries, a is 16 and 496 is enough, so the new count is 31.
  int64_t a = bucketCount_ + 1;
  while (a * 32 - 16 < entryCount) a *= 2;
  AutoArray<Bucket> oldBuckets = std::move(buckets_);
  AutoArray<Hashes> oldHashes = std::move(hashes_);
  buckets_.Clear();
  hashes_.Clear();
  SetBucketCount(static_cast<int>(2 * a - 1));
  MakeBuckets();
  for (int b = 0; b < oldBuckets.Size(); ++b) {
    for (int i = 0; i < oldBuckets[b].Size(); ++i) {
      // Stored hashes are reused, so no key is read again. Walking the old buckets in order keeps
      // the resulting layout repeatable.
      const uint32_t hash = oldHashes[b][i];
      const int bucket = BucketOfHash(hash);
      hashes_[bucket].Add(hash);
      buckets_[bucket].Add(std::move(oldBuckets[b][i]));
    }
  }
}

// The member functions are defined in this source file, so a table of another entry type needs its
// own line here or its users will not link.
template class ExprHashTable<GameFunctions, ExactKeyTraits>;
template class ExprHashTable<GameOperators, ExactKeyTraits>;
template class ExprHashTable<GameNular, ExactKeyTraits>;
template class ExprHashTable<GameVariable, FoldedKeyTraits>;
