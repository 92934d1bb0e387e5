#pragma once
// The measures a character's candidate state is judged by: how deep its
// worst contact group stands in the world (0 free), how far one repair may
// push it out in a step, and whether its transform is sane at all.

#include <cstdint>
#include <span>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

// One contact of a collision query; consecutive contacts with the same
// object and component form one group.
struct ManContact {
  const void* object = nullptr;
  int32_t component = 0;
  float depth = 0.0f;
};

// The largest of the groups' smallest depths; 0 without contacts.
float PenetrationOfGroups(std::span<const ManContact> contacts);

// The push-out shortened to what one step may repair: (15 - c) x deltaT
// with c the cosine between push-out and speed, ten times over above
// 10 m/s, so a push along a fast motion is short and one against it long.
Vector3 LimitPushOut(const Vector3& pushOut, const Vector3& speed, float deltaT);

// A contact plane of a push-out search: the point must end at least
// distance along the normal.
struct PushOutPlane {
  Vector3 normal;
  float distance = 0.0f;
};

// The shortest displacement from the origin that puts it outside one plane
// of every group (groupStarts holds each group's first plane and a final
// end), the normals chosen no more than about 100 degrees apart; zero when
// there is none, or when the search would visit more than budget planes
// (a dense cell must not make the step slow).
Vector3 FindShortestPushOut(std::span<const PushOutPlane> planes, std::span<const int32_t> groupStarts,
                            int32_t budget);

// The first fault of the frame in the order they are tested ("DirectionAside
// zero" ... "inv Position inf"), or null for a sane one.
const char* ManTransformFault(const Matrix4& frame);
