#pragma once
// A sorted set of pointers kept as a list of sorted blocks of at most
// kBlock entries: finding a place halves over the blocks and then inside one,
// and an insertion or removal moves at most one block's tail, so the world's
// lists stay cheap to change however many entities they hold, without a heap
// node per entry.

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace zrn {

// Key(value) gives the sort key; values of equal keys are one entry.
template <typename Value, typename Key>
class SortedBlockList {
 public:
  static constexpr size_t kBlock = 64;

  explicit SortedBlockList(Key key = Key()) : key_(key) {}

  // False, changing nothing, when an entry of the same key is there.
  bool Insert(Value value) {
    if (blocks_.empty()) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlock + 1);
      lastKeys_.push_back(key_(value));
    }
    const size_t b = BlockFor(key_(value));
    std::vector<Value>& block = blocks_[b];
    const auto at = LowerBound(block, key_(value));
    if (at != block.end() && !Less(key_(value), key_(*at))) return false;
    block.insert(at, value);
    lastKeys_[b] = key_(block.back());
    ++size_;
    if (block.size() > kBlock) Split(b);
    return true;
  }

  // False when no entry is the value itself.
  bool Erase(Value value) {
    if (blocks_.empty()) return false;
    const size_t b = BlockFor(key_(value));
    std::vector<Value>& block = blocks_[b];
    const auto at = LowerBound(block, key_(value));
    if (at == block.end() || !(*at == value)) return false;
    block.erase(at);
    --size_;
    if (!block.empty()) {
      lastKeys_[b] = key_(block.back());
    } else if (blocks_.size() > 1) {
      blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(b));
      lastKeys_.erase(lastKeys_.begin() + static_cast<ptrdiff_t>(b));
    }
    return true;
  }

  // The entry of that key, or a value-initialised one.
  template <typename K>
  Value Find(const K& key) const {
    if (blocks_.empty()) return Value();
    const std::vector<Value>& block = blocks_[BlockFor(key)];
    const auto at = LowerBound(block, key);
    return at != block.end() && !Less(key, key_(*at)) ? *at : Value();
  }

  bool Contains(Value value) const { return !(value == Value()) && Find(key_(value)) == value; }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  void Clear() {
    blocks_.clear();
    lastKeys_.clear();
    size_ = 0;
  }

  // 0 <= index < Size().
  Value At(size_t index) const {
    for (const std::vector<Value>& block : blocks_) {
      if (index < block.size()) return block[index];
      index -= block.size();
    }
    return Value();
  }

  std::vector<Value> Values() const {
    std::vector<Value> values;
    values.reserve(size_);
    for (const std::vector<Value>& block : blocks_) values.insert(values.end(), block.begin(), block.end());
    return values;
  }

 private:
  template <typename A, typename B>
  static bool Less(const A& a, const B& b) {
    return a < b;
  }

  // The first of count entries whose key is not below key, by halving
  // without a branch on the comparison: the searches of random keys would
  // otherwise mispredict at nearly every step.
  template <typename T, typename K, typename KeyOf>
  static size_t BranchlessLowerBound(const T* entries, size_t count, const K& key, KeyOf keyOf) {
    if (count == 0) return 0;
    const T* base = entries;
    while (count > 1) {
      const size_t half = count / 2;
      base += static_cast<size_t>(Less(keyOf(base[half - 1]), key)) * half;
      count -= half;
    }
    return static_cast<size_t>(base - entries) + (Less(keyOf(*base), key) ? 1 : 0);
  }

  template <typename K>
  typename std::vector<Value>::const_iterator LowerBound(const std::vector<Value>& block,
                                                         const K& key) const {
    return block.begin() + static_cast<ptrdiff_t>(BranchlessLowerBound(
                               block.data(), block.size(), key, key_));
  }
  template <typename K>
  typename std::vector<Value>::iterator LowerBound(std::vector<Value>& block, const K& key) {
    return block.begin() + static_cast<ptrdiff_t>(BranchlessLowerBound(
                               block.data(), block.size(), key, key_));
  }

  // The block whose range holds key: the first whose last entry is not
  // below it, else the last block. The last keys lie in one array, so the
  // search reads no block.
  template <typename K>
  size_t BlockFor(const K& key) const {
    return BranchlessLowerBound(lastKeys_.data(), lastKeys_.size() - 1, key,
                                [](const KeyType& last) { return last; });
  }

  void Split(size_t b) {
    std::vector<Value>& full = blocks_[b];
    std::vector<Value> upper(full.begin() + static_cast<ptrdiff_t>(full.size() / 2), full.end());
    full.resize(full.size() / 2);
    upper.reserve(kBlock + 1);
    const KeyType upperLast = key_(upper.back());
    lastKeys_[b] = key_(full.back());
    blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(b + 1), std::move(upper));
    lastKeys_.insert(lastKeys_.begin() + static_cast<ptrdiff_t>(b + 1), upperLast);
  }

  using KeyType = std::decay_t<decltype(std::declval<Key>()(std::declval<Value>()))>;

  Key key_;
  std::vector<KeyType> lastKeys_;
  std::vector<std::vector<Value>> blocks_;
  size_t size_ = 0;
};

}  // namespace zrn
