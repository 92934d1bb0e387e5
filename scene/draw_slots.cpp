#include "scene/draw_slots.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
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
  // Each class's lowest area: from the middle between two classes, stepped
  // float by float to where the logarithm's class changes (it never falls
  // as the area grows).
  const float tiny = std::nextafter(static_cast<float>(kTinyArea), FLT_MAX);
  for (int32_t i = 1; i < Count(); ++i) {
    const double middle = (static_cast<double>(i) - 0.5) / inverseLogBase_ + offset_;
    float area = std::clamp(static_cast<float>(std::exp(middle)), tiny, FLT_MAX);
    if (!lowest_.empty()) area = std::max(area, lowest_.back());
    for (int step = 0; step < 64 && area > tiny && ClassByLogarithm(area) >= i; ++step)
      area = std::nextafter(area, 0.0f);
    for (int step = 0; step < 128 && area < FLT_MAX && ClassByLogarithm(area) < i; ++step)
      area = std::nextafter(area, FLT_MAX);
    // A class beyond every finite area starts at infinity.
    if (ClassByLogarithm(area) < i) area = std::numeric_limits<float>::infinity();
    lowest_.push_back(area);
  }
}

int32_t AreaClassTable::ClassByLogarithm(float area) const {
  const double logArea = area > kTinyArea ? std::log(static_cast<double>(area)) : kLogTinyArea;
  const double value =
      std::clamp(inverseLogBase_ * (logArea - offset_), 0.0, static_cast<double>(Count() - 1));
  // Rounded half to even without a library call: adding and taking away
  // 2^52 leaves a whole number in the default rounding mode.
  constexpr double kRound = 4503599627370496.0;
  return static_cast<int32_t>((value + kRound) - kRound);
}

int32_t AreaClassTable::ClassOf(float area) const {
  // Below the tiny area (or not a number) the logarithm is a constant.
  if (!(static_cast<double>(area) > kTinyArea)) return ClassByLogarithm(area);
  // The count of lowest areas not above it, by a search without branches
  // (areas come in no order, so a branch would be guessed wrong half the
  // time).
  const float* base = lowest_.data();
  size_t left = lowest_.size();
  if (left == 0) return 0;
  while (left > 1) {
    const size_t half = left / 2;
    base = base[half] <= area ? base + half : base;
    left -= half;
  }
  return static_cast<int32_t>(base - lowest_.data()) + (*base <= area ? 1 : 0);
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

void AddToBin(const AreaClassTable& classes, DrawSlotGroup& group, const DrawSlotKey& key,
              SortObject& entry) {
  const auto areaClass = static_cast<size_t>(classes.ClassOf(entry.area));
  if (group.bins.size() <= areaClass) group.bins.resize(areaClass + 1);
  DrawBin& bin = group.bins[areaClass];
  if (bin.entries.empty()) {
    bin.key = key;
    bin.areaClass = static_cast<int32_t>(areaClass);
    bin.minDistance2 = FLT_MAX;
    bin.instances = 0;
    bin.proxyHolders = 0;
  }
  bin.entries.push_back(&entry);
  bin.instances += entry.InstanceCount();
  bin.proxyHolders += entry.hasProxies ? 1 : 0;
  bin.minDistance2 = std::min(bin.minDistance2, entry.distance2);
}

DrawSlotGroup NewGroup(DrawSlotGroupList& groups, const DrawSlotKey& key) {
  DrawSlotGroup group{DrawSlotGroup::allocator_type(groups.Memory())};
  group.key = key;
  group.bins.reserve(static_cast<size_t>(kAreaClassCount));
  return group;
}

// The key mixed into the table's bits: the top bits of a multiplicative
// hash (models are aligned, so their low bits carry nothing).
size_t KeySlot(const DrawSlotKey& key, int shift) {
  uint64_t h = reinterpret_cast<uintptr_t>(key.model);
  h ^= key.LevelWord() * 0xC2B2AE3D27D4EB4Full;
  h ^= reinterpret_cast<uintptr_t>(key.owner) * 0x165667B19E3779F9ull;
  h ^= h >> 32;
  return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> shift);
}

