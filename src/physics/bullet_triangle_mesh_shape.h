#pragma once
// A triangle-mesh shape that owns its mesh: float vertices and 16-bit
// indices, a premade box, and the material of each run of triangles. Built
// with a bounding-volume tree, or without one for small meshes, which are
// then tested triangle by triangle.

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>

#include <cstdint>
#include <vector>

#include "core/ref_count.h"

namespace zrn {

class ContactMaterial;
class PhysicsMaterial;

// The material of the triangles up to end (exclusive, counted from the
// mesh's first triangle).
struct MaterialRange {
  const ContactMaterial* material = nullptr;
  int32_t end = 0;
};

// The mesh arrays, a base of the shape so that they exist before the
// Bullet shape over them.
class TriangleMeshArrays : public btStridingMeshInterface {
 public:
  TriangleMeshArrays(int32_t vertexCount, int32_t indexCount);

  void getLockedVertexIndexBase(unsigned char** vertexBase, int& vertexCount, PHY_ScalarType& type, int& stride,
                                unsigned char** indexBase, int& indexStride, int& faceCount,
                                PHY_ScalarType& indexType, int subpart) override;
  void getLockedReadOnlyVertexIndexBase(const unsigned char** vertexBase, int& vertexCount, PHY_ScalarType& type,
                                        int& stride, const unsigned char** indexBase, int& indexStride,
                                        int& faceCount, PHY_ScalarType& indexType, int subpart) const override;
  void unLockVertexBase(int) override {}
  void unLockReadOnlyVertexBase(int) const override {}
  int getNumSubParts() const override { return 1; }
  void preallocateVertices(int) override {}
  void preallocateIndices(int) override {}
  bool hasPremadeAabb() const override { return true; }
  void setPremadeAabb(const btVector3& minimum, const btVector3& maximum) const override;
  void getPremadeAabb(btVector3* minimum, btVector3* maximum) const override;

  std::vector<float> vertices;
  std::vector<uint16_t> indices;

 private:
  mutable btVector3 premadeMinimum_;
  mutable btVector3 premadeMaximum_;
};

class BulletTriangleMeshShape final : private TriangleMeshArrays, public btBvhTriangleMeshShape {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();

  // Space for the vertices (three floats each) and indices (three a
  // triangle); the caller fills them and then calls Finish.
  BulletTriangleMeshShape(int32_t vertexCount, int32_t indexCount);
  ~BulletTriangleMeshShape() override;
  BulletTriangleMeshShape(const BulletTriangleMeshShape&) = delete;
  BulletTriangleMeshShape& operator=(const BulletTriangleMeshShape&) = delete;

  std::vector<float>& Vertices() { return vertices; }
  std::vector<uint16_t>& Indices() { return indices; }
  const std::vector<float>& Vertices() const { return vertices; }
  const std::vector<uint16_t>& Indices() const { return indices; }
  int32_t TriangleCount() const { return static_cast<int32_t>(indices.size() / 3); }
  // The box of the vertices.
  void ComputeBox(btVector3& minimum, btVector3& maximum) const;
  // Sets the premade box and the shape's own box from it, and builds the
  // tree when asked.
  void Finish(const btVector3& minimum, const btVector3& maximum, bool tree);
  bool HasTree() const { return hasTree_; }

  std::vector<MaterialRange>& Ranges() { return ranges_; }
  const std::vector<MaterialRange>& Ranges() const { return ranges_; }
  // A run's material, held as long as the shape.
  void AddRange(PhysicsMaterial* material, int32_t end);
  // The material of a triangle's run, or null when no run holds it.
  const ContactMaterial* MaterialOfTriangle(int32_t triangle) const;

  void processAllTriangles(btTriangleCallback* callback, const btVector3& minimum,
                           const btVector3& maximum) const override;

 private:
  std::vector<MaterialRange> ranges_;
  std::vector<Ref<PhysicsMaterial>> rangeMaterials_;
  bool hasTree_ = false;
};

}  // namespace zrn
