#pragma once
// The terrain's collision shapes: they read the height grid of the
// landscape or of a terrain entity on every query and hand Bullet the
// triangles of the cells a query box overlaps, after a cheap reject
// against the heights of that area, without building a mesh. A fast ray
// test walks the grid's own cells.

#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <cstdint>
#include <vector>

class btCollisionObject;

namespace zrn {

class BulletManager;
class ContactMaterial;
class PhysicsMaterial;
class LandscapeHeightGrid;
class TerrainEntityGrid;

// One triangle handed to Bullet, with the cell it came from and that
// cell's material. Vertices are four floats (x, y, z, 0).
struct TerrainTriangle {
  btVector3 vertices[3];
  int32_t cellId = 0;
  const ContactMaterial* material = nullptr;
};

// The cell id a terrain triangle carries: (x + 1) << 16 | z.
constexpr int32_t TerrainCellId(int32_t x, int32_t z) {
  return static_cast<int32_t>((static_cast<uint32_t>(x + 1) << 16) | (static_cast<uint32_t>(z) & 0xFFFFu));
}
constexpr int32_t TerrainCellX(int32_t cellId) { return (cellId >> 16) - 1; }
constexpr int32_t TerrainCellZ(int32_t cellId) { return cellId & 0xFFFF; }

class HeightfieldTerrainShapeCommon : public btConcaveShape {
 public:
  // A ray test's answers besides a hit fraction.
  static constexpr float kRayMiss = -1.0f;
  static constexpr float kRayNoTerrain = -2.0f;
  // The landscape's collision goes on this many cells past its grid.
  static constexpr float kBorderCells = 10000.0f;
  // The second user index of every terrain shape (Bullet's own default is
  // -1; the first one holds a material slot).
  static constexpr int kTerrainTag = 0x7e2a1;

  HeightfieldTerrainShapeCommon();

  // The shape as a terrain shape, or null. Per-ray code asks this of every
  // body it meets: a tag the terrain shapes alone carry (beside a concave
  // type tree-less meshes share) answers it without a cast.
  static const HeightfieldTerrainShapeCommon* Of(const btCollisionShape* shape) {
    return shape != nullptr && shape->getShapeType() == FAST_CONCAVE_MESH_PROXYTYPE &&
                   shape->getUserIndex2() == kTerrainTag
               ? static_cast<const HeightfieldTerrainShapeCommon*>(shape)
               : nullptr;
  }

  void getAabb(const btTransform& transform, btVector3& minimum, btVector3& maximum) const override {
    GetAabbScaled(transform, minimum, maximum, 1.0f);
  }
  // The box of the shape grown by a uniform scale; no margin is added.
  void GetAabbScaled(const btTransform& transform, btVector3& minimum, btVector3& maximum, float scale) const;
  void setLocalScaling(const btVector3& scaling) override { scaling_ = scaling; }
  const btVector3& getLocalScaling() const override { return scaling_; }
  void calculateLocalInertia(btScalar mass, btVector3& inertia) const override;
  const char* getName() const override { return "COMMON_HEIGHTFIELD"; }

  // The segment in the shape's own frame: the hit fraction (0 to 1) with
  // the unit normal and the material hit, kRayMiss, or kRayNoTerrain when
  // the shape has no fast ray.
  virtual float RayTest(const btCollisionObject* object, const btVector3& from, const btVector3& to,
                        btVector3& normal, const ContactMaterial*& material) const;
  // The material of the cell a triangle's id names.
  virtual const ContactMaterial* CellMaterial(int32_t cellId) const { return material_; }

  // The shape's own material (the first material type's).
  const ContactMaterial* Material() const { return material_; }
  void SetMaterial(const ContactMaterial* material) { material_ = material; }
  int32_t GridWidth() const { return width_; }
  int32_t GridLength() const { return length_; }
  float MinHeight() const { return minHeight_; }
  float MaxHeight() const { return maxHeight_; }
  const btVector3& LocalBoxMinimum() const { return boxMinimum_; }
  const btVector3& LocalBoxMaximum() const { return boxMaximum_; }
  // The triangles of the last query, in the order they were handed over.
  const std::vector<TerrainTriangle>& Triangles() const { return triangles_; }

 protected:
  struct CellRange {
    int32_t startX = 0;
    int32_t startZ = 0;
    int32_t endX = 0;
    int32_t endZ = 0;
  };

