// The terrain height under random positions beside a plain bilinear read
// of the same heights, and terrain rays beside Bullet's heightfield ray
// test on the same heights. The rays report the largest distance between
// the two hit points as a counter.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "landscape/landscape.h"
#include "src/base_world/base_world.h"

namespace {

// Measures height lookups and ray hits on a landscape whose heights come from a formula, each
// beside a peer working on the same numbers. BenchTerrain writes every height both into the
// landscape and into a plain array; the bilinear peer and Bullet's shape read that array.
// Terrain() keeps two such terrains for the whole run, and the ray benchmarks use the smaller.
// Positions and rays come from fixed seeds, so a benchmark and its peer get the same input.
constexpr float kCell = 10.0f;

// The two waves add up to heights between -65 and 65.
float HeightAt(int x, int z) { return std::sin(static_cast<float>(x) * 0.05f) * 40.0f + std::cos(static_cast<float>(z) * 0.037f) * 25.0f; }

struct BenchTerrain {
  explicit BenchTerrain(int side) : side(side), landscape(CreateLandscape(nullptr, nullptr)) {
    landscape->SetDimensions(side, side, side, side, kCell);
    // Row after row of z, so the point (x, z) is at z * side + x; Bilinear and Bullet's shape both
    // depend on this layout.
    heights.resize(static_cast<size_t>(side) * side);
    for (int z = 0; z < side; ++z) {
      for (int x = 0; x < side; ++x) {
        heights[static_cast<size_t>(z) * side + x] = HeightAt(x, z);
        landscape->GetScenery().SetHeight(x, z, HeightAt(x, z));
      }
    }
    // Called once all heights are in place; BulletTerrain later reads the scenery's _minHeight and
    // _maxHeight.
    landscape->InitHeightRange(false);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(0.0f, static_cast<float>(side - 1) * kCell);
    // The timed loops wrap their counter with & 4095, so this count and that mask must change
    // together and the count must stay a power of two.
    positions.resize(4096);
    for (auto& p : positions) p = {across(random), across(random)};
  }
  ~BenchTerrain() { zrn::ForgetWorld(landscape.get()); }

  // The plain peer: bilinear between the four points around the position.
  float Bilinear(float x, float z) const {
    const float gx = std::clamp(x * (1.0f / kCell), 0.0f, static_cast<float>(side - 1));
    const float gz = std::clamp(z * (1.0f / kCell), 0.0f, static_cast<float>(side - 1));
    // Stopping at side - 2 keeps x0 + 1 inside the row. On the far edge of the 256 terrain, x =
    // 2550 gives gx = 255, x0 = 254 and fx = 1, which yields the last column's height. A side
    // below 2 would break this.
    const int x0 = std::min(static_cast<int>(gx), side - 2);
    const int z0 = std::min(static_cast<int>(gz), side - 2);
    const float fx = gx - static_cast<float>(x0);
    const float fz = gz - static_cast<float>(z0);
    const float* row0 = &heights[static_cast<size_t>(z0) * side];
    const float* row1 = row0 + side;
    const float a = row0[x0] + (row0[x0 + 1] - row0[x0]) * fx;
    const float b = row1[x0] + (row1[x0 + 1] - row1[x0]) * fx;
    // Blends along x on both rows first, then between the rows along z: x = 25 gives gx = 2.5, so
    // a lies halfway between columns 2 and 3 of row z0.
    return a + (b - a) * fz;
  }

