/*
 * Checks how a Landscape finds static objects by file id, renumbers those that share one, and
 * counts the uses of its cells' object lists. The tests build small in-memory grids and file
 * objects straight into chosen cells, so the expected ring, walk order and new id follow from cell
 * coordinates. Messages are captured by a recorder made after the objects are placed, which keeps
 * the setup out of the compared texts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "network/messages/network_object.h"
#include "objects/object_visual_state.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

Matrix4 StandingAt(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

// A static object whose forest kind is chosen per instance, so a test can steer which of two
// objects with one id is renumbered. It is built without a shape, hence the <no shape> in a
// warning expected below.
class SearchedObject : public PlainStaticObject {
 public:
  SearchedObject(int32_t fileId, int64_t id, bool forest) : PlainStaticObject(nullptr, {fileId, id}), forest_(forest) {}
  bool IsKindOf(NetworkObjectKind kind) const override {
    return (forest_ && kind == NetworkObjectKind::ForestPlain) || PlainStaticObject::IsKindOf(kind);
  }

 private:
  bool forest_;
};

class StaticObjectSearchTest : public vorn::test::LandscapeFixture {
 protected:
  // A grid of the size with cells of 50 m.
  Landscape& Grid(int cells) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(cells, cells, cells, cells, 50.0f));
    return landscape;
  }
  // A static object of the file id filed in cell (x, z) with its static id.
  Ref<SearchedObject> Place(Landscape& landscape, int32_t fileId, int x, int z, bool forest = false) {
    // The static id is made from the same file id and cell the object is filed under, so they
    // agree. The transform puts it mid-cell: cell (3, 3) gives x = z = 175 m, well away from a
    // border.
    const int64_t id = landscape.MakeStaticObjectId(fileId, x, z);
    Ref<SearchedObject> object(new SearchedObject(fileId, id, forest));
    object->SetTransform(StandingAt(Vector3((x + 0.5f) * 50.0f, 0.0f, (z + 0.5f) * 50.0f)));
    landscape.AddObjectToCell(*object, x, z, false);
    return object;
  }
};

TEST_F(StaticObjectSearchTest, AFileIdIsFoundInItsCellOrTheNearestRingHoldingIt) {
  Landscape& landscape = Grid(8);
  const Ref<SearchedObject> home = Place(landscape, 7, 3, 3);
  const Ref<SearchedObject> far = Place(landscape, 9, 6, 1);
  Place(landscape, 9, 7, 7);
  RecordingFrameFunctions recorder;
  ObjectLink found = landscape.FindStaticObjectByFileId(7, 3, 3);
  EXPECT_EQ(found.Get(), home.Get());
  // Ring 3 around (3, 3) reaches (6, 1) before ring 4 reaches (7, 7).
  found = landscape.FindStaticObjectByFileId(9, 3, 3);
  EXPECT_EQ(found.Get(), far.Get());
  EXPECT_TRUE(landscape.FindStaticObjectByFileId(8, 3, 3).IsNull());
  // A search of fewer than nine rings warns of nothing.
  EXPECT_TRUE(recorder.Texts(Slot::LstF).empty());
}

TEST_F(StaticObjectSearchTest, ASearchByPositionStartsInTheClampedCellOfThePosition) {
  Landscape& landscape = Grid(8);
  const Ref<SearchedObject> corner = Place(landscape, 4, 7, 0);
  Place(landscape, 4, 0, 7);
  // At 50 m a cell the position falls in cell (100, -6), which clamps to (7, 0) on this grid of 8.
  // The object there is met at once; the one of the same id in (0, 7) would be found if the axes
  // were swapped.
  const ObjectLink found = landscape.FindStaticObjectNear(4, Vector3(5000.0f, 0.0f, -300.0f));
  EXPECT_EQ(found.Get(), corner.Get());
}

// One search from cell (0, 0). The target lies in row 0, so targetX is also the number of the ring
// that holds it.
struct LargeSearchCase {
  const char* name;
  int targetX;  // -1: no object of the id
  std::vector<std::string> warnings;
};

class LargeFileIdSearch : public StaticObjectSearchTest, public ::testing::WithParamInterface<LargeSearchCase> {};

TEST_P(LargeFileIdSearch, WarnsFromTheTenthRingOn) {
  const LargeSearchCase& c = GetParam();
  Landscape& landscape = Grid(16);
  if (c.targetX >= 0) Place(landscape, 21, c.targetX, 0);
  RecordingFrameFunctions recorder;
  const ObjectLink found = landscape.FindStaticObjectByFileId(21, 0, 0);
  EXPECT_EQ(found.IsNull(), c.targetX < 0);
  EXPECT_EQ(recorder.Texts(Slot::LstF), c.warnings);
}

// Ring 9 is still searched silently; ring 10 lies 10 * 50 = 500 m out and brings the first
// warning, whether or not the object is then found. The second line depends on the outcome: the
// distance of the hit, or 850 m (17 cells) when nothing is found.
INSTANTIATE_TEST_SUITE_P(
    Rings, LargeFileIdSearch,
    ::testing::Values(LargeSearchCase{"ninth", 9, {}},
                      LargeSearchCase{"tenth",
                                      10,
                                      {"Performance warning: Very large search for 21 (>500 m)",
                                       "Performance warning: Search for 21: <no shape> was very large (500 m)"}},
                      LargeSearchCase{"none",
                                      -1,
                                      {"Performance warning: Very large search for 21 (>500 m)",
                                       "Performance warning: Unsucessfull search for 21 was very large (850 m)"}}),
    [](const ::testing::TestParamInfo<LargeSearchCase>& info) { return std::string(info.param.name); });

struct DoubleIdCase {
  const char* name;
  bool firstForest;
  bool secondForest;
  bool firstRenumbered;
};

class DoubleIds : public StaticObjectSearchTest, public ::testing::WithParamInterface<DoubleIdCase> {};

TEST_P(DoubleIds, TheForestObjectOrElseTheLaterOneGetsTheNextId) {
  const DoubleIdCase& c = GetParam();
  Landscape& landscape = Grid(8);
  landscape._lastObjectId = 40;
  const Ref<SearchedObject> first = Place(landscape, 12, 1, 0, c.firstForest);
  const Ref<SearchedObject> second = Place(landscape, 12, 2, 3, c.secondForest);
  const Ref<SearchedObject> other = Place(landscape, 13, 0, 0);
  RecordingFrameFunctions recorder;
  landscape.CheckDoubleIds();
  EXPECT_EQ(first->CreationId(), c.firstRenumbered ? 41 : 12);
  EXPECT_EQ(second->CreationId(), c.firstRenumbered ? 12 : 41);
  EXPECT_EQ(other->CreationId(), 13);
  // Exactly one id was taken: 40 went to 41, and the objects that kept 12 and 13 used up none.
  EXPECT_EQ(landscape._lastObjectId, 41);
  EXPECT_EQ(recorder.Texts(Slot::LstF), std::vector<std::string>{"Double id 12 detected (1x)"});
}

// The first object lies in (1, 0) and is walked before the second in (2, 3). Only in forestFirst
// does the earlier one lose its id, as being a forest object outweighs its place in the walk.
INSTANTIATE_TEST_SUITE_P(Kinds, DoubleIds,
                         ::testing::Values(DoubleIdCase{"forestFirst", true, false, true},
                                           DoubleIdCase{"forestSecond", false, true, false},
                                           DoubleIdCase{"noForest", false, false, false}),
                         [](const ::testing::TestParamInfo<DoubleIdCase>& info) { return std::string(info.param.name); });

TEST_F(StaticObjectSearchTest, SeveralDuplicatesAreRenumberedInIdOrderAndTheWalksOrder) {
  Landscape& landscape = Grid(8);
  landscape._lastObjectId = 100;
  // The walk goes z outer, x inner: (5, 0) comes before (0, 1).
  const Ref<SearchedObject> a = Place(landscape, 30, 5, 0);
  const Ref<SearchedObject> b = Place(landscape, 30, 0, 1);
  const Ref<SearchedObject> c = Place(landscape, 20, 0, 4);
  const Ref<SearchedObject> d = Place(landscape, 30, 0, 2, true);
  const Ref<SearchedObject> e = Place(landscape, 20, 4, 4);
  // Two objects with file id -1 would be a double if -1 counted as a number. No line for it is
  // expected, and the id stays -1.
  Ref<SearchedObject> unnumbered(new SearchedObject(-1, 5, false));
  unnumbered->SetTransform(StandingAt(Vector3(10, 0, 10)));
  landscape.AddObject(*unnumbered, nullptr, nullptr, false);
  Ref<SearchedObject> unnumberedToo(new SearchedObject(-1, 6, false));
  unnumberedToo->SetTransform(StandingAt(Vector3(10, 0, 10)));
  landscape.AddObject(*unnumberedToo, nullptr, nullptr, false);
  RecordingFrameFunctions recorder;
  landscape.CheckDoubleIds();
  // The number in brackets counts the surplus objects, not all holders: three share id 30, which
  // gives 2x.
  EXPECT_EQ(recorder.Texts(Slot::LstF),
            (std::vector<std::string>{"Double id 20 detected (1x)", "Double id 30 detected (2x)"}));
  // Id 20 is handled before 30 although its objects come later in the walk, so e takes 101 before
  // b and d take 102 and 103.
  EXPECT_EQ(c->CreationId(), 20);
  EXPECT_EQ(e->CreationId(), 101);
  EXPECT_EQ(a->CreationId(), 30);
  EXPECT_EQ(b->CreationId(), 102);
  EXPECT_EQ(d->CreationId(), 103);
  EXPECT_EQ(unnumbered->CreationId(), -1);
}

TEST_F(StaticObjectSearchTest, UsesOfACellListLockOnlyAListInUse) {
  Landscape& landscape = Grid(8);
  {
    const ObjectListRef never = landscape.UseObjects(2, 2, 2);
    EXPECT_TRUE(never.IsNull());
    EXPECT_FALSE(never.Locked());
  }
  EXPECT_EQ(landscape._objectGrid.Get(2, 2), nullptr);

  const Ref<SearchedObject> object = Place(landscape, 3, 2, 2);
  {
    const ObjectListRef idle = landscape.UseObjects(2, 2, 0);
    EXPECT_EQ(idle.Get(), landscape._objectGrid.Get(2, 2));
    EXPECT_FALSE(idle.Locked());
  }
  // Without a record index (a world built in memory) nothing is counted.
  landscape.TouchObjectList(2, 2);
  EXPECT_FALSE(landscape.UseObjects(2, 2, 0).Locked());
  // With one (a world file's), a list in use is locked once more.
  landscape._objectIndex = new ObjectRectIndex;
  landscape._objectIndex->Dim(8);
  landscape.TouchObjectList(2, 2);
  {
    // The touch counted one use, so this ref adds a second. Moving hands that use on without
    // counting again, and the emptied ref gives nothing back. The block's end therefore returns
    // one use and leaves 1; had both refs returned one, the count would be 0.
    ObjectListRef used = landscape.UseObjects(2, 2, 0);
    EXPECT_TRUE(used.Locked());
    EXPECT_EQ(used->UseCount(), 2);
    ObjectListRef moved = std::move(used);
    EXPECT_TRUE(used.IsNull());
    EXPECT_EQ(moved->UseCount(), 2);
  }
  EXPECT_EQ(landscape._objectGrid.Get(2, 2)->UseCount(), 1);
}

TEST_F(StaticObjectSearchTest, ALinkLettingGoOfAnObjectOfAWorldBuiltInMemoryLeavesItInItsCell) {
  Landscape& landscape = Grid(8);
  const Ref<SearchedObject> object = Place(landscape, 6, 4, 4);
  object->SetKind(ObjectKind::Primary);
  { const ObjectLink found = landscape.FindStaticObjectByFileId(6, 4, 4); }
  // The link is gone by now, so this looks at the cell after the release. The ASSERT keeps a
  // missing list from being dereferenced on the next line.
  ASSERT_NE(landscape._objectGrid.Get(4, 4), nullptr);
  EXPECT_GE(landscape._objectGrid.Get(4, 4)->Find(*object), 0);
}

TEST_F(StaticObjectSearchTest, AnUnlockedUseFreesTheEmptyListItFinds) {
  Landscape& landscape = Grid(8);
  // Asking for the cell's objects makes its list, here one without objects. The use below drops
  // that list when its block ends, so a raw pointer to an empty list must not be kept across a
  // use.
  landscape.CellObjects(5, 1);
  ASSERT_NE(landscape._objectGrid.Get(5, 1), nullptr);
  { const ObjectListRef use = landscape.UseObjects(5, 1, 0); }
  EXPECT_EQ(landscape._objectGrid.Get(5, 1), nullptr);
}

}  // namespace
