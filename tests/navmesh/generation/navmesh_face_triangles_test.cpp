/*
 * Checks that a face given as a list of corners is appended to an existing vector as a triangle
 * fan, moved into world space and with its turning direction reversed.
 */
#include "navmesh/generation/navmesh_face_triangles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(NavMeshFaceTrianglesTest, AFaceBecomesAFanAgainstItsWindingInWorldSpace) {
  const Vector3 a(0, 0, 0), b(1, 0, 0), c(1, 0, 1), d(0, 0, 1), e(-1, 0, 0.5f);
  Matrix4 toWorld;
  toWorld.SetIdentity();
  toWorld.position = Vector3(10, 2, 20);
  const Vector3 o = toWorld.position;
  struct Case {
    std::vector<Vector3> corners;
    std::vector<Vector3> triangles;
  };
  // With n corners there are n - 2 triangles around corner 0: five give 0-2-1, 0-3-2 and 0-4-3,
  // two give none.
  const Case cases[] = {
      {{a, b}, {}},
      {{a, b, c}, {a + o, c + o, b + o}},
      {{a, b, c, d}, {a + o, c + o, b + o, a + o, d + o, c + o}},
      {{a, b, c, d, e}, {a + o, c + o, b + o, a + o, d + o, c + o, a + o, e + o, d + o}},
  };
  for (const Case& face : cases) {
    // A point already in the vector must stay in front of the new triangles.
    std::vector<Vector3> out = {Vector3(9, 9, 9)};
    zrn::AppendFaceTriangles(
        toWorld, static_cast<int32_t>(face.corners.size()), [&](int32_t i) { return face.corners[i]; }, out);
    ASSERT_EQ(out.size(), face.triangles.size() + 1) << face.corners.size();
    EXPECT_EQ(out[0], Vector3(9, 9, 9));
    for (size_t i = 0; i < face.triangles.size(); ++i) EXPECT_EQ(out[i + 1], face.triangles[i]) << i;
  }
}

}  // namespace
