#pragma once
// The grouping of a frame's draw entries before their levels are chosen:
// slot groups of entries alike in model, level choices and owner, kept in
// key order, each with one bin per area class so that the level choice
// works once per model, key and size on screen.
//
// A bin holds plain pointers to entries the draw list keeps alive for the
// whole draw preparation, and a key the owner those entries hold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <vector>

#include "core/ref_count.h"
#include "scene/draw_budget.h"
#include "scene/sort_object.h"

// Classes of projected area on a geometric scale: class i stands for an
// area of base^i x scale^2.
class AreaClassTable {
 public:
  AreaClassTable(float base, float scale, int32_t count);

  // rint((ln(area) - 2 ln(scale)) / ln(base)) within 0..count-1; an area
  // at or below 1e-20 (or not a number) is class 0 for any table whose
  // scale is not tiny.
  int32_t ClassOf(float area) const;
  // The area of a class; the index is clamped to the table.
  float Value(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(values_.size()); }

 private:
  int32_t ClassByLogarithm(float area) const;

  double inverseLogBase_;
  double offset_;
  std::vector<float> values_;
  // lowest_[i - 1] is the smallest area of class i or above, so that an
  // area's class is the count of those not above it (the same answer as
  // the logarithm's, without taking one per entry).
  std::vector<float> lowest_;
};

// The classes draw preparation sorts by: class i is an area of 1.5^i.
inline constexpr float kAreaClassBase = 1.5f;
inline constexpr int32_t kAreaClassCount = 40;

// Model, the eight level bytes (draw, shadow, requested level, levelA,
// levelB, the scale truncated to an integer, two zeros) and owner.
struct DrawSlotKey {
  LODShape* model = nullptr;
  std::array<int8_t, 8> levels{};
  const EntityAI* owner = nullptr;

  static DrawSlotKey Of(const SortObject& entry);
  bool operator==(const DrawSlotKey& other) const {
    return model == other.model && owner == other.owner && LevelWord() == other.LevelWord();
  }
  // The eight level bytes as one number, for comparing them at once.
  uint64_t LevelWord() const {
    uint64_t word = 0;
    std::memcpy(&word, levels.data(), sizeof(word));
    return word;
  }
};
// The strict order of groups: the model's address, the first four level
// bytes as one signed 32-bit number, then the other four, then the
// owner's address.
bool operator<(const DrawSlotKey& a, const DrawSlotKey& b);

// Bins and groups take their storage from the list's memory (the draw
// preparation's arena), as do their copies when a list grows.
struct DrawBin {
  using allocator_type = std::pmr::polymorphic_allocator<std::byte>;

  DrawBin() = default;
  explicit DrawBin(const allocator_type& memory) : entries(memory) {}
  DrawBin(const DrawBin& other, const allocator_type& memory)
      : key(other.key),
        minDistance2(other.minDistance2),
        areaClass(other.areaClass),
        binDrawLevel(other.binDrawLevel),
        binShadowLevel(other.binShadowLevel),
        entries(other.entries, memory),
        instances(other.instances),
        proxyHolders(other.proxyHolders) {}
  DrawBin(DrawBin&& other, const allocator_type& memory)
      : key(std::move(other.key)),
        minDistance2(other.minDistance2),
        areaClass(other.areaClass),
        binDrawLevel(other.binDrawLevel),
        binShadowLevel(other.binShadowLevel),
        entries(std::move(other.entries), memory),
        instances(other.instances),
        proxyHolders(other.proxyHolders) {}
  DrawBin(const DrawBin&) = default;
  DrawBin(DrawBin&&) = default;
  DrawBin& operator=(const DrawBin&) = default;
  DrawBin& operator=(DrawBin&&) = default;

  DrawSlotKey key;
  float minDistance2 = 0.0f;
  int32_t areaClass = 0;
  int8_t binDrawLevel = SortObject::kNoLevel;
  int8_t binShadowLevel = SortObject::kNoLevel;
  std::pmr::vector<SortObject*> entries;
  // The instances of the entries as the split counted them; negative:
  // counted when asked.
  int32_t instances = -1;
  // The entries whose objects have proxies, as the split counted them;
  // negative: not counted.
  int32_t proxyHolders = -1;

  // The instances its entries draw.
  int32_t InstanceCount() const;
};

struct DrawSlotGroup {
  using allocator_type = std::pmr::polymorphic_allocator<std::byte>;

  DrawSlotGroup() = default;
  explicit DrawSlotGroup(const allocator_type& memory) : bins(memory) {}
  DrawSlotGroup(const DrawSlotGroup& other, const allocator_type& memory)
      : key(other.key), bins(other.bins, memory) {}
  DrawSlotGroup(DrawSlotGroup&& other, const allocator_type& memory)
      : key(std::move(other.key)), bins(std::move(other.bins), memory) {}
  DrawSlotGroup(const DrawSlotGroup&) = default;
  DrawSlotGroup(DrawSlotGroup&&) = default;
  DrawSlotGroup& operator=(const DrawSlotGroup&) = default;
  DrawSlotGroup& operator=(DrawSlotGroup&&) = default;

  DrawSlotKey key;
  // Indexed by area class; grown to the highest class seen.
  std::pmr::vector<DrawBin> bins;
};

class DrawSlotGroupList {
 public:
  explicit DrawSlotGroupList(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : groups_(memory) {}
  // The index of the group with the key (found true), else where it goes.
  size_t Find(const DrawSlotKey& key, bool& found) const;
  void Insert(size_t index, DrawSlotGroup group);
  // Unordered until SortByKey (for building a list in one go).
  void Append(DrawSlotGroup group) { groups_.push_back(std::move(group)); }
  void Reserve(size_t count) { groups_.reserve(count); }
  void SortByKey();
  size_t Size() const { return groups_.size(); }
  DrawSlotGroup& operator[](size_t index) { return groups_[index]; }
  const DrawSlotGroup& operator[](size_t index) const { return groups_[index]; }
  auto begin() { return groups_.begin(); }
  auto end() { return groups_.end(); }
  void Clear() { groups_.clear(); }
  std::pmr::memory_resource* Memory() const { return groups_.get_allocator().resource(); }

 private:
  std::pmr::vector<DrawSlotGroup> groups_;
};

// The entries into the groups of the list: each to the group of its key
// (made when new), to the bin of its area class, the bin's nearest
// distance kept.
// With a face budget scale, each entry is scaled first, in the same walk.
void SplitObjectsBySlots(const AreaClassTable& classes, DrawSlotGroupList& groups,
                         SortObject* const* entries, size_t count,
                         const FaceBudgetScale* scale = nullptr);
