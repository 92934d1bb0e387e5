// Laying out a menu: Update of a 2,000-widget tree (200 panels of 9 buttons
// under a root, every size and position a fraction) beside a plain recursive
// loop computing the same fractions into rectangles, the arithmetic's floor.
// The target is at most twice the loop.

#include <benchmark/benchmark.h>

#include <vector>

#include "src/system/engine_log.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_types.h"

namespace {

// Both benchmarks build the same tree of 1 + 200 + 1,800 nodes outside the timing and then time
// one layout pass over it for a 1280 x 720 screen. The plain version recurses over nodes held by
// value, while the other calls Update on the root of a tree of real widgets.
constexpr int kUpdatePanels = 200;
constexpr int kUpdateButtons = 9;

// `stored` holds fractions of the parent's rectangle and stays fixed; `rect` is the pixel result
// that LayOut overwrites on each pass.
struct PlainNode {
  zrn::WidgetRect stored;
  zrn::WidgetRect rect;
  std::vector<PlainNode> children;
};

PlainNode PlainTree() {
  PlainNode root{{0, 0, 1, 1}, {}, {}};
  for (int panel = 0; panel < kUpdatePanels; ++panel) {
    PlainNode node{{0, panel * 0.004f, 1, 0.004f}, {}, {}};
    for (int button = 0; button < kUpdateButtons; ++button) {
      node.children.push_back({{button * 0.1f, 0, 0.1f, 1}, {}, {}});
    }
    root.children.push_back(std::move(node));
  }
  return root;
}

void LayOut(PlainNode& node, const zrn::WidgetRect& parent) {
  // This must be set before the children are visited, as they scale by it. Panel 50 gets y = 0.2 *
  // 720 = 144 and height 2.88; its button 3 then gets x = 384 and width 128.
  node.rect = {parent.x + node.stored.x * parent.w, parent.y + node.stored.y * parent.h,
               node.stored.w * parent.w, node.stored.h * parent.h};
  for (PlainNode& child : node.children) LayOut(child, node.rect);
}

zrn::Widget* AddFrame(zrn::IWidgetManager& manager, const zrn::WidgetRect& stored,
                      zrn::Widget* parent) {
  zrn::Widget* const widget = manager.CreateWidgetByType(&zrn::FrameWidget::kTypeInfo);
  widget->SetRect(stored, false);
  // A null parent marks the root, which is handed to the manager instead of to another widget.
  if (parent != nullptr) {
    parent->AddChild(widget, false);
  } else {
    manager.AddRoot(widget);
  }
  return widget;
}

void BM_PlainRecursiveFractions(benchmark::State& state) {
  PlainNode root = PlainTree();
  for (auto _ : state) {
    LayOut(root, {0, 0, 1280, 720});
    // The last button of the last panel is the final rectangle LayOut writes.
    benchmark::DoNotOptimize(root.children.back().children.back().rect);
  }
}
BENCHMARK(BM_PlainRecursiveFractions)->Unit(benchmark::kMicrosecond);

void BM_WidgetTreeUpdate(benchmark::State& state) {
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  zrn::Widget* const root = AddFrame(manager, {0, 0, 1, 1}, nullptr);
  for (int panel = 0; panel < kUpdatePanels; ++panel) {
    zrn::Widget* const node = AddFrame(manager, {0, panel * 0.004f, 1, 0.004f}, root);
    for (int button = 0; button < kUpdateButtons; ++button) {
      AddFrame(manager, {button * 0.1f, 0, 0.1f, 1}, node);
    }
  }
  for (auto _ : state) {
    root->Update();
    benchmark::DoNotOptimize(root->GetChildren()->GetRect());
  }
  state.counters["widgets"] = static_cast<double>(manager.WidgetCount());
}
BENCHMARK(BM_WidgetTreeUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
