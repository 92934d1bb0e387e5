// OccluderList::IsVisible over a full list of 256 box occluders that hide
// nothing of the boxes asked (every item is visited), beside a plain loop
// over the same planes copied into one flat array: what the list's item
// records and its flagged-box check cost.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "world/occluder_list.h"

namespace occluder_list_bench {

struct Box {
  Vector3 min;
  Vector3 max;
};

// 256 small boxes in rows far to the sides; the asked boxes lie ahead.
OccluderList& Filled() {
  static OccluderList list = [] {
    OccluderList made;
    for (int i = 0; i < OccluderList::kMaxItems; ++i) {
      const float x = (i % 2 == 0 ? 1.0f : -1.0f) * (60.0f + static_cast<float>(i / 2) * 3.0f);
      made.AddBox({0.0f, 0.0f, 0.0f}, Matrix4{kIdentityMatrix3, {x, 0.0f, 20.0f + static_cast<float>(i % 7)}},
                  {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, nullptr, 0, 0);
    }
    return made;
  }();
  return list;
}

std::vector<Box> Asked() {
  std::vector<Box> boxes;
  for (int i = 0; i < 64; ++i) {
    const float x = static_cast<float>(i % 8) - 4.0f;
    const float z = 30.0f + static_cast<float>(i / 8) * 5.0f;
    boxes.push_back({{x, -1.0f, z}, {x + 1.0f, 1.0f, z + 1.0f}});
  }
  return boxes;
}

bool HoldsBox(const Plane& plane, const Vector3& min, const Vector3& max) {
  const Vector3 nearest{plane.normal.x >= 0.0f ? min.x : max.x, plane.normal.y >= 0.0f ? min.y : max.y,
                        plane.normal.z >= 0.0f ? min.z : max.z};
  return plane.Distance(nearest) >= 0.0f;
}

void BM_OccluderListIsVisible(benchmark::State& state) {
  OccluderList& list = Filled();
  const std::vector<Box> boxes = Asked();
  int64_t visible = 0;
  for (auto _ : state) {
    for (const Box& box : boxes) visible += list.IsVisible(box.min, box.max) ? 1 : 0;
  }
  benchmark::DoNotOptimize(visible);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * boxes.size()));
  state.counters["items"] = list.ItemCount();
}
BENCHMARK(BM_OccluderListIsVisible);

// The peer: each occluder's planes as a run of one flat array.
void BM_PlainPlaneLoop(benchmark::State& state) {
  const OccluderList& list = Filled();
  std::vector<Plane> planes;
  std::vector<int> ends;
  for (int i = 0; i < list.ItemCount(); ++i) {
    const OccluderList::Item& item = list.ItemAt(i);
    for (int k = 0; k < item.planeCount; ++k) planes.push_back(list.PlaneAt(item.firstPlane + k));
    ends.push_back(static_cast<int>(planes.size()));
  }
  const std::vector<Box> boxes = Asked();
  int64_t visible = 0;
  for (auto _ : state) {
    for (const Box& box : boxes) {
      bool hidden = false;
      int begin = 0;
      for (const int end : ends) {
        bool all = true;
        for (int k = begin; k < end && all; ++k) all = HoldsBox(planes[static_cast<size_t>(k)], box.min, box.max);
        begin = end;
        if (all) {
          hidden = true;
          break;
        }
      }
      visible += hidden ? 0 : 1;
    }
  }
  benchmark::DoNotOptimize(visible);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * boxes.size()));
}
BENCHMARK(BM_PlainPlaneLoop);

}  // namespace occluder_list_bench
