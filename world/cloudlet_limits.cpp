/*
 * Caps a list ordered from oldest to newest by erasing from its front, then passes a fade factor
 * to the oldest entries that remain.
 */
#include "world/cloudlet_limits.h"

#include "entities/entity.h"

size_t CloudletsToRemove(size_t count, const CloudletLimits& limits) {
  return count > limits.maximum + 100 ? count - limits.maximum : 0;
}

float CloudletFade(size_t count, const CloudletLimits& limits) {
  // The zero checks also keep the divisions below from dividing by zero.
  if (count <= limits.fadeCount || limits.maximum == 0 || limits.fadeCount == 0) return 1.0f;
  const float over = static_cast<float>(count - limits.fadeCount);
  return 0.5f - 0.5f * over / static_cast<float>(limits.maximum) / static_cast<float>(limits.fadeCount);
}

void TrimCloudlets(std::vector<Ref<Entity>>& cloudlets, const CloudletLimits& limits,
                   const std::function<void(Entity&, float)>& fade) {
  const size_t remove = CloudletsToRemove(cloudlets.size(), limits);
  cloudlets.erase(cloudlets.begin(), cloudlets.begin() + static_cast<std::ptrdiff_t>(remove));
  // Sizes are read again after the erase: with the default limits 10101 entries lose 101, and the
  // oldest 1000 of the remaining 10000 are faded.
  if (cloudlets.size() <= limits.fadeCount || !fade) return;
  const float factor = CloudletFade(cloudlets.size(), limits);
  const size_t faded = cloudlets.size() - limits.fadeCount;
  for (size_t index = 0; index < faded; ++index) {
    if (Entity* const cloudlet = cloudlets[index].Get()) fade(*cloudlet, factor);
  }
}
