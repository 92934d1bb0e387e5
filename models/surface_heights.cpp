/*
 * Holds one process-wide pointer, not owned, stored with release and loaded with acquire so a
 * reader also sees what the installing thread wrote before installing.
 */
#include "models/surface_heights.h"

#include <atomic>

#include "models/model_stand_ins.h"

namespace {
std::atomic<const SurfaceHeights*> gSurfaceHeights{nullptr};
}  // namespace

const SurfaceHeights* InstalledSurfaceHeights() {
  const SurfaceHeights* heights = gSurfaceHeights.load(std::memory_order_acquire);
  if (heights == nullptr) ReportModelStandIn("Lay model faces on the terrain");
  return heights;
}

void InstallSurfaceHeights(const SurfaceHeights* heights) {
  gSurfaceHeights.store(heights, std::memory_order_release);
}
