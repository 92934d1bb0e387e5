// Rays into a 256 x 256-cell height map: the terrain's own march beside
// Bullet's height-field ray test over the same heights and segments, the
// anchor the projectile rays hold beside plain Bullet; and the surface
// flags of a point on tiles of one layer beside a plain per-cell array read.

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/zrn/resource_name_ref.h"
#include "materials/material.h"
#include "materials/terrain/terrain.h"

namespace {

constexpr int32_t kRaySamples = 257;
constexpr float kRawScale = 0.01f;
constexpr int kRays = 100'000;

std::vector<uint16_t> HillSamples() {
  std::vector<uint16_t> samples;
  samples.reserve(size_t{kRaySamples} * kRaySamples);
  for (int32_t z = 0; z < kRaySamples; ++z) {
    for (int32_t x = 0; x < kRaySamples; ++x) {
      const float wave = 3000.0f * std::sin(0.07f * static_cast<float>(x)) *
                         std::cos(0.045f * static_cast<float>(z));
      samples.push_back(static_cast<uint16_t>(33000.0f + wave));
    }
  }
  return samples;
}

std::unique_ptr<zrn::Terrain> HillTerrain(const std::vector<uint16_t>& samples) {
  zrn::TerrainDesc desc;
  desc.samples = samples;
  desc.samplesX = desc.samplesZ = kRaySamples;
  desc.samplesPerTile = 17;
  desc.cellSize = 1;
  desc.heightScale = kRawScale;
  return zrn::Terrain::Build(std::move(desc));
}

// Segments in cell space (x, z and a raw height) from high above the hills to
// below them, up to 30 cells across, all inside the map.
struct RaySegment {
  float x0, z0, h0, x1, z1, h1;
};

std::vector<RaySegment> Segments() {
  std::mt19937 random(359);
  std::uniform_real_distribution<float> place(20.0f, static_cast<float>(kRaySamples) - 21.0f);
  std::uniform_real_distribution<float> across(-15.0f, 15.0f);
  std::vector<RaySegment> segments;
  segments.reserve(kRays);
  for (int i = 0; i < kRays; ++i) {
    const float x = place(random);
    const float z = place(random);
    segments.push_back({x, z, 40000.0f, x + across(random), z + across(random), 25000.0f});
  }
  return segments;
}

void BM_TerrainRayCast(benchmark::State& state) {
  const std::unique_ptr<zrn::Terrain> terrain = HillTerrain(HillSamples());
  const std::vector<RaySegment> segments = Segments();
  int64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const RaySegment& s : segments) {
      zrn::TerrainHit hit;
      hits += terrain->RayCast(Vector3(s.x0, s.h0, s.z0), Vector3(s.x1, s.h1, s.z1), s.x1 - s.x0,
                               s.z1 - s.z0, hit, false)
                  ? 1
                  : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_TerrainRayCast)->Unit(benchmark::kMillisecond);

// The nearest hit of a ray through Bullet's triangles.
class NearestHit final : public btTriangleRaycastCallback {
 public:
  NearestHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
  btScalar reportHit(const btVector3&, btScalar fraction, int, int) override {
    hit = true;
    return fraction;
  }
  bool hit = false;
};

void BM_BulletHeightfieldRayTest(benchmark::State& state) {
  const std::vector<uint16_t> samples = HillSamples();
  std::vector<float> heights(samples.size());
  float lowest = 1e30f;
  float highest = -1e30f;
  for (size_t i = 0; i < samples.size(); ++i) {
    heights[i] = static_cast<float>(samples[i]) * kRawScale;
    lowest = std::min(lowest, heights[i]);
    highest = std::max(highest, heights[i]);
  }
  const btHeightfieldTerrainShape shape(kRaySamples, kRaySamples, heights.data(), lowest, highest,
                                        1, false);
  // Bullet centres the field on its bounding box.
  const float half = static_cast<float>(kRaySamples - 1) / 2.0f;
  const float middle = (lowest + highest) / 2.0f;
  const auto local = [&](float x, float z, float raw) {
    return btVector3(x - half, raw * kRawScale - middle, z - half);
  };
  const std::vector<RaySegment> segments = Segments();
  int64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const RaySegment& s : segments) {
      const btVector3 from = local(s.x0, s.z0, s.h0);
      const btVector3 to = local(s.x1, s.z1, s.h1);
      NearestHit callback(from, to);
      shape.performRaycast(&callback, from, to);
      hits += callback.hit ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_BulletHeightfieldRayTest)->Unit(benchmark::kMillisecond);

// Points spread over the map, the same for both readers.
std::vector<std::pair<float, float>> FlagPoints() {
  std::mt19937 random(3590);
  std::uniform_real_distribution<float> place(0.0f, static_cast<float>(kRaySamples) - 1.01f);
  std::vector<std::pair<float, float>> points(kRays);
  for (auto& point : points) point = {place(random), place(random)};
  return points;
}

// Every tile of one layer, the common case; the terrain holds its own
// reference to the material.
void CoverWithOneLayer(zrn::Terrain& terrain) {
  auto* const ground = new zrn::Material(nullptr, zrn::ResourceName::FromName("bench/ground"));
  ground->SetSurfaceFlags(2u << 24 | 0x31);
  for (int32_t tz = 0; tz < terrain.TilesZ(); ++tz)
    for (int32_t tx = 0; tx < terrain.TilesX(); ++tx)
      terrain.TileAt(tx, tz)->SetLayerMaterial(0, ground);
  ground->Release();
}

void BM_TerrainSurfaceFlagsAt(benchmark::State& state) {
  const std::unique_ptr<zrn::Terrain> terrain = HillTerrain(HillSamples());
  CoverWithOneLayer(*terrain);
  const auto points = FlagPoints();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const auto& [x, z] : points) sum += terrain->SurfaceFlagsAt(x, z);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TerrainSurfaceFlagsAt)->Unit(benchmark::kMicrosecond);

void BM_PlainCellFlagsRead(benchmark::State& state) {
  const int32_t cells = kRaySamples - 1;
  std::vector<uint32_t> flags(size_t{static_cast<uint32_t>(cells)} * static_cast<uint32_t>(cells));
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = static_cast<uint32_t>(i * 2654435761u);
  const auto points = FlagPoints();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const auto& [x, z] : points) {
      const auto cx = static_cast<int32_t>(x);
      const auto cz = static_cast<int32_t>(z);
      sum += flags[static_cast<size_t>(cz) * static_cast<size_t>(cells) + static_cast<size_t>(cx)];
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainCellFlagsRead)->Unit(benchmark::kMicrosecond);

}  // namespace
