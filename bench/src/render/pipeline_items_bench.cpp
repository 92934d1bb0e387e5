// The pipeline's merge and drawing loop, each beside its peer in one run:
//  - BM_MergeFourSortedLists: four sorted lists of 50,000 items merged into
//    one; BM_SortConcatenation: std::sort of their concatenation with the
//    same comparison.
//  - BM_DrawItemList: 100,000 items drawn through a class whose operations
//    do nothing; BM_PlainClassCalls: a plain loop making the same calls.
// The ratio of each pair is the figure to read.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "src/render/pipeline/draw_lists.h"
#include "src/render/pipeline/pipeline_items.h"

namespace zrn {
namespace {

constexpr uint32_t kPerList = 50000;
constexpr uint32_t kDrawn = 100000;

struct MergeScene {
  // Sized before the constructor body runs and never resized, so the record pointers stored in the
  // items stay valid.
  std::vector<MeshDrawRecord> records = std::vector<MeshDrawRecord>(64);
  std::vector<PipelineInstance> instances;
  MeshItemSet lists[4];

  MergeScene() {
    // The fixed seed gives each benchmark that builds a MergeScene the same items, so the merge
    // and the sort work on equal input.
    std::mt19937 random(3);
    // Items keep pointers to elements of this vector, so it must not reallocate while it fills.
    // The reserve covers all 4 * 50,000 = 200,000 instances.
    instances.reserve(4 * kPerList);
    for (MeshItemSet& list : lists) {
      for (uint32_t i = 0; i < kPerList; ++i) {
        instances.push_back(PipelineInstance{static_cast<uint32_t>(random() % 8), random(), nullptr});
        list.Push(MeshItem{&records[random() % records.size()], &instances.back(),
                           static_cast<int32_t>(random() % 4096)});
      }
      // Sorting happens here, outside the timed loops, so the merge is charged only for merging.
      list.Sort();
    }
  }
};

void BM_MergeFourSortedLists(benchmark::State& state) {
  MergeScene scene;
  MeshItemSet dest;
  MeshItemSet* const sources[] = {&scene.lists[0], &scene.lists[1], &scene.lists[2],
                                  &scene.lists[3]};
  for (auto _ : state) {
    MergeItemLists(dest, sources);
    benchmark::DoNotOptimize(dest.Data());
  }
  state.SetItemsProcessed(state.iterations() * 4 * kPerList);
}
BENCHMARK(BM_MergeFourSortedLists)->Unit(benchmark::kMillisecond);

void BM_SortConcatenation(benchmark::State& state) {
  MergeScene scene;
  std::vector<MeshItem> all;
  for (auto _ : state) {
    // clear() keeps the capacity, so from the second iteration on the copy allocates nothing. The
    // copy itself is timed together with the sort.
    all.clear();
    for (const MeshItemSet& list : scene.lists)
      all.insert(all.end(), list.Data(), list.Data() + list.Count());
    // The three-way result is turned into the strict "less than" std::sort requires: equal items
    // must give false both ways. Their order among themselves is unspecified, as std::sort is not
    // stable.
    std::sort(all.begin(), all.end(),
              [](const MeshItem& a, const MeshItem& b) { return CompareItems(a, b) < 0; });
    benchmark::DoNotOptimize(all.data());
  }
  state.SetItemsProcessed(state.iterations() * 4 * kPerList);
}
BENCHMARK(BM_SortConcatenation)->Unit(benchmark::kMillisecond);

// Counts its calls so that none is optimised away.
class CountingClass final : public PassClass {
 public:
  void SetMaterial(DrawContext&, uint32_t, const PipelineMaterial&, const void*) override {
    ++calls;
  }
  void SetObject(DrawContext&, uint32_t, const PipelineInstance*) override { ++calls; }
  void Draw(DrawContext&, uint32_t, const PipelineMaterial&, const MeshDrawRecord&,
            int32_t) override {
    ++calls;
  }
  uint64_t calls = 0;
};

// The parts point into one another: items to records and instances, records to materials,
// materials to passClass. The vectors therefore keep their initial size, and a copied scene would
// still point into its source.
struct DrawScene {
  CountingClass passClass;
  std::vector<PipelineMaterial> materials = std::vector<PipelineMaterial>(16);
  std::vector<MeshDrawRecord> records = std::vector<MeshDrawRecord>(256);
  std::vector<PipelineInstance> instances = std::vector<PipelineInstance>(kDrawn);
  MeshItemSet list;

  DrawScene() {
    for (PipelineMaterial& material : materials) material.passClass = &passClass;
    for (uint32_t i = 0; i < records.size(); ++i) {
      // Materials repeat every 16 records: records 1 and 17 both use material 1, and neighbouring
      // records always differ in material.
      records[i].material = &materials[i % materials.size()];
      records[i].sortValue = static_cast<int32_t>(i);
    }
    for (uint32_t i = 0; i < kDrawn; ++i) {
      instances[i].identity = i;
      // Multiplying before dividing spreads the items over all 256 records in rising order: item
      // 390 gives 99,840 / 100,000 = 0, item 391 gives 1, and the last gives 255. Each record thus
      // serves a run of 390 or 391 items.
      list.Push(
          MeshItem{&records[i * records.size() / kDrawn], &instances[i], static_cast<int32_t>(i)});
    }
  }
};

void BM_DrawItemList(benchmark::State& state) {
  DrawScene scene;
  DrawContext context;
  for (auto _ : state)
    DrawItemList(context, DrawVariant::kLayerMain, kPassLayerMain, scene.list, nullptr);
  benchmark::DoNotOptimize(scene.passClass.calls);
  state.SetItemsProcessed(state.iterations() * kDrawn);
}
BENCHMARK(BM_DrawItemList)->Unit(benchmark::kMicrosecond);

void BM_PlainClassCalls(benchmark::State& state) {
  DrawScene scene;
  DrawContext context;
  // Hiding this pointer from the optimiser in each iteration keeps the compiler from relying on
  // the known type of the object and turning the virtual calls into direct ones.
  PassClass* passClass = &scene.passClass;
  for (auto _ : state) {
    // Called through the base, as the drawing loop calls it.
    benchmark::DoNotOptimize(passClass);
    const MeshItem* const items = scene.list.Data();
    for (uint32_t i = 0; i < scene.list.Count(); ++i) {
      const MeshItem& item = items[i];
      // All three calls are made for every item, even when the record repeats, so one iteration
      // makes 300,000 calls.
      passClass->SetObject(context, kPassLayerMain, item.instance);
      passClass->SetMaterial(context, kPassLayerMain, *item.record->material, nullptr);
      passClass->Draw(context, kPassLayerMain, *item.record->material, *item.record, 0);
    }
  }
  benchmark::DoNotOptimize(scene.passClass.calls);
  // Counts items rather than calls, as BM_DrawItemList does, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * kDrawn);
}
BENCHMARK(BM_PlainClassCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zrn
