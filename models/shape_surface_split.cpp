// Laying a level's faces on the terrain: cuts along the grid and each
// cell's diagonal, then every vertex moved to the ground.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/matrix4.h"
#include "models/face_array.h"
#include "models/face_geometry.h"
#include "models/face_polygon.h"
#include "models/shape.h"
#include "models/surface_heights.h"
#include "models/terrain_cell_cuts.h"

namespace {

constexpr float kRectangleTolerance = 0.1f;
constexpr int32_t kMostGridLevel = 16;

// Starts inside out so that the first vertex sets all four sides. Height is left out, as the cuts
// run along x and z.
struct FaceBounds {
  float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
};

// The world position of every vertex of the level, each transformed once:
// a vertex is tested against every plane of the row, the cell and the
// diagonal that it meets. Kept as long as the level's vertex table.
class WorldPositions {
 public:
  // Keeps references to the position array and the transform, so both must outlive this object.
  // The array may grow meanwhile, because the array itself is referred to and not its elements.
  WorldPositions(const Shape& level, const Matrix4& transform)
      : positions_(level.Data()->positions), transform_(transform) {
    world_.reserve(static_cast<size_t>(positions_.Size()) * 2);
    Follow();
  }
  const Vector3& operator[](uint16_t v) const { return world_[v]; }
  // Takes in the vertices the level gained.
  void Follow() {
    // Transforms just the indices not yet held. Entries already computed stay as they are even if
    // the level's positions change later, and a new vertex can be looked up only after this has
    // run.
    for (auto v = static_cast<int32_t>(world_.size()); v < positions_.Size(); ++v)
      world_.push_back(transform_.TransformPoint(positions_[v]));
  }

