// Clip tests of the render camera: Camera::ClipFlags over 100,000 spheres
// and Camera::ClipFlagsOrientedBox over 100,000 placed boxes, beside their
// peer: a plain loop of the same six plane tests on a std::array of planes.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/camera.h"
#include "engine/null_engine/engine_dummy.h"

namespace {

// Four benchmarks run over scenes built from fixed seeds, so a camera method and its plain peer
// see the same camera and the same objects. The helpers build everything before the timed loop
// starts, and PlanesOf hands the peers plain copies of the camera's planes. Every loop folds the
// bit masks it gets into one sum and passes that to DoNotOptimize, which keeps the tests from
// being optimised away. Items are objects rather than plane tests, so one pass counts 100,000.
constexpr int kObjects = 100'000;

struct Sphere {
  Vector3 centre;
  float radius = 0.0f;
};

// A camera at the origin looking along +z over 1 km, 90 degrees wide.
Camera BenchCamera() {
  Camera camera;
  camera.SetDirectionAndUp(Vector3(0.3f, 0.0f, 1.0f).Normalized(), Vector3(0, 1, 0));
  camera.SetPosition(Vector3(10, 2, -5));
  camera.SetPerspective(0.1f, 1000.0f, 1.0f, 0.75f, 500.0f, 800.0f, 0.0f);
  EngineDummy engine;
  // Adjust comes after the direction, position and perspective are set, and the benchmarks read
  // the camera only in the state it leaves.
  camera.Adjust(&engine);
  return camera;
}

std::vector<Sphere> Spheres() {
  std::mt19937 random(341);
  std::uniform_real_distribution<float> place(-1200.0f, 1200.0f);
  std::uniform_real_distribution<float> size(0.1f, 20.0f);
  std::vector<Sphere> spheres(kObjects);
  // Height is scaled by 0.1, so the centres stay within 120 units of y = 0 while x and z reach out
  // to 1200.
  for (Sphere& sphere : spheres)
    sphere = {Vector3(place(random), place(random) * 0.1f, place(random)), size(random)};
  return spheres;
}

std::vector<Matrix4> Placements() {
  std::mt19937 random(342);
  std::uniform_real_distribution<float> place(-1200.0f, 1200.0f);
  std::uniform_real_distribution<float> angle(0.0f, 6.28f);
  std::vector<Matrix4> placements(kObjects);
  for (Matrix4& placed : placements) {
    placed.SetRotationY(angle(random));
    placed.position = Vector3(place(random), 0.0f, place(random));
  }
  return placements;
}

const CameraBox kBox{Vector3(-2, -1, -4), Vector3(2, 1, 4)};

// The order here fixes the bit numbers in the plain loops: near is bit 0, far 1, left 2, right 3,
// top 4 and bottom 5.
std::array<Plane, 6> PlanesOf(const Camera& camera) {
  return {camera.NearPlane(),  camera.FarPlane(), camera.LeftPlane(),
          camera.RightPlane(), camera.TopPlane(), camera.BottomPlane()};
}

void BM_CameraClipFlags(benchmark::State& state) {
  const Camera camera = BenchCamera();
  const std::vector<Sphere> spheres = Spheres();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const Sphere& sphere : spheres) {
      uint32_t crossing = 0;
      sum += camera.ClipFlags(sphere.centre, sphere.radius, &crossing) + crossing;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CameraClipFlags);

void BM_PlainSpherePlanes(benchmark::State& state) {
  const std::array<Plane, 6> planes = PlanesOf(BenchCamera());
  const std::vector<Sphere> spheres = Spheres();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const Sphere& sphere : spheres) {
      uint32_t outside = 0;
      uint32_t crossing = 0;
      for (size_t i = 0; i < planes.size(); ++i) {
        // Positive distances lie on the inner side. With radius 5, a distance of -7 sets both the
        // outside and the crossing bit, 3 sets crossing alone, and 8 sets neither.
        const float d = planes[i].Distance(sphere.centre);
        if (d <= -sphere.radius) outside |= 1u << i;
        if (d <= sphere.radius) crossing |= 1u << i;
      }
      sum += outside + crossing;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainSpherePlanes);

void BM_CameraClipFlagsOrientedBox(benchmark::State& state) {
  const Camera camera = BenchCamera();
  const std::vector<Matrix4> placements = Placements();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const Matrix4& placed : placements) {
      uint32_t mask = camera_clip::kAll;
      sum += camera.ClipFlagsOrientedBox(placed, kBox, mask) + mask;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CameraClipFlagsOrientedBox);

void BM_PlainBoxPlanes(benchmark::State& state) {
  const std::array<Plane, 6> planes = PlanesOf(BenchCamera());
  const std::vector<Matrix4> placements = Placements();
  // All placements share kBox, so this is worked out once: the centre is (0, 0, 0) and the half
  // extents are (2, 1, 4).
  const Vector3 localCentre = (kBox.min + kBox.max) * 0.5f;
  const Vector3 half = (kBox.max - kBox.min) * 0.5f;
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const Matrix4& placed : placements) {
      const Vector3 centre = placed.TransformPoint(localCentre);
      uint32_t outside = 0;
      uint32_t mask = camera_clip::kAll;
      for (size_t i = 0; i < planes.size(); ++i) {
        const Vector3& n = planes[i].normal;
        // The box's reach along the plane normal is the sum of its half extents projected on it.
        // For a normal along x, an unturned box reaches 2; turned 45 degrees about y it reaches
        // 0.707 * 2 + 0.707 * 4, about 4.24.
        const float r = std::abs(n.Dot(placed.orientation.Column(0))) * half.x +
                        std::abs(n.Dot(placed.orientation.Column(1))) * half.y +
                        std::abs(n.Dot(placed.orientation.Column(2))) * half.z;
        const float d = planes[i].Distance(centre);
        if (d <= -r) outside |= 1u << i;
        // The mask starts full and loses the bit of each plane the box lies wholly inside of, so
        // the bits left are planes that cut or exclude it.
        if (d >= r) mask &= ~(1u << i);
      }
      sum += outside + mask;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainBoxPlanes);

}  // namespace
