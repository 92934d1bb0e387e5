// One 97 by 97 terrain segment level meshed, beside its peer: the same
// grid of positions, normals and eight extra values written into plain
// arrays with two triangles a quad, without sections, skirts, materials or
// the mesh's packed storage. The bytes a meshed segment holds are reported
// beside the segment cache's own estimate, which the free-on-demand
// balance trusts.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "src/base_world/base_world.h"

namespace segment_generation_bench {

// Times Landscape::GenerateSegment on a square of land cells against a hand-written loop that
// fills vertex and triangle arrays. Both benchmarks take their heights from one landscape, which
// Terrain() builds on its first call and keeps until the program exits. Each fetches it before its
// timed loop, so filling in the heights is not measured. The segment benchmark also adds up the
// memory of its last result and reports it as counters.
constexpr int kLandCells = 12;
// The landscape has 128 heights across 16 cells, so 8 steps a cell, and the closing edge adds one
// point: 12 * 8 + 1 = 97.
constexpr int kSide = kLandCells * 8 + 1;

struct BenchTerrain {
  BenchTerrain() {
    SetLogsSilenced(true);
    landscape = CreateLandscape(nullptr, nullptr);
    landscape->SetDimensions(16, 16, 128, 128, 50.0f);
    for (int z = 0; z < 128; ++z) {
      for (int x = 0; x < 128; ++x) {
        landscape->GetScenery().SetHeight(x, z, 10.0f * std::sin(0.1f * static_cast<float>(x)) +
                                                    5.0f * std::cos(0.07f * static_cast<float>(z)));
      }
    }
    landscape->ConfigureSegmentCache(true);
  }
  // The destructor body runs before the members are destroyed, so the landscape still exists when
  // ForgetWorld gets its pointer.
  ~BenchTerrain() { zrn::ForgetWorld(landscape.get()); }
  LandscapeHandle landscape;
};

BenchTerrain& Terrain() {
  static BenchTerrain terrain;
  return terrain;
}

size_t HeldBytes(const LandSegment& segment) {
  double bytes = sizeof(LandSegment);
  for (const SegmentLevel& level : segment._levels) bytes += level.mesh->MemoryUsed(true) + level.roadMesh->MemoryUsed(true);
  return static_cast<size_t>(bytes);
}

void BM_GenerateSegment97(benchmark::State& state) {
  Landscape& landscape = *Terrain().landscape;
  const GridRect rect{0, 0, kLandCells, kLandCells};
  size_t held = 0;
  for (auto _ : state) {
    const Ref<LandSegment> segment = landscape.GenerateSegment(rect, nullptr, 0);
    benchmark::DoNotOptimize(segment.Get());
    // Overwritten on every pass, so the counters describe the last segment; the sum itself runs
    // inside the timed loop.
    held = HeldBytes(*segment);
  }
  // 40 * (144 + 262) = 16240 bytes for this rect; held_per_estimate above 1 means the segment
  // holds more than that.
  const double estimate = 40.0 * (kLandCells * kLandCells + 262);
  state.counters["held_bytes"] = static_cast<double>(held);
  state.counters["estimate_bytes"] = estimate;
  state.counters["held_per_estimate"] = static_cast<double>(held) / estimate;
}
BENCHMARK(BM_GenerateSegment97)->Unit(benchmark::kMicrosecond);

struct PlainVertex {
  float position[3];
  float normal[3];
  float extras[8];
};

void BM_PlainGrid97(benchmark::State& state) {
  const Scenery& scenery = Terrain().landscape->GetScenery();
  for (auto _ : state) {
    std::vector<PlainVertex> vertices(static_cast<size_t>(kSide * kSide));
    std::vector<std::array<uint16_t, 3>> triangles;
    triangles.reserve(static_cast<size_t>(2 * (kSide - 1) * (kSide - 1)));
    for (int z = 0; z < kSide; ++z) {
      for (int x = 0; x < kSide; ++x) {
        PlainVertex& v = vertices[static_cast<size_t>(z * kSide + x)];
        const float h = scenery.GridSample(x, z);
        // A 50 m cell over 8 steps gives points 6.25 m apart.
        v.position[0] = static_cast<float>(x) * 6.25f;
        v.position[1] = h;
        v.position[2] = static_cast<float>(z) * 6.25f;
        // At x = 0 this asks for column -1, and at z = 0 the next line asks for row -1, so
        // GridSample has to accept indexes outside the grid.
        const float nx = scenery.GridSample(x + 1, z) - scenery.GridSample(x - 1, z);
        const float nz = scenery.GridSample(x, z + 1) - scenery.GridSample(x, z - 1);
        const float length = std::sqrt(nx * nx + 6.25f * 6.25f + nz * nz);
        v.normal[0] = nx / length;
        v.normal[1] = -6.25f / length;
        v.normal[2] = nz / length;
        for (float& extra : v.extras) extra = h;
        // The last column and row start no quad, which leaves 96 * 96 quads and the 18432
        // triangles reserved above.
        if (x + 1 < kSide && z + 1 < kSide) {
          // 97 * 97 = 9409 points fit 16-bit indexes; at 32 land cells the side would be 257 and
          // its 66049 points would not.
          const auto a = static_cast<uint16_t>(z * kSide + x);
          // The two triangles share the diagonal from a + 1 to a + kSide: the first quad gives (1,
          // 0, 97) and (1, 97, 98).
          triangles.push_back({static_cast<uint16_t>(a + 1), a, static_cast<uint16_t>(a + kSide)});
          triangles.push_back({static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + kSide),
                               static_cast<uint16_t>(a + kSide + 1)});
        }
      }
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(triangles.data());
  }
}
BENCHMARK(BM_PlainGrid97)->Unit(benchmark::kMicrosecond);

}  // namespace segment_generation_bench
