#pragma once
// The entities near the scene camera that a drawn frame's passes look at,
// with the wind's strength when they were collected. Filled and emptied
// within each drawn frame; a frame that draws nothing leaves it empty.

#include <vector>

#include "objects/object_link.h"

struct FrameLinks {
  std::vector<ObjectLink> entities;
  // The length of the weather's wind vector, m/s; 0 for a wind too weak to
  // have a direction.
  float windSpeed = 0.0f;
};