  void SetLocalBox(const btVector3& minimum, const btVector3& maximum);
  // The query box in grid units with its slack, clamped to the given
  // limits; false for a box that is not finite.
  bool GridRange(const btVector3& minimum, const btVector3& maximum, float lowX, float highX, float lowZ,
                 float highZ, CellRange& range) const;
  // Each triangle of the array in order, as Bullet takes one at a time.
  void Deliver(btTriangleCallback& callback) const;
  // The diagonal that splits each cell: from (x, z + 1) to (x + 1, z), or
  // from (x, z) to (x + 1, z + 1).
  enum class CellDiagonal { kFalling, kRising };
  // The two triangles of each cell of the range with a corner at floor or
  // above, heights read by sample(x, z) times heightScale and the cell's
  // material by material(x, z, cellId), handed to Bullet in cell order.
  template <class SampleAt, class MaterialOf>
  void EmitCellTriangles(btTriangleCallback& callback, const CellRange& range, float floor, float heightScale,
                         CellDiagonal diagonal, const SampleAt& sample, const MaterialOf& material) const {
    const float sx = scaling_.x();
    const float sz = scaling_.z();
    for (int32_t z = range.startZ; z < range.endZ; ++z) {
      for (int32_t x = range.startX; x < range.endX; ++x) {
        const float h00 = sample(x, z) * heightScale;
        const float h10 = sample(x + 1, z) * heightScale;
        const float h01 = sample(x, z + 1) * heightScale;
        const float h11 = sample(x + 1, z + 1) * heightScale;
        if (h00 < floor && h10 < floor && h01 < floor && h11 < floor) continue;
        const float x0 = static_cast<float>(x) * sx;
        const float x1 = static_cast<float>(x + 1) * sx;
        const float z0 = static_cast<float>(z) * sz;
        const float z1 = static_cast<float>(z + 1) * sz;
        TerrainTriangle first;
        TerrainTriangle second;
        if (diagonal == CellDiagonal::kFalling) {
          first.vertices[0].setValue(x0, h01, z1);
          first.vertices[1].setValue(x1, h10, z0);
          first.vertices[2].setValue(x1, h11, z1);
          second.vertices[0].setValue(x1, h10, z0);
          second.vertices[1].setValue(x0, h01, z1);
          second.vertices[2].setValue(x0, h00, z0);
        } else {
          first.vertices[0].setValue(x1, h11, z1);
          first.vertices[1].setValue(x1, h10, z0);
          first.vertices[2].setValue(x0, h00, z0);
          second.vertices[0].setValue(x0, h00, z0);
          second.vertices[1].setValue(x1, h11, z1);
          second.vertices[2].setValue(x0, h01, z1);
        }
        first.cellId = second.cellId = TerrainCellId(x, z);
        first.material = second.material = material(x, z, first.cellId);
        triangles_.push_back(first);
        triangles_.push_back(second);
      }
    }
    Deliver(callback);
  }
  // The unit normal, facing up, of a triangle with x and z in grid units
  // and y in metres, for cells of the given size in metres.
  static btVector3 GridNormal(const btVector3 (&triangle)[3], float cellSize);

  btVector3 boxMinimum_{0, 0, 0};
  btVector3 boxMaximum_{0, 0, 0};
  btVector3 centre_{0, 0, 0};
  int32_t width_ = 0;
  int32_t length_ = 0;
  float minHeight_ = 0.0f;
  float maxHeight_ = 0.0f;
  float widthM1_ = 0.0f;
  float lengthM1_ = 0.0f;
  float heightScale_ = 1.0f;
  btVector3 scaling_{1, 1, 1};
  const ContactMaterial* material_ = nullptr;
  // Emptied at every query and reused; the shapes are queried on the main
  // thread only.
  mutable std::vector<TerrainTriangle> triangles_;
};

// The landscape's shape: float samples, the grid continuing past its edges
// with the edge heights.
class HeightfieldTerrainShape final : public HeightfieldTerrainShapeCommon {
 public:
  HeightfieldTerrainShape(const LandscapeHeightGrid& grid, BulletManager& manager);
  ~HeightfieldTerrainShape() override;
  HeightfieldTerrainShape(const HeightfieldTerrainShape&) = delete;
  HeightfieldTerrainShape& operator=(const HeightfieldTerrainShape&) = delete;

  const char* getName() const override { return "QW_HEIGHTFIELD"; }
  void processAllTriangles(btTriangleCallback* callback, const btVector3& minimum,
                           const btVector3& maximum) const override;
  float RayTest(const btCollisionObject* object, const btVector3& from, const btVector3& to, btVector3& normal,
                const ContactMaterial*& material) const override;
  const ContactMaterial* CellMaterial(int32_t cellId) const override;

 private:
  float Sample(int32_t x, int32_t z) const;
  const ContactMaterial* MaterialAt(int32_t x, int32_t z) const;

  const LandscapeHeightGrid& grid_;
  const float* samples_;
  // Cells without a surface material; one reference.
  PhysicsMaterial* defaultMaterial_ = nullptr;
  const ContactMaterial* defaultContact_ = nullptr;
};

// The terrain entity's shape: 16-bit samples, height blocks, per-cell
// material types, the grid clamped at its edges.
class ZrnHeightfieldTerrainShape final : public HeightfieldTerrainShapeCommon {
 public:
  ZrnHeightfieldTerrainShape(const TerrainEntityGrid& grid, BulletManager& manager);

  const char* getName() const override { return "ZRN_HEIGHTFIELD"; }
  void processAllTriangles(btTriangleCallback* callback, const btVector3& minimum,
                           const btVector3& maximum) const override;
  float RayTest(const btCollisionObject* object, const btVector3& from, const btVector3& to, btVector3& normal,
                const ContactMaterial*& material) const override;
  const ContactMaterial* CellMaterial(int32_t cellId) const override;

 private:
  float Sample(int32_t x, int32_t z) const;
  bool AreaReaches(const CellRange& range, float bottom) const;

  const TerrainEntityGrid& grid_;
  BulletManager& manager_;
};

}  // namespace zrn
