// The spawn-area generator on a fake heightfield (a bilinear grid of 6.25 m
// cells, as the sample terrain's) beside a bare loop that computes the
// terrain heights of the same 4,096 points, and the choice of a new
// character's point with 200 objects around its area.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/random/random_generator.h"
#include "persistence/player_spawn_choice.h"
#include "persistence/player_spawn_generator.h"

namespace {

// 128 by 128 points 6.25 m apart, with hills, never below the sea.
class GridTerrain final : public IPlayerSpawnWorld {
 public:
  static constexpr int kPoints = 128;
  static constexpr float kCell = 6.25f;

  GridTerrain() : heights_(kPoints * kPoints) {
    for (int z = 0; z < kPoints; ++z) {
      for (int x = 0; x < kPoints; ++x) {
        heights_[static_cast<size_t>(z * kPoints + x)] =
            20.0f + 3.0f * std::sin(static_cast<float>(x) * 0.21f) * std::cos(static_cast<float>(z) * 0.17f);
      }
    }
  }
  float SurfaceY(float x, float z) const override {
    const float gx = std::fmin(std::fmax(x / kCell, 0.0f), kPoints - 1.001f);
    const float gz = std::fmin(std::fmax(z / kCell, 0.0f), kPoints - 1.001f);
    const int ix = static_cast<int>(gx);
    const int iz = static_cast<int>(gz);
    const float fx = gx - static_cast<float>(ix);
    const float fz = gz - static_cast<float>(iz);
    const float* row = &heights_[static_cast<size_t>(iz * kPoints + ix)];
    const float near = row[0] + (row[1] - row[0]) * fx;
    const float far = row[kPoints] + (row[kPoints + 1] - row[kPoints]) * fx;
    return near + (far - near) * fz;
  }
  float SeaLevel() const override { return 0.0f; }
  void CollectInBox(float minX, float minZ, float maxX, float maxZ, NearObj& found) const override {
    for (const Vector3& p : objects) {
      if (p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ) Add(p, found);
    }
  }
  void CollectInSphere(const Vector3& centre, float radius, NearObj& found) const override {
    for (const Vector3& p : objects) {
      if ((p - centre).SquaredSize() <= radius * radius) Add(p, found);
    }
  }

  std::vector<Vector3> objects;

 private:
  static void Add(const Vector3& p, NearObj& found) {
    // Every third an infected, then players and structures.
    const auto kind = static_cast<SpawnObjectKind>(1 + static_cast<int>(p.y) % 3);
    const Vector3 half{0.5f, 1.0f, 0.5f};
    found.Add(kind, p, p - half, p + half);
  }
  std::vector<float> heights_;
};

// Step 0.015 over 30 m gives 67 by 67 samples, cut at 4,096.
SpawnGeneratorParams DenseParams() {
  SpawnGeneratorParams params;
  params.gridDensity = 0.015f;
  return params;
}
const GroundQuad kArea = GroundRectangle(300.0f, 300.0f, 30.0f, 30.0f);

void BM_GenerateSpawnArea4096(benchmark::State& state) {
  const GridTerrain terrain;
  const SpawnGeneratorParams params = DenseParams();
  size_t points = 0;
  for (auto _ : state) {
    PlayerSpawnArea area;
    GeneratePlayerSpawnArea(params, kArea, area, terrain);
    points = area.points.size();
    benchmark::DoNotOptimize(area.points.data());
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_GenerateSpawnArea4096)->Unit(benchmark::kMicrosecond);

// The peer: the terrain height at each of the same points.
void BM_TerrainHeightsOfTheSamePoints(benchmark::State& state) {
  const GridTerrain terrain;
  std::vector<GroundCorner> samples;
  SampleQuadGrid(kArea, DenseParams().gridDensity, kMaxSpawnAreaPoints, samples);
  std::vector<float> heights(samples.size());
  for (auto _ : state) {
    for (size_t i = 0; i < samples.size(); ++i) heights[i] = terrain.SurfaceY(samples[i].x, samples[i].z);
    benchmark::DoNotOptimize(heights.data());
  }
  state.counters["points"] = static_cast<double>(samples.size());
}
BENCHMARK(BM_TerrainHeightsOfTheSamePoints)->Unit(benchmark::kMicrosecond);

// A login's choice: one default area (36 points) with 200 objects within
// the infected distance of its centre.
void BM_ChoosePlayerSpawnPoint200Objects(benchmark::State& state) {
  GridTerrain terrain;
  RandomGenerator placement(5, 0);
  for (int i = 0; i < 200; ++i) {
    terrain.objects.push_back(Vector3{315.0f + placement.RandomCentered(0.0f, 45.0f),
                                      static_cast<float>(i % 3),
                                      315.0f + placement.RandomCentered(0.0f, 45.0f)});
  }
  RandomGenerator random(9, 0);
  PlayerSpawnPoints points(&terrain, &random, [] { return true; });
  points.MissionSet().areas.emplace_back();
  GeneratePlayerSpawnArea(SpawnGeneratorParams{}, kArea, points.MissionSet().areas.back(), terrain);
  for (auto _ : state) {
    Vector3 out;
    benchmark::DoNotOptimize(
        points.ChoosePlayerSpawnPoint("spawnpoints_players.bin", kDefaultPlayerSpawnParams, out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ChoosePlayerSpawnPoint200Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
