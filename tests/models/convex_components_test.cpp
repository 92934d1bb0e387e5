/*
 * Tests how convex components are made from named selections of a model level and what geometry
 * they derive. BoxLevel supplies a box with one selection, which goes either straight to Init or
 * to BuildLevelComponents, where the selection's name and face count decide whether a component
 * results. Other tests fill a component's vertices or faces by hand and call RecalculateBounds or
 * IsInside. Selections hold indices, so the level's vertices must be in place first.
 */
#include "models/convex_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "models/lod_shape.h"
#include "models/shape.h"
#include "core/diagnostics.h"
#include "tests/models/level_builder.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using models_test::LevelBuilder;
using models_test::Surface;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// The eight corners of a box from (0, 0, 0) to (2, 1, 3), turned about the
// vertical axis by `turn`, its six faces closed into one section, and a
// selection of `name` over the first `faceCount` faces and every corner.
Ref<Shape> BoxLevel(const char* name, int faceCount, float turn = 0.0f) {
  Ref<Shape> level = new Shape;
  LevelBuilder builder(*level);
  const float c = std::cos(turn);
  const float s = std::sin(turn);
  for (int i = 0; i < 8; ++i) {
    // Bit 0 of i picks x, bit 1 picks y and bit 2 picks z, so corner 5 (binary 101) is (2, 0, 3)
    // before the turn. The face lists below depend on this numbering: 1, 5, 7 and 3 all have bit 0
    // set, which makes them the x = 2 side.
    const float x = (i & 1) != 0 ? 2.0f : 0.0f;
    const float y = (i & 2) != 0 ? 1.0f : 0.0f;
    const float z = (i & 4) != 0 ? 3.0f : 0.0f;
    builder.Vertex({x * c + z * s, y, -x * s + z * c});
  }
  builder.Face({0, 1, 3, 2});  // z = 0
  builder.Face({4, 6, 7, 5});  // z = 3
  builder.Face({0, 4, 5, 1});  // y = 0
  builder.Face({2, 3, 7, 6});  // y = 1
  builder.Face({0, 2, 6, 4});  // x = 0
  builder.Face({1, 5, 7, 3});  // x = 2
  builder.Close(Surface(nullptr));
  std::vector<WeightedIndex> points;
  for (int16_t i = 0; i < 8; ++i) points.push_back({i, 255});
  std::vector<int16_t> faces;
  for (int16_t i = 0; i < faceCount; ++i) faces.push_back(i);
  level->AddNamedSel(NamedSelection(name, points.data(), 8, faces.data(), faceCount));
  return level;
}

TEST(ConvexComponentTest, TheCornersOfAnAxisBoxMakeABoxAndTurnedTheyDoNot) {
  // Turned by pi/4, the corners no longer coincide with those of their axis-aligned bounds, so
  // isBox must be false although all six faces are still taken over.
  for (const auto& [turn, box] : std::vector<std::pair<float, bool>>{{0.0f, true}, {std::numbers::pi_v<float> / 4, false}}) {
    Ref<Shape> level = BoxLevel("component01", 6, turn);
    ConvexComponent component;
    component.Init(*level, level->namedSelections[0], 1);
    EXPECT_EQ(component.isBox, box) << turn;
    EXPECT_EQ(component.faces.Size(), 6);
    EXPECT_TRUE(level->facePlanesValid);
  }
  Ref<Shape> level = BoxLevel("component01", 6);
  ConvexComponent component;
  component.Init(*level, level->namedSelections[0], 1);
  EXPECT_EQ(component.min, Vector3(0, 0, 0));
  EXPECT_EQ(component.max, Vector3(2, 1, 3));
  EXPECT_EQ(component.center, Vector3(1, 0.5f, 1.5f));
  EXPECT_NEAR(component.radius, std::sqrt(1.0f + 0.25f + 2.25f), 1e-5f);
  EXPECT_STREQ(component.name.CStr(), "component01");
}

