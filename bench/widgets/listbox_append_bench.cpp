// Filling a server browser: 5,000 items of 20 px appended to a universal
// list and their tops recomputed, beside a vector of heights appended to
// with a running sum and the same tops recomputed, the bookkeeping's floor.
// The item widgets are made outside the timing; the first run makes each
// row's item in it, as a caller filling the list does, the second hands the
// list items made beforehand, leaving the list's own work; the third makes
// those appends under one hold of the tree's lock. The target is at most
// three times the vector.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "widgets/item_listbox_widgets.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_types.h"

namespace {

constexpr int kAppendedItems = 5000;
constexpr float kItemHeight = 20.0f;

void BM_HeightVectorRunningSum(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<float> heights;
    std::vector<float> tops;
    float total = 0.0f;
    for (int n = 0; n < kAppendedItems; ++n) {
      heights.push_back(kItemHeight);
      tops.push_back(total);
      total += heights.back();
      benchmark::DoNotOptimize(total);
    }
    for (size_t n = 1; n < tops.size(); ++n) tops[n] = tops[n - 1] + heights[n - 1];
    total = tops.back() + heights.back();
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(tops.data());
  }
}
BENCHMARK(BM_HeightVectorRunningSum)->Unit(benchmark::kMicrosecond);

// A universal list under a workspace with its rows' widgets, made and
// destroyed outside the timing.
class AppendScene {
 public:
  AppendScene() : root_(manager_.CreateWorkspace()) {}

  zrn::UniversalListboxWidget* MakeList(std::vector<zrn::Widget*>& items) {
    auto* const list = static_cast<zrn::UniversalListboxWidget*>(
        manager_.CreateWidget(&zrn::UniversalListboxWidget::kTypeInfo, root_, {0, 0, 400, 300},
                              zrn::VISIBLE | zrn::EXACTPOS | zrn::EXACTSIZE, 0xFFFFFFFFu, 0));
    items.clear();
    items.reserve(kAppendedItems);
    for (int n = 0; n < kAppendedItems; ++n) {
      zrn::Widget* const item = manager_.CreateWidgetByType(&zrn::FrameWidget::kTypeInfo);
      item->SetFlags(zrn::VISIBLE | zrn::EXACTPOS | zrn::EXACTSIZE, false);
      item->SetRect({0, 0, 380, kItemHeight}, false);
      items.push_back(item);
    }
    return list;
  }

 private:
  zrn::IWidgetManager manager_{nullptr, 1280, 720};
  zrn::Widget* root_;
};

void BM_UniversalListboxAppend(benchmark::State& state) {
  AppendScene scene;
  std::vector<zrn::Widget*> items;
  for (auto _ : state) {
    state.PauseTiming();
    zrn::UniversalListboxWidget* const list = scene.MakeList(items);
    state.ResumeTiming();
    for (zrn::Widget* const item : items)
      list->AddItem(std::make_unique<zrn::ListboxItem>(item), 0);
    list->RecomputeTops();
    benchmark::DoNotOptimize(list->GetContentHeight());
    state.PauseTiming();
    list->Destroy();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UniversalListboxAppend)->Unit(benchmark::kMicrosecond);

// Items made beforehand handed to the list; with `lockHeld` the appends are
// made while the tree's lock is held.
void AppendMadeItems(benchmark::State& state, bool lockHeld) {
  AppendScene scene;
  std::vector<zrn::Widget*> widgets;
  std::vector<std::unique_ptr<zrn::ListboxItem>> items;
  for (auto _ : state) {
    state.PauseTiming();
    zrn::UniversalListboxWidget* const list = scene.MakeList(widgets);
    items.clear();
    for (zrn::Widget* const widget : widgets)
      items.push_back(std::make_unique<zrn::ListboxItem>(widget));
    state.ResumeTiming();
    {
      const zrn::WidgetLock held(lockHeld ? list->GetManager() : nullptr);
      for (auto& item : items) list->AddItem(std::move(item), 0);
      list->RecomputeTops();
      benchmark::DoNotOptimize(list->GetContentHeight());
    }
    state.PauseTiming();
    list->Destroy();
    state.ResumeTiming();
  }
}

void BM_UniversalListboxAppendMadeItems(benchmark::State& state) {
  AppendMadeItems(state, false);
}
BENCHMARK(BM_UniversalListboxAppendMadeItems)->Unit(benchmark::kMicrosecond);

// The same appends made while the tree's lock is held, as a widget's event
// handler or a script called from one makes them: every append's take of the
// lock is then a nested one, no atomic operation.
void BM_UniversalListboxAppendLockHeld(benchmark::State& state) {
  AppendMadeItems(state, true);
}
BENCHMARK(BM_UniversalListboxAppendLockHeld)->Unit(benchmark::kMicrosecond);

}  // namespace
