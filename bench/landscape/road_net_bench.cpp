// "isOnRoad" at 100,000 random points of a 16 by 16 cell island of 50 m
// cells with a road piece in every second cell (a grid of roads as a
// sample-sized island carries), beside a brute-force scan of the same
// pieces' bounding circles that asks each piece whose circle holds the
// point. The network's grid lets a point ask only the 3 x 3 cells around
// it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/math/matrix4.h"
#include "landscape/road_net.h"
#include "tools/model_builder/model_builder.h"

namespace road_net_bench {
namespace {

constexpr int kCells = 16;
constexpr float kCellSize = 50;
constexpr int kPoints = 100000;

constexpr const char* kPieceModel = R"({"levels": [
  {"resolution": 1.0, "quads": [{"corners": [[-3, 0, -10], [-3, 0, 10], [3, 0, 10], [3, 0, -10]]}]},
  {"resolution": "roadway", "quads": [{"corners": [[-3, 0, -10], [-3, 0, 10], [3, 0, 10], [3, 0, -10]]}]},
  {"resolution": "geometry", "properties": {"class": "road"}}]})";

class FlatGround final : public RoadTerrain {
 public:
  float Height(float, float) const override { return 0; }
};

struct RoadIsland {
  RoadIsland() : net(kCells) {
    SetLogsSilenced(true);
    std::string error;
    model = model_builder::BuildModel(kPieceModel, "bench\\road.p3d", error);
    int64_t id = 1;
    for (int x = 0; x < kCells; ++x) {
      for (int z = 0; z < kCells; ++z) {
        if ((x + z) % 2 != 0) continue;
        RoadPart part;
        part.objectId = id++;
        part.model = model;
        part.transform = kIdentityMatrix4;
        part.transform.position = Vector3((static_cast<float>(x) + 0.5f) * kCellSize, 0,
                                          (static_cast<float>(z) + 0.5f) * kCellSize);
        part.points = {part.transform.position + Vector3(0, 0, -10), part.transform.position + Vector3(0, 0, 10)};
        net.Add(x, z, part);
      }
    }
    net.Connect(true, ground);
    net.ForEachPart([this](int, int, RoadPart& part) { parts.push_back(&part); });
    uint32_t state = 4711u;
    const auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (int i = 0; i < kPoints; ++i) points.push_back(Vector3(next() * kCells * kCellSize, 0.1f, next() * kCells * kCellSize));
  }

  Ref<LODShape> model;
  RoadNet net;
  FlatGround ground;
  std::vector<const RoadPart*> parts;
  std::vector<Vector3> points;
};

const RoadIsland& Island() {
  static const RoadIsland island;
  return island;
}

void BM_RoadNetIsOnRoad(benchmark::State& state) {
  const RoadIsland& island = Island();
  for (auto _ : state) {
    int found = 0;
    for (const Vector3& point : island.points) {
      found += island.net.IsOnRoad(point, 0.01f, 0.5f, kCellSize, island.ground) != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// The peer: every piece's bounding circle, then the piece's own test.
void BM_BruteForceCircleScan(benchmark::State& state) {
  const RoadIsland& island = Island();
  for (auto _ : state) {
    int found = 0;
    for (const Vector3& point : island.points) {
      for (const RoadPart* const part : island.parts) {
        const float reach = 0.01f + part->model->boundingSphere;
        const float dx = point.x - part->transform.position.x;
        const float dz = point.z - part->transform.position.z;
        if (dx * dx + dz * dz > reach * reach) continue;
        if (IsInsideRoad(*part, point, 0.01f, 0.5f, island.ground)) {
          ++found;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_RoadNetIsOnRoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BruteForceCircleScan)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace road_net_bench