 private:
  const AutoArray<Vector3>& positions_;
  const Matrix4& transform_;
  std::vector<Vector3> world_;
};

FaceBounds WorldBounds(const FacePolygon& polygon, const WorldPositions& positions) {
  FaceBounds bounds;
  for (int32_t i = 0; i < polygon.Count(); ++i) {
    const Vector3& world = positions[polygon.Vertex(i)];
    bounds.x0 = std::min(bounds.x0, world.x);
    bounds.x1 = std::max(bounds.x1, world.x);
    bounds.z0 = std::min(bounds.z0, world.z);
    bounds.z1 = std::max(bounds.z1, world.z);
  }
  return bounds;
}

// Cuts the face down to the rectangle; false when nothing of it is left.
template <class Split>
bool CutToRectangle(FacePolygon& polygon, const FaceBounds& bounds, const int32_t* rectangle,
                    float grid, Split&& split) {
  // The rectangle holds x and z minimum, then x and z maximum, in grid steps. Each side is pushed
  // outward by the tolerance: with a grid of 10, a minimum of 2 gives 19.9 and a maximum of 5
  // gives 50.1.
  const float xMin = static_cast<float>(rectangle[0]) * grid - kRectangleTolerance;
  const float zMin = static_cast<float>(rectangle[1]) * grid - kRectangleTolerance;
  const float xMax = static_cast<float>(rectangle[2]) * grid + kRectangleTolerance;
  const float zMax = static_cast<float>(rectangle[3]) * grid + kRectangleTolerance;
  if (bounds.x0 >= xMax || bounds.x1 <= xMin || bounds.z0 >= zMax || bounds.z1 <= zMin)
    return false;
  FacePolygon kept, dropped;
  // The normals below point into the rectangle, so the front part is the one kept. The split
  // writes to separate polygons because it clears its outputs before reading its input.
  const auto keep = [&](const Vector3& normal, const Vector3& point) {
    split(polygon, normal, point, kept, dropped);
    polygon = kept;
  };
  // The bounds are those of the uncut face, so a side is cut only if the face reached past it at
  // the start.
  if (bounds.x0 < xMin) keep({1, 0, 0}, {xMin, 0, 0});
  if (bounds.x1 > xMax) keep({-1, 0, 0}, {xMax, 0, 0});
  if (bounds.z0 < zMin) keep({0, 0, 1}, {0, 0, zMin});
  if (bounds.z1 > zMax) keep({0, 0, -1}, {0, 0, zMax});
  // An overflowed polygon also gives true, so that the caller counts it as dropped instead of
  // taking it for a face outside the rectangle.
  return !polygon.IsEmpty() || polygon.Overflowed();
}

// Every vertex onto the terrain; with tracks also onto the roadway below.
void MoveOntoGround(Shape& level, const SurfaceHeights& ground, const Matrix4& transform,
                    WorldPositions& worldPositions, float offset, float scale, int32_t gridLevel,
                    bool track) {
  // A transposed orientation undoes the original only for a pure rotation, so the transform must
  // not carry scale.
  Matrix4 inverse;
  inverse.SetTransposedOrientation(transform);
  AutoArray<Vector3>& positions = level.Data()->positions;
  worldPositions.Follow();
  for (int32_t v = 0; v < positions.Size(); ++v) {
    Vector3 world = worldPositions[static_cast<uint16_t>(v)];
    // The vertex's own height in the model becomes its height above the ground. With ground at 12,
    // y 0.5, scale 2 and offset 0.1 it ends at 13.1.
    float y = ground.HeightOnGrid(world.x, world.z, gridLevel) + positions[v].y * scale + offset;
    // The larger height wins, so a road surface can lift the vertex but not lower it.
    if (track) y = std::max(y, ground.RoadSurfaceWithoutWater({world.x, y, world.z}));
    world.y = y;
    positions[v] = inverse.TransformPoint(world);
  }
}

void ClearSurfaceModes(Shape& level) {
  CondensedArray<uint32_t>& flags = level.Data()->clipFlags;
  constexpr uint32_t kKeep = ~clip_bits::kSurfaceMask;
  // A condensed array keeps one value for all vertices, so that value is masked once. Otherwise
  // each entry is masked, after which entries that differed only in surface bits may be equal and
  // can be condensed.
  if (flags.IsCondensed()) {
    flags.SetCondensed(flags.CondensedValue() & kKeep, flags.CondensedCount());
  } else {
    for (int32_t i = 0; i < flags.Size(); ++i) flags.Plain(i) &= kKeep;
    flags.CondenseIfUniform();
  }
  level.UpdateHints();
}

// Cuts the polygon where the signed distances of its ends change sign,
// each cut a vertex interpolated in the level; both parts overflow when
// the level has no room for another vertex.
template <typename DistanceOf>
void SplitByDistances(Shape& level, const FacePolygon& polygon, FacePolygon& front,
                      FacePolygon& back, bool exact, DistanceOf&& distanceOf) {
  front.Clear();
  back.Clear();
  if (polygon.IsEmpty()) return;
  // Starting from the last vertex makes the closing edge, from last to first, the first one
  // tested.
  uint16_t previous = polygon.Vertex(polygon.Count() - 1);
  float previousDistance = distanceOf(previous);
  for (int32_t i = 0; i < polygon.Count(); ++i) {
    const uint16_t current = polygon.Vertex(i);
    const float currentDistance = distanceOf(current);
    // A distance of exactly zero counts as front, so a face that touches the plane from the front
    // is not cut.
    const bool behind = currentDistance < 0.0f;
    if (behind != (previousDistance < 0.0f)) {
      if (level.VertexCount() >= Shape::kMaxVertexCount) {
        front.MarkOverflowed();
        back.MarkOverflowed();
        return;
      }
      // The share of the way from current to previous at which the distance is zero. For current 3
      // and previous -1 it is 3 / 4 = 0.75. The divisor is not zero, since one distance is
      // negative and the other is not.
      const float t =
          std::clamp(currentDistance / (currentDistance - previousDistance), 0.0f, 1.0f);
      const auto made =
          static_cast<uint16_t>(AddInterpolatedVertex(level, current, previous, t, exact));
      // The cut vertex goes into both parts before the current one, which keeps the winding and
      // lets the parts share the seam.
      front.Add(made);
      back.Add(made);
    }
    (behind ? back : front).Add(current);
    previous = current;
    previousDistance = currentDistance;
  }
  if (front.IsEmpty() && !front.Overflowed()) front.Clear();
  if (back.IsEmpty() && !back.Overflowed()) back.Clear();
}

// New faces are built in a separate store while the old ones are read; meanwhile the level only
// gains vertices. Heights change after the last cut, because cut vertices are interpolated from
// the original positions.
void SplitOntoSurface(Shape& level, const SurfaceHeights& ground, const Matrix4& transform,
                      float offset, float scale, const int32_t* rectangle, bool exact,
                      int32_t gridLevel, const char* modelName, bool track) {
  if (!level.HasData() || level.Faces() == nullptr) return;
  gridLevel = std::clamp(gridLevel, 0, kMostGridLevel);
  const float grid = ground.TerrainGrid();
  // Written as a negation so that a NaN grid also returns here, before the division below and
  // before the level is changed.
  if (!(grid > 0.0f)) return;
  // The cell doubles with each level: a grid of 10 at level 2 gives cells of 40.
  const float cell = std::ldexp(grid, gridLevel);
  const float invCell = 1.0f / cell;

  // 1. Selections and face planes describe the old faces.
  level.namedSelections.Clear();
  level.facePlanes.Clear();
  level.facePlanesValid = false;
  level.InvalidateFaceOffsets();

  const FaceData& oldFaces = *level.Faces();
  // Faces may only name vertices the table holds in full.
  const int32_t vertexCount = std::min(level.VertexCount(), level.Data()->positions.Size());
  PolygonStore built(3 * oldFaces.faceCount + 16, false);
  FaceData& newFaces = built.EnsureFaces();
  int32_t dropped = 0;
  WorldPositions world(level, transform);
  const auto split = [&](const FacePolygon& in, const Vector3& normal, const Vector3& point,
                         FacePolygon& front, FacePolygon& back) {
    // Puts the plane through the point. For normal (1, 0, 0) and x = 19.9 this is -19.9, so a
    // vertex at x = 25 measures 5.1 and lies in front.
    const float distance = -normal.Dot(point);
    // The cuts made here are not measured again by this split.
    world.Follow();
    SplitByDistances(level, in, front, back, exact,
                     [&](uint16_t v) { return normal.Dot(world[v]) + distance; });
  };
  const auto emit = [&](const FacePolygon& piece) {
    if (piece.Overflowed()) {
      ++dropped;
    } else {
      piece.AppendTo(newFaces);
    }
  };
  FacePolygon polygon;
  const PolygonStore::Sections& sections = level.Sections();
  for (int32_t s = 0; s < sections.Size(); ++s) {
    const ShapeSection& section = sections[s];
    const int32_t begin = newFaces.ByteLength();
    const int32_t end = std::min(section.end, oldFaces.ByteLength());
    for (int32_t offset = std::max(section.begin, 0); offset < end && oldFaces.HasFaceAt(offset);
         offset = oldFaces.NextFace(offset)) {
      if (!polygon.Load(oldFaces, offset, vertexCount)) {
        ++dropped;
        continue;
      }
      const FaceBounds bounds = WorldBounds(polygon, world);
      // A face wholly outside the rectangle is left out on purpose and does not count as dropped.
      if (rectangle != nullptr && !CutToRectangle(polygon, bounds, rectangle, grid, split))
        continue;
      if (polygon.Overflowed()) {
        ++dropped;
        continue;
      }
      if (!terrain_cells::CutAlongCells(polygon, bounds.x0, bounds.x1, bounds.z0, bounds.z1, cell,
                                        invCell, split, emit)) {
        ++dropped;
      }
    }
    // A section that lost all its faces is not carried over; the others keep their properties and
    // get new byte ranges.
    if (newFaces.ByteLength() > begin) {
      ShapeSection copy = section;
      copy.begin = begin;
      copy.end = newFaces.ByteLength();
      built.AddSection(copy);
    }
  }

  if (built.GetSections().Size() > 0)
    MoveOntoGround(level, ground, transform, world, offset, scale, gridLevel, track);
  // A copy takes memory of its own and leaves the scratch blocks free.
  level.polygons = built;
  // The assignment above replaced the faces that oldFaces and sections refer to, so neither may be
  // read from here on.
  level.InvalidateFaceOffsets();
  ClearSurfaceModes(level);
  ReportDroppedPolygons(level, modelName, dropped);
}

}  // namespace

