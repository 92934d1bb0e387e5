// The World's lists receive the Landscape's simulated map objects when a
// world starts: placed again where they stand, their Init raised, filed by
// their simulation period and left in the grid cell they already occupy.

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "landscape/landscape.h"
#include "landscape/static_entity_lists.h"
#include "objects/object_variants.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/objects/object_fixtures.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/world_save.h"

namespace world_static_entities_test {

constexpr int32_t kInitEvent = 13;

// An AI entity that records the events it raises.
class RecordingAI final : public EntityAI {
 public:
  RecordingAI(LODShape* model, EntityAIType* type) : EntityAI(model, type, CreationRecord{}) {}
  void OnEvent(int32_t event) override { raised.push_back(event); }
  std::vector<int32_t> raised;
};

// An entity that counts the times it is placed again in the grid.
class CountingEntity final : public Entity {
 public:
  CountingEntity(LODShape* model, EntityType* type) : Entity(model, type, CreationRecord{}) {}
  void Move(const Matrix4& transform) override {
    ++moves;
    movedTo.push_back(transform.position);
    Entity::Move(transform);
  }
  int moves = 0;
  std::vector<Vector3> movedTo;
};

class WorldStaticEntitiesTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    ASSERT_TRUE(landscape_->SetDimensions(8, 8, 8, 8, 50.0f));
    world_.SetObjectLandscape(landscape_);
    model_ = objects_test::BuildModel(objects_test::WithClass("house"));
    type_ = new EntityType(ParamEntryPtr(), 0);
    aiType_ = new EntityAIType(ParamEntryPtr());
  }
  void TearDown() override {
    world_.CleanUp();
    world_.SetObjectLandscape(nullptr);
    LandscapeFixture::TearDown();
  }
  // Filed as the world file files its objects: a map object in cell (x, z).
  template <class Made>
  Made& Place(Made* made, int x, int z, float period = 1.0f) {
    const Ref<Object> held(made);
    made->SetKind(ObjectKind::Primary);
    if constexpr (std::is_base_of_v<Entity, Made>) made->SetSimulationPrecision(period);
    Matrix4 transform;
    transform.SetIdentity();
    transform.position = Vector3((x + 0.5f) * 50.0f, 2.0f, (z + 0.5f) * 50.0f);
    made->SetTransform(transform);
    landscape_->AddObjectToCell(*made, x, z, false);
    placed_.push_back(held);
    return *made;
  }
  size_t InCell(int x, int z) {
    const ObjectListRef list = landscape_->UseObjects(x, z, 0);
    return list.IsNull() ? 0 : list->Objects().size();
  }
  bool InSlowNear(const Entity& entity) {
    return entity.List() == &world_.SlowVehicles()[EntitiesDistributed::kVisibleNear];
  }

  vorn::test::WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  Landscape* landscape_ = nullptr;
  Ref<LODShape> model_;
  Ref<EntityType> type_;
  Ref<EntityAIType> aiType_;
  std::vector<Ref<Object>> placed_;
};

TEST_F(WorldStaticEntitiesTest, SimulatedMapObjectsAreFiledByPeriodPlacedAgainAndInitialised) {
  CountingEntity& slow = Place(new CountingEntity(model_.Get(), type_.Get()), 1, 2, 10.0f);
  CountingEntity& verySlow = Place(new CountingEntity(model_.Get(), type_.Get()), 1, 2, 10.5f);
  RecordingAI& ai = Place(new RecordingAI(model_.Get(), aiType_.Get()), 4, 4, 2.0f);
  landscape_->RegisterStaticEntities();

  EXPECT_TRUE(InSlowNear(slow)) << "a period of exactly 10 s is slow";
  EXPECT_EQ(verySlow.List(), &world_.VerySlowVehicles());
  EXPECT_TRUE(InSlowNear(ai));
  EXPECT_EQ(slow.moves, 1);
  EXPECT_EQ(slow.movedTo, std::vector<Vector3>{Vector3(75.0f, 2.0f, 125.0f)});
  EXPECT_EQ(ai.raised, std::vector<int32_t>{kInitEvent});
  // They stand in their cells once: the lists do not file them again.
  EXPECT_EQ(InCell(1, 2), 2u);
  EXPECT_EQ(InCell(4, 4), 1u);
}

TEST_F(WorldStaticEntitiesTest, AListedEntityIsNotListedTwiceAndOtherObjectsAreLeftAlone) {
  CountingEntity& entity = Place(new CountingEntity(model_.Get(), type_.Get()), 3, 3, 1.0f);
  // A map object of a simulated class that is no entity.
  Place(new ObjectTyped(model_.Get(), type_.Get(), {99, 0}), 3, 3);
  landscape_->RegisterStaticEntities();
  landscape_->RegisterStaticEntities();
  EXPECT_TRUE(InSlowNear(entity));
  EXPECT_EQ(world_.SlowVehicles()[EntitiesDistributed::kVisibleNear].Size(), 1u);
  EXPECT_EQ(entity.moves, 1);
  EXPECT_EQ(InCell(3, 3), 2u);
}

TEST_F(WorldStaticEntitiesTest, TheWorldsSetUpListsThemAgainAfterItsCleanUp) {
  CountingEntity& entity = Place(new CountingEntity(model_.Get(), type_.Get()), 0, 5, 4.0f);
  world_.InitLandscape(landscape_);
  EXPECT_TRUE(InSlowNear(entity));
  world_.InitLandscape(landscape_);
  EXPECT_TRUE(InSlowNear(entity)) << "the second set-up's clean-up emptied the lists first";
  EXPECT_EQ(world_.SlowVehicles()[EntitiesDistributed::kVisibleNear].Size(), 1u);
  EXPECT_EQ(InCell(0, 5), 1u);
}

// A saved game holds no map object: after its load emptied the lists and
// read them, its second pass lists the simulated ones again.
TEST_F(WorldStaticEntitiesTest, ASavedGamesSecondPassListsThemAgain) {
  CountingEntity& entity = Place(new CountingEntity(model_.Get(), type_.Get()), 2, 6, 4.0f);
  landscape_->RegisterStaticEntities();
  ASSERT_TRUE(InSlowNear(entity));
  ParamArchiveSave save(kWorldSaveVersion);
  ASSERT_EQ(world_.SerializeEntityLists(save), LSOK);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out, false));
  QIStrStream in;
  in.Init(out);
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  // The load's clean-up empties the lists before they are read.
  world_.CleanUp();
  load.SetPass(1);
  ASSERT_EQ(world_.SerializeEntityLists(load), LSOK);
  EXPECT_FALSE(InSlowNear(entity));
  load.SetPass(2);
  ASSERT_EQ(world_.SerializeEntityLists(load), LSOK);
  EXPECT_TRUE(InSlowNear(entity));
  EXPECT_EQ(world_.SlowVehicles()[EntitiesDistributed::kVisibleNear].Size(), 1u);
  EXPECT_EQ(InCell(2, 6), 1u);
}

}  // namespace world_static_entities_test
