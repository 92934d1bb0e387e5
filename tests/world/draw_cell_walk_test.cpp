// The walk over the visible cells of a drawn frame: which objects the
// terrain, the occluders and the outlines of nearer models hide, which
// are drawn for their shadows only, and which cells are asked at all.

#include "world/draw_cell_walk.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "entities/entity.h"
#include "landscape/object_list.h"
#include "models/lod_shape.h"
#include "models/resolutions.h"
#include "models/shape.h"
#include "models/shape_occluder.h"
#include "objects/object_variants.h"
#include "tests/models/level_builder.h"
#include "tests/world/test_entity.h"

namespace draw_cell_walk_test {
namespace {

using vorn::test::TestEntity;

constexpr float kCell = 50.0f;
constexpr int kGridSize = 10;
// What LevelOf reports for an object that was never handed to AddObject.
constexpr int kNotDrawn = -1;
constexpr int32_t kInsideCameraType = 3;

// A scene that sees every cell, draws every object at level 0 and keeps
// what it was handed.
class RecordingScene final : public DrawWalkScene {
 public:
  Matrix4 CameraFrame() override { return camera; }
  float WidestFieldOfView() override { return 0.75f; }
  void BeginCells(const GridRect& rect) override { walked = rect; }
  CellView CellInView(const Vector3& centre, float) override {
    // Cells without an entry count as fully in view, so a test lists just the exceptions.
    const auto found = views.find(CellOf(centre));
    return found != views.end() ? found->second : CellView::kInside;
  }
  // Both distance questions are answered with yes, so an object missing from the levels was
  // dropped by the walk's own limits or by something hiding it.
  bool CellWithinDistance(const Vector3&, float) override { return true; }
  bool ObjectWithinDistance(const Object&, float) override { return true; }
  int ObjectLevel(Object&, float) override { return 0; }
  // A second add of the same object overwrites the first and leaves no trace here; the group and
  // inside lists below do keep repeats.
  void AddObject(Object& object, int level) override { levels[&object] = level; }
  void AddObjectGroup(std::span<Object* const> objects, std::span<const int> groupLevels) override {
    groups.emplace_back(objects.begin(), objects.end());
    // Passes the group on to the base class, through which its members reach AddObject. Without
    // this call grouped objects would be missing from the levels.
    DrawWalkScene::AddObjectGroup(objects, groupLevels);
  }
  void PrepareInsideDrawing(Entity& inside) override { prepared.push_back(&inside); }
  int InsideLevel(Entity&, int32_t cameraType) override {
    insideCameraTypes.push_back(cameraType);
    return insideLevel;
  }
  void AddInsideObject(Entity& inside, const Matrix4& transform, int level) override {
    insideAdds.push_back({&inside, transform.position, level});
  }
  bool IsOutside(const Vector3&, const Vector3&, uint32_t) const override { return false; }

  static std::pair<int, int> CellOf(const Vector3& centre) {
    // The cast cuts toward zero, which equals rounding down only for coordinates of zero and more.
    // A centre at x = 325, z = 75 gives cell (6, 1).
    return {static_cast<int>(centre.x / kCell), static_cast<int>(centre.z / kCell)};
  }
  int LevelOf(const Object& object) const {
    const auto found = levels.find(&object);
    return found != levels.end() ? found->second : kNotDrawn;
  }

  struct InsideAdd {
    Entity* entity;
    Vector3 position;
    int level;
  };
  Matrix4 camera = kIdentityMatrix4;
  std::map<std::pair<int, int>, CellView> views;
  std::map<const Object*, int> levels;
  std::vector<std::vector<Object*>> groups;
  // A list rather than a map, so that drawing the inside object twice would show as two entries.
  std::vector<InsideAdd> insideAdds;
  std::vector<Entity*> prepared;
  std::vector<int32_t> insideCameraTypes;
  int insideLevel = 0;
  GridRect walked;
};

// A 10 x 10 grid of 50 m cells over a terrain given point by point.
class TestGrid final : public DrawWalkGrid {
 public:
  int Size() const override { return kGridSize; }
  float CellSize() const override { return kCell; }
  ObjectListRef UseCell(int x, int z, int mode) override {
    // Recorded before the lookup, so cells that hold nothing are counted as asked too. An empty
    // cell is answered with a reference to a null list.
    asked.emplace_back(x, z, mode);
    const auto found = cells.find({x, z});
    return ObjectListRef(found != cells.end() ? found->second.get() : nullptr, false, nullptr, x, z);
  }
  float TerrainStep() const override { return terrainStep; }
  // Without a height function the terrain is flat at zero and raises no horizon above the camera,
  // which stands at 2 m.
  float TerrainHeight(int x, int z) const override { return height ? height(x, z) : 0.0f; }

