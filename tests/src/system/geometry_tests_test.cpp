/*
 * Tests the intersection, overlap, tangent frame and plane set functions with shapes whose answers
 * can be worked out by hand. The ray, segment and triangle cases are tables run through
 * parameterised tests, and the remaining tests loop over local tables or check single calls. The
 * ray and box test is also compared bit for bit with a plain reference loop over generated rays,
 * including zeros, infinities and NaNs. Several cases sit exactly on a boundary, because touching
 * counts as a hit in the box, sphere and triangle tests.
 */
#include "src/system/geometry_tests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace zrn {
namespace {

// The expected numbers in the box tables are worked out for this box from -1 to 1, so changing it
// invalidates them.
const Vector3 kBoxMin(-1, -1, -1);
const Vector3 kBoxMax(1, 1, 1);

struct RayBoxCase {
  const char* name;
  Vector3 origin;
  Vector3 direction;  // the whole segment: parameters run over [0, 1]
  bool hit;
  // Compared for hits only; the zeros in the miss rows are fillers.
  float tNear;
};

class RayBoxIntervals : public ::testing::TestWithParam<RayBoxCase> {};

TEST_P(RayBoxIntervals, AnswerHitAndEntry) {
  const RayBoxCase& c = GetParam();
  // -7 lies outside the [0, 1] range of the parameters, so an output left unwritten on a hit is
  // noticed.
  float tNear = -7.0f, tFar = -7.0f;
  EXPECT_EQ(RayBoxInterval(kBoxMin, kBoxMax, c.origin, c.direction, tNear, tFar), c.hit);
  if (c.hit) {
    EXPECT_NEAR(tNear, c.tNear, 1e-6f);
    EXPECT_LE(tNear, tFar);
  }
}

// Hit travels 10 units from x = -5 and meets the face at -1 after 4, hence 0.4. TooShort ends at x
// = -3. Diagonal covers 2 of its 6 units per axis, hence 1/3. An origin inside the box answers 0,
// even for a segment of no length.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayBoxIntervals,
    ::testing::Values(RayBoxCase{"Hit", {-5, 0, 0}, {10, 0, 0}, true, 0.4f},
                      RayBoxCase{"Miss", {-5, 3, 0}, {10, 0, 0}, false, 0},
                      RayBoxCase{"TooShort", {-5, 0, 0}, {2, 0, 0}, false, 0},
                      RayBoxCase{"TouchingFace", {-5, 1, 0}, {10, 0, 0}, true, 0.4f},
                      RayBoxCase{"OriginInside", {0.5f, 0, 0}, {10, 0, 0}, true, 0},
                      RayBoxCase{"ZeroLengthOutside", {-5, 0, 0}, {0, 0, 0}, false, 0},
                      RayBoxCase{"ZeroLengthInside", {0, 0, 0}, {0, 0, 0}, true, 0},
                      RayBoxCase{"Diagonal", {-3, -3, -3}, {6, 6, 6}, true, 1.0f / 3.0f}),
    [](const auto& info) { return info.param.name; });

// The slab test as a plain loop over the axes, one branch per case.
bool ReferenceRayBox(const Vector3& boxMin, const Vector3& boxMax, const Vector3& origin,
                     const Vector3& direction, float& tNear, float& tFar) {
  bool inside = true;
  // Starting from [0, 1] limits the answer to the segment itself; each axis can only narrow this
  // interval.
  float enter = 0.0f;
  float leave = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    // Both faces are taken relative to the origin, so the origin lies within this slab when low <=
    // 0 and high >= 0. A NaN fails these comparisons and makes inside false.
    const float low = boxMin[axis] - origin[axis];
    const float high = boxMax[axis] - origin[axis];
    inside = inside && low <= 0.0f && high >= 0.0f;
    // Negative zero also compares equal to 0 and takes this branch, which avoids a division by
    // zero.
    if (direction[axis] == 0.0f) {
      // Outside a parallel slab the ray can never enter it. As enter is at least 0, a leave of -1
      // makes the final comparison fail whatever the later axes do.
      if (low > 0.0f || high < 0.0f) leave = -1.0f;
      continue;
    }
    // A step of 1e-40 overflows to an infinite inverse, and a face at distance 0 then gives 0
    // times infinity, a NaN.
    const float inverse = 1.0f / direction[axis];
    const float t0 = low * inverse;
    const float t1 = high * inverse;
    // The running value has to be the first argument: std::max and std::min return their first
    // argument when a comparison with NaN is false, so a NaN bound leaves enter and leave
    // unchanged. Swapping the arguments would let the NaN through.
    enter = std::max(enter, std::min(t0, t1));
    leave = std::min(leave, std::max(t0, t1));
  }
  tNear = tFar = 0.0f;
  // An origin inside the box answers 0 for both parameters, so tFar is not the exit point in that
  // case.
  if (inside) return true;
  // A miss also writes its crossed interval, which is why the comparison test checks the outputs
  // for misses too.
  tNear = enter;
  tFar = leave;
  return enter <= leave;
}