TEST(ConvexComponentTest, TheRectangleOfAFlatQuadFollowsItsFirstEdge) {
  Ref<Shape> level = new Shape;
  LevelBuilder builder(*level);
  for (const Vector3& p : {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 1), Vector3(0, 0, 1)}) builder.Vertex(p);
  ConvexComponent component;
  component.vertices = IndexSelection(std::vector<int16_t>{0, 1, 2, 3}.data(), 4);
  component.RecalculateBounds(*level);
  EXPECT_NEAR(component.rectangle.center.x, 1.0f, 1e-6f);
  EXPECT_NEAR(component.rectangle.center.y, 0.0f, 1e-6f);
  EXPECT_NEAR(component.rectangle.center.z, 0.5f, 1e-6f);
  // At an angle of pi/2 the rectangle's first axis runs along z and its second along x, so the
  // depth of 1 gives the half extent 0.5 and the width of 2 gives 1.0.
  EXPECT_NEAR(component.rectangle.halfExtent[0], 0.5f, 1e-6f);
  EXPECT_NEAR(component.rectangle.halfExtent[1], 1.0f, 1e-6f);
  EXPECT_NEAR(component.rectangle.angle, std::numbers::pi_v<float> / 2, 1e-6f);

  // No point: zero bounds.
  component.vertices = IndexSelection();
  // The component still holds the quad's results, so the zeros also show that an empty selection
  // overwrites old values instead of leaving them.
  component.RecalculateBounds(*level);
  EXPECT_EQ(component.max, Vector3());
  EXPECT_EQ(component.radius, 0.0f);
  EXPECT_EQ(component.rectangle.halfExtent[0], 0.0f);
}

TEST(ConvexComponentTest, ARectangleSeesEachPointFromAboveOnceAndIsTheSameWithRepeatedOrStackedPoints) {
  // A prism of 5 sides turned off the axes: its lower ring, then the upper
  // ring above it and the lower ring again (as faces repeat their corners).
  Ref<Shape> level = new Shape;
  LevelBuilder builder(*level);
  for (int ring = 0; ring < 2; ++ring) {
    for (int i = 0; i < 5; ++i) {
      const float angle = 0.3f + static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / 5.0f;
      builder.Vertex(Vector3(2.0f * std::cos(angle), static_cast<float>(ring), 3.0f + std::sin(angle)));
    }
  }
  ConvexComponent ring;
  ring.vertices = IndexSelection(std::vector<int16_t>{0, 1, 2, 3, 4}.data(), 5);
  ring.RecalculateBounds(*level);
  ConvexComponent repeated;
  // Vertices 5 to 9 stand exactly above 0 to 4, and 0 to 4 come again at the end, so from above
  // the same five points occur three times.
  repeated.vertices = IndexSelection(std::vector<int16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4}.data(), 15);
  repeated.RecalculateBounds(*level);
  EXPECT_FLOAT_EQ(repeated.rectangle.halfExtent[0], ring.rectangle.halfExtent[0]);
  EXPECT_FLOAT_EQ(repeated.rectangle.halfExtent[1], ring.rectangle.halfExtent[1]);
  EXPECT_FLOAT_EQ(repeated.rectangle.angle, ring.rectangle.angle);
  EXPECT_FLOAT_EQ(repeated.rectangle.center.x, ring.rectangle.center.x);
  EXPECT_FLOAT_EQ(repeated.rectangle.center.z, ring.rectangle.center.z);
  // The rectangle holds every point.
  const float c = std::cos(ring.rectangle.angle);
  const float s = std::sin(ring.rectangle.angle);
  for (int i = 0; i < 5; ++i) {
    const Vector3 d = level->Data()->positions[i] - ring.rectangle.center;
    // The offset is turned into the rectangle's own axes, (c, s) here and (-s, c) in the next
    // check; a point is within when neither distance exceeds its half extent.
    EXPECT_LE(std::fabs(d.x * c + d.z * s), ring.rectangle.halfExtent[0] + 1e-4f) << i;
    EXPECT_LE(std::fabs(-d.x * s + d.z * c), ring.rectangle.halfExtent[1] + 1e-4f) << i;
  }
}

