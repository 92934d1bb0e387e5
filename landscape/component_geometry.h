#pragma once
// Geometry tests on the convex components of a model level: a component
// clipped to a box, a point near a component. The objects' own segment,
// volume and pair tests are the objects' (objects/object.h).

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class AnimationContext;
class ConvexComponent;
class LODShape;
class Shape;

// Whether the model's level is in memory.
bool IsLevelLoaded(const LODShape& shape, int32_t level);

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
