// The graph widgets: where points are plotted, the ring that keeps the
// newest ones, sampling at an interval against a clock the test turns, and
// the axes graph's clamped range, zero line and orange warnings.

#include "widgets/graph_widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widgets/widget_font_support.h"
#include "tools/widget_writer/widget_writer.h"

namespace zrn {
namespace {

using Points = std::vector<BasicGraphWidget::Point>;

// The time returned by GraphTestClock. It is a global because the clock is passed as a plain
// function, which can carry no state. The value outlasts a test, so each one that uses the clock
// sets it before adding values.
double gGraphTestMilliseconds = 0.0;
double GraphTestClock() {
  return gGraphTestMilliseconds;
}

class GraphWidgetsTest : public FontTestBase {
 protected:
  // Builds a graph from a layout text and returns null when a step fails or the widget is not of
  // the class asked for. The extra properties are appended to the text as they are, so they need
  // the four-space indent and a closing line break.
  template <typename Graph>
  Graph* Load(const char* type, const std::string& properties = "") {
    std::string layout;
    std::string error;
    EXPECT_TRUE(widget_writer::Write(std::string("layout\n  widget ") + type +
                                         " graph\n    property size 106 56\n"
                                         "    property hexactpos 1\n    property vexactpos 1\n"
                                         "    property hexactsize 1\n    property vexactsize 1\n" +
                                         properties,
                                     layout, error))
        << error;
    const WidgetSourcePtr source = manager_.ReadLayout(layout, nullptr);
    EXPECT_NE(source, nullptr);
    if (source == nullptr) return nullptr;
    Widget* const made = manager_.CreateWidgets(*source, nullptr);
    EXPECT_NE(made, nullptr);
    return made != nullptr && made->IsKindOf(&Graph::kTypeInfo) ? static_cast<Graph*>(made)
                                                                : nullptr;
  }
  // Passed directly to the plotting functions, so the expected coordinates do not depend on the
  // margins the widget uses when it draws.
  static constexpr WidgetRect kPlot{0, 0, 100, 50};
};

TEST_F(GraphWidgetsTest, PointsMapIntoThePlotBetweenTheirBounds) {
  const struct {
    const char* name;
    Points given;
    bool swap;
    Points plotted;
  } cases[] = {
      {"spread", {{0, 1}, {1, 3}, {2, 2}}, false, {{0, 50}, {50, 0}, {100, 25}}},
      {"equal y at mid-height", {{0, 4}, {2, 4}}, false, {{0, 25}, {100, 25}}},
      {"equal x at the left edge", {{3, 0}, {3, 2}}, false, {{0, 50}, {0, 0}}},
      {"swapped axes", {{0, 1}, {2, 3}}, true, {{0, 0}, {100, 50}}},
  };
  // Screen y grows downwards: in "spread" the y range is 1 to 3, so 1 lands at 50, 3 at 0 and 2 at
  // 25. Equal values leave a range of zero that cannot be divided by, hence the fixed places. With
  // swapped axes the given y runs along the width and the given x runs down from the top, so (2,
  // 3) lands at (100, 50).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* const graph = Load<BasicGraphWidget>("BasicGraphWidget");
    ASSERT_NE(graph, nullptr);
    graph->SetSwapAxes(c.swap);
    for (const auto& [x, y] : c.given) graph->AddPoint(x, y);
    EXPECT_EQ(graph->PlotPoints(kPlot), c.plotted);
    graph->Destroy();
  }
}

TEST_F(GraphWidgetsTest, ARingKeepsTheNewestPointsInTheirOrder) {
  auto* const graph = Load<RingBufferGraphWidget>("RingBufferGraphWidget");
  ASSERT_NE(graph, nullptr);
  graph->SetRingSize(3);
  for (int x = 0; x <= 4; ++x) graph->AddPoint(static_cast<float>(x), static_cast<float>(x % 2));
  Points xs;
  // Keeps the x values alone, since the test is about order and not height.
  for (const auto& [x, y] : graph->PlotPoints(kPlot)) xs.push_back({x, 0});
  EXPECT_EQ(xs, (Points{{0, 0}, {50, 0}, {100, 0}})) << "x 2, 3, 4 from left to right";
  // With the minimum still at 0, the point at x 2 would be plotted at 50 and not at the left edge.
  EXPECT_EQ(graph->Bounds()[0], 2.0f) << "the bounds forget what the ring dropped";
}

TEST_F(GraphWidgetsTest, SamplesAreTakenOnceAnIntervalHasPassed) {
  auto* const graph = Load<TimeBasedGraphWidget>("TimeBasedGraphWidget");
  ASSERT_NE(graph, nullptr);
  graph->SetClock(&GraphTestClock);
  graph->SetInterval(100);
  gGraphTestMilliseconds = 1000;
  graph->AddValue(5);
  ASSERT_EQ(graph->Points().size(), 1u) << "the first value samples at once";
  gGraphTestMilliseconds = 1050;
  graph->AddValue(7);
  graph->AddValue(9);
  EXPECT_EQ(graph->Points().size(), 1u) << "within the interval";
  gGraphTestMilliseconds = 1100;
  // Exactly 100 ms after the first sample, which already counts as a full interval. The 11
  // replaces the waiting 7 and 9.
  graph->AddValue(11);
  ASSERT_EQ(graph->Points().size(), 2u);
  EXPECT_EQ(graph->Points()[1][1], 11.0f) << "the last value waiting";
  EXPECT_EQ(graph->Points()[0][0], 0.0f) << "time starts at 0";
  EXPECT_EQ(graph->Points()[1][0], 100.0f);
  graph->SetAveraging(true);
  gGraphTestMilliseconds = 1150;
  graph->AddValue(2);
  gGraphTestMilliseconds = 1200;
  // The 2 was waiting since 1150, so the sample is (2 + 4) / 2 = 3.
  graph->AddValue(4);
  EXPECT_EQ(graph->Points().back()[1], 3.0f) << "averaged with the value waiting";
  // With a ring the oldest point always sits at x 0.
  graph->SetRingSize(2);
  gGraphTestMilliseconds = 1300;
  // The ring now holds the samples of 1200 and 1300, which are 200 and 300 ms after the start.
  // They are shifted to 0 and 100.
  graph->AddValue(1);
  EXPECT_EQ(graph->Bounds()[0], 0.0f);
  EXPECT_EQ(graph->Bounds()[1], 100.0f) << "two samples 100 ms apart";
}

TEST_F(GraphWidgetsTest, TheAxesGraphClampsToItsRangeAndWarnsInOrange) {
  ASSERT_TRUE(UseFixedDefaultFont());
  // The style loaded below needs an image for its Center item, so a set with a single 1 x 1 image
  // is written first.
  const std::string set = WriteTestText("graph.imageset", [] {
    std::string out;
    std::string error;
    EXPECT_TRUE(
        widget_writer::Write("imagesetfile graph graph.edds\n  image c 0 0 1 1\n", out, error));
    return out;
  }());
  ASSERT_TRUE(manager_.LoadImageSet(set.c_str(), false));
  std::string styles;
  std::string error;
  ASSERT_TRUE(widget_writer::Write(
      "styles\n  widgetstyles TimeBasedGraphWithAxesWidget\n    style plain graph\n"
      "      state Normal\n        item Center c\n",
      styles, error));
  manager_.LoadStyles(WriteTestText("graph.styles", styles).c_str());
  auto* const graph = Load<TimeBasedGraphWithAxesWidget>("TimeBasedGraphWithAxesWidget",
                                                         "    property style plain\n");
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->Bounds()[2], 0.0f) << "a usable range before any is set";
  EXPECT_EQ(graph->Bounds()[3], 1.0f);
  graph->SetClock(&GraphTestClock);
  graph->SetRange(0, 10);
  graph->SetLabels("0", "10");
  gGraphTestMilliseconds = 5000;
  graph->AddValue(12);
  ASSERT_EQ(graph->Points().size(), 1u);
  // The stored point is clamped to the range, so the overshoot has to be remembered apart from it
  // for the warning.
  EXPECT_EQ(graph->Points()[0][1], 10.0f);
  EXPECT_TRUE(graph->IsAboveRange());
  const auto draw = [&] {
    WidgetQuadBatch batch;
    WidgetDrawContext context(&renderInterface_, &batch);
    context.clip = {0, 0, 1280, 720};
    // Both lists are emptied so that the colours found afterwards come from this draw alone.
    backEnd_.quads.clear();
    backEnd_.texts.clear();
    graph->Draw(&context);
  };
  const auto drewOrange = [&] {
    for (const auto& quad : backEnd_.quads)
      for (const WidgetVertex& vertex : quad.vertices)
        if (vertex.color == 0xFFFFCC00u) return true;
    return false;
  };
  const auto labelColors = [&] {
    std::vector<uint32_t> colors;
    // A text without glyphs counts as colour 0, which keeps its place in the list and makes the
    // comparison fail.
    for (const auto& text : backEnd_.texts) colors.push_back(text.empty() ? 0 : text[0].color);
    return colors;
  };
  draw();
  EXPECT_TRUE(drewOrange()) << "the axis";
  EXPECT_EQ(labelColors(), (std::vector<uint32_t>{0xFFFFCC00u, graph->GetTextColor()}))
      << "the max label orange, the min label plain";
  // The clock moves on so that the 4 is sampled; a value that was still waiting would leave the
  // warning on.
  gGraphTestMilliseconds = 5200;
  graph->AddValue(4);
  EXPECT_FALSE(graph->IsAboveRange());
  draw();
  EXPECT_FALSE(drewOrange()) << "until the next sample";
  graph->SetRange(-5, 5);
  // Zero lies halfway between -5 and 5, so its line is at half of the plot's height of 50.
  EXPECT_EQ(graph->ZeroLineY(kPlot), 25.0f);
}

}  // namespace
}  // namespace zrn
