// Loading a menu: reading a 2,000-widget layout into sources and creating
// its widgets, beside TinyXML's own parse of the same text (the reader's
// floor). Menus load layouts on a client, so the target is at most three
// times the parse.

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

#include "src/system/engine_log.h"
#include "tools/widget_writer/widget_writer.h"
#include "widgets/widget_manager.h"

namespace {

constexpr int kPanels = 200;
constexpr int kButtonsPerPanel = 9;  // with the panels and the root: 2,001 widgets

// A root, panels of buttons, each widget with a few properties.
const std::string& LayoutText() {
  static const std::string text = [] {
    std::string description = "layout\n  widget FrameWidget root\n    property size 1 1\n";
    for (int panel = 0; panel < kPanels; ++panel) {
      description += "    widget FrameWidget panel" + std::to_string(panel) + "\n" +
                     "      property color 0.2 0.2 0.2 0.8\n"
                     "      property position 0 " +
                     std::to_string(panel * 0.004) + "\n" + "      property size 1 0.004\n";
      for (int button = 0; button < kButtonsPerPanel; ++button) {
        description += "      widget FrameWidget button" + std::to_string(button) + "\n" +
                       "        property halign center\n"
                       "        property userID " +
                       std::to_string(panel * 10 + button) + "\n" + "        property position " +
                       std::to_string(button * 0.1) + " 0\n" + "        property size 0.1 1\n";
      }
    }
    std::string out;
    std::string error;
    widget_writer::Write(description, out, error);
    return out;
  }();
  return text;
}

void Quiet(uint32_t, uint32_t, const char*) {}

void BM_TinyXmlParse(benchmark::State& state) {
  const std::string& text = LayoutText();
  for (auto _ : state) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    benchmark::DoNotOptimize(document.RootElement());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond);

void BM_ReadLayout(benchmark::State& state) {
  zrn::SetEngineLogSink(&Quiet);
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  const std::string& text = LayoutText();
  for (auto _ : state) {
    const zrn::WidgetSourcePtr source = manager.ReadLayout(text, nullptr);
    benchmark::DoNotOptimize(source.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLayout)->Unit(benchmark::kMillisecond);

void BM_ReadLayoutAndCreateWidgets(benchmark::State& state) {
  zrn::SetEngineLogSink(&Quiet);
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  const std::string& text = LayoutText();
  size_t widgets = 0;
  for (auto _ : state) {
    const zrn::WidgetSourcePtr source = manager.ReadLayout(text, nullptr);
    zrn::Widget* const root = manager.CreateWidgets(*source, nullptr);
    widgets = manager.WidgetCount();
    root->Destroy();
  }
  state.counters["widgets"] = static_cast<double>(widgets);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLayoutAndCreateWidgets)->Unit(benchmark::kMillisecond);

}  // namespace
