#pragma once
// The server's surface height under a point for the network layer: the
// running Landscape's walkable surface above water (roads, floors, bridges
// and the sea over low ground); the point's own height while no Landscape
// runs.

#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "network/server/surface_height.h"

class LandscapeSurfaceHeight final : public ISurfaceHeight {
 public:
  float RoadSurfaceYAboveWater(const Vector3& position) override {
    Landscape* const landscape = ServerLandscape();
    if (landscape == nullptr) return position.y;
    return landscape->RoadSurfaceYAboveWater(position, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
  }
};
