/*
 * Gives Bullet the ground of two kinds of height grid as triangles and answers ray queries against
 * them. A triangle query turns the caller's box into a clamped range of cells, drops it when no
 * height there reaches the box's bottom, and only then passes the range to EmitCellTriangles. A
 * ray skips those triangles: it goes to the grid's own cell test, and the triangle hit supplies
 * the normal. The base class holds the scaled local box, the range arithmetic and the normal; the
 * two derived classes differ in how they read samples, find materials and treat the area past the
 * edge.
 */
#include "src/physics/heightfield_terrain_shape.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>

#include <algorithm>
#include <cmath>

#include "src/physics/bullet_manager.h"
#include "src/physics/landscape_height_grid.h"
#include "src/physics/physics_material.h"
#include "src/physics/terrain_entity_grid.h"

namespace zrn {
namespace {

// In cells, added before rounding, so a box that just touches a grid line also takes in the cell
// on its other side.
constexpr float kRangeSlack = 0.1f;
// In metres, unlike the slack above: it is compared before a ray is divided by the cell size.
constexpr float kRayBorder = 1.0f / 32.0f;
constexpr float kCellEpsilon = 0.001f;

// Null for a missing material and for one of another kind; the kind check must come before the
// cast. Callers choose their own fallback.
const ContactMaterial* ContactOf(PhysicsMaterial* material) {
  if (material == nullptr || !material->IsKindOf(&BulletPhysicsMaterial::kTypeInfo)) return nullptr;
  return &static_cast<BulletPhysicsMaterial*>(material)->Contact();
}

bool IsFinite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// Clamping comes before the cast because converting a double outside the int32 range is undefined.
int32_t ClampedIndex(double value, float low, float high) {
  return static_cast<int32_t>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

// Strict on all four sides: in a rectangle from 0 to 64 an x of 0.03125 is already outside.
bool Inside(const LandscapeRectangle& rectangle, const btVector3& point) {
  return point.x() > rectangle.minX + kRayBorder && point.x() < rectangle.maxX - kRayBorder &&
         point.z() > rectangle.minZ + kRayBorder && point.z() < rectangle.maxZ - kRayBorder;
}

// A segment over a height grid, in metres: the hit of the grid's own cell
// walk (a segment within one cell tests that cell alone); false for a
// segment not finite, not inside the grid, or over a grid without cells.
template <class Grid>
bool GridRayHit(const Grid& grid, const btVector3& from, const btVector3& to, LandscapeRayHit& hit) {
  if (!IsFinite(from) || !IsFinite(to)) return false;
  const LandscapeRectangle rectangle = grid.Rectangle();
  if (!Inside(rectangle, from) || !Inside(rectangle, to)) return false;
  const float cellSize = grid.CellSize();
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes,
  // ahead of the divisions.
  if (!(cellSize > 0.0f)) return false;
  // Only x and z become cell units; y stays in metres. The scaling is linear, so a fraction along
  // this segment is the same fraction along the one in metres.
  const Vector3 start(from.x() / cellSize, from.y(), from.z() / cellSize);
  const Vector3 end(to.x() / cellSize, to.y(), to.z() / cellSize);
  const int32_t cellX = static_cast<int32_t>(std::floor(start.x));
  const int32_t cellZ = static_cast<int32_t>(std::floor(start.z));
  // With a cell size of 2, x from 5 to 5.8 gives 2.5 and 2.9, both in cell 2; x from 5 to 6.2 ends
  // in cell 3 and takes the walk.
  const bool oneCell = cellX == static_cast<int32_t>(std::floor(end.x)) &&
                       cellZ == static_cast<int32_t>(std::floor(end.z));
  return oneCell ? grid.RayTestCell(cellX, cellZ, start, end, kCellEpsilon, hit) : grid.WalkRay(start, end, hit);
}

// The corners keep the grid's mixed units, cells in x and z, which is why GridNormal needs the
// cell size afterwards.
void HitTriangle(const LandscapeRayHit& hit, btVector3 (&corners)[3]) {
  for (int i = 0; i < 3; ++i) corners[i].setValue(hit.triangle[i].x, hit.triangle[i].y, hit.triangle[i].z);
}

}  // namespace

// Bullet takes every shape of its terrain type for its own height field
// class, reading that class's fields in its ray and sweep queries, and
// the custom concave type for its distance-field shape: these shapes take
// a concave type that Bullet walks only through processAllTriangles.
HeightfieldTerrainShapeCommon::HeightfieldTerrainShapeCommon() {
  m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
  setUserIndex2(kTerrainTag);
}

// The box of a rotated box: the absolute basis adds up what each local half side contributes to a
// world axis. Half sides of 10 in x and z turned 45 degrees about y give about 14.14 on both axes.
void HeightfieldTerrainShapeCommon::GetAabbScaled(const btTransform& transform, btVector3& minimum,
                                                  btVector3& maximum, float scale) const {
  const btVector3 half = (boxMaximum_ - boxMinimum_) * scaling_ * 0.5f * scale;
  const btVector3 centre = transform(centre_ * scaling_ * scale);
  const btMatrix3x3 basis = transform.getBasis().absolute();
  const btVector3 extent(basis[0].dot(half), basis[1].dot(half), basis[2].dot(half));
  minimum = centre - extent;
  maximum = centre + extent;
}

// Zero inertia is Bullet's value for a body that does not rotate, as concave shapes serve static
// bodies.
void HeightfieldTerrainShapeCommon::calculateLocalInertia(btScalar, btVector3& inertia) const {
  inertia.setValue(0, 0, 0);
}

// The answer of a shape without a ray test of its own; the normal and material are left untouched.
float HeightfieldTerrainShapeCommon::RayTest(const btCollisionObject*, const btVector3&, const btVector3&,
                                             btVector3&, const ContactMaterial*&) const {
  return kRayNoTerrain;
}

// centre_ is derived here, so code that later moves one corner must move the other equally or set
// the centre again.
void HeightfieldTerrainShapeCommon::SetLocalBox(const btVector3& minimum, const btVector3& maximum) {
  boxMinimum_ = minimum;
  boxMaximum_ = maximum;
  centre_ = (minimum + maximum) * 0.5f;
}

// Turns a box in shape units into whole grid indices, rounded outwards: x from 3.05 to 3.95 at
// scale 1 becomes 2 to 5. A box wholly past the grid is not refused but collapses onto the edge:
// 200 to 210 with a high of 128 gives 128 to 128. False means a box that is not finite or is
// inverted.
bool HeightfieldTerrainShapeCommon::GridRange(const btVector3& minimum, const btVector3& maximum, float lowX,
                                              float highX, float lowZ, float highZ, CellRange& range) const {
  if (!IsFinite(minimum) || !IsFinite(maximum)) return false;
  // In double, so that a box far away clamps instead of overflowing.
  const double x0 = static_cast<double>(minimum.x()) / scaling_.x();
  const double z0 = static_cast<double>(minimum.z()) / scaling_.z();
  const double x1 = static_cast<double>(maximum.x()) / scaling_.x();
  const double z1 = static_cast<double>(maximum.z()) / scaling_.z();
  range.startX = ClampedIndex(std::floor(x0 - kRangeSlack), lowX, highX);
  range.startZ = ClampedIndex(std::floor(z0 - kRangeSlack), lowZ, highZ);
  range.endX = ClampedIndex(std::ceil(x1 + kRangeSlack), lowX, highX);
  range.endZ = ClampedIndex(std::ceil(z1 + kRangeSlack), lowZ, highZ);
  return range.startX <= range.endX && range.startZ <= range.endZ;
}

// The triangle index Bullet hands on is the cell id, which CellMaterial can turn back into a
// material; the part is 0 throughout.
void HeightfieldTerrainShapeCommon::Deliver(btTriangleCallback& callback) const {
  for (TerrainTriangle& triangle : triangles_) callback.processTriangle(triangle.vertices, 0, triangle.cellId);
}

// The flip makes the result point upwards whichever way the corners wind. For edges (0,0,1) and
// (1,1,0) the cross product is (-1,1,0); a cell size of 2 makes it (-1,2,0), the normal of a rise
// of 1 m over 2 m.
btVector3 HeightfieldTerrainShapeCommon::GridNormal(const btVector3 (&triangle)[3], float cellSize) {
  btVector3 normal = (triangle[1] - triangle[0]).cross(triangle[2] - triangle[0]);
  if (normal.y() < 0.0f) normal = -normal;
  // With x and z in metres the edges' cross product grows by the cell size
  // in x and z and by its square in y: the same direction as this one with
  // y times the cell size.
  normal.setY(normal.y() * cellSize);
  return normal.fuzzyZero() ? btVector3(0, 1, 0) : normal.normalized();
}

// The sample pointer and grid size are read once, so the grid must keep its samples in place while
// the shape lives. The box is fixed here too: heights raised beyond it later would lie outside the
// broadphase box.
HeightfieldTerrainShape::HeightfieldTerrainShape(const LandscapeHeightGrid& grid, BulletManager& manager)
    : grid_(grid), samples_(grid.HeightSamples()) {
  width_ = grid.GridWidth();
  length_ = grid.GridLength();
  float low = grid.StoredLowHeight();
  float high = grid.StoredHighHeight();
  if (samples_ != nullptr && width_ > 0 && length_ > 0) {
    const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(length_);
    for (size_t i = 0; i < count; ++i) {
      // A NaN or infinite sample would spoil the bounds and with them the broadphase box.
      if (!std::isfinite(samples_[i])) continue;
      low = std::min(low, samples_[i]);
      high = std::max(high, samples_[i]);
    }
  }
  // One unit of room each way keeps the box from being flat over level ground: stored heights of
  // 10 to 20 with a sample of 25 give 9 to 26.
  minHeight_ = low - 1.0f;
  maxHeight_ = high + 1.0f;
  heightScale_ = 1.0f;
  // A row of 129 samples spans 128 cells, so coordinates run from 0 to 128. The floor at 0 keeps
  // the limits ordered for an empty grid.
  widthM1_ = static_cast<float>(std::max(width_ - 1, 0));
  lengthM1_ = static_cast<float>(std::max(length_ - 1, 0));
  SetLocalBox(btVector3(0.0f, minHeight_, 0.0f), btVector3(widthM1_, maxHeight_, lengthM1_));
  // Both corners move by the same amount, so the centre set just above stays right.
  boxMinimum_ -= btVector3(kBorderCells, 0.0f, kBorderCells);
  boxMaximum_ += btVector3(kBorderCells, 0.0f, kBorderCells);
  // Held while the shape lives: a reload of the material table replaces
  // the default material.
  defaultMaterial_ = manager.GetDefaultMaterial();
  defaultContact_ = ContactOf(defaultMaterial_);
}

HeightfieldTerrainShape::~HeightfieldTerrainShape() {
  // defaultContact_ was obtained from this material and must not be used after the release.
  if (defaultMaterial_ != nullptr) defaultMaterial_->Release();
}

// Samples lie row by row along x: with a width of 129, x 5 and z 2 is index 263. Anything outside,
// or a grid without a sample array, is left to the grid.
float HeightfieldTerrainShape::Sample(int32_t x, int32_t z) const {
  if (samples_ != nullptr && x >= 0 && z >= 0 && x < width_ && z < length_) {
    return samples_[static_cast<size_t>(z) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  }
  return grid_.GetGridSample(x, z);
}

// Falls back from the cell's texture to the default material and then to material_, so the result
// is null only if all three are missing.
const ContactMaterial* HeightfieldTerrainShape::MaterialAt(int32_t x, int32_t z) const {
  const ContactMaterial* const contact = ContactOf(grid_.GetCellTexture(x, z));
  if (contact != nullptr) return contact;
  return defaultContact_ != nullptr ? defaultContact_ : material_;
}

// The column offset of 1 matches the one processAllTriangles uses when emitting; change both
// together or a cell id will lead to another material than its triangle carried.
const ContactMaterial* HeightfieldTerrainShape::CellMaterial(int32_t cellId) const {
  return MaterialAt(TerrainCellX(cellId) + 1, TerrainCellZ(cellId));
}

void HeightfieldTerrainShape::processAllTriangles(btTriangleCallback* callback, const btVector3& minimum,
                                                  const btVector3& maximum) const {
  // Cleared before the early returns, so a query that finds nothing does not leave the previous
  // triangles behind.
  triangles_.clear();
  if (callback == nullptr || width_ <= 0 || length_ <= 0) return;
  CellRange range;
  if (!GridRange(minimum, maximum, -kBorderCells, widthM1_ + kBorderCells, -kBorderCells,
                 lengthM1_ + kBorderCells, range)) {
    return;
  }
  const float heightScale = heightScale_ * scaling_.y();
  // The samples clamp at the edges: the area past them reads the edge rows.
  const float bottom = minimum.y() - getMargin();
  const int32_t readX0 = std::clamp(range.startX, 0, width_ - 1);
  const int32_t readX1 = std::clamp(range.endX, 0, width_ - 1);
  const int32_t readZ0 = std::clamp(range.startZ, 0, length_ - 1);
  const int32_t readZ1 = std::clamp(range.endZ, 0, length_ - 1);
  bool reaches = false;
  for (int32_t z = readZ0; z <= readZ1 && !reaches; ++z) {
    for (int32_t x = readX0; x <= readX1; ++x) {
      // A NaN sample compares false and so never counts as reaching.
      if (Sample(x, z) * heightScale >= bottom) {
        reaches = true;
        break;
      }
    }
  }
  if (!reaches) return;
  EmitCellTriangles(
      *callback, range, minimum.y(), heightScale, CellDiagonal::kFalling,
      [this](int32_t x, int32_t z) { return Sample(x, z); },
      [this](int32_t x, int32_t z, int32_t) { return MaterialAt(x + 1, z); });
}

// The ends are in the grid's own metres; neither scaling_ nor the object's transform is applied,
// and the object is only checked for null. The normal and material are written only on a hit.
float HeightfieldTerrainShape::RayTest(const btCollisionObject* object, const btVector3& from, const btVector3& to,
                                       btVector3& normal, const ContactMaterial*& material) const {
  if (object == nullptr) return kRayNoTerrain;
  LandscapeRayHit hit;
  if (!GridRayHit(grid_, from, to, hit)) return kRayMiss;
  material = MaterialAt(hit.cellX, hit.cellZ);
  btVector3 corners[3];
  HitTriangle(hit, corners);
  normal = GridNormal(corners, grid_.CellSize());
  return hit.fraction;
}

// The grid and the manager are consulted again during queries, so both must outlive the shape.
// Unlike the other shape, this one adds no border to its box.
ZrnHeightfieldTerrainShape::ZrnHeightfieldTerrainShape(const TerrainEntityGrid& grid, BulletManager& manager)
    : grid_(grid), manager_(manager) {
  width_ = grid.GridWidth();
  length_ = grid.GridLength();
  minHeight_ = grid.MinHeight();
  maxHeight_ = grid.MaxHeight();
  heightScale_ = 1.0f;
  widthM1_ = static_cast<float>(std::max(width_ - 1, 0));
  lengthM1_ = static_cast<float>(std::max(length_ - 1, 0));
  // Heights on the second axis, as the triangles carry them, so that the
  // broadphase box encloses them.
  SetLocalBox(btVector3(0.0f, minHeight_, 0.0f), btVector3(widthM1_, maxHeight_, lengthM1_));
}

// Stored heights are unsigned with 32768 as zero: 0 reads as -32768 and 65535 as 32767. The clamps
// need a width and length of at least 1, which processAllTriangles checks first.
float ZrnHeightfieldTerrainShape::Sample(int32_t x, int32_t z) const {
  const uint16_t* const samples = grid_.HeightSamples();
  if (samples == nullptr) return 0.0f;
  x = std::clamp(x, 0, width_ - 1);
  z = std::clamp(z, 0, length_ - 1);
  return static_cast<float>(
      static_cast<int32_t>(samples[static_cast<size_t>(z) * static_cast<size_t>(width_) + static_cast<size_t>(x)]) -
      32768);
}

const ContactMaterial* ZrnHeightfieldTerrainShape::CellMaterial(int32_t cellId) const {
  const int32_t x = std::clamp(TerrainCellX(cellId) + 1, 0, std::max(width_ - 1, 0));
  const int32_t z = std::clamp(TerrainCellZ(cellId), 0, std::max(length_ - 1, 0));
  // The bits from 24 up are the material type: 0x05001234 gives type 5.
  const ContactMaterial* const contact = ContactOf(manager_.MaterialOfType(grid_.MaterialValue(x, z) >> 24));
  return contact != nullptr ? contact : material_;
}

// Uses each block's highest point instead of every sample. It may answer true when the high point
// lies in the block but outside the range, which costs only needless triangles.
bool ZrnHeightfieldTerrainShape::AreaReaches(const CellRange& range, float bottom) const {
  // Keeps the shifts below defined whatever the grid reports.
  const int32_t shift = std::clamp(grid_.BlockShift(), 0, 30);
  const int32_t lastX = grid_.BlockCountX() - 1;
  const int32_t lastZ = grid_.BlockCountZ() - 1;
  // Without blocks the samples themselves answer.
  if (lastX < 0 || lastZ < 0) {
    for (int32_t z = range.startZ; z <= range.endZ; ++z) {
      for (int32_t x = range.startX; x <= range.endX; ++x) {
        if (Sample(x, z) * heightScale_ * scaling_.y() >= bottom) return true;
      }
    }
    return false;
  }
  const float factor = heightScale_ * scaling_.y();
  // Indices past the last block use the last one: with a shift of 4 and 8 blocks, row 128 would be
  // block 8 and is read as 7. Limiting the start as well keeps the loop from being empty.
  for (int32_t bz = std::min(range.startZ >> shift, lastZ); bz <= std::min(range.endZ >> shift, lastZ); ++bz) {
    for (int32_t bx = std::min(range.startX >> shift, lastX); bx <= std::min(range.endX >> shift, lastX); ++bx) {
      // Block heights take the same factor as samples, so they must be in the signed steps Sample
      // returns.
      if (static_cast<float>(grid_.BlockMaxHeight(bx, bz)) * factor >= bottom) return true;
    }
  }
  return false;
}

void ZrnHeightfieldTerrainShape::processAllTriangles(btTriangleCallback* callback, const btVector3& minimum,
                                                     const btVector3& maximum) const {
  triangles_.clear();
  if (callback == nullptr || width_ <= 0 || length_ <= 0 || grid_.HeightSamples() == nullptr) return;
  CellRange range;
  // The limits stop at the grid's edge, so the range is never negative, as the block shifts in
  // AreaReaches expect.
  if (!GridRange(minimum, maximum, 0.0f, widthM1_, 0.0f, lengthM1_, range)) return;
  if (!AreaReaches(range, minimum.y() - getMargin())) return;
  const float heightScale = heightScale_ * scaling_.y();
  EmitCellTriangles(
      *callback, range, minimum.y(), heightScale, CellDiagonal::kRising,
      [this](int32_t x, int32_t z) { return Sample(x, z); },
      [this](int32_t, int32_t, int32_t cellId) { return CellMaterial(cellId); });
}

float ZrnHeightfieldTerrainShape::RayTest(const btCollisionObject* object, const btVector3& from,
                                          const btVector3& to, btVector3& normal,
                                          const ContactMaterial*& material) const {
  // A null object is a plain miss here, where the other shape returns kRayNoTerrain.
  if (object == nullptr) return kRayMiss;
  LandscapeRayHit hit;
  if (!GridRayHit(grid_, from, to, hit)) return kRayMiss;
  const int32_t x = std::clamp(hit.cellX, 0, std::max(width_ - 1, 0));
  const int32_t z = std::clamp(hit.cellZ, 0, std::max(length_ - 1, 0));
  // There is no fallback to material_ here, so a hit can come back with a null material.
  material = ContactOf(manager_.MaterialOfType(grid_.MaterialValue(x, z) >> 24));
  btVector3 corners[3];
  HitTriangle(hit, corners);
  normal = GridNormal(corners, grid_.CellSize());
  return hit.fraction;
}

}  // namespace zrn
