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
  key.owner = entry.ownerEntity;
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
  return std::less<const EntityAI*>()(a.owner.Get(), b.owner.Get());
}

int32_t DrawBin::InstanceCount() const {
  int32_t instances = 0;
  for (const SortObject* entry : entries) instances += entry->InstanceCount();
  return instances;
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

void SplitObjectsBySlots(const AreaClassTable& classes, DrawSlotGroupList& groups,
                         SortObject* const* entries, size_t count) {
  const ProfilerScope scope("oSplt", "Scene::SplitObjectsBySlots");
  for (size_t i = 0; i < count; ++i) {
    SortObject& entry = *entries[i];
    DrawSlotKey key = DrawSlotKey::Of(entry);
    bool found = false;
    const size_t index = groups.Find(key, found);
    if (!found) {
      DrawSlotGroup group{DrawSlotGroup::allocator_type(groups.Memory())};
      group.key = key;
      group.bins.reserve(static_cast<size_t>(kAreaClassCount));
      groups.Insert(index, std::move(group));
    }
    DrawSlotGroup& group = groups[index];
    const auto areaClass = static_cast<size_t>(classes.ClassOf(entry.area));
    if (group.bins.size() <= areaClass) group.bins.resize(areaClass + 1);
    DrawBin& bin = group.bins[areaClass];
    if (bin.entries.empty()) {
      bin.key = std::move(key);
      bin.areaClass = static_cast<int32_t>(areaClass);
      bin.minDistance2 = FLT_MAX;
    }
    bin.entries.push_back(&entry);
    bin.minDistance2 = std::min(bin.minDistance2, entry.distance2);
  }
}
