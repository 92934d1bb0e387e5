#pragma once
// A level's faces as the software drawing path uses them: shared face data
// and sections whose face ranges are byte offsets into it, and the clipped
// copies built from a level each frame. Faces are checked against the
// vertex table before any clipping: a face whose indices lie outside it or
// that would pass the working polygon's 39 vertices is dropped and counted.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "models/clip_vertex_table.h"
#include "models/face_data.h"

class SceneView;
class Shape;
struct ShapeDrawCall;
class SurfaceHeights;
struct SceneViewValues;

struct FaceArray {
  // Shares the level's face data and copies its sections.
  static FaceArray OfLevel(const Shape& level);

  // A clipped copy of every face: back faces skipped when cull is set; with
  // a mask, clipped by the planes the vertices' clip flags name.
  void BuildClipped(const FaceArray& source, ClipVertexTable& table, const FrustumDepths& depths,
                    uint32_t mask, bool cull);
  // Surface sections (flag 0x2) cut along the terrain grid, laid on the
  // terrain and clipped; the other sections only clipped.
  void BuildSurfaceClipped(const FaceArray& source, ClipVertexTable& table,
                           const SurfaceHeights& heights, const SceneViewValues& view,
                           float offset);

  // Draws the faces in software over the table made of the call's level
  // (models/face_array_software.cpp): nothing when every vertex lies
  // outside one plane; faces crossing the frustum, or laid on the surface,
  // are clipped into a copy first.
  void DrawSoftware(const ShapeDrawCall& call, const Shape& level, ClipVertexTable& table,
                    const SceneViewValues& view, const SceneView* fog) const;

  Ref<FaceData> faces;
  AutoArray<ShapeSection> sections;
  // Faces the last build dropped.
  int32_t droppedFaces = 0;
};

// The one report line of a level whose faces were dropped, naming the
// model; later drops of the same level stay silent.
void ReportDroppedPolygons(Shape& level, const char* modelName, int32_t dropped);
