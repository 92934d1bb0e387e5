/*
 * Stands in for the model physics layer by building Bullet shapes on request. BulletShapeMaker
 * installs itself as the current link for its lifetime, and each request bumps a public counter
 * before a shape is made. Components become boxes or hulls centred on their own origin, with the
 * offset handed back in placement. Level meshes go to OwnedTriangleMesh, which keeps the arrays
 * alive because Bullet stores only pointers to them.
 */
#pragma once
// A physics layer for the tests and benchmarks: makes the collision shapes a
// model asks for directly from Bullet (boxes, convex hulls, triangle meshes
// owning their arrays), counts its calls and can be told to fail.

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <cfloat>
#include <memory>

#include "models/convex_components.h"
#include "models/model_physics_link.h"
#include "models/shape.h"

namespace models_test {

// A triangle mesh that keeps its arrays; one indexed mesh a part.
class OwnedTriangleMesh final : public btBvhTriangleMeshShape {
 public:
  static OwnedTriangleMesh* Make(LevelMeshArrays arrays) {
    // The arrays move to their final place on the heap before any pointer into them is taken.
    // Handing the unique_ptr on later doesn't move them, so Bullet's pointers stay valid.
    auto storage = std::make_unique<Storage>();
    storage->arrays = std::move(arrays);
    const LevelMeshArrays& a = storage->arrays;
    int32_t firstTriangle = 0;
    for (const LevelMeshArrays::Part& part : a.parts) {
      btIndexedMesh mesh;
      mesh.m_numTriangles = part.triangleCount;
      // Parts lie one after another in the index array. With parts of 4 and 6 triangles, the
      // second starts at index 12.
      mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(a.indices.Data() + firstTriangle * 3);
      // Three 16-bit indices take 6 bytes, matching PHY_SHORT below.
      mesh.m_triangleIndexStride = 6;
      // Positions are a flat run of floats, three to a vertex. Every part sees the whole vertex
      // table, so indices count from the start of the level, not of the part.
      mesh.m_numVertices = a.positions.Size() / 3;
      mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(a.positions.Data());
      mesh.m_vertexStride = 12;
      storage->mesh.addIndexedMesh(mesh, PHY_SHORT);
      firstTriangle += part.triangleCount;
    }
    const btVector3 minimum(a.boundsMinimum.x, a.boundsMinimum.y, a.boundsMinimum.z);
    const btVector3 maximum(a.boundsMaximum.x, a.boundsMaximum.y, a.boundsMaximum.z);
    // Must be set before the shape is constructed: Bullet's base constructor then takes these
    // bounds instead of computing them from the triangles.
    storage->mesh.setPremadeAabb(minimum, maximum);
    return new OwnedTriangleMesh(std::move(storage), minimum, maximum);
  }

  const LevelMeshArrays& Arrays() const { return storage_->arrays; }
  bool HasHierarchy() { return getOptimizedBvh() != nullptr; }

  // Without a hierarchy every triangle is tried (Bullet's world would walk
  // the missing tree of a mesh shape, so such a mesh answers as a custom
  // concave shape).
  void processAllTriangles(btTriangleCallback* callback, const btVector3& minimum,
                           const btVector3& maximum) const override {
    if (storage_->arrays.buildHierarchy) {
      btBvhTriangleMeshShape::processAllTriangles(callback, minimum, maximum);
    } else {
      btTriangleMeshShape::processAllTriangles(callback, minimum, maximum);
    }
  }

 private:
  struct Storage {
    LevelMeshArrays arrays;
    btTriangleIndexVertexArray mesh;
  };
  // The base is initialised before storage_, so it can still read through storage. In the body
  // that parameter has been moved from, and only storage_ may be used.
  OwnedTriangleMesh(std::unique_ptr<Storage> storage, const btVector3& minimum, const btVector3& maximum)
      : btBvhTriangleMeshShape(&storage->mesh, true, minimum, maximum, storage->arrays.buildHierarchy),
        storage_(std::move(storage)) {
    setUserPointer(const_cast<void*>(storage_->arrays.owner));
    if (!storage_->arrays.buildHierarchy) m_shapeType = CUSTOM_CONCAVE_SHAPE_TYPE;
  }
  std::unique_ptr<Storage> storage_;
};

class BulletShapeMaker final : public ModelPhysicsLink {
 public:
  // Keeps the link that was installed before, and the destructor puts it back. Nested makers must
  // therefore be destroyed in reverse order of creation.
  BulletShapeMaker() : previous_(InstallModelPhysicsLink(this)) {}
  ~BulletShapeMaker() override { InstallModelPhysicsLink(previous_); }
  // A copy would put the previous link back a second time when destroyed.
  BulletShapeMaker(const BulletShapeMaker&) = delete;
  BulletShapeMaker& operator=(const BulletShapeMaker&) = delete;

  CollisionShapePtr CreateComponentShape(const Shape& level, const ConvexComponent& component,
                                         Matrix4& placement) override {
    ++componentCalls;
    // Failed requests count as calls too. With componentFailures at 2, the next two requests
    // return null and the third builds a shape; placement is untouched on null.
    if (componentFailures > 0) {
      --componentFailures;
      return nullptr;
    }
    if (component.isBox) {
      // Bullet boxes take half extents around the origin. From (0,0,0) to (2,4,6), both the half
      // size and the translation are (1,2,3).
      const Vector3 half = (component.max - component.min) * 0.5f;
      placement.SetTranslation(component.min + half);
      return CollisionShapePtr(new btBoxShape(btVector3(half.x, half.y, half.z)));
    }
    if (component.vertices.Size() == 0) return nullptr;
    const AutoArray<Vector3>& positions = level.Data()->positions;
    // Inverted limits let the first vertex replace both. The empty check above makes sure there is
    // one.
    Vector3 minimum(FLT_MAX, FLT_MAX, FLT_MAX);
    Vector3 maximum(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int32_t i = 0; i < component.vertices.Size(); ++i) {
      const Vector3& p = positions[component.vertices[i]];
      minimum = Vector3(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
      maximum = Vector3(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
    }
    const Vector3 center = (minimum + maximum) * 0.5f;
    auto* const hull = new btConvexHullShape;
    for (int32_t i = 0; i < component.vertices.Size(); ++i) {
      // Points are stored relative to the centre and placement adds it back: x from 2 to 6 gives
      // centre 4 and points from -2 to 2.
      const Vector3 p = positions[component.vertices[i]] - center;
      hull->addPoint(btVector3(p.x, p.y, p.z), false);
    }
    // Needed once here because addPoint was told not to update the bounds for each point.
    hull->recalcLocalAabb();
    placement.SetTranslation(center);
    return CollisionShapePtr(hull);
  }
  CollisionShapePtr CreateFallbackBoxShape(const Vector3& half) override {
    ++boxCalls;
    return CollisionShapePtr(new btBoxShape(btVector3(half.x, half.y, half.z)));
  }
  CollisionShapePtr CreateLevelMeshShape(LevelMeshArrays arrays) override {
    ++meshCalls;
    return CollisionShapePtr(OwnedTriangleMesh::Make(std::move(arrays)));
  }

  // Nothing here resets the counters, so they add up over the maker's lifetime.
  int componentCalls = 0;
  int boxCalls = 0;
  int meshCalls = 0;
  // The next this many component shapes fail.
  int componentFailures = 0;

 private:
  ModelPhysicsLink* previous_;
};

}  // namespace models_test
