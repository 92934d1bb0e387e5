#pragma once
// The walkable faces of a model's roadway level filed by their boxes seen
// from above, so that a ground test asks only the faces near its point.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "models/off_tree.h"

// One roadway face: its box in x and z, where its record starts in the
// level's face data, its index in face order (and in the level's face
// planes) and the section holding it.
struct RoadwayFace {
  float minX = 0.0f;
  float maxX = 0.0f;
  float minZ = 0.0f;
  float maxZ = 0.0f;
  int32_t offset = 0;
  int32_t faceIndex = 0;
  int32_t section = 0;
};

class RoadwayFaces : public RefCount, public OffTree<RoadwayFace> {
 public:
  // Appends every face whose box meets the box from (minX, minZ) to (maxX,
  // maxZ).
  void Query(AutoArray<RoadwayFace>& out, float minX, float minZ, float maxX, float maxZ) const {
    OffTree<RoadwayFace>::Query(minX, minZ, maxX, maxZ, [&](const RoadwayFace& face) { out.Add(face); });
  }
};