  int side;
  LandscapeHandle landscape;
  std::vector<float> heights;
  std::vector<std::pair<float, float>> positions;
};

// Both terrains are built on the first call whichever side is asked for, the large one with 4096 *
// 4096 heights. Any side other than 256 returns the large one.
BenchTerrain& Terrain(int side) {
  static BenchTerrain small(256);
  static BenchTerrain large(4096);
  return side == 256 ? small : large;
}

void BM_SurfaceY(benchmark::State& state) {
  const BenchTerrain& terrain = Terrain(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    const auto& p = terrain.positions[i++ & 4095];
    benchmark::DoNotOptimize(terrain.landscape->SurfaceY(p.first, p.second));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SurfaceY)->Arg(256)->Arg(4096);

void BM_PlainBilinear(benchmark::State& state) {
  const BenchTerrain& terrain = Terrain(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    const auto& p = terrain.positions[i++ & 4095];
    benchmark::DoNotOptimize(terrain.Bilinear(p.first, p.second));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainBilinear)->Arg(256)->Arg(4096);

// Bullet's heightfield over the same heights, its cells split along the
// same diagonal, placed so that its points lie on ours.
struct BulletTerrain {
  explicit BulletTerrain(const BenchTerrain& terrain) {
    const Scenery& scenery = terrain.landscape->GetScenery();
    const float lo = scenery._minHeight;
    const float hi = scenery._maxHeight;
    // Bullet keeps the pointer to the heights rather than a copy, so the terrain must outlive this
    // shape and its array must not be resized.
    shape = std::make_unique<btHeightfieldTerrainShape>(terrain.side, terrain.side, terrain.heights.data(), 1.0f, lo,
                                                        hi, 1, PHY_FLOAT, true);
    shape->setLocalScaling(btVector3(kCell, 1.0f, kCell));
    // Bullet centres a heightfield on its own origin, both across and between lo and hi. Moving it
    // by half the extent, 255 * 10 / 2 = 1275 m for side 256, puts its first point at 0, and the
    // middle height restores the true heights.
    const float half = static_cast<float>(terrain.side - 1) * kCell * 0.5f;
    object.setCollisionShape(shape.get());
    object.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(half, (lo + hi) * 0.5f, half)));
  }
  // The distance along the ray to the hit, or -1.
  float Ray(const Vector3& from, const Vector3& to) {
    const btVector3 a(from.x, from.y, from.z);
    const btVector3 b(to.x, to.y, to.z);
    btCollisionWorld::ClosestRayResultCallback result(a, b);
    // Tests this one object directly, with no collision world or broadphase around it.
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), a),
                                    btTransform(btQuaternion::getIdentity(), b), &object, shape.get(),
                                    object.getWorldTransform(), result);
    if (!result.hasHit()) return -1;
    // The hit fraction runs from 0 to 1 along the ray, so 0.25 of a 100 m ray is 25 m. A real hit
    // is never negative, which leaves -1 free to mean a miss.
    return result.m_closestHitFraction * (b - a).length();
  }
  // Declared before the object, which holds a bare pointer to it, so the object is destroyed
  // first.
  std::unique_ptr<btHeightfieldTerrainShape> shape;
  btCollisionObject object;
};

struct BenchRays {
  BenchRays(const BenchTerrain& terrain, float length) {
    std::mt19937 random(11);
    const float side = static_cast<float>(terrain.side - 1) * kCell;
    // Starts stay in the middle of the field, 510 to 2040 m on the 256 terrain: a 100 m ray cannot
    // leave it, a 2000 m ray can.
    std::uniform_real_distribution<float> across(0.2f * side, 0.8f * side);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 256; ++i) {
      const float x = across(random);
      const float z = across(random);
      const Vector3 start(x, terrain.landscape->SurfaceY(x, z) + 5.0f + 30.0f * std::fabs(unit(random)), z);
      // The vertical part is negative before normalizing, so every ray descends, from a start 5 to
      // 35 m above the surface. Unit length lets distances along the ray be compared in metres.
      const Vector3 direction = Vector3(unit(random), -0.02f - 0.2f * std::fabs(unit(random)), unit(random)).Normalized();
      starts.push_back(start);
      directions.push_back(direction);
    }
    this->length = length;
  }
  std::vector<Vector3> starts, directions;
  float length;
};

void BM_IntersectWithGround(benchmark::State& state) {
  const BenchTerrain& terrain = Terrain(256);
  const BenchRays rays(terrain, static_cast<float>(state.range(0)));
  BulletTerrain bullet(terrain);
  float largest = 0;
  // Runs before the timed loop, so the comparison costs no measured time.
  for (size_t i = 0; i < rays.starts.size(); ++i) {
    Vector3 hit;
    const float ours = terrain.landscape->IntersectWithGround(&hit, rays.starts[i], rays.directions[i], rays.length);
    const float theirs = bullet.Ray(rays.starts[i], rays.starts[i] + rays.directions[i] * rays.length);
    // A result beyond the ray's length counts as a miss on our side, a negative one on Bullet's.
    // Only rays that both hit enter the maximum.
    if (ours <= rays.length && theirs >= 0) largest = std::max(largest, std::fabs(ours - theirs));
  }
  size_t i = 0;
  for (auto _ : state) {
    // Wraps over the 256 rays BenchRays makes; the mask must match that count.
    const size_t k = i++ & 255;
    benchmark::DoNotOptimize(terrain.landscape->IntersectWithGround(nullptr, rays.starts[k], rays.directions[k], rays.length));
  }
  state.counters["largest_hit_difference_m"] = largest;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntersectWithGround)->Arg(100)->Arg(2000);

void BM_BulletHeightfieldRay(benchmark::State& state) {
  const BenchTerrain& terrain = Terrain(256);
  const BenchRays rays(terrain, static_cast<float>(state.range(0)));
  BulletTerrain bullet(terrain);
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 255;
    benchmark::DoNotOptimize(bullet.Ray(rays.starts[k], rays.starts[k] + rays.directions[k] * rays.length));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BulletHeightfieldRay)->Arg(100)->Arg(2000);

}  // namespace
