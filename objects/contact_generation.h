#pragma once
// Contacts between two convex components: the faces of each clipped by the
// other's planes give the points where they overlap and the normal, the
// depth along it and the contact points. The simple generator gives every
// overlapping point of the second component along the summed normal of
// the first one's overlapping faces; the precise one one contact a
// candidate normal.
//
// Both components are given in one frame, the first one's (the entity's
// model frame): the second's vertices and planes reach it through
// secondToFirst. Normals point out of the first component into the second.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "objects/clip_polygon.h"
#include "objects/collision_buffer.h"

class ConvexComponent;
class LevelGeometry;

// The most contacts one pair of components gives.
inline constexpr int32_t kMaxPairContacts = 128;

struct ComponentInFrame {
  const LevelGeometry& level;
  const ConvexComponent& component;
  int32_t index;
};

// Appends the pair's contacts to the buffer in the first component's frame
// (position, unit normal, area normal, depth in under); their count.
int32_t GenerateSimpleContacts(CollisionBuffer& out, const ComponentInFrame& first, const ComponentInFrame& second,
                               const Matrix4& secondToFirst);
int32_t GeneratePreciseContacts(CollisionBuffer& out, const ComponentInFrame& first, const ComponentInFrame& second,
                                const Matrix4& secondToFirst);

// The outward normal of a polygon (Newell's sum), its length twice the
// area; faces of models wind so that it points out of the solid.
Vector3 PolygonNormal(const Vector3* points, int32_t count);
