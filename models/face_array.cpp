/*
 * Copies a level's faces into a new store, clipped to the view, section by section. OfLevel wraps
 * the level's own faces as a source; the build methods load each source face into a polygon, clip
 * it against the shared vertex table and append what remains. Each output section matches the
 * source section of the same index and gets the byte range its faces now fill. A build drops the
 * target's own faces first, so the source must be a different array.
 */
#include "models/face_array.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "models/face_polygon.h"
#include "models/scene_view.h"
#include "models/shape.h"
#include "models/surface_heights.h"
#include "models/terrain_cell_cuts.h"

namespace {

constexpr uint32_t kSurfaceSection = 0x2;

// Walks the faces of a section that lie whole inside the store, in order.
template <class Visit>
void ForEachSectionFace(const FaceData* faces, const ShapeSection& section, Visit&& visit) {
  if (faces == nullptr) return;
  const int32_t end = std::min(section.end, faces->ByteLength());
  for (int32_t offset = std::max(section.begin, 0); offset < end && faces->HasFaceAt(offset);
       offset = faces->NextFace(offset)) {
    visit(offset);
  }
}

// A plane given by a world normal and point, in camera space.
struct CameraPlane {
  Vector3 normal;
  float distance;
};

// The distance is chosen so that normal · p + distance is 0 at the given point: in camera space,
// normal (0, 1, 0) through y = 3 gives -3, and a point at y = 5 then scores 2.
CameraPlane ToCamera(const SceneViewValues& view, const Vector3& worldNormal,
                     const Vector3& worldPoint) {
  const Vector3 normal = view.scaledInvTransformNormal * worldNormal;
  const Vector3 point = view.scaledInvTransform.TransformPoint(worldPoint);
  return {normal, -normal.Dot(point)};
}

class FaceAppender {
 public:
  FaceAppender(FaceArray& out) : out_(out) {}

  void Append(const FacePolygon& polygon) {
    // An overflowed polygon is counted here instead of stored, so callers pass it on rather than
    // discard it.
    if (polygon.Overflowed()) {
      ++out_.droppedFaces;
      return;
    }
    // The store is made with the first face appended; a build that keeps none leaves it null, and
    // Size gives 0.
    if (!out_.faces) out_.faces = new FaceData();
    polygon.AppendTo(*out_.faces);
  }
  int32_t Size() const { return out_.faces ? out_.faces->ByteLength() : 0; }

 private:
  FaceArray& out_;
};

}  // namespace

FaceArray FaceArray::OfLevel(const Shape& level) {
  FaceArray array;
  // The faces are shared with the level and only the sections are copied, so the store must not be
  // changed through this array.
  array.faces = level.Faces();
  const PolygonStore::Sections& sections = level.Sections();
  array.sections.Reserve(sections.Size(), sections.Size());
  for (int32_t i = 0; i < sections.Size(); ++i) array.sections.Add(sections[i]);
  return array;
}

void FaceArray::BuildClipped(const FaceArray& source, ClipVertexTable& table,
                             const FrustumDepths& depths, uint32_t mask, bool cull) {
  faces.Free();
  sections.Clear();
  sections.Reserve(source.sections.Size(), source.sections.Size());
  droppedFaces = 0;
  FaceAppender appender(*this);
  FacePolygon polygon;
  for (int32_t s = 0; s < source.sections.Size(); ++s) {
    ShapeSection copy = source.sections[s];
    // Sections that lose all their faces stay in the list with begin equal to end, which keeps the
    // indices in step with the source.
    copy.begin = appender.Size();
    ForEachSectionFace(source.faces.Get(), source.sections[s], [&](int32_t offset) {
      if (!polygon.Load(*source.faces, offset, table.Count())) {
        ++droppedFaces;
        return;
      }
      // Faces turned away or clipped to nothing are normal results and are not counted as dropped.
      if (cull && polygon.IsBackFacing(table)) return;
      if (mask != 0) {
        polygon.ClipFrustumByFlags(table, depths, mask);
        // An overflowed polygon goes on to Append even when empty, so that it is counted.
        if (polygon.IsEmpty() && !polygon.Overflowed()) return;
      }
      appender.Append(polygon);
    });
    copy.end = appender.Size();
    sections.Add(copy);
  }
}

void FaceArray::BuildSurfaceClipped(const FaceArray& source, ClipVertexTable& table,
                                    const SurfaceHeights& heights, const SceneViewValues& view,
                                    float offset) {
  faces.Free();
  sections.Clear();
  sections.Reserve(source.sections.Size(), source.sections.Size());
  droppedFaces = 0;
  const FrustumDepths depths{view.nearZ, view.farZ};
  const float cell = heights.TerrainGrid();
  const float invCell = 1.0f / cell;
  FaceAppender appender(*this);
  // Takes the piece by value, since clipping changes it and the cell cutter hands its pieces over
  // as const.
  const auto clipAndAppend = [&](FacePolygon piece) {
    if (!piece.Overflowed()) piece.ClipFrustum(table, depths, clip_bits::kAll);
    if (piece.IsEmpty() && !piece.Overflowed()) return;
    appender.Append(piece);
  };
  const auto split = [&](const FacePolygon& in, const Vector3& normal, const Vector3& point,
                         FacePolygon& front, FacePolygon& back) {
    // The cell cutter gives its planes in world space while the table's positions are in camera
    // space, so the plane is converted before the split.
    const CameraPlane plane = ToCamera(view, normal, point);
    in.SplitByPlane(table, front, back, plane.normal, plane.distance);
  };
  FacePolygon polygon;
  for (int32_t s = 0; s < source.sections.Size(); ++s) {
    const ShapeSection& section = source.sections[s];
    ShapeSection copy = section;
    copy.begin = appender.Size();
    ForEachSectionFace(source.faces.Get(), section, [&](int32_t faceOffset) {
      if (!polygon.Load(*source.faces, faceOffset, table.Count())) {
        ++droppedFaces;
        return;
      }
      // Sections without this flag skip the cell cutting and are only clipped to the frustum.
      if ((section.special & kSurfaceSection) == 0) {
        clipAndAppend(polygon);
        return;
      }
      // The face's world range in x and z, passed to the cell cutter: corners at x 3, 12 and 7
      // give 3 to 12.
      float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
      for (int32_t i = 0; i < polygon.Count(); ++i) {
        const Vector3 world =
            view.scaledTransform.TransformPoint(table.Position(polygon.Vertex(i)));
        x0 = std::min(x0, world.x);
        x1 = std::max(x1, world.x);
        z0 = std::min(z0, world.z);
        z1 = std::max(z1, world.z);
      }
      const bool cut = terrain_cells::CutAlongCells(
          polygon, x0, x1, z0, z1, cell, invCell, split, [&](const FacePolygon& piece) {
            if (!piece.Overflowed()) {
              // Projection comes before the frustum clip, because fitting a piece to the surface
              // can move it across a frustum plane.
              piece.ProjectOnSurface(table, heights, view, offset);
            }
            clipAndAppend(piece);
          });
      // A face that can't be cut counts as one dropped face.
      if (!cut) ++droppedFaces;
    });
    copy.end = appender.Size();
    sections.Add(copy);
  }
}

void ReportDroppedPolygons(Shape& level, const char* modelName, int32_t dropped) {
  // The count is tested first, so a build without losses does not use up the level's single
  // report. The exchange returns the old flag, so only the first caller with losses logs.
  if (dropped <= 0 || level.droppedPolygonsReported.exchange(true)) return;
  LstF("%s: %d faces of a level dropped: more than %d vertices or vertices the level lacks",
       modelName, dropped, FacePolygon::kMaxVertices);
}
