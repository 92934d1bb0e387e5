/*
 * Checks how the visualizer owns its debug shapes and packs their colours. A recording shape maker
 * is passed to the visualizer, so each draw call leaves a packed colour and a weak reference in
 * the maker, while the visualizer's own count tells what it still holds. The second test draws
 * through the maker that stands for no renderer.
 */
#include "navmesh/debug_visualizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records the colours asked for and keeps every shape it makes.
class RecordingShapeMaker final : public zrn::PGDebugShapeMaker {
 public:
  std::vector<uint32_t> colours;
  // Weak references leave the lifetime of a shape to the visualizer: an entry expires as soon as
  // the visualizer drops it, which the test reads as a release.
  std::vector<std::weak_ptr<zrn::PGDebugShape>> made;

  std::shared_ptr<zrn::PGDebugShape> Polygon(const Vector3*, uint32_t, uint32_t argb) override { return Make(argb); }
  std::shared_ptr<zrn::PGDebugShape> Lines(const Vector3*, uint32_t, uint32_t argb) override { return Make(argb); }
  std::shared_ptr<zrn::PGDebugShape> LineStrip(const Vector3*, uint32_t, uint32_t argb) override {
    return Make(argb);
  }
  std::shared_ptr<zrn::PGDebugShape> Cylinder(const Vector3&, float, float, uint32_t argb) override {
    return Make(argb);
  }
  std::shared_ptr<zrn::PGDebugShape> Marker(const Vector3&, float, uint32_t argb) override { return Make(argb); }

 private:
  std::shared_ptr<zrn::PGDebugShape> Make(uint32_t argb) {
    colours.push_back(argb);
    auto shape = std::make_shared<zrn::PGDebugShape>();
    made.push_back(shape);
    return shape;
  }
};

TEST(NavMeshVisualizerTest, KeepsItsShapesUntilClearedWithPackedColours) {
  RecordingShapeMaker maker;
  {
    zrn::NavMeshVisualizer visualizer(maker);
    const Vector3 points[3] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)};
    visualizer.DrawPolygon(points, 3, 1.0f, 0.5f, 0.0f, 1.0f);
    visualizer.DrawLines(points, 2, 0.0f, 0.0f, 1.0f, 0.5f);
    visualizer.DrawCylinder(points[0], 0.5f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(visualizer.ShapeCount(), 3u);
    // The packing is alpha, red, green, blue from the high byte down, with fractions cut off: 0.5
    // * 255 = 127.5 gives 0x7F, so (1, 0.5, 0, 1) becomes 0xFFFF7F00.
    EXPECT_EQ(maker.colours, (std::vector<uint32_t>{0xFFFF7F00u, 0x7F0000FFu, 0xFF00FF00u}));
    visualizer.Clear();
    EXPECT_EQ(visualizer.ShapeCount(), 0u);
    EXPECT_TRUE(maker.made[0].expired());

    visualizer.DrawSphere(points[1], 1.0f, 1, 1, 1, 1);
    // Index 3 is the fourth shape made; clearing the visualizer does not empty the maker's record.
    EXPECT_FALSE(maker.made[3].expired());
  }
  // The visualizer's end releases what it still kept.
  EXPECT_TRUE(maker.made[3].expired());
}

TEST(NavMeshVisualizerTest, WithoutARendererNothingIsKept) {
  zrn::NavMeshVisualizer visualizer(zrn::NoDebugShapeMaker());
  const Vector3 points[2] = {Vector3(0, 0, 0), Vector3(1, 0, 0)};
  visualizer.DrawLineStrip(points, 2, 1, 0, 0, 1);
  visualizer.DrawSphere(points[0], 1.0f, 1, 0, 0, 1);
  visualizer.Print("tile %d", 3);
  EXPECT_EQ(visualizer.ShapeCount(), 0u);
}

}  // namespace
