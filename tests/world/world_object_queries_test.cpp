/*
 * Checks the walks over the landscape's object grid: through a box, through a box with cells
 * loaded on demand, and around a point. The fixtures fill a grid with cubes or read a world from a
 * file; a recording visitor is then sent through it. A walk asks the visitor's Accept about an
 * object and hands accepted ones to Visit with a squared distance. A false from Visit ends the
 * walk, and the walk then returns false itself. The tests compare the objects visited, their order
 * and their distances, and lastly whether the cells loaded were given back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "landscape/object_list_cache.h"
#include "landscape/plain_static_object.h"
#include "models/lod_shape.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/landscape/world_loading_fixture.h"
#include "world/world_object_queries.h"

namespace world_object_queries_test {
namespace {

namespace flags = object_grid_flags;

// A cube of `half` metres to each side of its centre. The sphere reaches its corners, so for half
// = 1 the radius is 1.73 and goes beyond the faces at 1.
Ref<LODShape> Cube(float half) {
  Ref<LODShape> shape(new LODShape);
  shape->minMax[0] = Vector3(-half, -half, -half);
  shape->minMax[1] = Vector3(half, half, half);
  shape->boundingSphere = half * std::sqrt(3.0f);
  return shape;
}

// A static object at a given place, without rotation. It counts as fixed in its cell until
// MakeAdded clears the flag that says so.
class GridObject final : public PlainStaticObject {
 public:
  GridObject(LODShape* shape, int64_t id, const Vector3& position) : PlainStaticObject(shape, {-1, id}) {
    Matrix4 transform;
    transform.SetIdentity();
    transform.SetTranslation(position);
    SetTransform(transform);
  }
  // Added at run time: not fixed in its cell.
  void MakeAdded() { ObjectFlagsRef() &= static_cast<uint8_t>(~Object::kRefreshesGridCell); }
};

// One call of the visitor's Visit. Inside RecordingVisitor the bare name means the method, which
// is why this type is written there with its full namespace.
struct Visit {
  const Object* object;
  float distanceSquared;
};

// Accepts all but the refused object and ends the walk after a number of
// visits when asked.
class RecordingVisitor final : public ObjectGridVisitor {
 public:
  bool Accept(Object& object) override {
    // Recorded before the decision, so a refused object appears here but not in `visits`.
    accepted.push_back(&object);
    return &object != refused;
  }
  bool Visit(Object& object, float distanceSquared) override {
    visits.push_back({&object, distanceSquared});
    // The visit is stored first and counted after: with stopAfter = 1 the first visit is kept and
    // ends the walk. A negative value lets the walk run to its end.
    return stopAfter < 0 || static_cast<int>(visits.size()) < stopAfter;
  }
  std::vector<const Object*> Visited() const {
    std::vector<const Object*> objects;
    for (const ::world_object_queries_test::Visit& visit : visits) objects.push_back(visit.object);
    return objects;
  }

  // Null refuses nothing, as no object has that address.
  const Object* refused = nullptr;
  int stopAfter = -1;
  std::vector<Object*> accepted;
  std::vector<::world_object_queries_test::Visit> visits;
};

class ObjectQueriesTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    // Eight cells of 50 m a side.
    ASSERT_TRUE(landscape_->SetDimensions(8, 8, 8, 8, 50.0f));
  }
  // Puts a cube into the landscape. The added flag is set before AddObject, so the landscape sees
  // it from the start. The reference returned stays valid while `objects_` grows, because the
  // vector moves the Refs and not the objects.
  GridObject& Place(const Vector3& position, bool added = false, float half = 1.0f) {
    shapes_.push_back(Cube(half));
    objects_.emplace_back(new GridObject(shapes_.back().Get(), static_cast<int64_t>(objects_.size() + 1), position));
    if (added) objects_.back()->MakeAdded();
    landscape_->AddObject(*objects_.back(), nullptr, nullptr, false);
    return *objects_.back();
  }

  Landscape* landscape_ = nullptr;
  std::vector<Ref<LODShape>> shapes_;
  std::vector<Ref<GridObject>> objects_;
};

// The flags choose a cell's fixed objects (when its bounds reach the box),
// its added ones, both or none.
TEST_F(ObjectQueriesTest, TheFlagsChooseTheFixedAndTheAddedObjectsOfACell) {
  // Both objects lie in cell (2, 2), since 110 / 50 and 112 / 50 both round down to 2, and both
  // are within reach of either walk. Only the flags can make the difference.
  const GridObject& fixed = Place(Vector3(110, 0, 110));
  const GridObject& added = Place(Vector3(112, 0, 112), true);
  const Vector3 low(100, -10, 100);
  const Vector3 high(120, 10, 120);
  struct Case {
    uint32_t flags;
    std::vector<const Object*> visited;
  };
  for (const Case& c : {Case{0, {}}, Case{flags::kFixed, {&fixed}}, Case{flags::kAdded, {&added}},
                        Case{flags::kFixed | flags::kAdded, {&fixed, &added}}}) {
    RecordingVisitor box;
    EXPECT_TRUE(ForEachObjectInBox(*landscape_, box, low, high, 0.0f, c.flags));
    EXPECT_EQ(box.Visited(), c.visited) << "box, flags " << c.flags;
    RecordingVisitor around;
    EXPECT_TRUE(ForEachObjectAround(*landscape_, around, Vector3(111, 0, 111), 20.0f, c.flags));
    EXPECT_EQ(around.Visited(), c.visited) << "around, flags " << c.flags;
  }
}

// Without the inside flag an object counts when its bounding sphere reaches
// the box; the visitor gets the squared distance from the box to it.
TEST_F(ObjectQueriesTest, TheBoxWalkMeasuresFromTheBoxAgainstTheBoundingSphere) {
  // Unit cubes: a bounding radius of sqrt(3) = 1.73 m.
  const GridObject& reaching = Place(Vector3(111.5f, 0, 105), true);
  // Lies 112 - 110 = 2 m outside the box, more than the radius of 1.73, so it must not be visited.
  Place(Vector3(112, 0, 105), true);
  const GridObject& inside = Place(Vector3(105, 0, 105), true);
  const Vector3 low(100, -5, 100);
  const Vector3 high(110, 5, 110);
  RecordingVisitor touching;
  ForEachObjectInBox(*landscape_, touching, low, high, 0.0f, flags::kAdded);
  ASSERT_EQ(touching.Visited(), (std::vector<const Object*>{&reaching, &inside}));
  // 111.5 - 110 = 1.5 m from the box, squared 2.25. The distance goes to the object's centre; the
  // radius decides whether it counts but is not subtracted.
  EXPECT_FLOAT_EQ(touching.visits[0].distanceSquared, 2.25f);
  EXPECT_FLOAT_EQ(touching.visits[1].distanceSquared, 0.0f);

  RecordingVisitor strict;
  // With the inside flag the centre itself must lie in the box, so the object at 111.5 drops out
  // though its sphere still touches.
  ForEachObjectInBox(*landscape_, strict, low, high, 0.0f, flags::kAdded | flags::kPositionInside);
  EXPECT_EQ(strict.Visited(), (std::vector<const Object*>{&inside}));
}

// The reach is 10 + 1.73 = 11.73 m. The objects stand 9, 11.5 and 12 m from the centre, so the
// first two count; with the inside flag the plain 10 m leave just the first.
TEST_F(ObjectQueriesTest, AroundAPointTheRadiusWidensByTheBoundingRadiusUnlessInsideIsAsked) {
  const Vector3 centre(200, 0, 200);
  const GridObject& near = Place(Vector3(209, 0, 200), true);
  const GridObject& edge = Place(Vector3(211.5f, 0, 200), true);
  Place(Vector3(212, 0, 200), true);
  RecordingVisitor widened;
  ForEachObjectAround(*landscape_, widened, centre, 10.0f, flags::kAdded);
  ASSERT_EQ(widened.Visited(), (std::vector<const Object*>{&near, &edge}));
  // The squared distance between the centre and the object, 9 * 9 = 81, without the bounding
  // radius.
  EXPECT_FLOAT_EQ(widened.visits[0].distanceSquared, 81.0f);

  RecordingVisitor strict;
  ForEachObjectAround(*landscape_, strict, centre, 10.0f, flags::kAdded | flags::kPositionInside);
  EXPECT_EQ(strict.Visited(), (std::vector<const Object*>{&near}));
}

TEST_F(ObjectQueriesTest, ARefusedObjectIsSkippedAndAFalseVisitEndsEveryWalkWithFalse) {
  const GridObject& first = Place(Vector3(10, 0, 10), true);
  const GridObject& second = Place(Vector3(12, 0, 12), true);
  // At x = 60 this one lies in the next cell, the other two share cell (0, 0). A walk that should
  // stop must therefore leave both loops, over objects and over cells.
  const GridObject& third = Place(Vector3(60, 0, 10), true);
  RecordingVisitor refusing;
  refusing.refused = &first;
  // Refusing an object does not count as ending the walk, so the result stays true.
  EXPECT_TRUE(ForEachObjectInBox(*landscape_, refusing, Vector3(0, -5, 0), Vector3(100, 5, 100), 0.0f, 3));
  EXPECT_EQ(refusing.Visited(), (std::vector<const Object*>{&second, &third}));

  RecordingVisitor box;
  box.stopAfter = 1;
  EXPECT_FALSE(ForEachObjectInBox(*landscape_, box, Vector3(0, -5, 0), Vector3(100, 5, 100), 0.0f, 3));
  EXPECT_EQ(box.visits.size(), 1u);
  RecordingVisitor onDemand;
  onDemand.stopAfter = 1;
  EXPECT_FALSE(ForEachObjectInBoxOnDemand(*landscape_, onDemand, Vector3(0, -5, 0), Vector3(100, 5, 100), 3));
  EXPECT_EQ(onDemand.visits.size(), 1u);
  RecordingVisitor around;
  around.stopAfter = 1;
  // The three objects are about 20, 18 and 30 m from this point, well within 50 m, so a single
  // visit shows that the walk was stopped.
  EXPECT_FALSE(ForEachObjectAround(*landscape_, around, Vector3(30, 0, 10), 50.0f, 3));
  EXPECT_EQ(around.visits.size(), 1u);
}

TEST_F(ObjectQueriesTest, TheGeometryFlagSkipsObjectsWithoutACollisionGeometry) {
  const GridObject& solid = Place(Vector3(10, 0, 10), true);
  // Gives the shape just placed a collision level; 0 is a valid level here, not "none". It must
  // come before the next Place, after which `back()` is another shape.
  shapes_.back()->geometryLevel = 0;
  Place(Vector3(12, 0, 12), true);
  Place(Vector3(60, 0, 60), true);
  RecordingVisitor visitor;
  ForEachObjectInBox(*landscape_, visitor, Vector3(0, -5, 0), Vector3(100, 5, 100), 0.0f,
                     flags::kAdded | flags::kWithGeometry);
  EXPECT_EQ(visitor.Visited(), (std::vector<const Object*>{&solid}));
}

// Over a world whose cells are read from its file on first use.
class OnDemandQueriesTest : public vorn::test::WorldLoadingFixture {};

// A cell taken during a walk is in use until the walk gives it back. The case easily missed is the
// early end, where the loop is left in the middle of a cell.
TEST_F(OnDemandQueriesTest, EveryCellTakenIsReleasedAlsoTheOneWhereTheWalkEnded) {
  Landscape& world = ReadWorld(WriteWorld());
  ASSERT_TRUE(world.ObjectsOnDemand());
  // The fixture's objects lie in cells (0, 0) and (7, 1) of 10 m.
  const Vector3 low(0, -1e30f, 0);
  // The heights are wide enough to exclude nothing. 79 falls into cell 7, so the box covers cells
  // 0 to 7 both ways, with both of the occupied ones.
  const Vector3 high(79, 1e30f, 79);
  // Counts a cell as released when its list is loaded and handed to the cache; a cell that was
  // never loaded gives false.
  const auto released = [&world](int x, int z) {
    const ObjectListFull* const list = world._objectGrid.Get(x, z);
    return list != nullptr && world.ObjectListsCached()->Contains(*list);
  };
  RecordingVisitor all;
  EXPECT_TRUE(ForEachObjectInBoxOnDemand(world, all, low, high, flags::kFixed | flags::kAdded));
  EXPECT_EQ(all.visits.size(), 4u);
  EXPECT_TRUE(released(0, 0));
  EXPECT_TRUE(released(7, 1));

  RecordingVisitor stopping;
  stopping.stopAfter = 1;
  // Ends at the first object, while the walk still holds the list of cell (0, 0).
  EXPECT_FALSE(ForEachObjectInBoxOnDemand(world, stopping, low, high, flags::kFixed | flags::kAdded));
  EXPECT_TRUE(released(0, 0)) << "the cell in which the visitor ended the walk";
  // A use the walk forgot to give back would show here as a count above 1.
  EXPECT_EQ(world._objectGrid.Get(0, 0)->UseCount(), 1) << "only the cache's own use is left";
}

}  // namespace
}  // namespace world_object_queries_test
