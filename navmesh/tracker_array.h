#pragma once
// Sorted arrays of weak-reference trackers, ordered by the address of the
// object each tracker follows (the link users of an off-mesh link).

#include <cstdint>

#include "src/script/vm/weak_ptr.h"

namespace zrn {

// The index of this very tracker, or -1: another tracker of an object at
// the same address does not count, nor does one outside the array's range.
int32_t TrackerArrayFind(const WeakPtrTracker* const* trackers, uint32_t count,
                         const WeakPtrTracker* tracker);

}  // namespace zrn
