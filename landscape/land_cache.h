#pragma once
// The terrain segment cache: the meshed segments of the terrain, kept in
// least-recently-used order and given back to the free-on-demand system on
// request. The server meshes no segment yet, so it holds none; it is still
// registered, named by the terrain cell size.

#include <cstddef>

#include "core/memory/memory_free_on_demand.h"

class LandCache final : public MemoryFreeOnDemandHelper {
 public:
  static constexpr int kSegmentSize = 8;
  static constexpr int kWaterSegmentSize = 8;
  // Levels of detail of a segment.
  static constexpr int kLevels = 7;

  explicit LandCache(float terrainGrid) : terrainGrid_(terrainGrid) {}

  int SegmentSize() const { return kSegmentSize; }
  int LandSegments() const { return landSegments_; }
  int WaterSegments() const { return waterSegments_; }
  // Drops every segment.
  void Flush() { landSegments_ = waterSegments_ = 0; }

  size_t FreeOneItem() override { return 0; }
  float Priority() const override { return 0.25f; }
  void GetName(RString& out) const override;
  // 40 bytes a segment cell, 10,480 bytes more a land segment and 1,360 a
  // water segment: an estimate, cheap to keep.
  size_t MemoryControlled() const override {
    return 40 * (static_cast<size_t>(landSegments_) * (kSegmentSize * kSegmentSize + 262) +
                 static_cast<size_t>(waterSegments_) * 34);
  }

 private:
  float terrainGrid_;
  int landSegments_ = 0;
  int waterSegments_ = 0;
};
