#pragma once
// The pass lists a drawn frame hands to its drawing steps, and how the
// bins of the slot groups reach them: each bin that draws an instance is
// queued for the passes its chosen levels need, and a queue is distributed
// into its lists with the bin's levels written into every entry.
//
// Queue 1 takes the bins with a draw level, queue 10 those with a shadow
// level and, while the rain map is on, queue 11 those too; queues 2 and 5
// are distributed but filled by no step yet.
//
// The pass lists belong to the World's drawing step and keep their storage
// from frame to frame; the work record of one preparation takes all of its
// storage (groups, bins, queues) from one arena at the top of the frame
// stack, and the heap only once that is used up.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/memory/frame_stack_memory.h"
#include "core/ref_count.h"
#include "scene/draw_budget.h"
#include "scene/draw_slots.h"
#include "scene/sort_object.h"
#include "world/frame_draw_pass.h"

using PassEntryList = std::vector<Ref<SortObject>>;

// Thirteen lists, numbered 1 to 13 as the passes name them.
struct DrawPasses final : FrameDrawPassRecord {
  std::array<PassEntryList, 13> lists;

  PassEntryList& List(int32_t number) { return lists[static_cast<size_t>(number - 1)]; }
  const PassEntryList& List(int32_t number) const { return lists[static_cast<size_t>(number - 1)]; }
  // Storage in proportion to the entry count, taken once (while the first
  // two lists have none).
  void Reserve(size_t entries);
  void Clear() override;
};

using BinQueue = std::pmr::vector<DrawBin*>;

// The work record of one draw preparation.
class DrawSlots {
 public:
  static constexpr size_t kArenaBytes = 524288;

  // Storage from the heap.
  DrawSlots();
  // Storage from an arena at the top of the stack.
  explicit DrawSlots(ScratchStack& stack);
  DrawSlots(const DrawSlots&) = delete;
  DrawSlots& operator=(const DrawSlots&) = delete;
  ~DrawSlots();

  // The work records holding an arena now; none outside a preparation.
  static int64_t LiveArenas() { return liveArenas_.load(std::memory_order_relaxed); }

  BinQueue& Queue(int32_t number) { return binQueues[static_cast<size_t>(number - 1)]; }
  void ClearQueues();
  // Groups and queues emptied (the arena's storage is not reused).
  void Reset();
  bool InStack() const { return arena_ != nullptr && arena_->InStack(); }

 private:
  static std::atomic<int64_t> liveArenas_;
  std::unique_ptr<FrameStackMemory> arena_;
  std::pmr::memory_resource* memory_;

 public:
  DrawSlotGroupList groups;
  // The groups of the entries added while proxies were prepared.
  DrawSlotGroupList groupsLate;
  // Numbered 1 to 11.
  std::array<BinQueue, 11> binQueues;
  AreaClassTable areaClasses{kAreaClassBase, 1.0f, kAreaClassCount};
  // The face budget's scale of the free-level entries, applied as the
  // first groups are made.
  FaceBudgetScale faceBudget;
  // The models' face counts for the bins' levels; null: read from the
  // models.
  LevelFaceMemo* faceMemo = nullptr;
};

// Every bin of both group lists that draws an instance joins the queues of
// its levels (see above). Queue only once every group is made: inserting a
// group moves the bins.
void QueueBinsForPasses(DrawSlots& slots, bool rainMap);

// Bins of a model together, then draw level ascending, then area class
// descending.
void SortBins(BinQueue& bins);
// Every entry of the bins in order, its levels the bin's and its pass
// flags cleared, appended to the list; the two-list form takes entries
// whose levelA equals levelB into the first.
void DistributeBins(const BinQueue& bins, PassEntryList& list);
void DistributeBins(const BinQueue& bins, PassEntryList& equal, PassEntryList& differing);
// Entries of a model together, then draw level ascending, then those whose
// levelA and levelB differ before equal non-negative ones before equal
// negative ones, then levelA, levelB ascending, then area descending.
void SortByModelLevel(PassEntryList& list);
// Entries of a model together, then shadow level descending.
void SortByModelShadow(PassEntryList& list);
// The objects' draw order (0 for every kind here) ascending, then entries
// of a model together, then draw level descending, then far first.
void SortByMaterial(PassEntryList& list);