// A table of key indices, grown to stay at most half full so that it
// stays small (groups are far fewer than entries) and probes stay short.
class GroupTable {
 public:
  GroupTable(const std::pmr::vector<DrawSlotKey>& keys, std::pmr::memory_resource* memory)
      : keys_(keys), slots_(kFirstSlots, -1, memory) {}

  // The key's index, the key added when new.
  int32_t IndexOf(const DrawSlotKey& key, std::pmr::vector<DrawSlotKey>& keys) {
    size_t at = KeySlot(key, shift_);
    while (slots_[at] >= 0) {
      if (keys_[static_cast<size_t>(slots_[at])] == key) return slots_[at];
      at = (at + 1) & Mask();
    }
    const auto index = static_cast<int32_t>(keys.size());
    keys.push_back(key);
    slots_[at] = index;
    if (static_cast<size_t>(++used_) * 2 > slots_.size()) Grow();
    return index;
  }

 private:
  static constexpr size_t kFirstSlots = 1024;

  size_t Mask() const { return slots_.size() - 1; }
  void Grow() {
    std::pmr::vector<int32_t> old(slots_.size() * 2, -1, slots_.get_allocator());
    old.swap(slots_);
    --shift_;
    for (const int32_t index : old) {
      if (index < 0) continue;
      size_t at = KeySlot(keys_[static_cast<size_t>(index)], shift_);
      while (slots_[at] >= 0) at = (at + 1) & Mask();
      slots_[at] = index;
    }
  }

  const std::pmr::vector<DrawSlotKey>& keys_;
  std::pmr::vector<int32_t> slots_;
  int shift_ = 54;  // 64 - log2(kFirstSlots)
  int32_t used_ = 0;
};

// What the first walk learns of one bin.
struct BinTally {
  int32_t group = 0;
  int32_t areaClass = 0;
  int32_t entries = 0;
  int32_t instances = 0;
  int32_t proxyHolders = 0;
  float minDistance2 = FLT_MAX;
};

// The walk's findings: every entry's bin, the bins' tallies and every
// group's key and highest class.
struct SplitTally {
  explicit SplitTally(std::pmr::memory_resource* memory, size_t count)
      : keys(memory), highestClass(memory), binOfClass(memory), bins(memory), binOf(memory) {
    binOf.reserve(count);
  }

  std::pmr::vector<DrawSlotKey> keys;
  std::pmr::vector<int32_t> highestClass;
  // Per group and area class, the bin's index in bins; -1: none yet.
  std::pmr::vector<int32_t> binOfClass;
  std::pmr::vector<BinTally> bins;
  std::pmr::vector<int32_t> binOf;
};

// The one walk over the entries themselves: key, class and bin of each.
void TallyEntries(const AreaClassTable& classes, SortObject* const* entries, size_t count,
                  const FaceBudgetScale* scale, SplitTally& tally) {
  const auto classCount = static_cast<size_t>(classes.Count());
  GroupTable table(tally.keys, tally.keys.get_allocator().resource());
  for (size_t i = 0; i < count; ++i) {
    // Entries lie apart in memory; asking for one a few ahead hides the wait.
    if (i + 8 < count) __builtin_prefetch(entries[i + 8]);
    SortObject& entry = *entries[i];
    if (scale != nullptr) scale->Apply(entry);
    const DrawSlotKey key = DrawSlotKey::Of(entry);
    const auto hint = static_cast<size_t>(entry.slotKeyHint);
    const size_t group = hint < tally.keys.size() && tally.keys[hint] == key
                             ? hint
                             : static_cast<size_t>(table.IndexOf(key, tally.keys));
    entry.slotKeyHint = static_cast<int32_t>(group);
    if (group == tally.highestClass.size()) {
      tally.highestClass.push_back(0);
      tally.binOfClass.resize(tally.binOfClass.size() + classCount, -1);
    }
    const int32_t areaClass = classes.ClassOf(entry.area);
    int32_t& bin = tally.binOfClass[group * classCount + static_cast<size_t>(areaClass)];
    if (bin < 0) {
      bin = static_cast<int32_t>(tally.bins.size());
      tally.bins.push_back(BinTally{static_cast<int32_t>(group), areaClass});
      tally.highestClass[group] = std::max(tally.highestClass[group], areaClass);
    }
    BinTally& into = tally.bins[static_cast<size_t>(bin)];
    ++into.entries;
    into.instances += entry.InstanceCount();
    into.proxyHolders += entry.hasProxies ? 1 : 0;
    into.minDistance2 = std::min(into.minDistance2, entry.distance2);
    tally.binOf.push_back(bin);
  }
}

