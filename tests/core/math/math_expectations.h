/*
 * Compares vectors, matrices and quaternions component by component within an absolute tolerance,
 * with overloads chosen by type. The checks are non-fatal, so one call can report several wrong
 * components.
 */
#pragma once
// Element-wise closeness checks shared by the math tests.

#include <gtest/gtest.h>

#include "core/math/matrix3.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"

inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const Matrix3& actual, const Matrix3& expected, float tolerance) {
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(actual.m[k], expected.m[k], tolerance) << "element " << k;
}

// The sign counts: q and -q fail here although they describe the same rotation, so callers must
// align signs first.
inline void ExpectNear(const Quaternion& actual, const Quaternion& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}