// Parallel slabs on any axis (inside or outside them), later slabs that end
// before zero, infinities, NaNs and steps so short their inverse overflows: every answer and both
// parameters match the plain loop bit for bit.
TEST(RayBoxIntervalsAgreeWithAPlainLoop, OverScatteredAndDegenerateRays) {
  const float specials[] = {0.0f, -0.0f,    1.0f,      -1.0f, 2.0f,  -3.0f,
                            0.5f, INFINITY, -INFINITY, NAN,   1e-40f};
  const auto pick = [&](uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    // The top four bits choose: 0 to 10 pick one of the 11 special values, and 11 to 15 give an
    // ordinary number from -6 to 5.99. For state >> 16 equal to 45056 the remainder is 656, which
    // becomes 0.56.
    return (state >> 28) < 11
               ? specials[state >> 28]
               : static_cast<float>(static_cast<int32_t>(state >> 16) % 1200) / 100.0f - 6.0f;
  };
  const auto bits = [](float value) {
    uint32_t word = 0;
    // Comparing the bits lets a NaN match itself and tells -0 from 0; comparing floats with ==
    // would do neither.
    std::memcpy(&word, &value, sizeof word);
    return word;
  };
  // The fixed start value repeats the same sequence on each run, so the index in a failure message
  // can be traced again.
  uint32_t state = 5;
  for (int i = 0; i < 20000; ++i) {
    const Vector3 origin(pick(state), pick(state), pick(state));
    const Vector3 direction(pick(state), pick(state), pick(state));
    float nearGot = -7.0f, farGot = -7.0f, nearWanted = -7.0f, farWanted = -7.0f;
    const bool got = RayBoxInterval(kBoxMin, kBoxMax, origin, direction, nearGot, farGot);
    const bool wanted = ReferenceRayBox(kBoxMin, kBoxMax, origin, direction, nearWanted, farWanted);
    ASSERT_EQ(got, wanted) << i;
    ASSERT_EQ(bits(nearGot), bits(nearWanted)) << i;
    ASSERT_EQ(bits(farGot), bits(farWanted)) << i;
  }
}

struct SegmentBoxCase {
  const char* name;
  Vector3 start;
  Vector3 end;
  bool hit;
  // Fraction of the way from start to end, compared for hits only.
  float t;
};

class SegmentBoxHits : public ::testing::TestWithParam<SegmentBoxCase> {};

TEST_P(SegmentBoxHits, AnswerHitAndParameter) {
  const SegmentBoxCase& c = GetParam();
  float t = -7.0f;
  EXPECT_EQ(SegmentBoxHit(c.start, c.end, kBoxMin, kBoxMax, t), c.hit);
  if (c.hit) {
    EXPECT_NEAR(t, c.t, 1e-6f);
  }
  // The face test over the start's own codes agrees whenever the start is outside.
  const uint32_t codes = BoxOutsideCodes(c.start, kBoxMin, kBoxMax);
  // A shared code means both ends lie beyond the same face, so the segment cannot reach the box
  // and the face test is not asked. AllOnOneSide is skipped this way, and StartInside is skipped
  // because its code is 0. PassesCorner has differing codes and does reach the call.
  if (codes != 0 && (codes & BoxOutsideCodes(c.end, kBoxMin, kBoxMax)) == 0) {
    EXPECT_EQ(IntersectSegmentBox(c.start, c.end, kBoxMin, kBoxMax, codes), c.hit);
  }
}

