/*
 * Passes each preload step to the Landscape its callback finds at that moment; without one it
 * answers true, as nothing is left to load.
 */
#include "landscape/landscape_queue_preload.h"

#include "landscape/landscape.h"

bool LandscapeQueuePreloader::PreloadAround(const Vector3& position, float distance, const Vector3& direction) {
  Landscape* const landscape = landscape_ ? landscape_() : nullptr;
  if (landscape == nullptr) return true;
  return landscape->PreloadDataAt(position, distance, kBudgetSeconds, false, 0.0f, false, kLifetimeSeconds, false,
                                  &direction, -1.0f);
}