TEST(ConvexComponentTest, InsideMeansOnTheInnerSideOfEveryFacePlaneAndAHalfTurnTwiceRestores) {
  AutoArray<FacePlane> planes;
  planes.Add(FacePlane{Vector3(0, 1, 0), 0.0f});
  planes.Add(FacePlane{Vector3(1, 0, 0), 0.0f});
  ConvexComponent component;
  component.faces.Add(0);
  component.faces.Add(1);
  EXPECT_TRUE(component.IsInside(planes, Vector3(0, 0, 5)));
  EXPECT_TRUE(component.IsInside(planes, Vector3(1, 1, 0)));
  EXPECT_FALSE(component.IsInside(planes, Vector3(-0.1f, 1, 0)));
  // 0 times NaN is NaN, so the distance to both planes is NaN; a test that merely looked for a
  // negative distance would let this point through.
  EXPECT_FALSE(component.IsInside(planes, Vector3(std::numeric_limits<float>::quiet_NaN(), 1, 0)));
  // A face beyond the plane table is never inside.
  component.faces.Add(7);
  EXPECT_FALSE(component.IsInside(planes, Vector3(1, 1, 0)));

  Ref<Shape> level = BoxLevel("component01", 6);
  ConvexComponent box;
  box.Init(*level, level->namedSelections[0], 1);
  const Vector3 min = box.min, max = box.max, center = box.center, rectangleCenter = box.rectangle.center;
  const float angle = box.rectangle.angle;
  box.Reverse();
  // Reverse negates x and z and keeps y. The negated maximum becomes the new minimum, so x from 0
  // to 2 turns into -2 to 0.
  EXPECT_EQ(box.min, Vector3(-2, 0, -3));
  EXPECT_EQ(box.max, Vector3(0, 1, 0));
  box.Reverse();
  EXPECT_EQ(box.min, min);
  EXPECT_EQ(box.max, max);
  EXPECT_EQ(box.center, center);
  EXPECT_EQ(box.rectangle.center, rectangleCenter);
  EXPECT_NEAR(box.rectangle.angle, angle, 1e-5f);
}

TEST(LevelComponentsTest, ComponentSelectionsBecomeComponentsByTheirNumber) {
  struct Case {
    const char* name;
    int faces;
    int components;
    int32_t id;
    bool strange;
  };
  // The prefix matches in either letter case and Component07 gives 7, while componentX has no
  // number and gives 0. Four faces are enough; two are refused with a report line, and none at all
  // is passed over silently. The name compo falls short of the prefix, so its six faces do not
  // matter.
  for (const Case& c : {Case{"Component07", 4, 1, 7, false}, Case{"component3", 2, 0, 0, true},
                        Case{"componentX", 6, 1, 0, false}, Case{"component5", 0, 0, 0, false},
                        Case{"compo", 6, 0, 0, false}}) {
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    Ref<LODShape> model = new LODShape;
    model->name = RString("house.p3d");
    Ref<Shape> level = BoxLevel(c.name, c.faces);
    model->AddLevel(level.Get(), 1e13f);
    ConvexComponents set;
    ASSERT_EQ(level->namedSelections[0].Faces().Size(), c.faces) << c.name;
    model->BuildLevelComponents(set, *level);
    ASSERT_EQ(set.Size(), c.components) << c.name;
    // The flag means that the set has been built, so it is expected even when no component came of
    // it.
    EXPECT_TRUE(set.valid);
    if (c.components > 0) {
      EXPECT_EQ(set[0]->id, c.id) << c.name;
    }
    EXPECT_EQ(log.Contains(Slot::LstF, std::string("Strange convex ") + c.name + " in house.p3d:" +
                                           model->GetLevelName(level.Get())),
              c.strange)
        << c.name;
    model->name = RString();
  }
}

}  // namespace