// ThroughX covers 2 of 6 units before the face, hence 1/3, and FromAboveY 4 of 10, hence 0.4.
// PassesCorner is already at y = 2 when x reaches -1, while TouchesEdge meets the edge at (-1, 1)
// exactly halfway.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentBoxHits,
    ::testing::Values(SegmentBoxCase{"ThroughX", {-3, 0, 0}, {3, 0, 0}, true, 1.0f / 3.0f},
                      SegmentBoxCase{"FromAboveY", {0, 5, 0}, {0, -5, 0}, true, 0.4f},
                      SegmentBoxCase{"FromBelowZ", {0, 0, -2}, {0, 0, 0}, true, 0.5f},
                      SegmentBoxCase{"StartInside", {0, 0, 0}, {9, 9, 9}, true, 0.0f},
                      SegmentBoxCase{"AllOnOneSide", {2, -5, 0}, {3, 5, 0}, false, 0},
                      SegmentBoxCase{"PassesCorner", {-3, 0, 0}, {0, 3, 0}, false, 0},
                      SegmentBoxCase{"TouchesEdge", {-2, 0, 0}, {0, 2, 0}, true, 0.5f},
                      SegmentBoxCase{"StopsShort", {-3, 0, 0}, {-1.5f, 0, 0}, false, 0},
                      SegmentBoxCase{"ZeroLengthOutside", {3, 3, 3}, {3, 3, 3}, false, 0}),
    [](const auto& info) { return info.param.name; });

struct TriangleCase {
  const char* name;
  Vector3 origin;
  Vector3 direction;
  Vector3 c0, c1, c2;
  bool hit;
  // Weights of the edges c0 to c1 and c0 to c2: the hit point is c0 + u * (c1 - c0) + v * (c2 -
  // c0).
  float u, v;
};

class RayTriangleHits : public ::testing::TestWithParam<TriangleCase> {};

TEST_P(RayTriangleHits, BothFormsAgree) {
  const TriangleCase& c = GetParam();
  float u = -1, v = -1;
  EXPECT_EQ(RayTriangleHit(c.origin, c.direction, c.c0, c.c1, c.c2, u, v), c.hit);
  if (c.hit) {
    EXPECT_NEAR(u, c.u, 1e-6f);
    EXPECT_NEAR(v, c.v, 1e-6f);
  }
  float eu = -1, ev = -1;
  // This form takes a corner and the two edges leaving it, so the edges must be built from c0 in
  // the same order to give the same u.
  EXPECT_EQ(RayTriangleHitEdges(c.origin, c.direction, c.c0, c.c1 - c.c0, c.c2 - c.c0, eu, ev),
            c.hit);
  if (c.hit) {
    EXPECT_NEAR(eu, c.u, 1e-6f);
  }
}

const Vector3 kA(0, 0, 0), kB(1, 0, 0), kC(0, 1, 0);

// With these corners u is the hit's x and v its y. OnEdge has u + v = 1 and still counts, while
// Outside reaches 1.5. FromBelow shows that the triangle is hit from either side. ZeroArea has
// three corners on one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayTriangleHits,
    ::testing::Values(
        TriangleCase{"Inside", {0.25f, 0.25f, 1}, {0, 0, -1}, kA, kB, kC, true, 0.25f, 0.25f},
        TriangleCase{"FromBelow", {0.5f, 0.25f, -1}, {0, 0, 1}, kA, kB, kC, true, 0.5f, 0.25f},
        TriangleCase{"OnEdge", {0.5f, 0.5f, 1}, {0, 0, -1}, kA, kB, kC, true, 0.5f, 0.5f},
        TriangleCase{"AtCorner", {0, 0, 1}, {0, 0, -1}, kA, kB, kC, true, 0, 0},
        TriangleCase{"Outside", {0.75f, 0.75f, 1}, {0, 0, -1}, kA, kB, kC, false, 0, 0},
        TriangleCase{"Parallel", {0.25f, 0.25f, 1}, {1, 0, 0}, kA, kB, kC, false, 0, 0},
        TriangleCase{"ZeroLengthRay", {0.25f, 0.25f, 1}, {0, 0, 0}, kA, kB, kC, false, 0, 0},
        TriangleCase{"ZeroArea", {0.5f, 0, 1}, {0, 0, -1}, kA, kB, {2, 0, 0}, false, 0, 0}),
    [](const auto& info) { return info.param.name; });

