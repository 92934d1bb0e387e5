/*
 * Cheap yes-or-no culling in centre and half-size form. One test bounds a transformed box by an
 * axis-aligned one and intersects the two ranges axis by axis; the other looks for an axis
 * separating a segment from a box. Both leave at the first axis with a gap.
 */
#include "objects/box_overlap.h"

#include <algorithm>
#include <cmath>

bool BoxesOverlap(const Vector3& aMin, const Vector3& aMax, const Vector3& bMin, const Vector3& bMax,
                  const Matrix4& bToA, Vector3* outMin, Vector3* outMax) {
  // The box around b's corners from its centre and the absolute axes.
  const Vector3 centre = bToA.TransformPoint((bMin + bMax) * 0.5f);
  const Vector3 half = (bMax - bMin) * 0.5f;
  Vector3 reach;
  // Absolute values keep opposite corners from cancelling: half sizes of 1 and 1 turned by 45
  // degrees reach 0.707 + 0.707 = 1.41.
  for (int row = 0; row < 3; ++row) {
    float sum = 0.0f;
    for (int column = 0; column < 3; ++column) sum += std::fabs(bToA.orientation(row, column)) * half[column];
    reach[row] = sum;
  }
  Vector3 low;
  Vector3 high;
  for (int axis = 0; axis < 3; ++axis) {
    low[axis] = std::max(aMin[axis], centre[axis] - reach[axis]);
    high[axis] = std::min(aMax[axis], centre[axis] + reach[axis]);
    // Boxes that just touch overlap; on false the outputs stay unwritten.
    if (!(low[axis] <= high[axis])) return false;
  }
  if (outMin != nullptr) *outMin = low;
  if (outMax != nullptr) *outMax = high;
  return true;
}

bool SegmentCrossesBox(const Vector3& start, const Vector3& end, const Vector3& boxMin, const Vector3& boxMax) {
  const Vector3 centre = (boxMin + boxMax) * 0.5f;
  const Vector3 half = (boxMax - boxMin) * 0.5f;
  const Vector3 mid = (start + end) * 0.5f - centre;
  const Vector3 segmentHalf = (end - start) * 0.5f;
  const Vector3 extent(std::fabs(segmentHalf.x), std::fabs(segmentHalf.y), std::fabs(segmentHalf.z));
  for (int axis = 0; axis < 3; ++axis) {
    if (!(std::fabs(mid[axis]) <= half[axis] + extent[axis])) return false;
  }
  // A segment of zero length makes both sides 0 here, so the three tests above decide alone, as
  // for a point.
  if (std::fabs(mid.y * segmentHalf.z - mid.z * segmentHalf.y) > half.y * extent.z + half.z * extent.y) return false;
  if (std::fabs(mid.z * segmentHalf.x - mid.x * segmentHalf.z) > half.x * extent.z + half.z * extent.x) return false;
  if (std::fabs(mid.x * segmentHalf.y - mid.y * segmentHalf.x) > half.x * extent.y + half.y * extent.x) return false;
  return true;
}
