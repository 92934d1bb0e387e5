// A frame of one-frame debug lines, each beside its peer in one run:
//  - BM_OnceLinesCreateAndFlush: 100,000 ONCE lines made in a collection,
//    their creator's references dropped, then the frame's flush.
//  - BM_VectorPushAndClear: the same 200,000 points pushed into a plain
//    vector kept across frames, then cleared.
// The ratio of the pair is the figure to read.

#include <benchmark/benchmark.h>

#include <vector>

#include "src/render/debug_shapes.h"

namespace zrn {
namespace {

constexpr int kLines = 100000;

Vector3 PointOf(int i) {
  return {static_cast<float>(i), 0.5f, static_cast<float>(i % 97)};
}

void BM_OnceLinesCreateAndFlush(benchmark::State& state) {
  ShapeCollection shapes;
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i)
      Shape::CreateLine(PointOf(i), PointOf(i + 1), 0xFFFFFFFFu, kShapeOnce, &shapes)->Release();
    shapes.FlushShapes(kShapeFlushMask);
    benchmark::DoNotOptimize(shapes.Count());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_OnceLinesCreateAndFlush)->Unit(benchmark::kMillisecond);

void BM_VectorPushAndClear(benchmark::State& state) {
  std::vector<Vector3> points;
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) {
      points.push_back(PointOf(i));
      points.push_back(PointOf(i + 1));
    }
    benchmark::DoNotOptimize(points.data());
    points.clear();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_VectorPushAndClear)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zrn