// The radius is passed squared. From (3, 0, 0) the nearest box point is (1, 0, 0), at squared
// distance 4, so 4.0 touches and 3.9 misses. From (2, 2, 0) the limit is 1 + 1 = 2.
TEST(SphereTests, SphereAgainstBox) {
  const struct {
    Vector3 centre;
    float squaredRadius;
    bool overlap;
  } cases[] = {{{0, 0, 0}, 0.01f, true}, {{3, 0, 0}, 4.0f, true},  {{3, 0, 0}, 3.9f, false},
               {{2, 2, 0}, 2.0f, true},  {{2, 2, 0}, 1.9f, false}, {{5, 5, 5}, 0.0f, false},
               {{1, 1, 1}, 0.0f, true}};
  for (const auto& c : cases)
    EXPECT_EQ(SphereBoxOverlap(c.centre, c.squaredRadius, kBoxMin, kBoxMax), c.overlap)
        << c.centre.x << "," << c.centre.y << " r2 " << c.squaredRadius;
}

TEST(SphereTests, RayAgainstSphere) {
  float t = 0;
  EXPECT_TRUE(RaySphereHit({-5, 0, 0}, {1, 0, 0}, {0, 0, 0}, 2.0f, &t));
  EXPECT_NEAR(t, 3.0f, 1e-6f);
  EXPECT_TRUE(RaySphereHit({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 2.0f, &t));  // from inside
  // From inside, the nearer crossing is reported although it lies behind the origin. A true result
  // can therefore come with a negative t, and callers that want hits ahead have to check the sign.
  EXPECT_NEAR(t, -2.0f, 1e-6f);
  EXPECT_TRUE(RaySphereHit({-5, 2, 0}, {1, 0, 0}, {0, 0, 0}, 2.0f, nullptr));  // touching
  EXPECT_FALSE(RaySphereHit({-5, 2.1f, 0}, {1, 0, 0}, {0, 0, 0}, 2.0f, &t));
  EXPECT_FALSE(RaySphereHit({-5, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2.0f, &t));  // zero-length
  EXPECT_TRUE(RayUnitSphereHit({0, -3, 0}, {0, 1, 0}, &t));
  EXPECT_NEAR(t, 2.0f, 1e-6f);
}

TEST(ConeTests, SphereAgainstCone) {
  const Vector3 apex(0, 0, 0), axis(0, 0, 1);
  const float halfAngle = std::numbers::pi_v<float> / 4;
  const struct {
    const char* name;
    Vector3 centre;
    float radius;
    bool overlap;
  } cases[] = {{"OnAxis", {0, 0, 5}, 0.5f, true},
               {"OutsideTheSide", {5, 0, 1}, 1.0f, false},
               {"TouchingTheSide", {3, 0, 1}, 1.5f, true},
               {"BehindApexCoveringIt", {0, 0, -0.5f}, 1.0f, true},
               {"BehindApexNotCoveringIt", {0, 0, -2}, 1.0f, false},
               {"BehindAndAside", {-2, 0, -2}, 1.0f, false}};
  for (const auto& c : cases)
    EXPECT_EQ(SphereConeOverlap(c.centre, c.radius, apex, axis, halfAngle), c.overlap) << c.name;
  // A zero half angle refuses even a sphere centred on the axis.
  EXPECT_FALSE(SphereConeOverlap({0, 0, 5}, 1.0f, apex, axis, 0.0f));  // no opening
}

TEST(ConeTests, PointInsideAnInsetCone) {
  const Vector3 apex(0, 0, 0), axis(0, 0, 1);
  const float halfAngle = std::numbers::pi_v<float> / 4;
  // The inset is the distance the point must keep from the side: this one is 5 * 0.707 = 3.54
  // away, well over 1.
  EXPECT_TRUE(PointInConeInset({0, 0, 5}, 1.0f, apex, axis, halfAngle));
  EXPECT_TRUE(PointInConeInset({2, 0, 4}, 0.0f, apex, axis, halfAngle));
  EXPECT_TRUE(PointInConeInset({2, 0, 4}, 1.4f, apex, axis, halfAngle));  // 1.41 from the side
  EXPECT_FALSE(PointInConeInset({2, 0, 4}, 1.5f, apex, axis, halfAngle));
  EXPECT_FALSE(PointInConeInset({0, 0, -1}, 0.0f, apex, axis, halfAngle));
  EXPECT_FALSE(PointInConeInset({0, 0, 5}, 0.0f, apex, axis, 0.0f));
}

TEST(BoxAgainstRotatedBox, SeparatingAxes) {
  const Vector3 identity[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The last two arguments are the rotated box's corners in its own frame; under the identity they
  // are also world coordinates.
  EXPECT_TRUE(IntersectObbAabb(kBoxMin, kBoxMax, identity, {0.5f, 0.5f, 0.5f}, {3, 3, 3}));
  EXPECT_FALSE(IntersectObbAabb(kBoxMin, kBoxMax, identity, {1.5f, 0, 0}, {3, 1, 1}));
  EXPECT_TRUE(IntersectObbAabb(kBoxMin, kBoxMax, identity, {1, 0, 0}, {3, 1, 1}));  // touching
  // A unit cube turned 45 degrees about Z, centred at x = 2.3: its corner
  // reaches to 2.3 - 0.707 = 1.59, clear of the box; at x = 1.6 it reaches in.
  const float c = std::sqrt(0.5f);
  const Vector3 turned[3] = {{c, -c, 0}, {c, c, 0}, {0, 0, 1}};
  const auto boxAt = [&](float x, Vector3& low, Vector3& high) {
    // The centre in the turned box's own frame: the transpose maps it.
    const Vector3 centre(turned[0].x * x, turned[1].x * x, 0);
    low = centre - Vector3(0.5f, 0.5f, 0.5f);
    high = centre + Vector3(0.5f, 0.5f, 0.5f);
  };
  Vector3 low, high;
  boxAt(2.3f, low, high);
  EXPECT_FALSE(IntersectObbAabb(kBoxMin, kBoxMax, turned, low, high));
  // The corner now reaches 1.6 - 0.707 = 0.89, which is past the face at 1.
  boxAt(1.6f, low, high);
  EXPECT_TRUE(IntersectObbAabb(kBoxMin, kBoxMax, turned, low, high));
}

TEST(TangentFrames, FromCornersAndTextureCoordinates) {
  TangentFrame frame;
  ASSERT_TRUE(ComputeTriangleTangentFrame(frame, nullptr, {0, 0, 0}, 0, 0, {2, 0, 0}, 1, 0,
                                          {0, 2, 0}, 0, 1));
  // The normal has unit length, but the tangents keep their scale: one unit of u spans 2 units of
  // position, hence (2, 0, 0).
  EXPECT_EQ(frame.normal, Vector3(0, 0, 1));
  EXPECT_EQ(frame.tangent, Vector3(2, 0, 0));
  EXPECT_EQ(frame.bitangent, Vector3(0, 2, 0));
  // Degenerate texture coordinates: the edges unscaled.
  const Vector3 given(1, 0, 0);
  ASSERT_TRUE(ComputeTriangleTangentFrame(frame, &given, {0, 0, 0}, 0.5f, 0.5f, {2, 0, 0}, 0.5f,
                                          0.5f, {0, 2, 0}, 0.5f, 0.5f));
  // A supplied normal is returned as it is, although these corners alone would give (0, 0, 1).
  EXPECT_EQ(frame.normal, given);
  // All texture differences are 0, so both tangents vanish while the call still returns true. Code
  // that normalises them has to expect zero length.
  EXPECT_EQ(frame.tangent, Vector3(0, 0, 0));
  EXPECT_EQ(frame.bitangent, Vector3(0, 0, 0));
}

const CameraFrame kCamera{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 10}};

TEST(PlaneSets, OrthographicCameraContainsItsBox) {
  PlaneSet set;
  // The camera stands at z = 10 looking along +Z, so width 4, height 2 and depth 100 bound x to 2
  // either way, y to 1 either way and z to 10 through 110.
  set.FromOrthoCamera(63, kCamera, 4, 2, 100);
  ASSERT_EQ(set.Count(), 6u);
  EXPECT_TRUE(set.Contains({0, 0, 50}));
  EXPECT_TRUE(set.Contains({1.9f, -0.9f, 109}));
  for (const Vector3& outside :
       {Vector3(0, 0, 9), Vector3(0, 0, 111), Vector3(2.1f, 0, 50), Vector3(-2.1f, 0, 50),
        Vector3(0, 1.1f, 50), Vector3(0, -1.1f, 50)})
    EXPECT_FALSE(set.Contains(outside)) << outside.x << "," << outside.y << "," << outside.z;
  // Filling the set again replaces its planes, so the count is 2 and not 8. Without side planes, x
  // = 1000 is inside.
  set.FromOrthoCamera(kPlaneSetNear | kPlaneSetFar, kCamera, 4, 2, 100);
  EXPECT_EQ(set.Count(), 2u);
  EXPECT_TRUE(set.Contains({1000, 0, 50}));
}

TEST(PlaneSets, PerspectiveCameraContainsItsFrustum) {
  PlaneSet set;
  const float fov = std::numbers::pi_v<float> / 2;  // the view widens by 1 per unit of depth
  set.FromPerspectiveCamera(63, kCamera, 2.0f, fov, 100);
  ASSERT_EQ(set.Count(), 6u);
  // At z = 20 the depth is 10, so the half height is 10 and, with aspect 2, the half width is 20.
  // That admits (19, 9) and refuses y = 11 and x = 21.
  EXPECT_TRUE(set.Contains({0, 0, 20}));
  EXPECT_TRUE(set.Contains({19, 9, 20}));
  EXPECT_FALSE(set.Contains({0, 11, 20}));
  EXPECT_FALSE(set.Contains({21, 0, 20}));
  EXPECT_FALSE(set.Contains({0, 0, 5}));
}

TEST(PlaneSets, ExtrusionMovesOnlyPlanesFacingTheDirection) {
  PlaneSet set;
  set.FromOrthoCamera(63, kCamera, 4, 2, 100);
  // One amount is written per plane, so the array is sized for the largest set.
  float amounts[PlaneSet::kMaxPlanes];
  // Perpendicular to every normal of the near and far planes.
  PlaneSet nearFar;
  nearFar.FromOrthoCamera(kPlaneSetNear | kPlaneSetFar, kCamera, 4, 2, 100);
  EXPECT_EQ(nearFar.Extrude({1, 0, 0}, 5, amounts), 0u);
  EXPECT_EQ(amounts[0], 0.0f);
  // Along the view: only the near plane faces it and moves back by 5.
  EXPECT_EQ(set.Extrude({0, 0, 1}, 5, amounts), 1u);
  EXPECT_EQ(amounts[0], 5.0f);
  EXPECT_EQ(amounts[1], 0.0f);
  // The near plane went from z = 10 to z = 5, so 6 is now inside and 4 is still outside.
  EXPECT_TRUE(set.Contains({0, 0, 6}));
  EXPECT_FALSE(set.Contains({0, 0, 4}));
}

TEST(PlaneSets, AddStopsAtTheMaskWidth) {
  PlaneSet set;
  // Identical planes are not merged, so repeating one plane is enough to fill the set.
  for (uint32_t i = 0; i < PlaneSet::kMaxPlanes; ++i) ASSERT_TRUE(set.Add({{0, 0, 1}, 0}));
  EXPECT_FALSE(set.Add({{0, 0, 1}, 0}));
}

}  // namespace
}  // namespace zrn