// Front is where the normal's dot product with the transformed position, plus distance, is not
// negative. Positions are transformed on every call, and cut vertices are added to this level.
// Neither output may be the input polygon.
void Shape::SplitFaceByPlane(const FacePolygon& polygon, const Matrix4& transform,
                             FacePolygon& front, FacePolygon& back, const Vector3& normal,
                             float distance, bool exact) {
  if (polygon.IsEmpty()) {
    front.Clear();
    back.Clear();
    return;
  }
  const AutoArray<Vector3>& positions = Data()->positions;
  SplitByDistances(*this, polygon, front, back, exact, [&](uint16_t v) {
    return normal.Dot(transform.TransformPoint(positions[v])) + distance;
  });
}

void Shape::SurfaceSplit(const SurfaceHeights& ground, const Matrix4& transform, float offset,
                         float scale, const int32_t* clipRectangle, bool exact, int32_t gridLevel,
                         const char* modelName) {
  SplitOntoSurface(*this, ground, transform, offset, scale, clipRectangle, exact, gridLevel,
                   modelName, false);
}

// Differs from SurfaceSplit only in the last argument, which also lifts vertices to the road
// surface.
void Shape::SurfaceSplitTrack(const SurfaceHeights& ground, const Matrix4& transform, float offset,
                              float scale, const int32_t* clipRectangle, bool exact,
                              int32_t gridLevel, const char* modelName) {
  SplitOntoSurface(*this, ground, transform, offset, scale, clipRectangle, exact, gridLevel,
                   modelName, true);
}