  // The object placed in the cell under it; a moving object (not
  // `bounded`) does not widen the cell's box.
  void Put(Object& object, bool bounded = true) {
    // The cell is chosen from the object's present position, so the transform must be set before
    // the object is put into the grid.
    const Vector3 at = object.GetVisualState().Position();
    const std::pair<int, int> key{static_cast<int>(at.x / kCell), static_cast<int>(at.z / kCell)};
    auto& cell = cells[key];
    // The cell's list is made on first use, centred on the cell: key (4, 1) has its centre at x =
    // 225, z = 75.
    if (!cell) {
      cell = std::make_unique<ObjectListFull>(
          Vector3{(key.first + 0.5f) * kCell, 0.0f, (key.second + 0.5f) * kCell}, kCell);
    }
    cell->Add(object, 0.0, true);
    if (bounded) cell->ExtendBounds(object);
    // Done after each addition, so the list is in order for a walk no matter which object came
    // last.
    cell->SortAndGroup();
  }

  // Owned through unique_ptr, so a grid can be moved but not copied; assigning a new TestGrid
  // between cases drops the old cells, the height function and the record of asked cells together.
  std::map<std::pair<int, int>, std::unique_ptr<ObjectListFull>> cells;
  std::vector<std::tuple<int, int, int>> asked;
  float terrainStep = kCell;
  std::function<float(int, int)> height;
};

// A model of the axis box, standing on its origin.
Ref<LODShape> BoxModel(const Vector3& min, const Vector3& max) {
  Ref<LODShape> model = new LODShape;
  model->minMax[0] = min;
  model->minMax[1] = max;
  model->boundingSphere = (max - min).Size() * 0.5f;
  return model;
}

// A wall 10 m wide, 10 m high and 1 m deep that hides what lies behind it.
Ref<LODShape> WallModel() {
  Ref<LODShape> model = BoxModel({-5.0f, 0.0f, -0.5f}, {5.0f, 10.0f, 0.5f});
  Ref<ShapeBoxOccluder> occluder = new ShapeBoxOccluder;
  occluder->min = model->minMax[0];
  occluder->max = model->minMax[1];
  model->occluders.Add(occluder.Get());
  return model;
}

// The id decides how the object is treated: a negative one marks a fixed object, and the default
// of 0 does not.
Ref<Object> Place(LODShape& model, const Matrix4& transform, int64_t id = 0) {
  Ref<Object> object = new ObjectPlain(&model, CreationRecord{-1, id});
  object->SetFrameTransformGeneral(transform);
  return object;
}

Ref<Object> PlaceAt(LODShape& model, const Vector3& position, int64_t id = 0) {
  return Place(model, Matrix4{kIdentityMatrix3, position}, id);
}

// The direction must not be vertical, as it is combined with a vertical up vector to make the
// frame.
Matrix4 Looking(const Vector3& position, const Vector3& direction) {
  Matrix4 frame;
  frame.SetDirectionAndUpAt(direction, {0.0f, 1.0f, 0.0f});
  frame.position = position;
  return frame;
}

// With the default shadow range of 0 a hidden object is dropped, not kept for its shadow. The 1000
// m distances exceed the grid's diagonal of about 707 m, so they exclude nothing unless a test
// lowers them.
DrawWalkLimits Limits(float shadowRange = 0.0f, float objectView = 1000.0f) {
  return {.visibleDistance = 1000.0f, .shadowRange = shadowRange, .objectViewDistance = objectView};
}

class DrawCellWalkTest : public testing::Test {
 protected:
  // Runs a fresh walk over the shared scene, grid and occluder list. What the scene and the grid
  // recorded stays from one call to the next, so tests that walk repeatedly clear what they
  // compare.
  void Walk(const DrawWalkLimits& limits, Entity* inside = nullptr, const GridRect& rect = {0, 0, 10, 10}) {
    DrawCellWalk walk(scene_, grid_, occluders_);
    // The inside transform sits at y = 1, a height by which a test can tell it from the object's
    // own transform.
    walk.Run(rect, limits, {inside, Matrix4{kIdentityMatrix3, {0.0f, 1.0f, 0.0f}}, kInsideCameraType});
  }