// Into a list that starts empty: the entries walked once, then the groups
// made in key order with their bins at their final sizes, then the entries
// filed from the walk's findings alone.
void SplitIntoEmpty(const AreaClassTable& classes, DrawSlotGroupList& groups,
                    SortObject* const* entries, size_t count, const FaceBudgetScale* scale) {
  std::pmr::memory_resource* const memory = groups.Memory();
  SplitTally tally(memory, count);
  TallyEntries(classes, entries, count, scale, tally);
  std::pmr::vector<int32_t> order(tally.keys.size(), 0, memory);
  for (size_t g = 0; g < order.size(); ++g) order[g] = static_cast<int32_t>(g);
  std::sort(order.begin(), order.end(), [&tally](int32_t a, int32_t b) {
    return tally.keys[static_cast<size_t>(a)] < tally.keys[static_cast<size_t>(b)];
  });
  std::pmr::vector<int32_t> placeOf(order.size(), 0, memory);
  groups.Reserve(order.size());
  for (size_t place = 0; place < order.size(); ++place) {
    const auto g = static_cast<size_t>(order[place]);
    placeOf[g] = static_cast<int32_t>(place);
    DrawSlotGroup group{DrawSlotGroup::allocator_type(memory)};
    group.key = tally.keys[g];
    group.bins.resize(static_cast<size_t>(tally.highestClass[g]) + 1);
    groups.Append(std::move(group));
  }
  std::pmr::vector<DrawBin*> binAt(tally.bins.size(), nullptr, memory);
  for (size_t b = 0; b < tally.bins.size(); ++b) {
    const BinTally& found = tally.bins[b];
    DrawSlotGroup& group = groups[static_cast<size_t>(placeOf[static_cast<size_t>(found.group)])];
    DrawBin& bin = group.bins[static_cast<size_t>(found.areaClass)];
    bin.key = group.key;
    bin.areaClass = found.areaClass;
    bin.minDistance2 = found.minDistance2;
    bin.instances = found.instances;
    bin.proxyHolders = found.proxyHolders;
    bin.entries.reserve(static_cast<size_t>(found.entries));
    binAt[b] = &bin;
  }
  for (size_t i = 0; i < count; ++i)
    binAt[static_cast<size_t>(tally.binOf[i])]->entries.push_back(entries[i]);
}

}  // namespace
}  // namespace draw_slots_detail

void SplitObjectsBySlots(const AreaClassTable& classes, DrawSlotGroupList& groups,
                         SortObject* const* entries, size_t count, const FaceBudgetScale* scale) {
  using namespace draw_slots_detail;
  const ProfilerScope scope("oSplt", "Scene::SplitObjectsBySlots");
  if (groups.Size() == 0) {
    SplitIntoEmpty(classes, groups, entries, count, scale);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    SortObject& entry = *entries[i];
    if (scale != nullptr) scale->Apply(entry);
    const DrawSlotKey key = DrawSlotKey::Of(entry);
    bool found = false;
    const size_t index = groups.Find(key, found);
    if (!found) groups.Insert(index, NewGroup(groups, key));
    AddToBin(classes, groups[index], key, entry);
  }
}
