#pragma once
// Searches by halving over sorted arrays, and an array of counted
// references.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zrn {

// Whether key is among the ascending values; when it is not, index is where
// it would be inserted (0 for an empty array or a key below the first, the
// count for a key above the last). When found only the answer counts.
bool SortedArrayFindIndex64(std::span<const uint64_t> values, uint64_t key, uint32_t& index);

// One (text, value) pair of a name-sorted array.
struct NamedValue {
  const char* text;
  const void* value;
};

// The index of the pair whose text equals key byte for byte in pairs sorted
// by text (a null text before every other), or -1.
int32_t SortedFindByName(std::span<const NamedValue> pairs, const char* key);

// An array of counted references (types with AddRef and Release). The
// array holds one reference of every item it is given.
template <typename Item>
class RefArray {
 public:
  RefArray() = default;
  RefArray(const RefArray&) = delete;
  RefArray& operator=(const RefArray&) = delete;
  ~RefArray() { Clear(); }

  // Takes over the caller's reference; null is kept as null.
  void Adopt(Item* item) { items_.push_back(item); }
  // Adds a reference of its own.
  void Add(Item* item) {
    if (item != nullptr) item->AddRef();
    items_.push_back(item);
  }
  // Drops one reference of every item, then frees the storage.
  void Clear() {
    std::vector<Item*> items = std::exchange(items_, {});
    for (Item* item : items)
      if (item != nullptr) item->Release();
  }

  size_t Size() const { return items_.size(); }
  size_t Capacity() const { return items_.capacity(); }
  Item* operator[](size_t index) const { return items_[index]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Item*> items_;
};

}  // namespace zrn
