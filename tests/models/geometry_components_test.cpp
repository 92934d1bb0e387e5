// The components, occluders and occluding outline a model builds from its
// geometry-type levels once they are in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/lod_shape.h"
#include "models/resolutions.h"
#include "models/shape.h"
#include "tests/models/level_builder.h"
#include "tests/support/recording_frame_functions.h"

namespace geometry_components_test {

using models_test::LevelBuilder;
using models_test::Surface;
namespace codes = resolution_codes;

// Appends an axis box from minimum to maximum (faces wound clockwise seen
// from outside, so that their planes point into it) and a selection of `name` over its corners and its
// first `faceCount` faces, or all six.
void AddBox(Shape& level, const char* name, const Vector3& minimum, const Vector3& maximum, int faceCount = 6) {
  LevelBuilder builder(level);
  // The counts are taken before anything is appended, so further boxes can go into the same level
  // and their corners, faces and selection still refer to the right entries.
  const int32_t firstVertex = level.VertexCount();
  const int32_t firstFace = level.Faces()->faceCount;
  // The bits of the corner number choose the side: 1 for x, 2 for y and 4 for z. Corner 5 thus has
  // maximum x, minimum y and maximum z.
  for (int i = 0; i < 8; ++i) {
    builder.Vertex({(i & 1) != 0 ? maximum.x : minimum.x, (i & 2) != 0 ? maximum.y : minimum.y,
                    (i & 4) != 0 ? maximum.z : minimum.z});
  }
  const auto v = [&](int corner) { return static_cast<uint16_t>(firstVertex + corner); };
  builder.Face({v(2), v(3), v(1), v(0)});  // z minimum
  builder.Face({v(5), v(7), v(6), v(4)});  // z maximum
  builder.Face({v(1), v(5), v(4), v(0)});  // y minimum: the bottom
  builder.Face({v(6), v(7), v(3), v(2)});  // y maximum: the top
  builder.Face({v(4), v(6), v(2), v(0)});  // x minimum
  builder.Face({v(3), v(7), v(5), v(1)});  // x maximum
  builder.Close(Surface(nullptr));
  std::vector<WeightedIndex> points;
  for (int i = 0; i < 8; ++i) points.push_back({static_cast<int16_t>(firstVertex + i), 255});
  std::vector<int16_t> faces;
  // Only the selection is shortened by faceCount; all six faces are in the level either way.
  for (int i = 0; i < faceCount; ++i) faces.push_back(static_cast<int16_t>(firstFace + i));
  level.AddNamedSel(NamedSelection(name, points.data(), 8, faces.data(), faceCount));
}

struct Box {
  const char* name;
  Vector3 minimum;
  Vector3 maximum;
};

Ref<Shape> LevelOf(const std::vector<Box>& boxes) {
  Ref<Shape> level = new Shape;
  for (const Box& box : boxes) AddBox(*level, box.name, box.minimum, box.maximum);
  // The bounds can only be taken once all boxes are in.
  level->RecalculateBounds();
  return level;
}

// A model whose geometry level holds the boxes; the origin is the ground.
Ref<LODShape> GeometryModel(const std::vector<Box>& boxes) {
  Ref<LODShape> model = new LODShape;
  model->AddLevel(LevelOf(boxes).Get(), codes::kGeometry);
  return model;
}

// Reads the vertex positions and not the component's stored minimum, so a test can check that both
// were changed.
float LowestOfComponent(const Shape& level, const ConvexComponent& component) {
  float lowest = 1e30f;
  for (int32_t i = 0; i < component.vertices.Size(); ++i) {
    lowest = std::min(lowest, level.Data()->positions[component.vertices[i]].y);
  }
  return lowest;
}

TEST(StackedComponentsTest, AnUpperBoxStandingInALowerOneIsLoweredBelowTheGroundOnceTheLowerIsDone) {
  const Box upper{"component01", {0.5f, 0.2f, 0.5f}, {1.5f, 1.5f, 1.5f}};
  const Box lower{"component02", {0.0f, -1.0f, 0.0f}, {2.0f, 0.5f, 2.0f}};
  // Both storage orders are tried because the result may not depend on which box is reached first:
  // the lower one has to be settled before the upper one is lowered.
  for (const auto& order : {std::vector<Box>{upper, lower}, std::vector<Box>{lower, upper}}) {
    Ref<LODShape> model = GeometryModel(order);
    model->BuildGeometryComponents();
    const Shape& level = *model->LevelShape(model->geometryLevel);
    const ConvexComponents& set = *model->geometryComponents;
    ASSERT_EQ(set.Size(), 2);
    // The components are looked up by the number in their selection names, since their places in
    // the set change with the storage order.
    const ConvexComponent& up = *set[set.FindComponent(1)];
    const ConvexComponent& down = *set[set.FindComponent(2)];
    // Ground 0: the upper bottom goes to -0.5, the top stays.
    EXPECT_FLOAT_EQ(LowestOfComponent(level, up), -0.5f);
    EXPECT_FLOAT_EQ(up.min.y, -0.5f);
    EXPECT_FLOAT_EQ(up.max.y, 1.5f);
    EXPECT_FLOAT_EQ(LowestOfComponent(level, down), -1.0f);
    // The lowered bottom's plane follows it.
    EXPECT_TRUE(up.IsInside(level.facePlanes, {1.0f, -0.4f, 1.0f}));
    // Fire and view roles share the geometry's one set.
    EXPECT_EQ(model->fireComponents.Get(), model->geometryComponents.Get());
    EXPECT_EQ(model->viewComponents.Get(), model->geometryComponents.Get());
  }
}

TEST(StackedComponentsTest, ABoxOnTheGroundOrInTheAirStandingInNothingStaysAsItIs) {
  // The buried box stands well away from both tried boxes, so it reaches below the ground without
  // either of them standing in it.
  const Box buried{"component01", {10.0f, -1.0f, 10.0f}, {12.0f, 0.5f, 12.0f}};
  for (const Box& box : {Box{"component02", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
                         Box{"component02", {0.0f, 2.0f, 0.0f}, {1.0f, 3.0f, 1.0f}}}) {
    Ref<LODShape> model = GeometryModel({buried, box});
    model->BuildGeometryComponents();
    const Shape& level = *model->LevelShape(model->geometryLevel);
    const ConvexComponent& standing = *(*model->geometryComponents)[1];
    EXPECT_FLOAT_EQ(LowestOfComponent(level, standing), box.minimum.y);
    EXPECT_FLOAT_EQ(standing.min.y, box.minimum.y);
  }
}

TEST(OccluderTest, OccluderSelectionsMakeBoxesUpToSixFacesPolygonsBelowAndNothingAbove) {
  struct Case {
    const char* name;
    int faces;
    int32_t type;  // 0: none
    bool proxy;
  };
  for (const Case& c : {Case{"occluder_roof", 6, 1, false}, Case{"occluder_roof", 5, 2, false},
                        Case{"occluder_roof", 7, 0, false}, Case{"ProxyOccluder1", 6, 1, true},
                        Case{"proxyoccluder1", 2, 2, true}}) {
    Ref<Shape> level = new Shape;
    AddBox(*level, "box", {0, 0, 0}, {2, 1, 3});
    // A seventh face far off, so that a selection of all seven faces has one.
    AddBox(*level, "far", {10, 10, 10}, {11, 11, 11});
    std::vector<WeightedIndex> points;
    for (int16_t i = 0; i < 8; ++i) points.push_back({i, 255});
    std::vector<int16_t> faces;
    for (int16_t i = 0; i < c.faces; ++i) faces.push_back(i);
    level->AddNamedSel(NamedSelection(c.name, points.data(), 8, faces.data(), c.faces));
    Ref<LODShape> model = new LODShape;
    model->AddLevel(level.Get(), codes::kGeometry);
    ConvexComponents set;
    model->BuildLevelComponents(set, *level);
    const auto& made = c.proxy ? model->proxyOccluders : model->occluders;
    // An occluder goes into one of the two lists, never both, so the other one must stay empty.
    EXPECT_TRUE((c.proxy ? model->occluders : model->proxyOccluders).Empty()) << c.name;
    if (c.type == 0) {
      EXPECT_TRUE(made.Empty()) << c.faces;
      continue;
    }
    ASSERT_EQ(made.Size(), 1) << c.name << " " << c.faces;
    EXPECT_EQ(made[0]->Type(), c.type);
    if (c.type == 2) {
      // The cast is valid because the type was just found to be 2, the kind that keeps one face
      // offset for each selected face.
      const auto& polygons = static_cast<const ShapePolyOccluder&>(*made[0]);
      ASSERT_EQ(polygons.faceOffsets.Size(), c.faces);
      EXPECT_EQ(polygons.faceOffsets[1], level->FaceOffsets()[1]);
    }
    EXPECT_EQ(made[0]->min, Vector3(0, 0, 0)) << c.faces;
    EXPECT_EQ(made[0]->max, Vector3(2, 1, 3)) << c.faces;
  }
}

TEST(OccluderEdgesTest, AViewGeometryTooLowCannotOccludeAndATallOneKeepsItsHeavyTopEdges) {
  struct Case {
    float top;
    bool occludes;
  };
  for (const Case& c : {Case{1.3f, false}, Case{2.9f, true}}) {
    Ref<LODShape> model = GeometryModel({{"component01", {0, -0.5f, 0}, {2, 0.5f, 3}}});
    model->AddLevel(LevelOf({{"component01", {0, -0.5f, 0}, {2, c.top, 3}}}).Get(), codes::kViewGeometry);
    // The flag is set before the build because the build may only take it back: a top at 1.3
    // clears it, while one at 2.9 leaves it set.
    model->canOcclude = true;
    model->BuildGeometryComponents();
    EXPECT_EQ(model->canOcclude, c.occludes) << c.top;
    // The view geometry has a level of its own here, so it gets its own set and does not share the
    // geometry's.
    ASSERT_NE(model->viewComponents.Get(), model->geometryComponents.Get());
    EXPECT_EQ(model->viewComponents->Size(), 1);
    if (!c.occludes) {
      EXPECT_EQ(model->viewOccluders.Size(), 0);
      continue;
    }
    // The four top edges: the two 3 m long weigh 2.9 * 9, the 2 m ones
    // 2.9 * 4; heaviest first.
    ASSERT_EQ(model->viewOccluders.Size(), 4);
    const Shape& view = *model->LevelShape(model->viewGeometryLevel);
    // Besides measuring, the lambda checks that an edge names its lower vertex index first and
    // lies at the top of the box. Bottom and upright edges would fail there.
    const auto length = [&](const OccluderEdge& edge) {
      EXPECT_LT(edge.first, edge.second);
      const Vector3 d = view.Data()->positions[edge.first] - view.Data()->positions[edge.second];
      EXPECT_FLOAT_EQ(view.Data()->positions[edge.first].y, c.top);
      return d.Size();
    };
    EXPECT_FLOAT_EQ(length(model->viewOccluders[0]), 3.0f);
    EXPECT_FLOAT_EQ(length(model->viewOccluders[1]), 3.0f);
    EXPECT_FLOAT_EQ(length(model->viewOccluders[2]), 2.0f);
    EXPECT_FLOAT_EQ(length(model->viewOccluders[3]), 2.0f);
  }
}

TEST(ComponentLookupTest, SetsAreFoundByTheirLevelsRoleAndComponentsBySelection) {
  Ref<LODShape> model = new LODShape;
  model->AddLevel(LevelOf({{"component01", {0, 0, 0}, {1, 1, 1}}}).Get(), 1.0f);
  Ref<Shape> geometry = LevelOf({{"component01", {0, -1, 0}, {1, 1, 1}}, {"component02", {5, -1, 5}, {6, 1, 6}}});
  // Each box adds eight vertices, so vertex 9 belongs to the second box, whose component has index
  // 1 in the set. The selection is later asked for in lower case, so the lookup has to ignore
  // case.
  const WeightedIndex corner{9, 255};
  geometry->AddNamedSel(NamedSelection("Hit_Zone", &corner, 1, nullptr, 0));
  model->AddLevel(geometry.Get(), codes::kGeometry);
  model->AddLevel(LevelOf({{"component01", {0, 0, 0}, {1, 1, 1}}}).Get(), codes::kViewCargoGeometry);
  model->BuildGeometryComponents();

  EXPECT_EQ(model->GetConvexComponents(model->geometryLevel), model->geometryComponents.Get());
  ASSERT_GE(model->viewCargoGeometryLevel, 0);
  ConvexComponents* const cargo = model->GetConvexComponents(model->viewCargoGeometryLevel);
  ASSERT_NE(cargo, nullptr);
  EXPECT_EQ(cargo, model->viewCargoComponents.Get());
  EXPECT_EQ(cargo->Size(), 1);
  // Level 0 is an ordinary visual level with no geometry role, so it has no set, even though it
  // holds a selection with a component name.
  EXPECT_EQ(model->GetConvexComponents(0), nullptr);
  // No pilot view level: -1 names the pilot set, which exists empty.
  EXPECT_EQ(model->GetConvexComponents(-1), model->viewPilotComponents.Get());

  AutoArray<int32_t> found;
  model->FireComponentsInSelection(found, "hit_zone");
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found[0], 1);
  // The same array is passed again. Its size stays 1, and becomes 0 for an unknown selection, so
  // each call replaces the earlier contents.
  model->ViewComponentsInSelection(found, "hit_zone");
  EXPECT_EQ(found.Size(), 1);
  model->FireComponentsInSelection(found, "nothing");
  EXPECT_EQ(found.Size(), 0);
}

TEST(GeometryCentreTest, WithoutAGeometryLevelTheBoundingSphereServes) {
  Ref<LODShape> model = new LODShape;
  model->AddLevel(LevelOf({{"x", {0, 0, 0}, {1, 1, 1}}}).Get(), 1.0f);
  model->boundingSphere = 4.0f;
  model->BuildGeometryComponents();
  EXPECT_EQ(model->geometrySphere, 4.0f);
  EXPECT_EQ(model->geometryCenter, Vector3());

  Ref<LODShape> withGeometry = GeometryModel({{"component01", {0, 0, 0}, {2, 2, 2}}});
  withGeometry->BuildGeometryComponents();
  // The box runs from 0 to 2 on each axis, so its centre is at 1, 1, 1 and the radius is half its
  // diagonal, half the root of 4 + 4 + 4, about 1.73.
  EXPECT_EQ(withGeometry->geometryBoxCenter, Vector3(1, 1, 1));
  EXPECT_FLOAT_EQ(withGeometry->geometrySphere, std::sqrt(12.0f) * 0.5f);
}

}  // namespace geometry_components_test
