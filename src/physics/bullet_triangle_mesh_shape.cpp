/*
 * Owns a triangle mesh's vertex and index arrays and serves them to Bullet through its mesh
 * interface. The caller sizes the shape, fills the arrays, adds material runs and calls Finish,
 * which sets the box and either builds the tree or changes the shape type. That choice later
 * decides how processAllTriangles searches, and MaterialOfTriangle maps a triangle index to its
 * run.
 */
#include "src/physics/bullet_triangle_mesh_shape.h"

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>

#include <algorithm>
#include <cfloat>

#include "src/physics/physics_material.h"

namespace zrn {

// Negative counts become 0. The box starts inverted, minimum above maximum, and holds no usable
// extent until Finish sets it.
TriangleMeshArrays::TriangleMeshArrays(int32_t vertexCount, int32_t indexCount)
    : vertices(static_cast<size_t>(std::max(vertexCount, 0)) * 3),
      indices(static_cast<size_t>(std::max(indexCount, 0))),
      premadeMinimum_(FLT_MAX, FLT_MAX, FLT_MAX),
      premadeMaximum_(-FLT_MAX, -FLT_MAX, -FLT_MAX) {}

void TriangleMeshArrays::getLockedVertexIndexBase(unsigned char** vertexBase, int& vertexCount, PHY_ScalarType& type,
                                                  int& stride, unsigned char** indexBase, int& indexStride,
                                                  int& faceCount, PHY_ScalarType& indexType, int) {
  *vertexBase = reinterpret_cast<unsigned char*>(vertices.data());
  vertexCount = static_cast<int>(vertices.size() / 3);
  type = PHY_FLOAT;
  stride = 3 * sizeof(float);
  *indexBase = reinterpret_cast<unsigned char*>(indices.data());
  // Bullet's index stride spans a whole triangle: three 16-bit indices, 6 bytes.
  indexStride = 3 * sizeof(uint16_t);
  faceCount = static_cast<int>(indices.size() / 3);
  // Bullet reads this type as unsigned, so an index can reach vertex 65535.
  indexType = PHY_SHORT;
}

void TriangleMeshArrays::getLockedReadOnlyVertexIndexBase(const unsigned char** vertexBase, int& vertexCount,
                                                          PHY_ScalarType& type, int& stride,
                                                          const unsigned char** indexBase, int& indexStride,
                                                          int& faceCount, PHY_ScalarType& indexType, int) const {
  *vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
  // The layout must match the writable variant above, as both describe the same arrays.
  vertexCount = static_cast<int>(vertices.size() / 3);
  type = PHY_FLOAT;
  stride = 3 * sizeof(float);
  *indexBase = reinterpret_cast<const unsigned char*>(indices.data());
  indexStride = 3 * sizeof(uint16_t);
  faceCount = static_cast<int>(indices.size() / 3);
  indexType = PHY_SHORT;
}

// Bullet declares this setter const, which is why the box members are mutable.
void TriangleMeshArrays::setPremadeAabb(const btVector3& minimum, const btVector3& maximum) const {
  premadeMinimum_ = minimum;
  premadeMaximum_ = maximum;
}

void TriangleMeshArrays::getPremadeAabb(btVector3* minimum, btVector3* maximum) const {
  *minimum = premadeMinimum_;
  *maximum = premadeMaximum_;
}

// The Bullet shape is made without its tree: the arrays are filled first.
BulletTriangleMeshShape::BulletTriangleMeshShape(int32_t vertexCount, int32_t indexCount)
    : TriangleMeshArrays(vertexCount, indexCount),
      btBvhTriangleMeshShape(static_cast<TriangleMeshArrays*>(this), true, false) {}

BulletTriangleMeshShape::~BulletTriangleMeshShape() = default;

void BulletTriangleMeshShape::AddRange(PhysicsMaterial* material, int32_t end) {
  const ContactMaterial* contact = nullptr;
  // A null material or one of another kind still gets a run, with a null contact, so its triangles
  // are not counted to the next run.
  if (material != nullptr && material->IsKindOf(&BulletPhysicsMaterial::kTypeInfo)) {
    contact = &static_cast<BulletPhysicsMaterial*>(material)->Contact();
  }
  ranges_.push_back(MaterialRange{contact, end});
  // This reference keeps the material alive while ranges_ holds a bare pointer obtained from it.
  rangeMaterials_.emplace_back(material);
}

void BulletTriangleMeshShape::ComputeBox(btVector3& minimum, btVector3& maximum) const {
  // Starting inverted lets the first vertex set both corners; a mesh without vertices keeps the
  // inverted box.
  minimum.setValue(FLT_MAX, FLT_MAX, FLT_MAX);
  maximum.setValue(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
    const btVector3 point(vertices[i], vertices[i + 1], vertices[i + 2]);
    minimum.setMin(point);
    maximum.setMax(point);
  }
}

void BulletTriangleMeshShape::Finish(const btVector3& minimum, const btVector3& maximum, bool tree) {
  setPremadeAabb(minimum, maximum);
  // Bullet's constructor copied the premade box while it was still inverted, so the shape's own
  // box is set again. It must precede the tree build, which uses it.
  m_localAabbMin = minimum;
  m_localAabbMax = maximum;
  hasTree_ = tree && !indices.empty();
  if (hasTree_) {
    buildOptimizedBvh();
  } else {
    // Bullet's own ray and sweep paths for its mesh type read the tree; a
    // mesh without one takes the type those paths walk through
    // processAllTriangles.
    m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
  }
}

const ContactMaterial* BulletTriangleMeshShape::MaterialOfTriangle(int32_t triangle) const {
  // The binary search needs runs added in rising order of end. With ends 4 and 10, triangle 3
  // falls in the first run, 4 in the second, and 10 in none.
  const auto found = std::upper_bound(ranges_.begin(), ranges_.end(), triangle,
                                      [](int32_t index, const MaterialRange& range) { return index < range.end; });
  return found != ranges_.end() ? found->material : nullptr;
}

void BulletTriangleMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& minimum,
                                                  const btVector3& maximum) const {
  // The tree version would follow a null tree pointer here, so a mesh without one uses the base
  // class's walk over the triangles.
  if (hasTree_) {
    btBvhTriangleMeshShape::processAllTriangles(callback, minimum, maximum);
  } else {
    btTriangleMeshShape::processAllTriangles(callback, minimum, maximum);
  }
}

}  // namespace zrn
