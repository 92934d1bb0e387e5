#include "scene/draw_slots.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/profiler/profiler.h"

namespace {

// ln(1e-20): what an area too small to take the logarithm of counts as.
constexpr double kLogTinyArea = -46.0517;
constexpr double kTinyArea = 1e-20;

int32_t Word(const std::array<int8_t, 8>& bytes, size_t first) {
  int32_t word = 0;
  std::memcpy(&word, bytes.data() + first, sizeof(word));
  return word;
}

int8_t ScaleByte(float scale) {
  if (!(scale > -128.0f)) return scale < 0.0f ? -128 : 0;
  return static_cast<int8_t>(std::min(std::trunc(scale), 127.0f));
}

}  // namespace

AreaClassTable::AreaClassTable(float base, float scale, int32_t count)
    : inverseLogBase_(1.0 / std::log(static_cast<double>(base))),
      offset_(2.0 * std::log(static_cast<double>(scale))) {
  values_.resize(static_cast<size_t>(std::max(count, 1)));
  for (size_t i = 0; i < values_.size(); ++i) {
    values_[i] = static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(i)) *
                                    scale * scale);
  }
}

int32_t AreaClassTable::ClassOf(float area) const {
  const double logArea = area > kTinyArea ? std::log(static_cast<double>(area)) : kLogTinyArea;
  const double value =
      std::clamp(inverseLogBase_ * (logArea - offset_), 0.0, static_cast<double>(Count() - 1));
  return static_cast<int32_t>(std::nearbyint(value));
}

float AreaClassTable::Value(int32_t index) const {
  return values_[static_cast<size_t>(std::clamp(index, 0, Count() - 1))];
}

DrawSlotKey DrawSlotKey::Of(const SortObject& entry) {
  DrawSlotKey key;
  key.model = entry.shape;
  key.levels = {entry.drawLevel, entry.shadowLevel,         entry.level, entry.levelA,
                entry.levelB,    ScaleByte(entry.lodScale), 0,           0};
  key.owner = entry.ownerEntity.Get();
  return key;
}

bool operator<(const DrawSlotKey& a, const DrawSlotKey& b) {
  if (a.model != b.model) return std::less<const LODShape*>()(a.model, b.model);
  const int32_t a0 = Word(a.levels, 0);
  const int32_t b0 = Word(b.levels, 0);
  if (a0 != b0) return a0 < b0;
  const int32_t a1 = Word(a.levels, 4);
  const int32_t b1 = Word(b.levels, 4);
  if (a1 != b1) return a1 < b1;
  return std::less<const EntityAI*>()(a.owner, b.owner);
}

int32_t DrawBin::InstanceCount() const {
  if (instances >= 0) return instances;
  int32_t counted = 0;
  for (const SortObject* entry : entries) counted += entry->InstanceCount();
  return counted;
}

size_t DrawSlotGroupList::Find(const DrawSlotKey& key, bool& found) const {
  const auto at = std::lower_bound(
      groups_.begin(), groups_.end(), key,
      [](const DrawSlotGroup& group, const DrawSlotKey& k) { return group.key < k; });
  found = at != groups_.end() && at->key == key;
  return static_cast<size_t>(at - groups_.begin());
}

void DrawSlotGroupList::Insert(size_t index, DrawSlotGroup group) {
  groups_.insert(groups_.begin() + static_cast<std::ptrdiff_t>(std::min(index, groups_.size())),
                 std::move(group));
}

void DrawSlotGroupList::SortByKey() {
  std::sort(groups_.begin(), groups_.end(),
            [](const DrawSlotGroup& a, const DrawSlotGroup& b) { return a.key < b.key; });
}

namespace draw_slots_detail {
namespace {

void AddToBin(const AreaClassTable& classes, DrawSlotGroup& group, const DrawSlotKey& key, SortObject& entry) {
  const auto areaClass = static_cast<size_t>(classes.ClassOf(entry.area));
  if (group.bins.size() <= areaClass) group.bins.resize(areaClass + 1);
  DrawBin& bin = group.bins[areaClass];
  if (bin.entries.empty()) {
    bin.key = key;
    bin.areaClass = static_cast<int32_t>(areaClass);
    bin.minDistance2 = FLT_MAX;
    bin.instances = 0;
  }
  bin.entries.push_back(&entry);
  bin.instances += entry.InstanceCount();
  bin.minDistance2 = std::min(bin.minDistance2, entry.distance2);
}

DrawSlotGroup NewGroup(DrawSlotGroupList& groups, const DrawSlotKey& key) {
  DrawSlotGroup group{DrawSlotGroup::allocator_type(groups.Memory())};
  group.key = key;
  group.bins.reserve(static_cast<size_t>(kAreaClassCount));
  return group;
}

uint64_t KeyHash(const DrawSlotKey& key) {
  uint64_t h = reinterpret_cast<uintptr_t>(key.model) * 0x9E3779B97F4A7C15ull;
  h ^= key.LevelWord() + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
  h ^= reinterpret_cast<uintptr_t>(key.owner) * 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

// Into a list that starts empty: each key found through a hash of its
// group's index, the groups put in key order once all are made.
void SplitIntoEmpty(const AreaClassTable& classes, DrawSlotGroupList& groups, SortObject* const* entries,
                    size_t count) {
  size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  std::pmr::vector<int32_t> table(slots, -1, groups.Memory());
  for (size_t i = 0; i < count; ++i) {
    SortObject& entry = *entries[i];
    const DrawSlotKey key = DrawSlotKey::Of(entry);
    size_t at = KeyHash(key) & (slots - 1);
    while (table[at] >= 0 && !(groups[static_cast<size_t>(table[at])].key == key)) at = (at + 1) & (slots - 1);
    if (table[at] < 0) {
      table[at] = static_cast<int32_t>(groups.Size());
      groups.Append(NewGroup(groups, key));
    }
    AddToBin(classes, groups[static_cast<size_t>(table[at])], key, entry);
  }
  groups.SortByKey();
}

}  // namespace
}  // namespace draw_slots_detail

void SplitObjectsBySlots(const AreaClassTable& classes, DrawSlotGroupList& groups,
                         SortObject* const* entries, size_t count) {
  using namespace draw_slots_detail;
  const ProfilerScope scope("oSplt", "Scene::SplitObjectsBySlots");
  if (groups.Size() == 0) {
    SplitIntoEmpty(classes, groups, entries, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    SortObject& entry = *entries[i];
    const DrawSlotKey key = DrawSlotKey::Of(entry);
    bool found = false;
    const size_t index = groups.Find(key, found);
    if (!found) groups.Insert(index, NewGroup(groups, key));
    AddToBin(classes, groups[index], key, entry);
  }
}
