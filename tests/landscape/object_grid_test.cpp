/*
 * Exercises the landscape's object grid: filing, moving, refiling and removing objects, the counts
 * and bounds kept by each cell's list, touch events, nearest-object searches and lookups by static
 * id. Tests make small objects with Make, file them through the landscape or straight into a
 * chosen cell, and then read the cell lists to see the effect. Two properties are varied
 * separately: whether an id is static, which names a cell, and whether the object is fixed or
 * moving, which decides if it counts towards a cell's bounds. Cells are 50 m wide, so a coordinate
 * divided by 50 and rounded down gives its cell.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/object_id.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "models/lod_shape.h"
#include "network/messages/network_object.h"
#include "objects/object_landscape.h"
#include "src/base_world/entity_flags.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

Matrix4 At(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

int64_t StaticId(int x, int z, int index) {
  // Builds the id by hand, so that the tests do not depend on the landscape's own id maker. Bit 63
  // marks it static and makes it negative, z starts at bit 43, x at bit 23, and the index fills
  // the 23 bits below. Nothing is masked: an index of 1 << 23 or more would run into x.
  return static_cast<int64_t>((uint64_t{1} << 63) | (static_cast<uint64_t>(z) << 43) |
                              (static_cast<uint64_t>(x) << 23) | static_cast<uint64_t>(index));
}

// A model of a cube of the half size, optionally walkable.
Ref<LODShape> Cube(float half, bool roadway = false) {
  // The sphere reaches the cube's corners, so its radius is the half size times the square root of
  // 3: a half size of 2 gives about 3.46. Tests on the list's radius rely on this value, while
  // tests on its box use the half size alone.
  Ref<LODShape> shape(new LODShape);
  shape->minMax[0] = Vector3(-half, -half, -half);
  shape->minMax[1] = Vector3(half, half, half);
  shape->boundingSphere = half * std::sqrt(3.0f);
  if (roadway) shape->roadwayLevel = 0;
  return shape;
}

// A static object that a test can place anywhere, turn into a moving one, and ask which touches it
// received.
class GridObject : public PlainStaticObject {
 public:
  GridObject(LODShape* shape, int64_t id, const Vector3& position) : PlainStaticObject(shape, {-1, id}) {
    // Placing the object does not file it: no cell holds it until a test adds it, which lets tests
    // file it in a cell that does not match its position.
    SetTransform(At(position));
  }
  // Not fixed in its cell.
  void MakeMoving() { ObjectFlagsRef() &= static_cast<uint8_t>(~Object::kRefreshesGridCell); }
  // Records the call instead of reacting to it, so a test can count the touches and check their
  // arguments.
  void EOnTouch(zrn::Entity* other, int32_t extra) override { touches.push_back({other, extra}); }

  // The other entity is a bare pointer kept for comparison. It does not keep that entity alive.
  struct Touch {
    zrn::Entity* other;
    int32_t time;
  };
  std::vector<Touch> touches;
};

// The default id of 1 is positive and so not static, yet the object is still fixed unless moving
// is set. An object with a plain id can therefore count towards a cell's bounds.
Ref<GridObject> Make(const Vector3& position, int64_t id = 1, LODShape* shape = nullptr, bool moving = false) {
  Ref<GridObject> object(new GridObject(shape, id, position));
  if (moving) object->MakeMoving();
  return object;
}

// Gives each test its own landscape and reads the grid behind the landscape's back, so filing can
// be checked without going through the calls under test.
class ObjectGridTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    // The base set-up runs first because the landscape is then requested from that base.
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    // Eight cells of 50 m a side.
    ASSERT_TRUE(landscape_->SetDimensions(8, 8, 8, 8, 50.0f));
  }
  // Reads without creating: a cell with no list gives null. CellObjects, used by the list tests,
  // makes the list when there is none, so it cannot serve to check that a list is gone.
  ObjectListFull* Cell(int x, int z) const { return landscape_->_objectGrid.Get(x, z); }
  bool Holds(int x, int z, const Object& object) const {
    // A cell with no list counts as not holding the object, and Find answers a negative index for
    // an object it does not have.
    const ObjectListFull* const list = Cell(x, z);
    return list != nullptr && list->Find(object) >= 0;
  }

  Landscape* landscape_ = nullptr;
};

// --- filing ------------------------------------------------------------------------------------

struct CellCase {
  // Becomes part of the test's name, so it has to consist of letters, digits and underscores.
  const char* name;
  Vector3 position;
  int x;
  int z;
};

class ObjectCellOf : public ObjectGridTest, public testing::WithParamInterface<CellCase> {};

TEST_P(ObjectCellOf, OutsideTheWorldGoesToTheBorderCells) {
  const CellCase& c = GetParam();
  const Ref<GridObject> object = Make(c.position);
  // Starts outside the grid, so a call that wrote no cell back would fail the comparison.
  int x = -1;
  int z = -1;
  landscape_->AddObject(*object, &x, &z, false);
  EXPECT_EQ(x, c.x);
  EXPECT_EQ(z, c.z);
  EXPECT_TRUE(Holds(c.x, c.z, *object));
}

// Inside the grid, 125 / 50 gives column 2 and 75 / 50 gives row 1. 410 would be column 8 and is
// held to 7, the last one; -100 is held to 0. The last case does both at once, with distances far
// beyond the grid.
INSTANTIATE_TEST_SUITE_P(Cases, ObjectCellOf,
                         testing::Values(CellCase{"inside", Vector3(125, 0, 75), 2, 1},
                                         CellCase{"before_the_near_edge", Vector3(-100, 0, 75), 0, 1},
                                         CellCase{"beyond_the_far_edge", Vector3(410, 0, 75), 7, 1},
                                         CellCase{"far_beyond_both", Vector3(1e6f, 0, -1e6f), 7, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectGridTest, AStaticIdFilesTheObjectInItsIdsCellWhereverItStands) {
  // The object stands in cell (0, 0) while its id names (3, 5), so the two ways of finding a cell
  // give different answers.
  const Ref<GridObject> object = Make(Vector3(10, 0, 10), StaticId(3, 5, 1));
  EXPECT_EQ(landscape_->GetObjectCell(*object), std::make_pair(3, 5));
  landscape_->LinkStaticObject(*object);
  EXPECT_TRUE(Holds(3, 5, *object));
}

// --- moves and removals ------------------------------------------------------------------------

TEST_F(ObjectGridTest, AMoveInsideTheCellKeepsTheListAndOnlyAStaticObjectGrowsTheBounds) {
  const Ref<LODShape> cube = Cube(1.0f);
  const Ref<GridObject> fixed = Make(Vector3(110, 0, 110), 1, cube.Get());
  // If this object counted towards the bounds, the box would reach 113. The expected 111 is the
  // fixed cube alone: 110 plus the half size of 1.
  const Ref<GridObject> moving = Make(Vector3(112, 0, 112), 2, cube.Get(), true);
  landscape_->AddObject(*fixed, nullptr, nullptr, false);
  landscape_->AddObject(*moving, nullptr, nullptr, false);
  ObjectListFull* const list = Cell(2, 2);
  ASSERT_NE(list, nullptr);
  const Vector3 boxMax = list->BoxMax();
  EXPECT_FLOAT_EQ(boxMax.x, 111.0f);

  // 140 is still in cell 2, which spans 100 to 150. The list must be the same one, and its box
  // must not follow the moving object to 141.
  moving->Move(At(Vector3(140, 0, 140)));
  EXPECT_EQ(Cell(2, 2), list);
  EXPECT_EQ(list->Size(), 2u);
  EXPECT_FLOAT_EQ(list->BoxMax().x, 111.0f);

  // The new box runs from 129 to 131. The lower edge shows that the bounds were computed anew: had
  // the old box just been stretched, it would still begin at 109.
  fixed->Move(At(Vector3(130, 0, 130)));
  EXPECT_EQ(Cell(2, 2), list);
  EXPECT_FLOAT_EQ(list->BoxMax().x, 131.0f);
  EXPECT_FLOAT_EQ(list->BoxMin().x, 129.0f);
}

TEST_F(ObjectGridTest, AMoveToAnotherCellRefilesTheObjectAndFreesTheEmptyList) {
  const Ref<GridObject> object = Make(Vector3(10, 0, 10), 1, nullptr, true);
  landscape_->AddObject(*object, nullptr, nullptr, false);
  // 160 / 50 gives 3 and 60 / 50 gives 1. The object was alone in cell (0, 0), so that cell's list
  // must be gone, not merely empty.
  object->Move(At(Vector3(160, 0, 60)));
  EXPECT_TRUE(Holds(3, 1, *object));
  EXPECT_EQ(Cell(0, 0), nullptr);

  // The same refiling through the call that takes a position instead of a whole transform, which
  // must also update the object's own position.
  landscape_->MoveObjectTo(*object, Vector3(260, 0, 260));
  EXPECT_TRUE(Holds(5, 5, *object));
  EXPECT_EQ(Cell(3, 1), nullptr);
  EXPECT_FLOAT_EQ(object->GetVisualState().Position().x, 260.0f);

  landscape_->RemoveObject(*object);
  EXPECT_EQ(Cell(5, 5), nullptr);
}

// A character whose body places it (its animation agent's result) sets
// its transform itself and only asks to be filed again.
TEST_F(ObjectGridTest, APlacedObjectIsRefiledWhereItNowStandsAndAnUnfiledOneStaysUnfiled) {
  const Ref<GridObject> walker = Make(Vector3(10, 0, 10), 1, nullptr, true);
  landscape_->AddObject(*walker, nullptr, nullptr, false);
  walker->SetTransform(At(Vector3(60, 0, 10)));
  // The second argument is where the object stood before, here cell (0, 0). The new place is read
  // from the object itself, which already stands at x = 60, in cell (1, 0).
  landscape_->RefileObject(*walker, Vector3(10, 0, 10));
  EXPECT_TRUE(Holds(1, 0, *walker));
  EXPECT_EQ(Cell(0, 0), nullptr);
  // Within the cell it stays where it is.
  walker->SetTransform(At(Vector3(70, 0, 20)));
  landscape_->RefileObject(*walker, Vector3(60, 0, 10));
  EXPECT_TRUE(Holds(1, 0, *walker));

  // This object is never added. Refiling must not file it as a side effect, neither where it
  // stands now, (3, 0), nor where it stood, (0, 0).
  const Ref<GridObject> seated = Make(Vector3(10, 0, 10), 2, nullptr, true);
  seated->SetTransform(At(Vector3(160, 0, 10)));
  landscape_->RefileObject(*seated, Vector3(10, 0, 10));
  EXPECT_FALSE(Holds(3, 0, *seated));
  EXPECT_FALSE(Holds(0, 0, *seated));
  landscape_->RemoveObject(*walker);
}

TEST_F(ObjectGridTest, AListInUseOutlivesItsLastObject) {
  const Ref<GridObject> object = Make(Vector3(10, 0, 10), 1, nullptr, true);
  landscape_->AddObject(*object, nullptr, nullptr, false);
  // A use count above zero stands for someone still walking the list. The removal may empty the
  // list but must not free it, unlike in the tests above where the count was left alone.
  Cell(0, 0)->SetUseCount(1);
  landscape_->RemoveObject(*object);
  ASSERT_NE(Cell(0, 0), nullptr);
  EXPECT_TRUE(Cell(0, 0)->Empty());
}

TEST_F(ObjectGridTest, AnObjectMissingFromItsOldCellIsFoundInTheNeighbourAndRemovedThere) {
  const Ref<GridObject> object = Make(Vector3(110, 0, 110), 1, nullptr, true);
  // Filed one cell off its position.
  landscape_->AddObjectToCell(*object, 3, 2, false);
  RecordingFrameFunctions recorder;
  // The search for the old entry starts from the position, 110 / 50 = 2, so cell (2, 2), and has
  // to go on to the neighbour (3, 2). The object then lands in cell (6, 6), since 310 / 50 gives
  // 6.
  object->Move(At(Vector3(310, 0, 310)));
  EXPECT_EQ(recorder.Texts(Slot::LstF), std::vector<std::string>{"  found in (3,2)."});
  EXPECT_EQ(Cell(3, 2), nullptr);
  EXPECT_TRUE(Holds(6, 6, *object));
  landscape_->RemoveObject(*object);
  EXPECT_EQ(Cell(6, 6), nullptr);
}

TEST_F(ObjectGridTest, AnObjectFarFromWhereItStandsIsStillFoundByTheGrid) {
  const Ref<GridObject> object = Make(Vector3(10, 0, 10), 1, nullptr, true);
  // Cell (6, 7) is far from (0, 0), where the object stands, so looking through the direct
  // neighbours would not find it. A stale entry left there would put the object in two cells at
  // once.
  landscape_->AddObjectToCell(*object, 6, 7, false);
  landscape_->MoveObjectTo(*object, Vector3(210, 0, 10));
  EXPECT_EQ(Cell(6, 7), nullptr);
  EXPECT_TRUE(Holds(4, 0, *object));

  // The same displacement, but met by a removal instead of a move.
  const Ref<GridObject> other = Make(Vector3(10, 0, 10), 2, nullptr, true);
  landscape_->AddObjectToCell(*other, 7, 7, false);
  landscape_->RemoveObject(*other);
  EXPECT_EQ(Cell(7, 7), nullptr);
}

TEST_F(ObjectGridTest, RemovingAStaticObjectNotInItsIdsCellSaysSoAndSearchesByPosition) {
  // The id names cell (4, 4) but the position lies in (1, 1), where the object is really filed.
  // The removal looks in the id's cell first, reports the mismatch, and then succeeds by position.
  const Ref<GridObject> object = Make(Vector3(60, 0, 60), StaticId(4, 4, 9));
  landscape_->AddObjectToCell(*object, 1, 1, false);
  RecordingFrameFunctions recorder;
  landscape_->RemoveObject(*object);
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "ObjId object was moved"));
  EXPECT_EQ(Cell(1, 1), nullptr);
}

// --- the list's counts and bounds --------------------------------------------------------------

TEST_F(ObjectGridTest, CountsAndBoundsFollowAddsRemovesAndARecompute) {
  const Ref<LODShape> road = Cube(0.2f, true);  // radius 0.35 m
  const Ref<LODShape> tinyRoad = Cube(0.1f, true);  // 0.17 m: no roadway
  const Ref<LODShape> block = Cube(2.0f);
  ObjectListFull& list = landscape_->CellObjects(1, 1);
  // A list without objects starts with bounds taken from its cell: cell (1, 1) spans 50 to 100, so
  // the centre is at 75 and the radius is 50.
  EXPECT_FLOAT_EQ(list.Radius(), 50.0f);
  EXPECT_FLOAT_EQ(list.Centre().x, 75.0f);

  const Ref<GridObject> a = Make(Vector3(60, 0, 60), StaticId(1, 1, 1), road.Get());
  const Ref<GridObject> b = Make(Vector3(70, 0, 70), StaticId(1, 1, 2), tinyRoad.Get());
  // Stands well outside cell (1, 1) although it is added to that cell's list, which forces the
  // radius beyond its starting 50.
  const Ref<GridObject> c = Make(Vector3(200, 0, 75), StaticId(1, 1, 3), block.Get());
  // Moving, so it raises the non-static and roadway counts but must leave the radius and the box
  // as they are.
  const Ref<GridObject> d = Make(Vector3(80, 0, 80), 4, road.Get(), true);

  // Removals name the object: the order of static objects of different
  // models and equal feature sizes is the models' address order.
  struct Step {
    // Each step sets exactly one of these two pointers, and the loop chooses between adding and
    // removing by whether this one is null.
    Object* added;
    Object* removed;
    int nonStatic;
    int roadways;
    // This and the box edge are compared after an addition only; the zeros in the removal steps
    // are placeholders.
    float radius;
    float boxMaxX;
  };
  // The third object lies 200 - 75 = 125 from the centre along x, and its sphere adds 2 times the
  // square root of 3, about 128.46 in all. The first two lie within 50 of the centre, so they
  // leave the radius unchanged.
  const float farRadius = 125.0f + 2.0f * std::sqrt(3.0f);
  const Step steps[] = {
      {a.Get(), nullptr, 0, 1, 50.0f, 60.2f},
      {b.Get(), nullptr, 0, 1, 50.0f, 70.1f},
      {c.Get(), nullptr, 0, 1, farRadius, 202.0f},
      {d.Get(), nullptr, 1, 2, farRadius, 202.0f},
      {nullptr, c.Get(), 1, 2, 0.0f, 0.0f},  // c goes: a recompute from radius 0
      {nullptr, a.Get(), 1, 1, 0.0f, 0.0f},
  };
  // The steps build on one another in the same list, so the expected counts are running totals and
  // the order of the table matters.
  for (const Step& step : steps) {
    if (step.added != nullptr) {
      list.Add(*step.added, 0.0, false);
    } else {
      // The index is looked up again for each removal, since earlier additions and removals can
      // shift the objects.
      const int index = list.Find(*step.removed);
      ASSERT_GE(index, 0);
      list.Remove(static_cast<size_t>(index));
      EXPECT_LT(list.Find(*step.removed), 0);
    }
    EXPECT_EQ(list.NonStaticCount(), step.nonStatic);
    EXPECT_EQ(list.RoadwayCount(), step.roadways);
    if (step.added != nullptr) {
      EXPECT_NEAR(list.Radius(), step.radius, 1e-3f);
      EXPECT_NEAR(list.BoxMax().x, step.boxMaxX, 1e-3f);
    }
  }
  // After the removals the bounds hold the static objects left.
  const Vector3 centre = list.Centre();
  // The radius now spans just the one fixed object left: its distance from the list's centre plus
  // its own sphere. The moving one at 80 is ignored, which is also why the box ends at 70.1 and
  // not at 80.2.
  const float toB = (Vector3(70, 0, 70) - centre).Size() + 0.1f * std::sqrt(3.0f);
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_NEAR(list.Radius(), toB, 1e-3f);
  EXPECT_NEAR(list.BoxMax().x, 70.1f, 1e-3f);
  // Keeps its order: b, then d.
  EXPECT_EQ(list.At(0), b.Get());
  EXPECT_EQ(list.At(1), d.Get());
}

TEST_F(ObjectGridTest, ABulkAddLeavesTheBoundsToTheRecompute) {
  const Ref<LODShape> block = Cube(2.0f);
  ObjectListFull& list = landscape_->CellObjects(0, 0);
  const Ref<GridObject> a = Make(Vector3(20, 0, 20), StaticId(0, 0, 1), block.Get());
  // The last argument marks a bulk add, which skips the bounds. The box stays inverted, its
  // minimum above its maximum, until RecomputeBounds gives 20 - 2 = 18 to 20 + 2 = 22.
  list.Add(*a, 0.0, true);
  EXPECT_GT(list.BoxMin().x, list.BoxMax().x);
  list.RecomputeBounds();
  EXPECT_FLOAT_EQ(list.BoxMin().x, 18.0f);
  EXPECT_FLOAT_EQ(list.BoxMax().x, 22.0f);
}

// The cell's heights are its fixed objects' span as the list stands: a
// moving object adds none, the last fixed one's removal leaves none, and
// asking makes no list for a cell that has none.
TEST_F(ObjectGridTest, ACellsObjectHeightsSpanItsFixedObjectsAndTheAskMakesNoList) {
  const Ref<LODShape> low = Cube(2.0f);
  const Ref<LODShape> high = Cube(5.0f);
  const Ref<GridObject> ground = Make(Vector3(60, 0, 60), StaticId(1, 1, 1), low.Get());
  const Ref<GridObject> tower = Make(Vector3(80, 10, 80), StaticId(1, 1, 2), high.Get());
  // Lands in cell (2, 1) and reaches a height of 45. Any result of 45 below would mean that a
  // moving object had been counted.
  const Ref<GridObject> mover = Make(Vector3(120, 40, 60), 5, high.Get(), true);
  landscape_->LinkStaticObject(*ground);
  landscape_->LinkStaticObject(*tower);
  landscape_->AddObject(*mover, nullptr, nullptr, false);

  // The lower cube spans -2 to 2 and the tower 10 - 5 = 5 to 10 + 5 = 15, so together they give -2
  // to 15. The gap between them does not matter.
  const auto heights = landscape_->CellObjectHeightsAt(1, 1);
  ASSERT_TRUE(heights.has_value());
  EXPECT_FLOAT_EQ(heights->bottom, -2.0f);
  EXPECT_FLOAT_EQ(heights->top, 15.0f);
  ASSERT_NE(Cell(2, 1), nullptr);
  EXPECT_FALSE(landscape_->CellObjectHeightsAt(2, 1).has_value()) << "only a moving object";
  // One cell inside the grid that has no list, and two just outside it, at x = -1 and z = 8. They
  // must answer nothing instead of reading beyond the grid.
  for (const auto& [x, z] : {std::pair{3, 3}, std::pair{-1, 0}, std::pair{0, 8}}) {
    EXPECT_FALSE(landscape_->CellObjectHeightsAt(x, z).has_value()) << x << "," << z;
  }
  EXPECT_EQ(Cell(3, 3), nullptr) << "asking made no list";
  // Over a rectangle: the highest top of the cells inside it, none where
  // no cell holds a fixed object; a rectangle beyond the grid is cut.
  EXPECT_EQ(landscape_->HighestObjectTopIn(GridRect{0, 0, 8, 8}), std::optional<float>(15.0f));
  // The end corner is exclusive: after cutting to the grid, this covers cells 0 and 1 in both
  // directions and so still includes (1, 1).
  EXPECT_EQ(landscape_->HighestObjectTopIn(GridRect{-3, -3, 2, 2}), std::optional<float>(15.0f));
  EXPECT_FALSE(landscape_->HighestObjectTopIn(GridRect{2, 0, 12, 8}).has_value()) << "only the moving object";
  // Column 0 alone: an end of 1 leaves out cell (1, 1), so the tower must not be seen.
  EXPECT_FALSE(landscape_->HighestObjectTopIn(GridRect{0, 0, 1, 8}).has_value());

  landscape_->RemoveObject(*tower);
  // The top has to come down from 15 to 2 with the tower gone, so a height that could only grow
  // would fail here.
  const auto lowered = landscape_->CellObjectHeightsAt(1, 1);
  ASSERT_TRUE(lowered.has_value());
  EXPECT_FLOAT_EQ(lowered->top, 2.0f);
  landscape_->RemoveObject(*ground);
  EXPECT_FALSE(landscape_->CellObjectHeightsAt(1, 1).has_value());
  landscape_->RemoveObject(*mover);
  // Checks the rectangle query as well as the single cell, so a highest top remembered from the
  // earlier queries would show up.
  EXPECT_FALSE(landscape_->HighestObjectTopIn(GridRect{0, 0, 8, 8}).has_value());
  // Filed again after its cell's list went.
  landscape_->LinkStaticObject(*tower);
  EXPECT_EQ(landscape_->HighestObjectTopIn(GridRect{0, 0, 8, 8}), std::optional<float>(15.0f));
  landscape_->RemoveObject(*tower);
}

TEST_F(ObjectGridTest, SortingPutsStaticIdsFirstAndGroupsTheirModelsIntoRuns) {
  const Ref<LODShape> first = Cube(1.0f);
  const Ref<LODShape> second = Cube(1.0f);
  ObjectListFull& list = landscape_->CellObjects(0, 0);
  // The object with the plain id is added first so that sorting has to move it to the end, and the
  // two models alternate so that grouping has to bring equal ones together.
  const Ref<GridObject> objects[] = {
      Make(Vector3(1, 0, 1), 7, first.Get(), true),          Make(Vector3(2, 0, 2), StaticId(0, 0, 1), first.Get()),
      Make(Vector3(3, 0, 3), StaticId(0, 0, 2), second.Get()), Make(Vector3(4, 0, 4), StaticId(0, 0, 3), first.Get()),
      Make(Vector3(5, 0, 5), StaticId(0, 0, 4), second.Get()),
  };
  for (const Ref<GridObject>& object : objects) list.Add(*object, 0.0, false);
  list.SortAndGroup();
  EXPECT_GE(list.At(4)->GetObjectIdValue(), 0);
  for (size_t index = 0; index < 4; ++index) EXPECT_LT(list.At(index)->GetObjectIdValue(), 0);
  ASSERT_EQ(list.ModelRuns().size(), 2u);
  // Run ends are exclusive: the first run covers indices 0 and 1, the second 2 and 3. The object
  // with the plain id, at index 4, belongs to no run.
  EXPECT_EQ(list.ModelRuns()[0].end, 2);
  EXPECT_EQ(list.ModelRuns()[1].end, 4);
  // Which model comes first depends on the addresses of the shapes, so the test compares
  // neighbours and does not name a shape.
  EXPECT_EQ(list.At(0)->GetShape(), list.At(1)->GetShape());
  EXPECT_EQ(list.At(2)->GetShape(), list.At(3)->GetShape());
  EXPECT_NE(list.At(1)->GetShape(), list.At(2)->GetShape());
}

// --- contact events ----------------------------------------------------------------------------

TEST_F(ObjectGridTest, ATouchingObjectEnteringACellTouchesATriggerThatAsksForIt) {
  const Ref<LODShape> cube = Cube(2.0f);
  // The second pass is the counter-check: the trigger overlaps the mover in the same way but does
  // not ask for touch events, so it must receive none.
  for (const bool asks : {true, false}) {
    const Ref<GridObject> trigger = Make(Vector3(260, 0, 260), 1, cube.Get(), true);
    trigger->SetFlags(zrn::EntityFlags::kTrigger, false);
    if (asks) trigger->SetEventMask(zrn::EntityEvents::kTouch);
    // Shares cell (5, 5) with the first trigger and asks for touches, but its box starts at 288
    // while the mover's ends at 263. Being in the same cell is not enough to be touched.
    const Ref<GridObject> far = Make(Vector3(290, 0, 290), 2, cube.Get(), true);
    far->SetFlags(zrn::EntityFlags::kTrigger, false);
    far->SetEventMask(zrn::EntityEvents::kTouch);
    landscape_->AddObject(*trigger, nullptr, nullptr, false);
    landscape_->AddObject(*far, nullptr, nullptr, false);
    // A fractional time shows how it reaches the event: 12.75 arrives as the whole number 12.
    landscape_->_gameTime = 12.75;

    const Ref<GridObject> mover = Make(Vector3(100, 0, 100), 3, cube.Get(), true);
    mover->SetFlags(zrn::EntityFlags::kTouchTriggers, false);
    // Filed in cell (2, 2) first, away from both triggers, so the touch can only come from the
    // move that follows.
    landscape_->AddObject(*mover, nullptr, nullptr, false);
    mover->Move(At(Vector3(261, 0, 261)));

    EXPECT_TRUE(far->touches.empty());
    if (asks) {
      ASSERT_EQ(trigger->touches.size(), 1u);
      EXPECT_EQ(trigger->touches[0].other, mover.Get());
      EXPECT_EQ(trigger->touches[0].time, 12);
    } else {
      EXPECT_TRUE(trigger->touches.empty());
    }
    // Clears the cells before the next pass; otherwise the first pass's triggers would still be
    // filed where the second pass puts its own.
    for (Object* object : {trigger.Get(), far.Get(), mover.Get()}) landscape_->RemoveObject(*object);
  }
}

// --- nearest object ----------------------------------------------------------------------------

bool AcceptEven(const Object& object, float, void*) { return object.GetObjectIdValue() % 2 == 0; }

TEST_F(ObjectGridTest, TheNearestObjectMatchesABruteForceSearch) {
  // A fixed seed repeats the same sequence of numbers, so a failing query number can be run again.
  std::mt19937 random(140);
  // Objects inside the grid (beyond its edges they share the border cells),
  // points also around it.
  std::uniform_real_distribution<float> inside(0.0f, 399.0f);
  std::uniform_real_distribution<float> coordinate(-200.0f, 600.0f);
  std::uniform_real_distribution<float> height(-50.0f, 50.0f);
  std::vector<Ref<GridObject>> objects;
  for (int n = 0; n < 300; ++n) {
    // Ids run from 1 to 300, so the filter accepts half of the objects and the nearest one is
    // often a rejected one that the search must pass over.
    objects.push_back(Make(Vector3(inside(random), height(random), inside(random)), n + 1, nullptr, true));
    landscape_->AddObject(*objects.back(), nullptr, nullptr, false);
  }
  for (int query = 0; query < 200; ++query) {
    const Vector3 point(coordinate(random), height(random), coordinate(random));
    // Together with the next line this covers the four combinations within six queries: query 0 is
    // unlimited in 3D, 1 is limited and horizontal, 2 is limited in 3D, and 3 is unlimited and
    // horizontal.
    const bool horizontal = query % 2 == 1;
    const float maxDistance = query % 3 == 0 ? 0.0f : 40.0f;
    const Object* expected = nullptr;
    // Distances are compared squared. A maximum of 0 means no limit, for which 1e20 is far above
    // anything these coordinates can produce.
    float best = maxDistance == 0.0f ? 1e20f : maxDistance * maxDistance;
    for (const Ref<GridObject>& object : objects) {
      if (object->GetObjectIdValue() % 2 != 0) continue;
      Vector3 offset = object->GetVisualState().Position() - point;
      if (horizontal) offset.y = 0.0f;
      // An object at exactly the maximum distance still counts.
      if (offset.SquaredSize() <= best) {
        best = offset.SquaredSize();
        expected = object.Get();
      }
    }
    const Ref<Object> found = landscape_->NearestObject(point, maxDistance, &AcceptEven, nullptr, horizontal);
    // Where nothing acceptable lies within 40 m, both sides must be null.
    EXPECT_EQ(found.Get(), expected) << "query " << query;
  }
}

// One way of moving a fixed object: with a static or a plain id, and through the call taking a
// position or the one taking a transform.
struct FixedMoveCase {
  const char* name;
  bool staticId;
  bool byPosition;
};

class NearestFixedObject : public ObjectGridTest, public ::testing::WithParamInterface<FixedMoveCase> {};

TEST_P(NearestFixedObject, FollowsAMoveInsideItsCell) {
  const FixedMoveCase& c = GetParam();
  // Two fixed objects of cell (2, 2); the first moves away from the point
  // it stood at, within the cell.
  const Ref<GridObject> moved = Make(Vector3(105, 0, 105), c.staticId ? StaticId(2, 2, 1) : 1);
  const Ref<GridObject> other = Make(Vector3(140, 0, 140), 2);
  landscape_->AddObjectToCell(*moved, 2, 2, false);
  landscape_->AddObjectToCell(*other, 2, 2, false);
  // The first object is about 1.4 m away and the second about 51 m, so the first is the nearest
  // before the move.
  const Vector3 point(104, 0, 104);
  ASSERT_EQ(landscape_->NearestObject(point, 0.0f, nullptr, nullptr, false).Get(), moved.Get());
  // Still inside cell (2, 2), which ends at 150, so the object stays in the same list and just its
  // position changes.
  const Vector3 to(147, 0, 146);
  if (c.byPosition) {
    landscape_->MoveObjectTo(*moved, to);
  } else {
    landscape_->MoveObject(*moved, At(to));
  }
  // The moved object is now about 60 m from the point and the other still about 51 m. A search
  // using the position from the time of filing would still answer the moved one.
  EXPECT_EQ(landscape_->NearestObject(point, 0.0f, nullptr, nullptr, false).Get(), other.Get());
  EXPECT_EQ(landscape_->NearestObject(Vector3(148, 0, 148), 0.0f, nullptr, nullptr, false).Get(), moved.Get());
}

INSTANTIATE_TEST_SUITE_P(Moves, NearestFixedObject,
                         ::testing::Values(FixedMoveCase{"byTransform", false, false},
                                           FixedMoveCase{"byPosition", false, true},
                                           FixedMoveCase{"aStaticMapObject", true, false},
                                           FixedMoveCase{"aStaticMapObjectByPosition", true, true}),
                         [](const ::testing::TestParamInfo<FixedMoveCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectGridTest, NoDistanceSearchesTheWholeGrid) {
  const Ref<GridObject> object = Make(Vector3(395, 0, 395), 2, nullptr, true);
  landscape_->AddObject(*object, nullptr, nullptr, false);
  EXPECT_EQ(landscape_->NearestObject(Vector3(0, 0, 0), 0.0f, nullptr, nullptr, false).Get(), object.Get());
  // The object is about 559 m from the origin, so a limit of 100 must find nothing, while 0 and
  // NaN both act as no limit.
  EXPECT_EQ(landscape_->NearestObject(Vector3(0, 0, 0), 100.0f, nullptr, nullptr, false).Get(), nullptr);
  EXPECT_EQ(landscape_->NearestObject(Vector3(0, 0, 0), NAN, nullptr, nullptr, false).Get(), object.Get());
  // From far outside the grid too, without walking the empty rings between.
  EXPECT_EQ(landscape_->NearestObject(Vector3(-1e7f, 0, 3e8f), 0.0f, nullptr, nullptr, false).Get(), object.Get());
}

// --- static ids and the installed seams --------------------------------------------------------

TEST_F(ObjectGridTest, ObjectsReachTheLandscapeThroughTheInstalledSeams) {
  EXPECT_EQ(&CurrentObjectLandscape(), landscape_);
  // The id's cell agrees with the position used below: 120 / 50 gives 2 and 320 / 50 gives 6.
  const int64_t id = StaticId(2, 6, 5);
  const Ref<GridObject> object = Make(Vector3(120, 0, 320), id);
  landscape_->LinkStaticObject(*object);
  EXPECT_EQ(FindStaticMapObject(id), object.Get());
  EXPECT_EQ(FindStaticMapObject(StaticId(2, 6, 6)), nullptr);
  // Column 1000 fits in an id but not in a grid of 8 cells, so the lookup must answer null without
  // indexing the grid.
  EXPECT_EQ(FindStaticMapObject(StaticId(1000, 6, 5)), nullptr);
  EXPECT_EQ(CurrentObjectLandscape().GetObject(id), object.Get());
}

// Does not use the fixture, because the landscape has to end inside the test, at the closing brace
// of the inner block.
TEST(ObjectGridSeams, GoneWithTheLandscape) {
  {
    LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
    EXPECT_EQ(&CurrentObjectLandscape(), landscape.get());
    // Must come before the block ends, while the landscape still exists.
    zrn::ForgetWorld(landscape.get());
  }
  // Back to the stand-in, and static ids answer null again.
  EXPECT_EQ(dynamic_cast<Landscape*>(&CurrentObjectLandscape()), nullptr);
  EXPECT_EQ(FindStaticMapObject(StaticId(0, 0, 1)), nullptr);
}

TEST_F(ObjectGridTest, GetObjectOfANonStaticIdSaysSoAndFindsNothing) {
  RecordingFrameFunctions recorder;
  // 42 has no static bit and so names no cell to look in; the call reports that once and answers
  // null.
  EXPECT_EQ(landscape_->GetObject(42), nullptr);
  ASSERT_EQ(recorder.Texts(Slot::ErrF).size(), 1u);
  EXPECT_NE(recorder.Texts(Slot::ErrF)[0].find("is not static"), std::string::npos);
}

TEST_F(ObjectGridTest, GetObjectFindsAnObjectOneCellAwayInTheFirstRing) {
  const int64_t id = StaticId(3, 3, 5);
  // The position is in cell (4, 3) while the id names (3, 3), so the lookup misses in the id's own
  // cell and has to search around it.
  const Ref<GridObject> object = Make(Vector3(210, 0, 160), id);
  landscape_->AddObjectToCell(*object, 4, 3, false);
  RecordingFrameFunctions recorder;
  EXPECT_EQ(landscape_->GetObject(id), object.Get());
  const std::vector<std::string> errors = recorder.Texts(Slot::ErrF);
  // The messages come in a fixed order: the miss in the id's cell, the unresolved link, and then
  // where the object was found.
  ASSERT_EQ(errors.size(), 3u);
  char expected[96];
  // The expected text holds the whole id in hexadecimal, followed by its index, 5, in brackets and
  // the cell that was searched.
  std::snprintf(expected, sizeof expected, "Object id %llx (5) not found in slot 3,3",
                static_cast<unsigned long long>(id));
  EXPECT_EQ(errors[0], expected);
  EXPECT_EQ(errors[1], "Link cannot be resolved");
  // Searching backwards from position 0 can only match at the start, so this checks the beginning
  // of the message and leaves the rest open.
  EXPECT_EQ(errors[2].rfind("Landscape::GetObject(ObjId) found ", 0), 0u);
  EXPECT_NE(errors[2].find(" in 1 area"), std::string::npos);
}

}  // namespace
