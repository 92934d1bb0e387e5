#pragma once
// Small numeric routines beside the drawing engine: the tangent frame of a
// mesh corner for normal maps, the two diagonals about a surface normal the
// terrain's segments use, and the snapping of UI drawing to pixel centres.

#include <cstdint>

#include "core/math/vector3.h"
#include "models/uv_set.h"

// The tangent pair at corner 0 of the triangle, in the 10-10-10 packing of
// the model normals. The pair lies in the surface 45 degrees either side of
// the direction in which both texture coordinates grow, on a normal tilted
// by the precision of a normal map of bitsU and bitsV bits, so the map's
// quantisation does not bias the shading. A triangle whose texture mapping
// has no area gets a pair about the x axis (the y axis when the normal lies
// along x) and answers false; so does one whose directions cancel out
// (then the pair is left unchanged).
bool ComputeTangentFrame(uint32_t packedNormal, const Vector3& position0, const Vector3& position1,
                         const Vector3& position2, const UVPair& uv0, const UVPair& uv1,
                         const UVPair& uv2, uint32_t& tangent, uint32_t& bitangent, int32_t bitsU,
                         int32_t bitsV);

// The unit projection of the direction onto the plane of the unit normal,
// and in first and second the two unit diagonals 45 degrees either side of
// it in that plane.
Vector3 DiagonalDirections(const Vector3& direction, const Vector3& normal, Vector3& first,
                           Vector3& second);

// The centre of the pixel nearest the value: rint (ties to even) plus a half.
float SnapToPixelCenter(float value);
struct PixelPoint {
  float x = 0.0f;
  float y = 0.0f;
};
PixelPoint SnapToPixelCenter(const PixelPoint& point);
