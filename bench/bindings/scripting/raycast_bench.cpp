// "Raycast" of 1,000 rays through the native beside the same terrain and
// object queries made on the landscape directly, over a rolling terrain of
// the sample island's size (256 cells of 10 m); and the hit sort beside
// std::sort of the same records by the same key.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "bindings/scripting/raycast_sort.h"
#include "bindings/scripting/surface_natives.h"
#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "src/base_world/base_world.h"
#include "src/base_world/landscape.h"
#include "src/script/vm/script_types.h"

namespace raycast_bench {

// Casts one fixed set of rays at a generated terrain, through the script native and then through
// the landscape's own queries, and separately times two sorts of generated hit records. The ray
// benchmarks share one Field, built on first use, which also installs its landscape as the current
// one. Both report a hits counter, so a difference in what they find shows beside the times. The
// sort benchmarks need no landscape; they start from equal records because Records seeds its
// generator with a constant.
constexpr int kRays = 1000;
constexpr int kCells = 256;
constexpr float kCellSize = 10.0f;

struct Field {
  Field() : landscape(CreateLandscape(nullptr, nullptr)) {
    landscape->SetDimensions(kCells, kCells, kCells, kCells, kCellSize);
    for (int z = 0; z < kCells; ++z) {
      for (int x = 0; x < kCells; ++x) {
        // Heights stay within 30 ± 25, that is 5 to 55, well inside the vertical span of the rays.
        const float height = 30.0f + 25.0f * std::sin(static_cast<float>(x) * 0.11f) *
                                         std::cos(static_cast<float>(z) * 0.07f);
        landscape->GetScenery().SetHeight(x, z, height);
      }
    }
    landscape->InitHeightRange(false);
    std::mt19937 random(194);
    // Start points keep 100 from each edge: with 256 cells of 10 they fall between 100 and 2460 on
    // both axes.
    std::uniform_real_distribution<float> across(100.0f, kCells * kCellSize - 100.0f);
    std::uniform_real_distribution<float> aside(-300.0f, 300.0f);
    for (int n = 0; n < kRays; ++n) {
      const Vector3 begin(across(random), 120.0f, across(random));
      begins.push_back(begin);
      // Each ray drops from 120 to -40, so it passes through the whole height range of the
      // terrain. The sideways offset may carry its end past the edge: a start at 100 with an
      // offset of -300 ends at -200.
      ends.push_back(begin + Vector3(aside(random), -160.0f, aside(random)));
    }
    zrn::SetLandscape(landscape.get());
  }
  // The body runs before the landscape member is released, so the global pointer is cleared and
  // the world forgotten while the landscape still exists.
  ~Field() {
    zrn::SetLandscape(nullptr);
    zrn::ForgetWorld(landscape.get());
  }
  LandscapeHandle landscape;
  std::vector<Vector3> begins;
  std::vector<Vector3> ends;
};

Field& TheField() {
  static Field field;
  return field;
}

void BM_RaycastNative(benchmark::State& state) {
  Field& field = TheField();
  int hits = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter reports the hits of one pass and not a sum that grows
    // with the iteration count.
    hits = 0;
    for (int n = 0; n < kRays; ++n) {
      float begin[3] = {field.begins[n].x, field.begins[n].y, field.begins[n].z};
      float end[3] = {field.ends[n].x, field.ends[n].y, field.ends[n].z};
      float contact[3] = {};
      float direction[3] = {};
      // A vector argument is passed as the address of a pointer to its three floats, hence this
      // extra level between the arrays and the argument list.
      float* cells[4] = {begin, end, contact, direction};
      int32_t component = -1;
      void* none = nullptr;
      int32_t sorted = 0;
      int32_t groundOnly = 0;
      int32_t kind = 1;
      float radius = 0;
      void* arguments[] = {&cells[0], &cells[1], &cells[2], &cells[3], &component, &none,
                           &none,     &none,     &sorted,   &groundOnly, &kind,     &radius};
      zrn::Variable result;
      game::NativeRaycast(nullptr, arguments, &result);
      hits += result.value.i;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RaycastNative);

void BM_RaycastDirect(benchmark::State& state) {
  Field& field = TheField();
  const Landscape& landscape = *field.landscape;
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int n = 0; n < kRays; ++n) {
      Vector3 direction = field.ends[n] - field.begins[n];
      // The length has to be taken before Normalize, which leaves the direction at unit length;
      // from there on t is a distance along the ray.
      const float limit = std::min(direction.Size(), game::kRaycastGroundLimit);
      direction.Normalize();
      Vector3 ground;
      const float t = landscape.IntersectWithGround(&ground, field.begins[n], direction, limit);
      // Ground found before the limit cuts the ray short, so the object query covers only the part
      // above the terrain. Otherwise the query runs to the ray's full end.
      const Vector3 end = t < limit ? field.begins[n] + direction * t : field.ends[n];
      CollisionBuffer objects;
      landscape.ObjectCollisionLine(0.0f, objects, Landscape::FilterIgnoreTwo(nullptr, nullptr), field.begins[n],
                                    end, 0.0f, IntersectionLevel::View, IntersectionLevel::None,
                                    line_collision_flags::kFirstHit);
      // The conditional covers the whole "or", so a ray that meets both ground and an object still
      // adds 1.
      hits += t < limit || !objects.Empty() ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RaycastDirect);

std::vector<CollisionResult> Records(size_t count) {
  std::mt19937 random(1194);
  std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
  std::vector<CollisionResult> records(count);
  for (CollisionResult& record : records) record.entry = fraction(random);
  return records;
}

void BM_HitSort(benchmark::State& state) {
  const std::vector<CollisionResult> source = Records(static_cast<size_t>(state.range(0)));
  std::vector<CollisionResult> records;
  for (auto _ : state) {
    // Both sorts work in place, so the unsorted order is restored on each pass; without it, later
    // passes would sort sorted input. The copy is timed in both benchmarks alike.
    records = source;
    game::SortRaycastHits(std::span<CollisionResult>(records),
                          [](const CollisionResult& record) { return record.entry; });
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HitSort)->Arg(16)->Arg(1000);

void BM_StdSortHits(benchmark::State& state) {
  const std::vector<CollisionResult> source = Records(static_cast<size_t>(state.range(0)));
  std::vector<CollisionResult> records;
  for (auto _ : state) {
    records = source;
    // Descending by entry: 0.9 comes before 0.2.
    std::sort(records.begin(), records.end(),
              [](const CollisionResult& a, const CollisionResult& b) { return a.entry > b.entry; });
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSortHits)->Arg(16)->Arg(1000);

}  // namespace raycast_bench
