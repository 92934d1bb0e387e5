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
  buckets_.Resize(kInitialBuckets);
}

template <class Entry, class KeyTraits>
int ExprHashTable<Entry, KeyTraits>::BucketOf(const char* key) const {
  return static_cast<int>(KeyTraits::Hash(key) % static_cast<uint32_t>(buckets_.Size()));
}

template <class Entry, class KeyTraits>
int ExprHashTable<Entry, KeyTraits>::IndexInBucket(const Bucket& bucket, const char* key) const {
  for (int i = 0; i < bucket.Size(); ++i) {
    if (KeyTraits::Equal(bucket[i].GetKey(), key)) return i;
  }
  return -1;
}

template <class Entry, class KeyTraits>
Entry* ExprHashTable<Entry, KeyTraits>::Find(const char* key) {
  Bucket& bucket = buckets_[BucketOf(key)];
  const int index = IndexInBucket(bucket, key);
  return index >= 0 ? &bucket[index] : nullptr;
}

template <class Entry, class KeyTraits>
const Entry* ExprHashTable<Entry, KeyTraits>::Find(const char* key) const {
  const Bucket& bucket = buckets_[BucketOf(key)];
  const int index = IndexInBucket(bucket, key);
  return index >= 0 ? &bucket[index] : nullptr;
}

template <class Entry, class KeyTraits>
Entry& ExprHashTable<Entry, KeyTraits>::Add(const Entry& entry) {
  const char* const key = entry.GetKey();
  {
    Bucket& bucket = buckets_[BucketOf(key)];
    const int index = IndexInBucket(bucket, key);
    if (index >= 0) {
      bucket[index] = entry;
      return bucket[index];
    }
  }
  if (count_ + 1 > 16 * buckets_.Size()) Rebuild(count_ + 1);
  Bucket& bucket = buckets_[BucketOf(key)];
  const int index = bucket.Add(entry);
  ++count_;
  return bucket[index];
}

template <class Entry, class KeyTraits>
bool ExprHashTable<Entry, KeyTraits>::Remove(const char* key) {
  Bucket& bucket = buckets_[BucketOf(key)];
  const int index = IndexInBucket(bucket, key);
  if (index < 0) return false;
  bucket.Delete(index);
  if (--count_ == 0) Clear();
  return true;
}

template <class Entry, class KeyTraits>
void ExprHashTable<Entry, KeyTraits>::Clear() {
  Reset(kInitialBuckets);
}

template <class Entry, class KeyTraits>
void ExprHashTable<Entry, KeyTraits>::Reset(int bucketCount) {
  buckets_.Clear();
  buckets_.Resize(bucketCount < 1 ? 1 : bucketCount);
  count_ = 0;
}

template <class Entry, class KeyTraits>
void ExprHashTable<Entry, KeyTraits>::Compact() {
  for (Bucket& bucket : buckets_) bucket.Realloc(bucket.Size());
  buckets_.Realloc(buckets_.Size());
}

template <class Entry, class KeyTraits>
void ExprHashTable<Entry, KeyTraits>::Rebuild(int entryCount) {
  int64_t a = buckets_.Size() + 1;
  while (a * 32 - 16 < entryCount) a *= 2;
  AutoArray<Bucket> old = std::move(buckets_);
  buckets_.Resize(static_cast<int>(2 * a - 1));
  for (Bucket& bucket : old) {
    for (const Entry& entry : bucket) buckets_[BucketOf(entry.GetKey())].Add(entry);
  }
}

template class ExprHashTable<GameFunctions, ExactKeyTraits>;
template class ExprHashTable<GameOperators, ExactKeyTraits>;
template class ExprHashTable<GameNular, ExactKeyTraits>;
template class ExprHashTable<GameVariable, FoldedKeyTraits>;
