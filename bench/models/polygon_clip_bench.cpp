// Frustum clipping of 100,000 triangles that cross the near and the left
// planes, beside a plain Sutherland-Hodgman loop over std::vector with the
// same two planes.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "models/clip_vertex_table.h"
#include "models/face_polygon.h"

namespace polygon_clip_bench {

// Builds one fixed set of triangles and times two clippers over it; both sum the corners left
// after clipping, so the work has a result that is used. Corners seeds its generator with a
// constant, so both runs clip the same input. The first run handles a triangle as indices into a
// shared ClipVertexTable, while the second passes whole vectors through ClipPlain, one plane after
// the other.
constexpr int kTriangles = 100000;
const FrustumDepths kDepths{1.0f, 1000.0f};
constexpr uint32_t kPlanes = clip_bits::kNear | clip_bits::kLeft;

std::vector<Vector3> Corners() {
  std::mt19937 random(100000);
  std::uniform_real_distribution<float> spread(-0.5f, 0.5f);
  std::vector<Vector3> corners;
  for (int i = 0; i < kTriangles; ++i) {
    // One corner behind the near plane and left of the view, two inside.
    corners.push_back({-3.0f + spread(random), spread(random), 0.5f + 0.1f * spread(random)});
    corners.push_back({1.0f + spread(random), spread(random), 4.0f + spread(random)});
    corners.push_back({0.5f + spread(random), 1.0f + spread(random), 5.0f + spread(random)});
  }
  return corners;
}

void BM_FacePolygon_ClipFrustum(benchmark::State& state) {
  const std::vector<Vector3> corners = Corners();
  ClipVertexTable table;
  for (auto _ : state) {
    int64_t kept = 0;
    for (int i = 0; i < kTriangles; ++i) {
      // The table is emptied per triangle: the 300,000 corners of a whole pass are more than the
      // uint16_t handed to Add can number.
      table.Clear();
      FacePolygon polygon;
      for (int c = 0; c < 3; ++c)
        polygon.Add(static_cast<uint16_t>(table.AddVertex(corners[3 * i + c], 0, 0, 0)));
      polygon.ClipFrustum(table, kDepths, kPlanes);
      kept += polygon.Count();
    }
    benchmark::DoNotOptimize(kept);
  }
}
BENCHMARK(BM_FacePolygon_ClipFrustum);

struct Plane4 {
  Vector3 normal;
  float distance;
};

std::vector<Vector3> ClipPlain(const std::vector<Vector3>& in, const Plane4& plane) {
  std::vector<Vector3> out;
  if (in.size() < 3) return out;
  Vector3 previous = in.back();
  float previousDistance = plane.normal.Dot(previous) + plane.distance;
  for (const Vector3& current : in) {
    const float distance = plane.normal.Dot(current) + plane.distance;
    // The two ends lie on different sides here, so the divisor cannot be zero. With distances -0.5
    // and 3, t is 1/7 of the way from previous to current. The crossing goes out before current to
    // keep the corners in order.
    if ((distance >= 0.0f) != (previousDistance >= 0.0f)) {
      const float t = previousDistance / (previousDistance - distance);
      out.push_back(previous + (current - previous) * t);
    }
    if (distance >= 0.0f) out.push_back(current);
    previous = current;
    previousDistance = distance;
  }
  if (out.size() < 3) out.clear();
  return out;
}

void BM_FacePolygonPeer_PlainVectorLoop(benchmark::State& state) {
  const std::vector<Vector3> corners = Corners();
  // The second normal is not of unit length, which does no harm because t is a ratio of distances.
  // The near cut leaves four corners, then the left cut replaces the two new ones, so four remain.
  const Plane4 planes[] = {{{0, 0, 1}, -kDepths.nearZ}, {{1, 0, 1}, 0.0f}};
  for (auto _ : state) {
    int64_t kept = 0;
    for (int i = 0; i < kTriangles; ++i) {
      std::vector<Vector3> polygon(corners.begin() + 3 * i, corners.begin() + 3 * i + 3);
      for (const Plane4& plane : planes) polygon = ClipPlain(polygon, plane);
      kept += static_cast<int64_t>(polygon.size());
    }
    benchmark::DoNotOptimize(kept);
  }
}
BENCHMARK(BM_FacePolygonPeer_PlainVectorLoop);

}  // namespace polygon_clip_bench
