#pragma once
// What the model fuzzers do with every level they read: its faces clipped
// in a camera at the origin, its vertices placed, lit and projected as the
// software path does, cut along flat ground and laid on it.

#include "core/math/matrix4.h"
#include "models/face_array.h"
#include "models/scene_view.h"
#include "models/shape.h"
#include "models/surface_heights.h"

namespace fuzz_models {

// Flat ground at height 1 on a 2 m grid.
class FlatGround final : public SurfaceHeights {
 public:
  float TerrainGrid() const override { return 2.0f; }
  float HeightOnGrid(float, float, int) const override { return 1.0f; }
  float SurfaceY(float, float) const override { return 1.0f; }
  float RoadSurfaceWithoutWater(const Vector3& p) const override { return p.y - 0.5f; }
};

// The level's faces clipped in the camera at the origin, cut along the
// ground, and the level itself split onto it.
inline void ClipAndSplit(Shape& level, const char* name) {
  if (!level.HasData()) return;
  const FrustumDepths depths{0.5f, 500.0f};
  ClipVertexTable table;
  for (int32_t v = 0; v < level.VertexCount() && v < level.Data()->positions.Size(); ++v) {
    const Vector3& p = level.Data()->positions[v];
    table.AddVertex(
        p, PointClipFlags(p, depths) | (level.Data()->clipFlags[v] & clip_bits::kSurfaceMask), 0,
        0);
  }
  const FaceArray source = FaceArray::OfLevel(level);
  FaceArray clipped;
  clipped.BuildClipped(source, table, depths, clip_bits::kAll, true);
  clipped.BuildClipped(source, table, depths, 0, false);
  const FlatGround ground;
  SceneViewValues view;
  view.nearZ = depths.nearZ;
  view.farZ = depths.farZ;
  clipped.BuildSurfaceClipped(source, table, ground, view, 0.05f);
  // The software path's own table: placed, clipped, lit and projected.
  ClipVertexTable drawn;
  drawn.Init(nullptr, level, kIdentityMatrix4, view);
  uint32_t outsideAll = 0;
  drawn.ComputeClipFlags(depths, clip_bits::kAll, outsideAll);
  drawn.Light(SoftwareLighting{}, level, 0, kIdentityMatrix4, view, nullptr);
  drawn.Project(view, SoftwareScreen{}, clip_bits::kAll);
  const int32_t rectangle[4] = {-4, -4, 4, 4};
  level.SurfaceSplitTrack(ground, kIdentityMatrix4, 0.0f, 0.0f, nullptr, true, 0, name);
  level.SurfaceSplit(ground, kIdentityMatrix4, 0.0f, 1.0f, rectangle, true, 1, name);
}

}  // namespace fuzz_models
