#pragma once
// How many short-lived effect entities the scene keeps: past the maximum
// by more than 100 the oldest are removed down to the maximum in one step,
// and past the fade count the oldest of the rest are faded.

#include <cstddef>
#include <functional>
#include <vector>

#include "core/ref_count.h"

class Entity;

struct CloudletLimits {
  size_t maximum = 10000;
  size_t fadeCount = 9000;
};

// The number of oldest cloudlets to remove.
size_t CloudletsToRemove(size_t count, const CloudletLimits& limits);
// The fade factor of the oldest (count - fadeCount) cloudlets.
float CloudletFade(size_t count, const CloudletLimits& limits);

// Trims the list (oldest first) and hands each faded cloudlet its factor.
void TrimCloudlets(std::vector<Ref<Entity>>& cloudlets, const CloudletLimits& limits,
                   const std::function<void(Entity&, float)>& fade);