  RecordingScene scene_;
  TestGrid grid_;
  OccluderList occluders_;
};

TEST_F(DrawCellWalkTest, ANearWallsOccluderHidesWhatLiesBehindItInFartherRowsWhicheverWayTheCameraLooks) {
  const Ref<LODShape> wall = WallModel();
  const Ref<LODShape> crate = BoxModel({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f});
  struct Case {
    Vector3 forward;
    float shadowRange;
    int hiddenLevel;
  };
  // The hidden crate is 150 m away: drawn for its shadow within the range,
  // dropped beyond it.
  const Case cases[] = {{{0.0f, 0.0f, 1.0f}, 200.0f, kShadowOnlyLevel},
                        {{0.0f, 0.0f, -1.0f}, 200.0f, kShadowOnlyLevel},
                        {{1.0f, 0.0f, 0.0f}, 200.0f, kShadowOnlyLevel},
                        {{-1.0f, 0.0f, 0.0f}, 100.0f, kNotDrawn}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forward.x << " " << c.forward.z << " " << c.shadowRange);
    grid_ = TestGrid();
    scene_.levels.clear();
    // Perpendicular to the view on the ground: looking along +z it is +x, looking along +x it is
    // -z.
    const Vector3 side{c.forward.z, 0.0f, -c.forward.x};
    // The camera stands in a border cell at the grid's middle.
    const Vector3 centre{250.0f, 0.0f, 250.0f};
    // Looking along +z this gives (252.5, 2, 25), in row 0. The 2.5 m to the side keep the line of
    // view off the cell edge at 250 m.
    const Vector3 camera = centre - c.forward * 225.0f + side * 2.5f + Vector3{0.0f, 2.0f, 0.0f};
    scene_.camera = Looking(camera, c.forward);
    const Vector3 base{camera.x, 0.0f, camera.z};
    Matrix4 wallFrame;
    wallFrame.SetDirectionAndUpAt(c.forward, {0.0f, 1.0f, 0.0f});
    // At 35 m the wall's half width of 5 m covers about 21 m either side at 150 m, and its top
    // covers heights up to about 36 m. The crate straight behind is therefore hidden, while the
    // one 40 m to the side is clear.
    wallFrame.position = base + c.forward * 35.0f;
    const Ref<Object> shield = Place(*wall, wallFrame);
    const Ref<Object> behind = PlaceAt(*crate, base + c.forward * 150.0f);
    const Ref<Object> beside = PlaceAt(*crate, base + c.forward * 150.0f + side * 40.0f);
    for (Object* object : {shield.Get(), behind.Get(), beside.Get()}) grid_.Put(*object);
    Walk(Limits(c.shadowRange));
    EXPECT_EQ(scene_.LevelOf(*shield), 0);
    EXPECT_EQ(scene_.LevelOf(*behind), c.hiddenLevel);
    EXPECT_EQ(scene_.LevelOf(*beside), 0);
    // Expected in each of the four cases although the loop never clears the list, so occluders
    // must not pile up from walk to walk.
    EXPECT_EQ(occluders_.ItemCount(), 1);
  }
}

// Seen from 2 m up, the ridge rises 28 m over 40 m. At the third row's crate, 115 m away, that
// line is about 82 m high and covers its 2 m; at the tower, 130 m away, it is about 93 m and
// leaves the 200 m top in view.
TEST_F(DrawCellWalkTest, TheTerrainRaisesTheHorizonTwoRowsLateAndOnlyWithinTheObjectViewDistance) {
  // A 30 m ridge along the line z = 50 m, which closes the first row.
  grid_.height = [](int, int z) { return z == 1 ? 30.0f : 0.0f; };
  scene_.camera = Looking({225.0f, 2.0f, 10.0f}, {0.0f, 0.0f, 1.0f});
  const Ref<LODShape> crate = BoxModel({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f});
  const Ref<LODShape> tower = BoxModel({-1.0f, 0.0f, -1.0f}, {1.0f, 200.0f, 1.0f});
  // Behind the ridge in the second and the third row; the tower shows
  // above it.
  const Ref<Object> second = PlaceAt(*crate, {225.0f, 0.0f, 75.0f});
  const Ref<Object> third = PlaceAt(*crate, {225.0f, 0.0f, 125.0f});
  const Ref<Object> thirdTower = PlaceAt(*tower, {235.0f, 0.0f, 140.0f});
  for (Object* object : {second.Get(), third.Get(), thirdTower.Get()}) grid_.Put(*object);
  struct Case {
    float objectView;
    int thirdLevel;
  };
  // The ridge is 40 m from the camera along the walk.
  for (const Case& c : {Case{1000.0f, kNotDrawn}, Case{30.0f, 0}}) {
    // Cleared for each case, since a level left from the first walk would pass for a result of the
    // second.
    scene_.levels.clear();
    Walk(Limits(0.0f, c.objectView));
    // This crate lies behind the ridge as well, yet is drawn: the ridge closes the first row and
    // affects rows from the third on.
    EXPECT_EQ(scene_.LevelOf(*second), 0) << "the second row reads the horizon before any line";
    EXPECT_EQ(scene_.LevelOf(*third), c.thirdLevel) << c.objectView;
    EXPECT_EQ(scene_.LevelOf(*thirdTower), 0) << c.objectView;
  }
}

TEST_F(DrawCellWalkTest, AnUprightHorizonOccludersOutlineHidesWhatIsBehindItALeaningOneDoesNot) {
  // A view geometry whose outline is the top edge of a 100 m wide, 40 m
  // high facade.
  Ref<Shape> view = new Shape;
  {
    models_test::LevelBuilder builder(*view);
    builder.Vertex({-50.0f, 40.0f, 0.0f});
    builder.Vertex({50.0f, 40.0f, 0.0f});
  }
  Ref<LODShape> facade = BoxModel({-50.0f, 0.0f, -1.0f}, {50.0f, 40.0f, 1.0f});
  // The level's index is stored because the model finds its view geometry by index, and the
  // outline's edges refer to the vertices of that level.
  facade->viewGeometryLevel = static_cast<int8_t>(facade->AddLevel(view.Get(), resolution_codes::kViewGeometry));
  facade->canOcclude = true;
  // The two numbers are vertex indices in the order of adding, so the edge runs along the facade's
  // top from x = -50 to x = 50.
  facade->viewOccluders.Add(OccluderEdge{0, 1});
  const Ref<LODShape> crate = BoxModel({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f});
  scene_.camera = Looking({225.0f, 2.0f, 10.0f}, {0.0f, 0.0f, 1.0f});
  struct Case {
    float lean;  // radians about the view direction
    int behindLevel;
  };
  // A lean of 0.05 radians is about 2.9 degrees and makes the ends of the top edge differ by some
  // 5 m in height. Even so the edge stands far above the line to the crate, so it is the lean
  // itself that rules the outline out.
  for (const Case& c : {Case{0.0f, kShadowOnlyLevel}, Case{0.05f, 0}}) {
    grid_ = TestGrid();
    scene_.levels.clear();
    Matrix4 frame = kIdentityMatrix4;
    frame.SetRotationZ(c.lean);
    frame.position = {225.0f, 0.0f, 60.0f};
    const Ref<Object> front = Place(*facade, frame);
    // Two rows behind the facade's row.
    const Ref<Object> behind = PlaceAt(*crate, {225.0f, 0.0f, 160.0f});
    grid_.Put(*front);
    grid_.Put(*behind);
    // An object view distance of 0 keeps the terrain out of the horizon, leaving the outline as
    // the one thing that can hide the crate. The wide shadow range turns hidden into shadow only.
    Walk(Limits(500.0f, 0.0f));
    EXPECT_EQ(scene_.LevelOf(*front), 0);
    EXPECT_EQ(scene_.LevelOf(*behind), c.behindLevel) << c.lean;
  }
}

TEST_F(DrawCellWalkTest, ACellNeededOnlyForShadowsDrawsItsObjectsForShadowsWithinTheRange) {
  scene_.camera = Looking({225.0f, 2.0f, 10.0f}, {0.0f, 0.0f, 1.0f});
  const Ref<LODShape> crate = BoxModel({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f});
  // Cell (6, 1), about 119 m from the camera and so within the 200 m range; the next crate, in
  // cell (6, 7), is about 378 m away.
  const Ref<Object> near = PlaceAt(*crate, {325.0f, 0.0f, 75.0f});
  const Ref<Object> far = PlaceAt(*crate, {325.0f, 0.0f, 375.0f});
  // Straight ahead at 165 m, within the shadow range. It must still be left out, because its cell
  // is reported as outside.
  const Ref<Object> outside = PlaceAt(*crate, {225.0f, 0.0f, 175.0f});
  for (Object* object : {near.Get(), far.Get(), outside.Get()}) grid_.Put(*object);
  scene_.views[{6, 1}] = CellView::kShadowOnly;
  scene_.views[{6, 7}] = CellView::kShadowOnly;
  scene_.views[{4, 3}] = CellView::kOutside;
  Walk(Limits(200.0f));
  EXPECT_EQ(scene_.LevelOf(*near), kShadowOnlyLevel);
  EXPECT_EQ(scene_.LevelOf(*far), kNotDrawn) << "beyond the shadow range";
  EXPECT_EQ(scene_.LevelOf(*outside), kNotDrawn);
}

TEST_F(DrawCellWalkTest, CellsBeyondTheVisibleDistanceAreNotAskedUnlessOnTheGridsBorderAndFarOnesDoNotLoad) {
  // The camera stands at the centre of cell (4, 4), so the distances to cell centres along a row
  // or column are multiples of 50 m.
  scene_.camera = Looking({225.0f, 2.0f, 225.0f}, {0.0f, 0.0f, 1.0f});
  DrawWalkLimits limits = Limits();
  limits.visibleDistance = 100.0f;
  Walk(limits, nullptr, {0, 0, 10, 10});
  EXPECT_EQ(scene_.walked, (GridRect{0, 0, 10, 10}));
  std::set<std::pair<int, int>> asked;
  for (const auto& [x, z, mode] : grid_.asked) {
    asked.insert({x, z});
    const float dx = (x + 0.5f) * kCell - 225.0f;
    const float dz = (z + 0.5f) * kCell - 225.0f;
    // Mode 1 is expected beyond 200 m, as 40000 is 200 squared. Border cell (9, 4) is 250 m away
    // and gets 1; border cell (4, 0) is exactly 200 m away and gets 0.
    EXPECT_EQ(mode, dx * dx + dz * dz > 40000.0f ? 1 : 0) << x << " " << z;
  }
  EXPECT_TRUE(asked.count({4, 4}) != 0);
  EXPECT_TRUE(asked.count({6, 4}) != 0) << "125 m: within 100 m and one cell";
  EXPECT_FALSE(asked.count({8, 4}) != 0) << "200 m";
  EXPECT_TRUE(asked.count({9, 4}) != 0) << "on the border";
  EXPECT_TRUE(asked.count({4, 0}) != 0) << "on the border";

  // The rectangle is clamped at both ends: -5 becomes 0, 30 and 40 become 10, and 8 lies inside
  // and stays.
  grid_.asked.clear();
  Walk(limits, nullptr, {-5, 8, 30, 40});
  EXPECT_EQ(scene_.walked, (GridRect{0, 8, 10, 10})) << "clamped to the grid";
}

TEST_F(DrawCellWalkTest, TheInsideObjectIsDrawnOnceWithItsTransformWhetherOrNotACellHoldsIt) {
  scene_.camera = Looking({225.0f, 2.0f, 10.0f}, {0.0f, 0.0f, 1.0f});
  const Ref<LODShape> wall = WallModel();
  struct Case {
    bool inCell;
    int level;
    size_t adds;
  };
  // With a shadow-only level the result depends on the cell: the object is added when a cell holds
  // it and left out when none does. With an ordinary level it is added once either way.
  for (const Case& c : {Case{true, 0, 1}, Case{false, 2, 1}, Case{false, kShadowOnlyLevel, 0},
                        Case{true, kShadowOnlyLevel, 1}}) {
    grid_ = TestGrid();
    scene_.insideAdds.clear();
    scene_.prepared.clear();
    scene_.insideCameraTypes.clear();
    scene_.levels.clear();
    occluders_.Clear();
    scene_.insideLevel = c.level;
    const Ref<TestEntity> inside = new TestEntity();
    // Two metres ahead of the camera and at height 0, so its own position differs from the
    // transform given to the walk.
    inside->SetFrameTransformGeneral(Matrix4{kIdentityMatrix3, {225.0f, 0.0f, 12.0f}});
    if (c.inCell) grid_.Put(*inside);
    Walk(Limits(), inside.Get());
    ASSERT_EQ(scene_.insideAdds.size(), c.adds) << c.inCell << " " << c.level;
    EXPECT_EQ(scene_.prepared, std::vector<Entity*>{inside.Get()}) << "prepared once, before the cells";
    EXPECT_EQ(scene_.insideCameraTypes, std::vector<int32_t>{kInsideCameraType});
    // Nothing was added in this case, so the first entry read below would not exist.
    if (c.adds == 0) continue;
    EXPECT_EQ(scene_.insideAdds[0].entity, inside.Get());
    EXPECT_EQ(scene_.insideAdds[0].level, c.level);
    EXPECT_FLOAT_EQ(scene_.insideAdds[0].position.y, 1.0f) << "the camera-relative transform";
    EXPECT_EQ(scene_.LevelOf(*inside), kNotDrawn) << "not drawn again as an object";
  }
}

TEST_F(DrawCellWalkTest, APolygonOccluderOfTheGeometryLevelHidesWhatIsBehindIt) {
  // A 20 m square standing across the view, as one face of the geometry.
  Ref<Shape> geometry = new Shape;
  {
    models_test::LevelBuilder builder(*geometry);
    // The face is described by 16-bit vertex indices, so the builder's results are narrowed once
    // here.
    const auto a = static_cast<uint16_t>(builder.Vertex({-10.0f, 0.0f, 0.0f}));
    const auto b = static_cast<uint16_t>(builder.Vertex({-10.0f, 20.0f, 0.0f}));
    const auto c = static_cast<uint16_t>(builder.Vertex({10.0f, 20.0f, 0.0f}));
    const auto d = static_cast<uint16_t>(builder.Vertex({10.0f, 0.0f, 0.0f}));
    builder.Face({a, b, c, d});
    builder.Close(models_test::Surface(nullptr));
  }
  Ref<LODShape> screen = BoxModel({-10.0f, 0.0f, -0.1f}, {10.0f, 20.0f, 0.1f});
  // The polygon's face offsets are looked up in this level, so its index must be set on the model.
  screen->geometryLevel = static_cast<int8_t>(screen->AddLevel(geometry.Get(), resolution_codes::kGeometry));
  Ref<ShapePolyOccluder> polygon = new ShapePolyOccluder;
  polygon->min = screen->minMax[0];
  polygon->max = screen->minMax[1];
  // The first face of the level starts at offset 0.
  polygon->faceOffsets.Add(0);
  // A face the level does not hold is passed over.
  polygon->faceOffsets.Add(4096);
  screen->occluders.Add(polygon.Get());
  const Ref<LODShape> crate = BoxModel({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f});
  scene_.camera = Looking({225.0f, 2.0f, 10.0f}, {0.0f, 0.0f, 1.0f});
  // The square is 50 m ahead, so its 10 m half width covers 30 m either side at the crate's 150 m,
  // and its height covers up to about 56 m.
  const Ref<Object> front = PlaceAt(*screen, {225.0f, 0.0f, 60.0f});
  const Ref<Object> behind = PlaceAt(*crate, {225.0f, 0.0f, 160.0f});
  grid_.Put(*front);
  grid_.Put(*behind);
  Walk(Limits(500.0f));
  // Two offsets were given but one occluder results, the one with a face behind it.
  EXPECT_EQ(occluders_.ItemCount(), 1);
  EXPECT_EQ(scene_.LevelOf(*front), 0);
  EXPECT_EQ(scene_.LevelOf(*behind), kShadowOnlyLevel);
}

TEST_F(DrawCellWalkTest, AMovingObjectIsTestedOnItsOwnAsTheCellsBoxHoldsOnlyItsFixedObjects) {
  scene_.camera = Looking({225.0f, 2.0f, 10.0f}, {0.0f, 0.0f, 1.0f});
  const Ref<LODShape> wall = WallModel();
  const Ref<LODShape> house = BoxModel({-2.0f, 0.0f, -2.0f}, {2.0f, 6.0f, 2.0f});
  const Ref<LODShape> crate = BoxModel({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f});
  struct Case {
    bool withHouse;
    float crateX;
    int crateLevel;
  };
  // The wall, 70 m ahead, hides 10 m either side of the view's middle at
  // 150 m; the house stands there, the crate beside or behind it.
  for (const Case& c : {Case{true, 245.0f, 0}, Case{true, 226.0f, kShadowOnlyLevel}, Case{false, 245.0f, 0},
                        Case{false, 226.0f, kShadowOnlyLevel}}) {
    grid_ = TestGrid();
    scene_.levels.clear();
    const Ref<Object> shield = PlaceAt(*wall, {225.0f, 0.0f, 80.0f});
    // The negative id makes the house a fixed object; the crate keeps id 0.
    const Ref<Object> fixed = PlaceAt(*house, {225.0f, 0.0f, 160.0f}, -5);
    const Ref<Object> moving = PlaceAt(*crate, {c.crateX, 0.0f, 160.0f});
    grid_.Put(*shield);
    if (c.withHouse) grid_.Put(*fixed);
    // Left out of the cell's box, as a moving object is. Without the house the box is never
    // widened at all, and the crate must still be judged by its own bounds.
    grid_.Put(*moving, false);
    Walk(Limits(500.0f));
    SCOPED_TRACE(testing::Message() << c.withHouse << " " << c.crateX);
    if (c.withHouse) {
      EXPECT_EQ(scene_.LevelOf(*fixed), kShadowOnlyLevel);
    }
    EXPECT_EQ(scene_.LevelOf(*moving), c.crateLevel);
  }
}

TEST_F(DrawCellWalkTest, FarFixedObjectsOfAFrequentModelAreDrawnAsOneGroupPerRun) {
  scene_.camera = Looking({225.0f, 2.0f, 10.0f}, {0.0f, 0.0f, 1.0f});
  const Ref<LODShape> tree = BoxModel({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f});
  // The one difference between the tree and rock models, so the rocks show that distance and fixed
  // ids alone do not make a group.
  tree->frequent = true;
  const Ref<LODShape> rock = BoxModel({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f});
  // Fixed objects (negative ids) of one cell 210 to 240 m away, and one of
  // the trees nearer than 200 m in a cell of its own.
  std::vector<Ref<Object>> trees;
  for (int i = 0; i < 3; ++i) trees.push_back(PlaceAt(*tree, {210.0f + 10.0f * i, 0.0f, 230.0f}, -1 - i));
  const Ref<Object> rockFar = PlaceAt(*rock, {240.0f, 0.0f, 235.0f}, -10);
  const Ref<Object> rockFar2 = PlaceAt(*rock, {245.0f, 0.0f, 235.0f}, -11);
  // Of the frequent model too, but 150 m away in cell (4, 3), so it must be drawn by itself.
  const Ref<Object> nearTree = PlaceAt(*tree, {225.0f, 0.0f, 160.0f}, -20);
  for (Object* object : {trees[0].Get(), trees[1].Get(), trees[2].Get(), rockFar.Get(), rockFar2.Get(), nearTree.Get()})
    grid_.Put(*object);
  Walk(Limits());
  // One group means that neither the two rocks nor the near tree formed another.
  ASSERT_EQ(scene_.groups.size(), 1u);
  EXPECT_EQ(scene_.groups[0], (std::vector<Object*>{trees[0].Get(), trees[1].Get(), trees[2].Get()}));
  for (Object* object : {trees[0].Get(), rockFar.Get(), rockFar2.Get(), nearTree.Get()}) {
    // The grouped tree has a level as well, since the scene passes its group on to the base class.
    EXPECT_EQ(scene_.LevelOf(*object), 0);
  }
}

}  // namespace
}  // namespace draw_cell_walk_test
