// The canvas widget: made from a layout through its registered class, it
// draws its points pair by pair as line segments.

#include "widgets/canvas_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widgets/widget_font_support.h"
#include "tools/widget_writer/widget_writer.h"

namespace zrn {
namespace {

class CanvasWidgetTest : public FontTestBase {
 protected:
  // Uses EXPECT and an explicit return, because gtest's ASSERT macros work only in functions
  // returning void. Callers have to check the result for null.
  CanvasWidget* Load() {
    std::string layout;
    std::string error;
    EXPECT_TRUE(widget_writer::Write("layout\n  widget CanvasWidget lines\n    property size 1 1\n",
                                     layout, error))
        << error;
    const WidgetSourcePtr source = manager_.ReadLayout(layout, nullptr);
    EXPECT_NE(source, nullptr);
    if (source == nullptr) return nullptr;
    Widget* const made = manager_.CreateWidgets(*source, nullptr);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(made != nullptr ? std::string(made->GetClassName()) : "", "CanvasWidget");
    return static_cast<CanvasWidget*>(made);
  }
  // The triangles drawn by one draw of the canvas.
  size_t DrawnTriangles(CanvasWidget& canvas) {
    WidgetQuadBatch batch;
    WidgetDrawContext context(&renderInterface_, &batch);
    // Wide enough for the points used here, x from 0 to 40 at y 5, so clipping does not alter the
    // count.
    context.clip = {0, 0, 1280, 720};
    // The back end collects quads across draws; without this the triangles of an earlier draw
    // would be counted again.
    backEnd_.quads.clear();
    canvas.Draw(&context);
    size_t vertices = 0;
    for (const auto& draw : backEnd_.quads) vertices += draw.vertices.size();
    // Three vertices make one triangle.
    return vertices / 3;
  }
};

TEST_F(CanvasWidgetTest, PointsArePairedIntoSegmentsAndALonePointIsDropped) {
  CanvasWidget* const canvas = Load();
  ASSERT_NE(canvas, nullptr);
  std::vector<WidgetLinePoint> points;
  for (int n = 0; n < 5; ++n) {
    points.push_back({10.0f * static_cast<float>(n), 5.0f, 2.0f, 0xFFFFFFFFu});
  }
  canvas->SetPoints({points.data(), 2});
  // The cost of one segment is measured, not written down, so the test does not depend on how many
  // triangles a line is built from.
  const size_t oneSegment = DrawnTriangles(*canvas);
  ASSERT_GT(oneSegment, 0u);
  canvas->SetPoints(points);
  EXPECT_EQ(DrawnTriangles(*canvas), 2 * oneSegment) << "0-1 and 2-3; point 4 has no partner";
  canvas->SetPoints({points.data(), 1});
  EXPECT_EQ(DrawnTriangles(*canvas), 0u);
  canvas->SetPoints({});
  EXPECT_EQ(DrawnTriangles(*canvas), 0u);
}

}  // namespace
}  // namespace zrn
