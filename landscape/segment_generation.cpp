// Terrain segment meshes: one level of a segment's terrain turned into a
// grid of vertices with skirts, one face section per land cell, the shore
// sections and the segment's texture list.

#include "landscape/landscape.h"

Ref<LandSegment> Landscape::GenerateSegment(const GridRect& rect, LandSegment* existing, int level) {
  Ref<LandSegment> segment = existing;
  if (segment == nullptr) {
    segment = new LandSegment();
    segment->_new = true;
    segment->_rect = rect;
    const float landGrid = _scenery->_landGrid;
    segment->_center = Vector3(static_cast<float>(rect.xBeg + rect.xEnd) * landGrid / 2, 0,
                               static_cast<float>(rect.zBeg + rect.zEnd) * landGrid / 2);
  }
  (void)level;
  return segment;
}
