#pragma once
// A chained hash table of items that carry their own name. Each bucket is a
// growable array keeping its items in insertion order; the table grows so
// that chains average at most 16 items and shrinks only when it empties.
// Lookups that find nothing return the table's null item, which callers
// recognise with IsNull. A table is not guarded; its owner provides any lock.
//
// Chains are scanned by hash and only an equal hash compares the texts. Traits
// may keep each item's hash in the item (a static ItemHash (item)); otherwise
// the table keeps the hashes of each bucket in an array beside it. The
// *Hashed forms take the key's hash from a caller that already has it.

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/c_string.h"
#include "core/strings/rstring.h"

// h = h * 33 + byte over the key, in unsigned 32-bit arithmetic.
uint32_t HashKeyExact(const char* key);
// The same over the key with A to Z folded to lower case.
uint32_t HashKeyFolded(const char* key);
// The two hashes of a key whose length is known.
uint32_t HashKeyExact(const char* key, size_t length);
uint32_t HashKeyFolded(const char* key, size_t length);

// How an item's key is found, hashed and compared. The key of an item is
// what its GetKey () answers; Ref items are keyed by their object's key and
// strings by their text.
template <class T>
struct MapClassTraits {
  static const char* GetKey(const T& item) { return item.GetKey(); }
  static uint32_t CalculateHashValue(const char* key) { return HashKeyExact(key); }
  static bool Equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
};

template <class T>
struct MapClassTraits<Ref<T>> {
  static const char* GetKey(const Ref<T>& item) { return item ? item->GetKey() : nullptr; }
  static uint32_t CalculateHashValue(const char* key) { return HashKeyExact(key); }
  static bool Equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
};

template <>
struct MapClassTraits<RString> {
  static const char* GetKey(const RString& item) { return item.CStr(); }
  static uint32_t CalculateHashValue(const char* key) { return HashKeyExact(key); }
  static uint32_t CalculateHashValue(const char* key, size_t length) {
    return HashKeyExact(key, length);
  }
  static bool Equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
};

// Keys that compare without regard to the case of A to Z.
template <class T>
struct MapClassTraitsNoCase : MapClassTraits<T> {
  static uint32_t CalculateHashValue(const char* key) { return HashKeyFolded(key); }
  static uint32_t CalculateHashValue(const char* key, size_t length) {
    return HashKeyFolded(key, length);
  }
  static bool Equal(const char* a, const char* b) { return StrICmp(a, b) == 0; }
};

template <class Type, class Container = AutoArray<Type>, class Traits = MapClassTraits<Type>, class Allocator = MemAllocD>
class MapStringToClass {
 public:
  static constexpr int kDefaultBucketCount = 15;

  MapStringToClass() = default;
  MapStringToClass(const MapStringToClass&) = delete;
  MapStringToClass& operator=(const MapStringToClass&) = delete;
  ~MapStringToClass() { Clear(true); }

  static const Type& Null() {
    static const Type item{};
    return item;
  }
  static bool IsNull(const Type& item) { return &item == &Null(); }

  // The hash the traits give a key (a null key is the empty text).
  static uint32_t KeyHash(const char* key) { return Traits::CalculateHashValue(KeyText(key)); }

  // The item with that key, or the null item.
  const Type& Get(const char* key) const { return GetHashed(key, KeyHash(key)); }
  const Type& GetHashed(const char* key, uint32_t hash) const {
    if (itemCount_ <= 0 || buckets_ == nullptr) return Null();
    const int bucketIndex = BucketOf(hash, bucketCount_);
    const int index = FindIn(bucketIndex, KeyText(key), hash);
    return index >= 0 ? buckets_[bucketIndex][index] : Null();
  }

  // Inserts the item, or assigns it over the item with the same key; returns
  // the bucket index used, or -1 when the table has no buckets.
  int Add(const Type& item) { return AddHashed(item, KeyHash(KeyOf(item))); }
  int AddHashed(const Type& item, uint32_t hash) {
    const char* const key = KeyOf(item);
    if (buckets_ != nullptr && bucketCount_ > 0) {
      const int bucketIndex = BucketOf(hash, bucketCount_);
      const int index = FindIn(bucketIndex, key, hash);
      if (index >= 0) {
        buckets_[bucketIndex][index] = item;
        return bucketIndex;
      }
    }
    return AddAbsentHashed(item, hash);
  }
  // Add for an item whose key the table is known not to hold (the caller
  // has just looked for it): no second search.
  template <class Item>
  int AddAbsentHashed(Item&& item, uint32_t hash) {
    if (bucketCount_ <= 0) return -1;
    GrowFor(itemCount_ + 1);
    if (buckets_ == nullptr) NewBuckets(bucketCount_, buckets_, hashes_);
    const int bucketIndex = BucketOf(hash, bucketCount_);
    AppendTo(bucketIndex, std::forward<Item>(item), hash, buckets_, hashes_);
    ++itemCount_;
    return bucketIndex;
  }

