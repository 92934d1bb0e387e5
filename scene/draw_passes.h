#pragma once
// The pass lists a drawn frame hands to its drawing steps, and how the
// bins of the slot groups reach them: each bin that draws an instance is
// queued for the passes its chosen levels need, and a queue is distributed
// into its lists with the bin's levels written into every entry.
//
// Queue 1 takes the bins with a draw level, queue 10 those with a shadow
// level and, while the rain map is on, queue 11 those too; queues 2 and 5
// are distributed but filled by no step yet.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ref_count.h"
#include "scene/draw_slots.h"
#include "scene/sort_object.h"

using PassEntryList = std::vector<Ref<SortObject>>;

// Thirteen lists, numbered 1 to 13 as the passes name them.
struct DrawPasses {
  std::array<PassEntryList, 13> lists;

  PassEntryList& List(int32_t number) { return lists[static_cast<size_t>(number - 1)]; }
  const PassEntryList& List(int32_t number) const { return lists[static_cast<size_t>(number - 1)]; }
  // Storage in proportion to the entry count, taken once (while the first
  // two lists have none).
  void Reserve(size_t entries);
  void Clear();
};

// The work record of one draw preparation.
struct DrawSlots {
  DrawSlotGroupList groups;
  // The groups of the entries added while proxies were prepared.
  DrawSlotGroupList groupsLate;
  // Numbered 1 to 11.
  std::array<std::vector<DrawBin*>, 11> binQueues;
  AreaClassTable areaClasses{kAreaClassBase, 1.0f, kAreaClassCount};

  std::vector<DrawBin*>& Queue(int32_t number) {
    return binQueues[static_cast<size_t>(number - 1)];
  }
};

// Every bin of both group lists that draws an instance joins the queues of
// its levels (see above). Queue only once every group is made: inserting a
// group moves the bins.
void QueueBinsForPasses(DrawSlots& slots, bool rainMap);

// Bins of a model together, then draw level ascending, then area class
// descending.
void SortBins(std::vector<DrawBin*>& bins);
// Every entry of the bins in order, its levels the bin's and its pass
// flags cleared, appended to the list; the two-list form takes entries
// whose levelA equals levelB into the first.
void DistributeBins(const std::vector<DrawBin*>& bins, PassEntryList& list);
void DistributeBins(const std::vector<DrawBin*>& bins, PassEntryList& equal,
                    PassEntryList& differing);
// Entries of a model together, then draw level ascending, then those whose
// levelA and levelB differ before equal non-negative ones before equal
// negative ones, then levelA, levelB ascending, then area descending.
void SortByModelLevel(PassEntryList& list);
// Entries of a model together, then shadow level descending.
void SortByModelShadow(PassEntryList& list);
