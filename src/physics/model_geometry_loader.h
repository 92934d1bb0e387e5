#pragma once
// Collision geometry from a model: its convex components become boxes and
// convex hulls, its roadway level a triangle mesh, and a model without
// components falls back to its bounding box. The shape builders are shared
// with the models' own collision shapes.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "src/physics/object_geometry.h"
#include "src/physics/physics_model_source.h"

class btCollisionShape;

namespace zrn {

class BulletManager;
class BulletTriangleMeshShape;

// The model's cached geometry when it has one; otherwise new geometry, or
// null when the model yields no part. With geometryFirst the "geometry"
// level is tried before "geometryFire", otherwise after it. Caching the
// result is the caller's business.
Ref<BulletObjectGeometry> LoadModelGeometry(BulletManager& manager, const PhysicsModelSource& model,
                                            bool geometryFirst, int32_t layerMask, const Vector3& centre);
// The same parts grouped by the bone that moves them.
Ref<FireGeometry> LoadFireGeometry(BulletManager& manager, const PhysicsModelSource& model, bool geometryFirst,
                                   int32_t layerMask, const Vector3& centre);

// A box or a convex hull of one component, filling the part; null without
// a material or without points.
btCollisionShape* CreateComponentShape(BulletManager& manager, const PhysicsModelSource& model, int32_t level,
                                       const PhysicsModelSource::Component& component, GeometryPart& part);
// The level's polygons as one mesh with a material per section; null for a
// level without sections, points or triangles, or wider than 100 m. A tree
// only above 20 triangles.
BulletTriangleMeshShape* CreateLevelMeshShape(BulletManager& manager, const PhysicsModelSource& model,
                                              int32_t level, GeometryPart& part);
// A box of those half extents, placed and named by the caller.
btCollisionShape* CreateFallbackBoxShape(const Vector3& halfExtents);

}  // namespace zrn
