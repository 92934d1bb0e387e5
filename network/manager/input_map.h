#pragma once
// The key-to-value map of one input record: a handful of entries kept
// sorted in one vector. Records are copied, compared and merged once per
// replayed step, so one allocation per copy and linear merges beat a tree.

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

template <class Key, class Value>
class InputMap {
 public:
  using key_type = Key;
  using mapped_type = Value;
  using value_type = std::pair<Key, Value>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  InputMap() = default;
  InputMap(std::initializer_list<value_type> entries) {
    for (const value_type& entry : entries) (*this)[entry.first] = entry.second;
  }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

  const_iterator find(const Key& key) const {
    const auto at = LowerBound(key);
    return at != entries_.end() && at->first == key ? at : entries_.end();
  }
  iterator find(const Key& key) {
    const auto at = LowerBound(key);
    return at != entries_.end() && at->first == key ? at : entries_.end();
  }
  size_t count(const Key& key) const { return find(key) != end() ? 1 : 0; }
  const Value& at(const Key& key) const { return find(key)->second; }

  Value& operator[](const Key& key) {
    auto at = LowerBound(key);
    if (at == entries_.end() || at->first != key) at = entries_.insert(at, {key, Value{}});
    return at->second;
  }
  // Adds the entry unless the key is there; the value already held stays.
  void emplace(const Key& key, const Value& value) {
    const auto at = LowerBound(key);
    if (at == entries_.end() || at->first != key) entries_.insert(at, {key, value});
  }
  void erase(const Key& key) {
    const auto at = find(key);
    if (at != entries_.end()) entries_.erase(at);
  }
  // Takes entries in any order; of repeated keys the last one counts, as
  // when each were assigned in turn.
  void AssignUnsorted(std::vector<value_type> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const value_type& a, const value_type& b) { return a.first < b.first; });
    entries_.clear();
    entries_.reserve(entries.size());
    for (value_type& entry : entries) {
      if (!entries_.empty() && entries_.back().first == entry.first) {
        entries_.back().second = entry.second;
      } else {
        entries_.push_back(std::move(entry));
      }
    }
  }
  template <class Predicate>
  void EraseIf(Predicate predicate) {
    std::erase_if(entries_, predicate);
  }

  // The complete state of this change list over the state before it: the
  // keys it lacks keep their earlier values, then every zero entry goes.
  void RebuildOver(const InputMap& before) {
    if (before.empty()) {
      EraseIf([](const value_type& entry) { return entry.second == Value{}; });
      return;
    }
    // The merge goes into a buffer kept for the next record, so that a
    // replay allocates only while its records grow.
    static thread_local std::vector<value_type> merged;
    merged.clear();
    merged.reserve(entries_.size() + before.entries_.size());
    auto mine = entries_.begin();
    auto earlier = before.entries_.begin();
    while (mine != entries_.end() || earlier != before.entries_.end()) {
      const value_type* take;
      if (earlier == before.entries_.end() ||
          (mine != entries_.end() && mine->first < earlier->first)) {
        take = &*mine++;
      } else if (mine == entries_.end() || earlier->first < mine->first) {
        take = &*earlier++;
      } else {
        take = &*mine++;
        ++earlier;
      }
      if (take->second != Value{}) merged.push_back(*take);
    }
    entries_.swap(merged);
  }

  bool operator==(const InputMap&) const = default;

 private:
  const_iterator LowerBound(const Key& key) const {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const value_type& entry, const Key& k) { return entry.first < k; });
  }
  iterator LowerBound(const Key& key) {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const value_type& entry, const Key& k) { return entry.first < k; });
  }

  std::vector<value_type> entries_;
};
