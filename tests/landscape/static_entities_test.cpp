#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "entities/entity_type.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/static_entity_lists.h"
#include "objects/object_variants.h"
#include "objects/object_visual_state.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/objects/object_fixtures.h"

namespace static_entities_test {

// A type of a model whose listing and simulation a test chooses.
class ChosenType : public EntityType {
 public:
  ChosenType(LODShape* model, int32_t listing, bool simulated)
      : EntityType(model), listing_(listing), simulated_(simulated) {}
  int32_t GetListingValue() const override { return listing_; }
  bool SimulatesAsMapObject() const override { return simulated_; }
  // Fixed to false, so the flag for map objects alone decides whether an object counts as
  // simulated.
  bool SimulatesAsEntity() const override { return false; }

 private:
  int32_t listing_;
  bool simulated_;
};

// Receives the entities in the order they are handed over. It keeps bare pointers, so the test
// must hold the objects itself.
class HandedLists final : public StaticEntityLists {
 public:
  HandedLists() { InstallStaticEntityLists(this); }
  ~HandedLists() override { InstallStaticEntityLists(nullptr); }
  void AddSlowVehicle(Object& entity) override { handed.push_back(&entity); }
  std::vector<Object*> handed;
};

class PreloadingWorld final : public LandscapeWorld {
 public:
  // Remembers the world that was installed and puts it back at the end, so the distance applies
  // only during the test.
  explicit PreloadingWorld(float distance) : distance_(distance) { previous_ = InstallLandscapeWorld(this); }
  ~PreloadingWorld() override { InstallLandscapeWorld(previous_); }
  float ObjectPreloadDistance() const override { return distance_; }

 private:
  float distance_;
  LandscapeWorld* previous_ = nullptr;
};

class StaticEntitiesTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    ASSERT_TRUE(landscape_->SetDimensions(8, 8, 8, 8, 50.0f));
    // The two models differ in what the tests need: only the first one names a class.
    classModel_ = objects_test::BuildModel(objects_test::WithClass("house"));
    plainModel_ = objects_test::BuildModel(objects_test::WithSimulation("house"));
  }
  // A placed object of the type in cell (x, z).
  Ref<Object> Place(LODShape* model, int32_t listing, bool simulated, int x, int z,
                    ObjectKind kind = ObjectKind::Primary) {
    const Ref<EntityType> type(new ChosenType(model, listing, simulated));
    // The running number goes into both ids, so no two objects of a test share one.
    Ref<Object> object(new ObjectTyped(model, type.Get(), {next_, landscape_->MakeStaticObjectId(next_, x, z)}));
    ++next_;
    object->SetKind(kind);
    Matrix4 transform;
    transform.SetIdentity();
    // The middle of the cell: cell (5,6) gives (275, 0, 325).
    transform.position = Vector3((x + 0.5f) * 50.0f, 0.0f, (z + 0.5f) * 50.0f);
    object->SetTransform(transform);
    landscape_->AddObjectToCell(*object, x, z, false);
    return object;
  }

  Landscape* landscape_ = nullptr;
  Ref<LODShape> classModel_;
  Ref<LODShape> plainModel_;
  int32_t next_ = 1;
};

TEST_F(StaticEntitiesTest, SimulatedEntitiesOfAClassGoToTheSlowListsColumnByColumn) {
  const Ref<Object> east = Place(classModel_.Get(), 0, true, 1, 0);
  const Ref<Object> north = Place(classModel_.Get(), 0, true, 0, 1);
  Place(classModel_.Get(), 0, false, 2, 2);                      // not simulated
  Place(plainModel_.Get(), 0, true, 3, 3);                       // its model names no class
  Place(classModel_.Get(), 0, true, 4, 4, ObjectKind::Vehicle);  // not placed by the world file
  HandedLists lists;
  landscape_->RegisterStaticEntities();
  // The object in cell (0,1) comes first although it was placed second: the walk takes all z of a
  // column before the next x.
  EXPECT_EQ(lists.handed, (std::vector<Object*>{north.Get(), east.Get()}));
}

TEST_F(StaticEntitiesTest, ListedObjectsAreThoseOfAClassWithAPositiveListingValue) {
  const Ref<Object> listed = Place(classModel_.Get(), 2, false, 5, 6);
  // Shares the cell with the listed object, but its value of 0 is not positive.
  Place(classModel_.Get(), 0, false, 5, 6);
  Place(plainModel_.Get(), 3, false, 1, 1);
  landscape_->CollectListedObjects();
  ASSERT_EQ(landscape_->ListedObjects().size(), 1u);
  const Landscape::ListedObject& entry = landscape_->ListedObjects()[0];
  // The list holds no lock on the object; a copy of the link locks it.
  EXPECT_EQ(entry.object.LockCount(), 0);
  const ObjectLink read = entry.object;
  EXPECT_EQ(read.Get(), listed.Get());
  EXPECT_EQ(entry.position, Vector3(275, 0, 325));
  EXPECT_EQ(entry.type.Get(), listed->GetType());
  // Collecting again starts from an empty list.
  landscape_->CollectListedObjects();
  EXPECT_EQ(landscape_->ListedObjects().size(), 1u);
}

struct RangeCase {
  const char* name;
  Vector3 p;
  Vector3 q;
  float radius;
  // In the order first x, first z, end x, end z, with the ends excluded.
  GridRect expected;
};

class ObjectGridRange : public StaticEntitiesTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ObjectGridRange, WidensTheBoxByTheRadiusAnd25MetresInsideTheGrid) {
  const RangeCase& c = GetParam();
  EXPECT_EQ(landscape_->ObjectGridRange(c.p, c.q, c.radius), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ObjectGridRange,
    ::testing::Values(RangeCase{"aPointMidCell", {130, 0, 130}, {130, 0, 130}, 0, {2, 2, 4, 4}},
                      RangeCase{"aPointNearACorner", {105, 0, 140}, {105, 0, 140}, 0, {1, 2, 3, 4}},
                      RangeCase{"twoPointsWithARadius", {300, 0, 60}, {110, 0, 10}, 40, {0, 0, 8, 3}},
                      RangeCase{"beyondTheEdges", {-500, 0, 390}, {900, 0, 395}, 0, {0, 7, 8, 8}},
                      // 150 m lies on a boundary: the tie goes to the even cell.
                      RangeCase{"onACellBoundary", {175, 0, 130}, {175, 0, 130}, 0, {2, 2, 5, 4}},
                      RangeCase{"notANumberReadsCellZero",
                                {std::numeric_limits<float>::quiet_NaN(), 0, 130}, {130, 0, 130}, 0, {0, 2, 1, 4}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(StaticEntitiesTest, APreloadUsesTheCellsWithinThePreloadDistance) {
  // Empty lists nobody uses: a use of the cell lets them go.
  for (int x = 0; x < 8; ++x) landscape_->CellObjects(x, 4);
  const PreloadingWorld world(60.0f);
  landscape_->PreloadObjectsAround(Vector3(210, 0, 225));
  // 210 +- 85 m: cells 2 to 5.
  for (int x = 0; x < 8; ++x) {
    // A null entry marks a cell that was used. The distance of 60 m grows by the same 25 m as
    // above, so x spans 125 to 295.
    EXPECT_EQ(landscape_->_objectGrid.Get(x, 4) == nullptr, x >= 2 && x <= 5) << x;
  }
}

}  // namespace static_entities_test
