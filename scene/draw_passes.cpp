/*
 * Turns grouped draw bins into sorted per-pass entry lists. QueueBinsForPasses puts pointers to
 * the filled bins into the queues of DrawSlots, SortBins orders a queue, and DistributeBins copies
 * each bin's levels into its entries and appends them to pass lists, which the remaining sorts
 * then order. Those sorts read the levels that distribution wrote, so they must run after it.
 */
#include "scene/draw_passes.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The reserve of each list in sixteenths of the entry count (list 13 a
// 128th, lists 9 and 10 none).
constexpr std::array<size_t, 13> kReserveNumerators = {8, 8, 24, 24, 4, 12, 16, 32, 0, 0, 8, 8, 1};
constexpr size_t kReserveDenominator = 128;

// std::less gives a total order even for unrelated pointers, which the built-in comparison does
// not promise.
bool ModelBefore(const LODShape* a, const LODShape* b) {
  return std::less<const LODShape*>()(a, b);
}

// Differing levels rank first, then equal real levels, then equal negative ones: (1, 2) is 0, (3,
// 3) is 1 and (-1, -1) is 2.
int32_t LevelPairRank(const SortObject& entry) {
  if (entry.levelA != entry.levelB) return 0;
  return entry.levelA >= 0 ? 1 : 2;
}

void Take(const DrawBin& bin, SortObject& entry) {
  entry.drawLevel = bin.binDrawLevel;
  entry.shadowLevel = bin.binShadowLevel;
  entry.passFlags = 0;
}

void QueueList(DrawSlotGroupList& groups, DrawSlots& slots, bool rainMap) {
  for (DrawSlotGroup& group : groups) {
    for (DrawBin& bin : group.bins) {
      if (bin.InstanceCount() <= 0) continue;
      // The two level tests are independent: a bin with both levels joins both queues, and one
      // with neither joins none.
      if (bin.binDrawLevel != SortObject::kNoLevel) slots.Queue(1).push_back(&bin);
      if (bin.binShadowLevel != SortObject::kNoLevel) {
        slots.Queue(10).push_back(&bin);
        if (rainMap) slots.Queue(11).push_back(&bin);
      }
    }
  }
}

}  // namespace

DrawSlots::DrawSlots()
    : memory_(std::pmr::new_delete_resource()), groups(memory_), groupsLate(memory_) {}

std::atomic<int64_t> DrawSlots::liveArenas_{0};

DrawSlots::DrawSlots(ScratchStack& stack)
    : arena_(std::make_unique<FrameStackMemory>(stack, kArenaBytes)),
      memory_(arena_->Resource()),
      groups(memory_),
      groupsLate(memory_) {
  liveArenas_.fetch_add(1, std::memory_order_relaxed);
  // The allocators do not follow an assignment: each queue is built anew.
  for (BinQueue& queue : binQueues) {
    std::destroy_at(&queue);
    std::construct_at(&queue, memory_);
  }
}

DrawSlots::~DrawSlots() {
  // Matches the count taken by the arena constructor; heap-backed slots were never counted.
  if (arena_ != nullptr) liveArenas_.fetch_sub(1, std::memory_order_relaxed);
}

void DrawSlots::ClearQueues() {
  for (BinQueue& queue : binQueues) queue.clear();
}

// The queues point at bins inside the groups, so they are emptied together with them.
void DrawSlots::Reset() {
  groups.Clear();
  groupsLate.Clear();
  ClearQueues();
}

void DrawPasses::Reserve(size_t entries) {
  // Capacity in either of the first two lists marks the reserve as done, so a later, larger count
  // does not grow it. With 100 entries, a numerator of 8 reserves 100 * 8 / 128 = 6 places.
  if (lists[0].capacity() != 0 || lists[1].capacity() != 0) return;
  for (size_t i = 0; i < lists.size(); ++i)
    lists[i].reserve(entries * kReserveNumerators[i] / kReserveDenominator);
}

void DrawPasses::Clear() {
  for (PassEntryList& list : lists) list.clear();
}

// Appends without clearing, so a second call without ClearQueues would queue the bins twice.
void QueueBinsForPasses(DrawSlots& slots, bool rainMap) {
  QueueList(slots.groups, slots, rainMap);
  QueueList(slots.groupsLate, slots, rainMap);
}

// Lower draw levels come first within a model, then larger area classes. Shadow levels are not
// compared, so bins differing just there end up in no fixed order.
void SortBins(BinQueue& bins) {
  std::sort(bins.begin(), bins.end(), [](const DrawBin* a, const DrawBin* b) {
    if (a->key.model != b->key.model) return ModelBefore(a->key.model, b->key.model);
    if (a->binDrawLevel != b->binDrawLevel) return a->binDrawLevel < b->binDrawLevel;
    return a->areaClass > b->areaClass;
  });
}

void DistributeBins(const BinQueue& bins, PassEntryList& list) {
  for (const DrawBin* bin : bins) {
    for (SortObject* entry : bin->entries) {
      Take(*bin, *entry);
      list.emplace_back(entry);
    }
  }
}

void DistributeBins(const BinQueue& bins, PassEntryList& equal, PassEntryList& differing) {
  for (const DrawBin* bin : bins) {
    for (SortObject* entry : bin->entries) {
      Take(*bin, *entry);
      (entry->levelA == entry->levelB ? equal : differing).emplace_back(entry);
    }
  }
}

void SortByModelLevel(PassEntryList& list) {
  std::sort(list.begin(), list.end(), [](const Ref<SortObject>& x, const Ref<SortObject>& y) {
    const SortObject& a = *x;
    const SortObject& b = *y;
    if (a.shape != b.shape) return ModelBefore(a.shape, b.shape);
    if (a.drawLevel != b.drawLevel) return a.drawLevel < b.drawLevel;
    const int32_t rankA = LevelPairRank(a);
    const int32_t rankB = LevelPairRank(b);
    if (rankA != rankB) return rankA < rankB;
    if (a.levelA != b.levelA) return a.levelA < b.levelA;
    if (a.levelB != b.levelB) return a.levelB < b.levelB;
    return a.area > b.area;
  });
}

// Within a model, higher draw levels come first, the reverse of SortByModelLevel, and equal levels
// run from farthest to nearest.
void SortByMaterial(PassEntryList& list) {
  std::sort(list.begin(), list.end(), [](const Ref<SortObject>& x, const Ref<SortObject>& y) {
    const SortObject& a = *x;
    const SortObject& b = *y;
    if (a.shape != b.shape) return ModelBefore(a.shape, b.shape);
    if (a.drawLevel != b.drawLevel) return a.drawLevel > b.drawLevel;
    return a.distance2 > b.distance2;
  });
}

// Entries with equal model and shadow level keep no particular order, as std::sort is not stable.
void SortByModelShadow(PassEntryList& list) {
  std::sort(list.begin(), list.end(), [](const Ref<SortObject>& a, const Ref<SortObject>& b) {
    if (a->shape != b->shape) return ModelBefore(a->shape, b->shape);
    return a->shadowLevel > b->shadowLevel;
  });
}
