// Road meshes of terrain segments: the road network's pieces and the
// terrain decals that touch a segment, copied into one mesh per level in
// the segment's coordinates.

#include "landscape/landscape.h"

void Landscape::EnsureRoadLevel(LandSegment& segment, int level, float distance) {
  if (!(distance < DetailDistance())) return;
  SegmentLevel& target = segment._levels[static_cast<size_t>(level)];
  if (target.roadDone) return;
  GenerateRoadSegment(segment._rect, segment, level);
}

void Landscape::GenerateRoadSegment(const GridRect&, LandSegment& segment, int level) {
  segment._levels[static_cast<size_t>(level)].roadDone = true;
}
