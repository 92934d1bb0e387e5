#pragma once
// Overlap tests of boxes and segments that the objects' geometry queries
// cull with before any component is touched.

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

// Whether the box b, carried by the transform into a's frame, overlaps
// the box a: the box around b's eight transformed corners against a. When
// asked, the overlap (the larger of the minima, the smaller of the maxima
// on each axis) is written to out.
bool BoxesOverlap(const Vector3& aMin, const Vector3& aMax, const Vector3& bMin, const Vector3& bMax,
                  const Matrix4& bToA, Vector3* outMin = nullptr, Vector3* outMax = nullptr);

// Whether the segment crosses the axis-aligned box (separating axes: the
// box's three and their cross products with the segment).
bool SegmentCrossesBox(const Vector3& start, const Vector3& end, const Vector3& boxMin, const Vector3& boxMax);
