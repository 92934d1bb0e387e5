// The engine's 4x4 products, point transforms and ray/box tests beside
// Eigen on the same data.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <random>
#include <vector>

#include "src/system/engine_math.h"
#include "src/system/geometry_tests.h"

namespace {

// Feeds identical random matrices and rays to the engine's routines and to Eigen, one element per
// iteration in a ring of 1024. MatrixData stores every matrix in both libraries' types, and Rays
// makes one list that both box tests read. The data is made on first use, outside the timed loops,
// and stays unchanged. The multiply and ray tests take fresh inputs each time, while the transform
// tests feed each result into the next call.
constexpr size_t kCount = 1024;
using EigenRowMatrix = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;

struct MatrixData {
  MatrixData() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    for (size_t i = 0; i < kCount; ++i) {
      zrn::Matrix44 m;
      for (float& element : m.m) element = value(random);
      ours.push_back(m);
      // The map reads the 16 floats in row order and the vector stores a copy, so element (r, c)
      // is m.m[4 * r + c] on both sides.
      eigen.push_back(Eigen::Map<const EigenRowMatrix>(m.m));
    }
  }
  std::vector<zrn::Matrix44> ours;
  // Eigen's fixed-size matrices can need stricter alignment than the default allocator gives
  // before C++17.
  std::vector<EigenRowMatrix, Eigen::aligned_allocator<EigenRowMatrix>> eigen;
};

const MatrixData& Matrices() {
  static const MatrixData data;
  return data;
}

void BM_Matrix44Multiply_Engine(benchmark::State& state) {
  const auto& m = Matrices().ours;
  size_t i = 0;
  for (auto _ : state) {
    // Multiplies neighbours in the ring: 0 by 1, and at the end 1023 by 0.
    zrn::Matrix44 product = zrn::Matrix44Multiply(m[i], m[(i + 1) % kCount]);
    benchmark::DoNotOptimize(product);
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_Matrix44Multiply_Engine);

void BM_Matrix44Multiply_Eigen(benchmark::State& state) {
  const auto& m = Matrices().eigen;
  size_t i = 0;
  for (auto _ : state) {
    // The type is spelled out to force the product to be computed; with auto it would remain an
    // unevaluated expression.
    EigenRowMatrix product = m[i] * m[(i + 1) % kCount];
    benchmark::DoNotOptimize(product);
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_Matrix44Multiply_Eigen);

void BM_TransformVector4_Engine(benchmark::State& state) {
  const auto& m = Matrices().ours;
  zrn::Vector4f v{0.5f, -1.0f, 2.0f, 1.0f};
  size_t i = 0;
  for (auto _ : state) {
    // Each call needs the previous result, so calls cannot overlap and their latency is measured.
    v = zrn::TransformVector4(m[i], v);
    v.w = 1.0f;
    benchmark::DoNotOptimize(v);
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_TransformVector4_Engine);

void BM_TransformVector4_Eigen(benchmark::State& state) {
  const auto& m = Matrices().eigen;
  Eigen::RowVector4f v(0.5f, -1.0f, 2.0f, 1.0f);
  size_t i = 0;
  for (auto _ : state) {
    // The vector is a row on the left of the matrix. Eigen evaluates a product into a temporary
    // before assigning it, so v may stand on both sides.
    v = v * m[i];
    v[3] = 1.0f;
    benchmark::DoNotOptimize(v);
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_TransformVector4_Eigen);

struct Ray {
  Vector3 origin;
  Vector3 direction;
};

const std::vector<Ray>& Rays() {
  static const std::vector<Ray> rays = [] {
    std::mt19937 random(11);
    // Origins lie within 4 of the centre on each axis and directions are doubled to reach 8, which
    // mixes origins inside the box, hits and misses.
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    std::vector<Ray> made;
    for (size_t i = 0; i < kCount; ++i)
      made.push_back({{value(random), value(random), value(random)},
                      {value(random) * 2, value(random) * 2, value(random) * 2}});
    return made;
  }();
  return rays;
}

void BM_RayBox_Engine(benchmark::State& state) {
  const Vector3 low(-1, -1, -1), high(1, 1, 1);
  const auto& rays = Rays();
  size_t i = 0;
  for (auto _ : state) {
    float tNear = 0, tFar = 0;
    const bool hit = zrn::RayBoxInterval(low, high, rays[i].origin, rays[i].direction, tNear, tFar);
    benchmark::DoNotOptimize(hit);
    benchmark::DoNotOptimize(tNear);
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_RayBox_Engine);

// The same slab test written with Eigen's array operations.
void BM_RayBox_Eigen(benchmark::State& state) {
  const Eigen::AlignedBox3f box(Eigen::Vector3f(-1, -1, -1), Eigen::Vector3f(1, 1, 1));
  const auto& rays = Rays();
  size_t i = 0;
  for (auto _ : state) {
    const Eigen::Array3f origin(rays[i].origin.x, rays[i].origin.y, rays[i].origin.z);
    const Eigen::Array3f direction(rays[i].direction.x, rays[i].direction.y, rays[i].direction.z);
    // An origin inside the box or on its surface is a hit at distance 0 and skips the slab
    // arithmetic.
    bool hit = box.contains(origin.matrix());
    float tNear = 0.0f;
    if (!hit) {
      const Eigen::Array3f inverse = direction.inverse();
      const Eigen::Array3f t0 = (box.min().array() - origin) * inverse;
      const Eigen::Array3f t1 = (box.max().array() - origin) * inverse;
      // The ray enters at the latest near plane and leaves at the earliest far plane, clamped to 0
      // and 1. From (-3, 0.5, 0.5) along (4, 0.5, 0.5) this gives 0.5 and 1, a hit; with an x
      // direction of 1 it gives 2 and 1, a miss because the ray ends too early.
      tNear = std::max(0.0f, t0.min(t1).maxCoeff());
      const float tFar = std::min(1.0f, t0.max(t1).minCoeff());
      hit = tNear <= tFar;
    }
    benchmark::DoNotOptimize(hit);
    benchmark::DoNotOptimize(tNear);
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_RayBox_Eigen);

}  // namespace