  // True when an item was found and removed; removing the last item frees
  // all storage.
  bool Remove(const char* key) {
    return RemoveHashed(key, KeyHash(key), [](const Type&) { return true; });
  }
  // Removes the item with that key only when accept (item) agrees.
  template <class Accept>
  bool RemoveHashed(const char* key, uint32_t hash, Accept&& accept) {
    if (itemCount_ <= 0 || buckets_ == nullptr) return false;
    const int bucketIndex = BucketOf(hash, bucketCount_);
    Container& bucket = buckets_[bucketIndex];
    const int index = FindIn(bucketIndex, KeyText(key), hash);
    if (index < 0 || !accept(static_cast<const Type&>(bucket[index]))) return false;
    DeleteAt(bucketIndex, index);
    return true;
  }
  // Removes the first item with that hash that match (item) picks, without
  // comparing keys: for callers that know the item by identity.
  template <class Match>
  bool RemoveMatching(uint32_t hash, Match&& match) {
    if (itemCount_ <= 0 || buckets_ == nullptr) return false;
    const int bucketIndex = BucketOf(hash, bucketCount_);
    const Container& bucket = buckets_[bucketIndex];
    for (int i = 0; i < bucket.Size(); ++i) {
      if (StoredHashOf(bucketIndex, i) == hash && match(bucket[i])) {
        DeleteAt(bucketIndex, i);
        return true;
      }
    }
    return false;
  }

  // Prepares the table for n items.
  void Reserve(int n) {
    if (bucketCount_ > 0) GrowFor(n);
  }

  // Redistributes every item over n buckets. A table holding items cannot
  // have fewer than one bucket.
  void Rehash(int n) {
    if (buckets_ != nullptr) {
      if (n <= 0) return;
      Container* fresh = nullptr;
      HashArray* freshHashes = nullptr;
      NewBuckets(n, fresh, freshHashes);
      for (int b = 0; b < bucketCount_; ++b) {
        for (int i = 0; i < buckets_[b].Size(); ++i) {
          const uint32_t hash = StoredHashOf(b, i);
          AppendTo(BucketOf(hash, n), std::move(buckets_[b][i]), hash, fresh, freshHashes);
        }
      }
      DeleteBuckets(buckets_, hashes_, bucketCount_);
      buckets_ = fresh;
      hashes_ = freshHashes;
    }
    bucketCount_ = n;
  }

  // Removes every item and frees all storage; with resetSize the bucket
  // count returns to 15.
  void Clear(bool resetSize = true) {
    if (buckets_ != nullptr) DeleteBuckets(buckets_, hashes_, bucketCount_);
    buckets_ = nullptr;
    hashes_ = nullptr;
    itemCount_ = 0;
    if (resetSize) bucketCount_ = kDefaultBucketCount;
  }

  // Calls function (item) for every item, bucket by bucket in insertion
  // order. The function may remove items: when that changes the bucket
  // count the walk starts again, when it changes the current bucket that
  // bucket is walked again from its start.
  template <class Function>
  void ForEach(Function&& function) {
    int b = 0;
    while (buckets_ != nullptr && b < bucketCount_) {
      Container* const table = buckets_;
      const int tableSize = bucketCount_;
      bool restart = false;
      for (int i = 0; i < buckets_[b].Size(); ++i) {
        const int length = buckets_[b].Size();
        function(buckets_[b][i]);
        if (buckets_ != table || bucketCount_ != tableSize) {
          restart = true;
          break;
        }
        if (buckets_[b].Size() != length) i = -1;
      }
      b = restart ? 0 : b + 1;
    }
  }

  // The bucket index of a key for count buckets (the current count when
  // count is 0 or below).
  int HashKey(const char* key, int count = 0) const { return HashKeyFor(KeyText(key), count > 0 ? count : bucketCount_); }

