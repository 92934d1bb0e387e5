// What entities reach of the process's World: its lists' codes, its frame
// listeners, its game time and mission namespace.

#include <gtest/gtest.h>

#include "core/time.h"
#include "entities/entity_world.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// Gives each test its own World with the recorders already around it. Members are built in
// declaration order and destroyed in reverse, so seams_ must stay above world_: the World takes
// the address of seams_.clock, and it is gone before the previous seams are put back.
class EntityServicesTest : public ::testing::Test {
 protected:
  EntityServicesTest() : world_(nullptr, false, &seams_.clock) {}

  WorldSeams seams_;
  World world_;
};

TEST_F(EntityServicesTest, ListsAreCodedByTheirKind) {
  const EntityWorld& world = CurrentEntityWorld();
  // Null is an accepted argument with a code of its own, 5, so it cannot be mistaken for vehicles,
  // which are 0.
  EXPECT_EQ(world.GetListType(nullptr), 5);
  EXPECT_EQ(world.GetListType(&world_.FastVehicles()), 4);
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
    EXPECT_EQ(world.GetListType(&world_.Animals()[precision]), 1);
    EXPECT_EQ(world.GetListType(&world_.SlowVehicles()[precision]), 6);
    EXPECT_EQ(world.GetListType(&world_.Vehicles()[precision]), 0);
  }
  // A code does not identify one list: very slow vehicles share 6 with the slow ones, and sleeping
  // items moving out share 0 with vehicles.
  EXPECT_EQ(world.GetListType(&world_.VerySlowVehicles()), 6);
  EXPECT_EQ(world.GetListType(&world_.SleepingItemsMovingOut()), 0);
}

// A creation message names the list its entity belongs in: the World files
// it there (the stand-in would drop it, leaving received entities unlisted,
// unstepped and unfindable by id).
TEST_F(EntityServicesTest, AReceivedEntityIsFiledInTheListItsCreationNames) {
  const auto inVector = [](const std::vector<Ref<Entity>>& entities, const Entity& entity) {
    for (const Ref<Entity>& listed : entities) {
      // Compares addresses, so only this very entity counts as found, not an equal one.
      if (listed.Get() == &entity) return true;
    }
    return false;
  };
  struct Case {
    EntityWorldList list;
    int32_t code;  // the list type of the entity's list; -1 where it is kept in no EntityList
  };
  for (const Case& c : {Case{EntityWorldList::Vehicles, 0}, Case{EntityWorldList::Animals, 1},
                        Case{EntityWorldList::FastVehicles, 4}, Case{EntityWorldList::SlowVehicles, 6},
                        Case{EntityWorldList::Cloudlets, -1}, Case{EntityWorldList::OutVehicles, -1},
                        Case{EntityWorldList::Static, -1}, Case{EntityWorldList::Secondary, -1}}) {
    SCOPED_TRACE(static_cast<int>(c.list));
    const Ref<TestEntity> entity(new TestEntity(40 + static_cast<int>(c.list)));
    CurrentEntityWorld().AddNetworkEntity(*entity, c.list);
    if (c.code >= 0) {
      // Ends the test before a null list reaches GetListType, which would answer 5 and hide that
      // the entity was filed nowhere.
      ASSERT_NE(entity->List(), nullptr);
      EXPECT_EQ(CurrentEntityWorld().GetListType(entity->List()), c.code);
    }
    switch (c.list) {
      case EntityWorldList::Cloudlets: EXPECT_TRUE(inVector(world_.Cloudlets(), *entity)); break;
      case EntityWorldList::OutVehicles: EXPECT_TRUE(inVector(world_.OutVehicles(), *entity)); break;
      case EntityWorldList::Static: EXPECT_TRUE(world_.SleepingVehicles().Contains(*entity)); break;
      case EntityWorldList::Secondary: EXPECT_TRUE(inVector(world_.ParticleSources(), *entity)); break;
      // The four lists with a code were checked through entity->List() above.
      default: break;
    }
  }
}

TEST_F(EntityServicesTest, AnEntityListenerRunsEachFrameAndMayRemoveItself) {
  class Listener final : public EntityFrameListener {
   public:
    void OnFrame() override {
      ++calls;
      if (leave) CurrentEntityWorld().RemoveFrameListener(*this);
    }
    int calls = 0;
    bool leave = false;
  };
  Listener staying;
  Listener leaving;
  leaving.leave = true;
  // The leaving listener is added ahead of the staying one, so it removes itself while the frame's
  // calls are still under way. Losing a listener to that removal would leave staying.calls at 1
  // after two frames instead of 2.
  CurrentEntityWorld().AddFrameListener(leaving);
  CurrentEntityWorld().AddFrameListener(staying);
  world_.CallFrameListeners();
  world_.CallFrameListeners();
  EXPECT_EQ(leaving.calls, 1);
  EXPECT_EQ(staying.calls, 2);
  // Both listeners are locals while world_ belongs to the fixture and outlives them, so neither
  // may still be registered when the body ends.
  CurrentEntityWorld().RemoveFrameListener(staying);
  world_.CallFrameListeners();
  EXPECT_EQ(staying.calls, 2);
}

TEST_F(EntityServicesTest, EntitiesReadTheWorldsGameTimeAndMissionNamespace) {
  // 3,000,000,000 is above 2,147,483,647, the largest signed 32-bit value, so a getter that
  // narrowed the time to that would fail. The variable is process-wide; the destructor of seams_
  // restores it.
  GlobalGameTime = Time(3'000'000'000);
  EXPECT_EQ(CurrentEntityWorld().GetGameTime(), GlobalGameTime);
  EXPECT_EQ(CurrentEntityWorld().GetMissionNamespace(), world_.MissionNamespace());
  EXPECT_TRUE(CurrentEntityWorld().IsAreaPrepared(GridRect{0, 0, 4, 4}, true));
}

}  // namespace
}  // namespace vorn::test
