// The World's entity notification lists: who is told when an entity joins
// the World's lists, and listeners that leave while they are told.

#include "world/entity_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/landscape/landscape_fixture.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"

namespace entity_notices_test {
namespace {

using vorn::test::TestEntity;

struct Heard {
  std::vector<const Entity*> entities;
  std::vector<bool> flags;
};

void Record(void* user, Entity& entity) {
  static_cast<Heard*>(user)->entities.push_back(&entity);
}
void RecordFlag(void* user, Entity& entity, bool flag) {
  static_cast<Heard*>(user)->entities.push_back(&entity);
  static_cast<Heard*>(user)->flags.push_back(flag);
}

class EntityNoticesWorldTest : public vorn::test::LandscapeFixture {
 protected:
  vorn::test::WorldSeams seams_;
};

TEST_F(EntityNoticesWorldTest, AnEntityJoiningTheWorldsListsIsToldToEveryListenerUntilItLeaves) {
  World world(nullptr, false, &seams_.clock);
  Heard first, second;
  world.Notices().AddNotice(&first, &Record);
  world.Notices().AddNotice(&second, &Record);
  struct Case {
    const char* list;
    void (World::*add)(Entity&);
    bool told;
  };
  const Case cases[] = {
      {"vehicles", &World::AddVehicle, true},
      {"animals", &World::AddAnimal, true},
      {"slow vehicles", &World::AddSlowVehicle, true},
      // Shots and other fast movers pass too often and too briefly.
      {"fast vehicles", &World::AddFastVehicle, false},
  };
  std::vector<Ref<Entity>> made;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    first.entities.clear();
    second.entities.clear();
    Ref<Entity> entity(new TestEntity);
    made.push_back(entity);
    (world.*c.add)(*entity);
    const std::vector<const Entity*> expected =
        c.told ? std::vector<const Entity*>{entity.Get()} : std::vector<const Entity*>{};
    EXPECT_EQ(first.entities, expected);
    EXPECT_EQ(second.entities, expected);
  }
  world.Notices().RemoveNotice(&first);
  first.entities.clear();
  second.entities.clear();
  Ref<Entity> late(new TestEntity);
  made.push_back(late);
  world.AddVehicle(*late);
  EXPECT_TRUE(first.entities.empty());
  EXPECT_EQ(second.entities, std::vector<const Entity*>{late.Get()});
  world.Notices().RemoveNotice(&second);
  EXPECT_TRUE(world.Notices().Empty());
}

// A listener told of an entity may leave the list, and take another with
// it that the walk has not reached yet: neither is called after it left.
struct Leaving {
  EntityNotices* notices = nullptr;
  void* alsoRemove = nullptr;
  int calls = 0;
  int flagCalls = 0;
};

void LeaveOnNotice(void* user, Entity&) {
  auto& self = *static_cast<Leaving*>(user);
  ++self.calls;
  self.notices->RemoveNotice(&self);
  if (self.alsoRemove != nullptr) self.notices->RemoveNotice(self.alsoRemove);
}

void LeaveOnFlag(void* user, Entity&, bool) {
  auto& self = *static_cast<Leaving*>(user);
  ++self.flagCalls;
  self.notices->RemoveFlagNotice(&self);
  if (self.alsoRemove != nullptr) self.notices->RemoveFlagNotice(self.alsoRemove);
}

TEST(EntityNoticesTest, ListenersLeavingDuringAWalkAreNotCalledAfterwardsAndTheOthersAre) {
  EntityNotices notices;
  TestEntity entity;
  // Called last to first: c, then b (which also removes a before it is
  // reached), then nothing more.
  Leaving a{&notices}, b{&notices, &a}, c{&notices};
  Heard kept;
  notices.AddNotice(&kept, &Record);
  notices.AddNotice(&a, &LeaveOnNotice);
  notices.AddNotice(&b, &LeaveOnNotice);
  notices.AddNotice(&c, &LeaveOnNotice);
  notices.AddFlagNotice(&kept, &RecordFlag);
  notices.AddFlagNotice(&a, &LeaveOnFlag);
  notices.AddFlagNotice(&b, &LeaveOnFlag);
  notices.AddFlagNotice(&c, &LeaveOnFlag);
  notices.Notify(entity);
  notices.NotifyFlag(entity, false);
  EXPECT_EQ(a.calls, 0);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(a.flagCalls, 0);
  EXPECT_EQ(b.flagCalls, 1);
  EXPECT_EQ(c.flagCalls, 1);
  // The listener below the removed ones is still called, once each walk.
  EXPECT_EQ(kept.entities, (std::vector<const Entity*>{&entity, &entity}));
  EXPECT_EQ(kept.flags, std::vector<bool>{false});
  notices.Notify(entity);
  EXPECT_EQ(kept.entities.size(), 3u);
  EXPECT_EQ(b.calls + c.calls, 2);
}

}  // namespace
}  // namespace entity_notices_test