  int NItems() const { return itemCount_; }
  int NBuckets() const { return bucketCount_; }
  bool HasBucketArray() const { return buckets_ != nullptr; }
  // Bucket i, for inspection; only while a bucket array exists.
  const Container& Bucket(int i) const { return buckets_[i]; }

 private:
  static const char* KeyText(const char* key) { return key != nullptr ? key : ""; }
  static const char* KeyOf(const Type& item) { return KeyText(Traits::GetKey(item)); }
  static constexpr bool kStoredHash = requires(const Type& item) { Traits::ItemHash(item); };
  // The hashes of one bucket's items, in the items' order; unused when the
  // items carry their own.
  using HashArray = AutoArray<uint32_t>;

  static int BucketOf(uint32_t hash, int count) {
    return static_cast<int>(hash % static_cast<uint32_t>(count));
  }
  static int HashKeyFor(const char* key, int count) {
    return BucketOf(Traits::CalculateHashValue(key), count);
  }
  void DeleteAt(int bucketIndex, int index) {
    buckets_[bucketIndex].Delete(index);
    if constexpr (!kStoredHash) hashes_[bucketIndex].Delete(index);
    if (--itemCount_ == 0) Clear(true);
  }

  uint32_t StoredHashOf(int bucketIndex, int i) const {
    if constexpr (kStoredHash) {
      return Traits::ItemHash(buckets_[bucketIndex][i]);
    } else {
      return hashes_[bucketIndex][i];
    }
  }

  int FindIn(int bucketIndex, const char* key, uint32_t hash) const {
    const Container& bucket = buckets_[bucketIndex];
    const int size = bucket.Size();
    if constexpr (kStoredHash) {
      for (int i = 0; i < size; ++i) {
        if (Traits::ItemHash(bucket[i]) == hash && Traits::Equal(KeyOf(bucket[i]), key)) return i;
      }
    } else {
      const uint32_t* const hashes = hashes_[bucketIndex].Data();
      for (int i = 0; i < size; ++i) {
        if (hashes[i] == hash && Traits::Equal(KeyOf(bucket[i]), key)) return i;
      }
    }
    return -1;
  }

  // Keeps the average chain at most 16 items: bucket counts run 15, 31, 63...
  void GrowFor(int wanted) {
    if (static_cast<int64_t>(bucketCount_) * 16 >= wanted) return;
    int64_t b = bucketCount_ + 1;
    while (b * 32 - 16 < wanted) b *= 2;
    Rehash(static_cast<int>(2 * b - 1));
  }

  // Bucket capacities double: 1, 2, 4, 8...
  template <class Array, class Item>
  static void AppendGrowing(Array& array, Item&& item) {
    const int needed = array.Size() + 1;
    if (array.MaxSize() < needed) {
      int capacity = array.MaxSize() > 1 ? array.MaxSize() : 1;
      while (capacity < needed) capacity *= 2;
      array.Realloc(capacity);
    }
    array.Add(std::forward<Item>(item));
  }

  template <class Item>
  static void AppendTo(int bucketIndex, Item&& item, [[maybe_unused]] uint32_t hash, Container* buckets,
                       [[maybe_unused]] HashArray* hashes) {
    AppendGrowing(buckets[bucketIndex], std::forward<Item>(item));
    if constexpr (!kStoredHash) AppendGrowing(hashes[bucketIndex], hash);
  }

  template <class Element>
  Element* NewArrays(int count) {
    int granted = count;
    Element* const arrays = static_cast<Element*>(allocator_.Alloc(granted, sizeof(Element)));
    for (int i = 0; i < count; ++i) new (arrays + i) Element();
    return arrays;
  }

  template <class Element>
  void DeleteArrays(Element* arrays, int count) {
    for (int i = 0; i < count; ++i) arrays[i].~Element();
    allocator_.Free(arrays, count, sizeof(Element));
  }

  void NewBuckets(int count, Container*& buckets, HashArray*& hashes) {
    buckets = NewArrays<Container>(count);
    if constexpr (!kStoredHash) hashes = NewArrays<HashArray>(count);
  }

  void DeleteBuckets(Container* buckets, HashArray* hashes, int count) {
    DeleteArrays(buckets, count);
    if (hashes != nullptr) DeleteArrays(hashes, count);
  }

  Container* buckets_ = nullptr;
  HashArray* hashes_ = nullptr;
  int bucketCount_ = kDefaultBucketCount;
  int itemCount_ = 0;
  [[no_unique_address]] Allocator allocator_;
};
