// The physics manager's drawing of one collision shape as a debug shape:
// a box drawn anew each time, the other kinds made once per shape, kept
// until the shape goes, and drawn through one-frame instances.

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <mutex>
#include <vector>

#include "src/physics/bullet_manager.h"
#include "src/physics/debug_shape_sink.h"

namespace zrn {
namespace shape_debug_draw {

// The type mask's bits.
constexpr uint32_t kHullBit = 1;
constexpr uint32_t kBoxBit = 2;
constexpr uint32_t kRoundBit = 4;
constexpr uint32_t kSphereBit = 8;
constexpr uint32_t kMeshBit = 16;

constexpr uint32_t kBoxColour = 0x4F5F1F3Fu;
constexpr uint32_t kBoxFlags = 0x2Au;
constexpr uint32_t kHullColour = 0x4F5F1F3Fu;
constexpr uint32_t kRoundColour = 0x4F1F5F3Fu;
constexpr uint32_t kMeshColour = 0x4F1F3F7Fu;
constexpr uint32_t kSolidKeptFlags = 0x10000Au;
constexpr uint32_t kMeshKeptFlags = 0x10008Au;

// Capsules and cylinders share one bit. A type not listed gives 0, which matches no mask, so
// DrawShapeDebug skips it.
uint32_t MaskBitOf(int type) {
  switch (type) {
    case BOX_SHAPE_PROXYTYPE:
      return kBoxBit;
    case CONVEX_HULL_SHAPE_PROXYTYPE:
      return kHullBit;
    case SPHERE_SHAPE_PROXYTYPE:
      return kSphereBit;
    case CAPSULE_SHAPE_PROXYTYPE:
    case CYLINDER_SHAPE_PROXYTYPE:
      return kRoundBit;
    case TRIANGLE_MESH_SHAPE_PROXYTYPE:
    case FAST_CONCAVE_MESH_PROXYTYPE:  // a mesh without a tree
      return kMeshBit;
    default:
      return 0;
  }
}

Vector3 ToVector(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

class CornerCollector final : public btTriangleCallback {
 public:
  // Copies the corners out as a plain list, three per triangle with none shared, which is the
  // layout MakeMesh is also given for hulls.
  void processTriangle(btVector3* triangle, int, int) override {
    for (int i = 0; i < 3; ++i) corners.push_back(ToVector(triangle[i]));
  }
  std::vector<Vector3> corners;
};

// Builds the shape in its own local space; the placing comes with the transform at draw time, so
// one result serves all positions. Null means that the hull could not be built or the type has no
// drawing.
std::shared_ptr<DebugShape> MakeDebugShape(const btCollisionShape& shape, DebugShapeSink& sink) {
  switch (shape.getShapeType()) {
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
      btShapeHull hull(static_cast<const btConvexShape*>(&shape));
      if (!hull.buildHull(0.0f)) return nullptr;
      std::vector<Vector3> corners;
      corners.reserve(static_cast<size_t>(hull.numIndices()));
      // The bound i + 2 keeps an incomplete last triple from being read.
      for (int i = 0; i + 2 < hull.numIndices(); i += 3) {
        for (int corner = 0; corner < 3; ++corner) {
          corners.push_back(ToVector(hull.getVertexPointer()[hull.getIndexPointer()[i + corner]]));
        }
      }
      return sink.MakeMesh(std::move(corners), kHullColour, kMeshKeptFlags);
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return sink.MakeSphere(static_cast<const btSphereShape&>(shape).getRadius(), kRoundColour, kSolidKeptFlags);
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      // A capsule is drawn as a cylinder as long as the whole capsule, caps included: half height
      // 0.5 and radius 0.25 give 1.5.
      const float height = 2.0f * (capsule.getHalfHeight() + capsule.getRadius());
      return sink.MakeCylinder(capsule.getRadius(), height, capsule.getUpAxis(), kRoundColour, kMeshKeptFlags);
    }
    case CYLINDER_SHAPE_PROXYTYPE: {
      const auto& cylinder = static_cast<const btCylinderShape&>(shape);
      const int axis = cylinder.getUpAxis();
      // The extent along the cylinder's own axis, with the margin put back: 0.96 and a margin of
      // 0.04 give a height of 2.
      const float height = 2.0f * (cylinder.getHalfExtentsWithoutMargin()[axis] + cylinder.getMargin());
      return sink.MakeCylinder(cylinder.getRadius(), height, axis, kRoundColour, kSolidKeptFlags);
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE:
    case FAST_CONCAVE_MESH_PROXYTYPE: {
      CornerCollector collector;
      // processAllTriangles reports the triangles touching a given box, so the largest bounds
      // Bullet has are passed to get the whole mesh.
      const btVector3 far(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
      static_cast<const btConcaveShape&>(shape).processAllTriangles(&collector, -far, far);
      return sink.MakeMesh(std::move(collector.corners), kMeshColour, kMeshKeptFlags);
    }
    default:
      return nullptr;
  }
}

}  // namespace shape_debug_draw

void BulletManager::DrawShapeDebug(const btCollisionShape& shape, const Matrix4& transform, uint32_t mask) {
  using namespace shape_debug_draw;
  DebugShapeSink& sink = InstalledDebugShapeSink();
  if (!sink.IsPresent() || (mask & MaskBitOf(shape.getShapeType())) == 0) return;
  if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const auto& box = static_cast<const btBoxShape&>(shape);
    // The margin is added on all three axes to draw the full box: 0.46 and a margin of 0.04 give
    // corners at -0.5 and 0.5.
    const btVector3 half = box.getHalfExtentsWithoutMargin() + btVector3(1, 1, 1) * box.getMargin();
    sink.PlacedBox(ToVector(-half), ToVector(half), transform, kBoxColour, kBoxFlags);
    return;
  }
  const std::shared_ptr<DebugShape> kept = KeptDebugShape(shape, sink);
  if (kept != nullptr) sink.DrawInstance(kept, transform, kDebugInstanceFlags);
}

// The map is keyed by the shape's address. ForgetShape must therefore be called when a shape goes,
// or a new shape at the same address would be drawn with the old one's geometry. A shape altered
// after its first drawing also keeps its old look until it is forgotten.
std::shared_ptr<DebugShape> BulletManager::KeptDebugShape(const btCollisionShape& shape, DebugShapeSink& sink) {
  // Held through the making as well, so two threads drawing the same shape cannot both build it.
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  const auto found = debugShapes_.find(&shape);
  if (found != debugShapes_.end()) return found->second;
  std::shared_ptr<DebugShape> made = shape_debug_draw::MakeDebugShape(shape, sink);
  // A failure is not stored, so the next draw tries again.
  if (made == nullptr) return nullptr;
  debugShapes_.emplace(&shape, made);
  // Published under the lock after the map has changed, for ForgetShape to read without it.
  keptDebugShapes_.store(debugShapes_.size(), std::memory_order_release);
  return made;
}

void BulletManager::ForgetShape(const btCollisionShape* shape) {
  // With nothing kept, as when debug drawing is not used, a shape is forgotten at the cost of one
  // atomic read and no lock.
  if (shape == nullptr || keptDebugShapes_.load(std::memory_order_acquire) == 0) return;
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // Drops only the map's share; a debug shape still held elsewhere through its shared_ptr lives
  // on.
  debugShapes_.erase(shape);
  keptDebugShapes_.store(debugShapes_.size(), std::memory_order_release);
}

}  // namespace zrn
