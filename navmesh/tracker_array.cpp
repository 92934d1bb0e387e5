/*
 * Finds one exact tracker in an array sorted by target address: a binary search locates the
 * address, then a scan of its equal neighbours compares the trackers themselves.
 */
#include "navmesh/tracker_array.h"

#include <functional>

namespace zrn {

int32_t TrackerArrayFind(const WeakPtrTracker* const* trackers, uint32_t count,
                         const WeakPtrTracker* tracker) {
  if (count == 0 || tracker == nullptr) return -1;
  // std::less orders unrelated pointers consistently, which the built-in comparison does not
  // promise. The array must be sorted in this same order.
  const std::less<const WeakPtrBase*> before;
  const WeakPtrBase* const target = tracker->Target();
  if (before(target, trackers[0]->Target()) || before(trackers[count - 1]->Target(), target)) {
    return -1;
  }
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(count) - 1;
  while (low <= high) {
    const int64_t middle = (low + high) / 2;
    const WeakPtrTracker* const candidate = trackers[middle];
    if (candidate == tracker) return static_cast<int32_t>(middle);
    if (before(candidate->Target(), target)) {
      low = middle + 1;
    } else if (before(target, candidate->Target())) {
      high = middle - 1;
    } else {
      // Same object address, another tracker (a dead object's successor):
      // look among the neighbours of equal address only.
      for (int64_t i = middle - 1; i >= 0 && trackers[i]->Target() == target; --i) {
        if (trackers[i] == tracker) return static_cast<int32_t>(i);
      }
      // With addresses 10, 20, 20, 20, 30 and the tracker at index 3, the search lands on 2, the
      // backward scan stops at 0, and this one finds 3.
      for (int64_t i = middle + 1; i < count && trackers[i]->Target() == target; ++i) {
        if (trackers[i] == tracker) return static_cast<int32_t>(i);
      }
      return -1;
    }
  }
  return -1;
}

}  // namespace zrn
