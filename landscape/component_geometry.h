#pragma once
// Geometry tests on the convex components of a model level: a segment
// through them, a component clipped to a box, a point near a component.
// The plain static object answers its segment and box tests from these.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "objects/collision_buffer.h"

class AnimationContext;
class ConvexComponent;
class LODShape;
class Object;
class ObjectVisualState;
class Shape;

// The model's level a line query of the kind tests (fire for Fire and
// IFire, view for View, geometry for Geom); -1 for None or a level the
// model lacks.
int32_t LevelOfIntersection(const LODShape& shape, IntersectionLevel level);
// Whether the model's level is in memory.
bool IsLevelLoaded(const LODShape& shape, int32_t level);

// Appends a record for each convex component of the object's level the
// segment, widened by the radius, crosses, with the object placed by the
// visual state; the callback hears of each and may stop the walk. Nothing
// for an object without a model, an unloaded level or ends that are not
// finite.
void IntersectComponents(const Object& object, const ObjectVisualState& state, CollisionBuffer& result,
                         const Vector3& start, const Vector3& end, float radius, IntersectionLevel level,
                         IntersectionCallback* callback);

// Whether any convex component of the object's geometry level (its fire
// level without one) meets the oriented box of the frame and half extents.
bool ComponentsIntersectBox(const Object& object, const ObjectVisualState& state, const Matrix4& frame,
                            const Vector3& halfExtents);

// The component's faces (each on its first 32 vertices) carried into box
// space by the transform and clipped to the box [boxMin, boxMax]; faces
// left with fewer than 3 vertices are dropped. The remaining faces' bounds
// are merged into outMin and outMax; true when a face remained and the
// merged bounds have extent on every axis. A component without faces, or
// whose first face plane has no normal, gives false. The animation
// context (may be null) gives the animated positions and planes.
bool ClipComponentToBox(Vector3& outMin, Vector3& outMax, const Matrix4& toBox, const AnimationContext* animation,
                        const Shape& level, const ConvexComponent& component, const Vector3& boxMin,
                        const Vector3& boxMax);

// Whether the point lies inside the component or within distance of one
// of its face planes: a plane the point lies outside of by less than the
// distance answers true at once; one it lies outside of by the distance or
// more marks it outside. False for a component without face planes or
// whose first plane has no normal.
bool PointNearConvex(const Vector3& point, const AnimationContext* animation, const Shape& level,
                     const ConvexComponent& component, float distance);
