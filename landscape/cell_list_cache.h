#pragma once
// The free-on-demand caches of the per-cell lists the Landscape no longer
// uses: a list whose last use ends enters the young age; once a frame the
// ages move on (young to middle, middle to old); when memory runs short the
// least recently entered list of the oldest age is unloaded first. A list
// taken into use again leaves the cache without being read again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "core/memory/memory_free_on_demand.h"
#include "core/strings/rstring.h"

template <typename CellList>
class CellListCache : public IMemoryFreeOnDemand {
 public:
  static constexpr int kAges = 3;

  CellListCache(const char* name, float priority) : name_(name), priority_(priority) {}
  ~CellListCache() override = default;

  // Takes the list of cell (x, z), charged the size, into the young age.
  // A list already cached is left where it is.
  void Add(CellList& list, int x, int z, size_t size) {
    if (where_.count(&list) != 0) return;
    ages_[0].push_back(Entry{&list, x, z, size, counter_});
    where_.emplace(&list, std::prev(ages_[0].end()));
    totals_[0] += size;
    ++counts_[0];
    OnEnter(list);
  }
  // Takes the list out of the cache (a new use); false when not cached.
  bool Remove(CellList& list) {
    const auto found = where_.find(&list);
    if (found == where_.end()) return false;
    const Entry entry = *found->second;
    Forget(found);
    OnLeave(*entry.list, entry.x, entry.z, false);
    return true;
  }
  bool Contains(const CellList& list) const { return where_.count(const_cast<CellList*>(&list)) != 0; }
  // The number of lists of an age (0 young, 1 middle, 2 old).
  int Count(int age) const { return counts_[static_cast<size_t>(age)]; }
  // Unloads the least recently entered list of the oldest age; its size,
  // 0 when the cache is empty.
  size_t FreeOne() {
    for (int age = kAges - 1; age >= 0; --age) {
      std::list<Entry>& entries = ages_[static_cast<size_t>(age)];
      if (entries.empty()) continue;
      const Entry entry = entries.front();
      Forget(where_.find(entry.list));
      OnLeave(*entry.list, entry.x, entry.z, true);
      return entry.size;
    }
    return 0;
  }

  size_t Free(size_t amount) override {
    size_t freed = 0;
    while (freed < amount) {
      const size_t one = FreeOne();
      if (one == 0 && where_.empty()) break;
      freed += one;
    }
    return freed;
  }
  size_t FreeAll() override { return Free(SIZE_MAX); }
  float Priority() const override { return priority_; }
  void GetName(RString& out) const override { out = name_; }
  size_t MemoryControlled() const override { return totals_[0] + totals_[1] + totals_[2]; }
  size_t MemoryControlledRecent() const override { return totals_[0] + totals_[1]; }
  // The frame's ageing.
  void OnFrame() override {
    ages_[2].splice(ages_[2].end(), ages_[1]);
    ages_[1].splice(ages_[1].end(), ages_[0]);
    totals_[2] += totals_[1];
    totals_[1] = totals_[0];
    totals_[0] = 0;
    counts_[2] += counts_[1];
    counts_[1] = counts_[0];
    counts_[0] = 0;
    ++counter_;
  }

 protected:
  // The cache's own use of a list begins and ends; unloaded tells a list
  // freed for memory from one taken back into use.
  virtual void OnEnter(CellList& list) = 0;
  virtual void OnLeave(CellList& list, int x, int z, bool unloaded) = 0;

 private:
  struct Entry {
    CellList* list;
    int x;
    int z;
    size_t size;
    int32_t age;
  };
  using Where = typename std::unordered_map<CellList*, typename std::list<Entry>::iterator>::iterator;

  size_t AgeOf(const Entry& entry) const {
    const int32_t age = counter_ - entry.age;
    return static_cast<size_t>(age < kAges - 1 ? age : kAges - 1);
  }
  void Forget(Where found) {
    const auto at = found->second;
    const size_t age = AgeOf(*at);
    totals_[age] -= at->size;
    --counts_[age];
    ages_[age].erase(at);
    where_.erase(found);
  }

  const RString name_;
  const float priority_;
  std::array<std::list<Entry>, kAges> ages_;
  std::array<size_t, kAges> totals_{};
  std::array<int, kAges> counts_{};
  std::unordered_map<CellList*, typename std::list<Entry>::iterator> where_;
  int32_t counter_ = 0;
};
