#pragma once
// Where a point stands over one convex face of a model level: whether the
// face covers it seen along an axis, and the face plane's height there.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"

class FaceData;

struct FaceHeight {
  float height = 0.0f;
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
};

// True when the point lies inside the convex face at offset in the
// horizontal plane (no edge has it on its outer side; the winding does not
// matter). With out, also needs |normal.y| >= 0.01 and gives the plane's
// height under or over the point and its slopes -nx/ny and -nz/ny.
bool FaceHeightAtPoint(const FaceData& faces, int32_t offset, const AutoArray<Vector3>& positions,
                       const Vector3& normal, const Vector3& point, FaceHeight* out);

// The same seen along the axis (a unit direction): whether the face covers
// the point, and how far along the axis the face plane lies from it (t).
// A plane parallel to the axis covers nothing.
bool FaceDistanceAlongAxis(const FaceData& faces, int32_t offset, const AutoArray<Vector3>& positions,
                           const Vector3& normal, const Vector3& point, const Vector3& axis, float* t);

// The slopes of a surface of the normal: -nx/ny and -nz/ny, both 0 when
// |ny| is not above 0.01.
void RoadwaySlopes(const Vector3& normal, float* slopeX, float* slopeZ);
