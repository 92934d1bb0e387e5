/*
 * Checks how a world registers entities and what remains when an entity or the world goes. Adding
 * an entity enters it in the count and, where they apply, in the active list and the indexes by id
 * and by name; removal, destruction and the clearing calls must undo those entries, which the
 * tests probe by looking the entities up again. The name index is also driven alone, since it
 * keeps pointers to texts it does not own. The current world, the landscape and the known worlds
 * are shared by the whole process, so tests that set them forget their worlds or destroy them
 * before ending.
 */
#include "src/base_world/base_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/base_world/entity_queries.h"
#include "src/base_world/landscape.h"
#include "src/base_world/name_index.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

using test::PlacedEntity;

TEST(BaseWorldRegistrationTest, AnEntityWithoutIdOrNameTouchesOnlyItsWorldTheListAndTheCount) {
  test::TestWorld world;
  PlacedEntity plain;
  PlacedEntity active;
  // The second argument does not switch the flag off: the entity appears in the active list below,
  // while plain, which never had the flag, does not.
  active.SetFlags(EntityFlags::kActive, false);
  world.AddEntity(plain, "");
  world.AddEntity(active, {});
  EXPECT_EQ(plain.World(), &world);
  EXPECT_EQ(world.EntityCount(), 2);
  EXPECT_EQ(world.ActiveList(), std::vector<Entity*>{&active});
  EXPECT_EQ(world.FindEntityById(0), nullptr) << "id 0 is never indexed";
  EXPECT_EQ(world.EntityName(plain), "");

  world.RemoveEntity(active);
  EXPECT_EQ(active.World(), nullptr);
  EXPECT_TRUE(world.ActiveList().empty());
  EXPECT_EQ(world.EntityCount(), 1);
  EXPECT_EQ(world.changes.back(), std::make_pair(static_cast<Entity*>(&active), true));
}

TEST(BaseWorldRegistrationTest, TheFirstEntityOfAnIdKeepsTheIndex) {
  test::TestWorld world;
  PlacedEntity first;
  PlacedEntity second;
  first.SetId(-5);
  second.SetId(-5);
  world.AddEntity(first, "");
  world.AddEntity(second, "");
  EXPECT_EQ(world.FindEntityById(-5), &first);
  // Removal has to compare the entity and not just the id, or taking out the second would drop the
  // entry of the first.
  world.RemoveEntity(second);
  EXPECT_EQ(world.FindEntityById(-5), &first) << "removing the unindexed one changes nothing";
  world.RemoveEntity(first);
  EXPECT_EQ(world.FindEntityById(-5), nullptr);
}

TEST(BaseWorldRegistrationTest, IdsAreFoundBySignedOrder) {
  test::TestWorld world;
  std::vector<std::unique_ptr<PlacedEntity>> entities;
  // A negative id would sort last if it were read as unsigned, and 1 << 40 would become 0 if it
  // were cut to 32 bits. The absent id 3 falls between the stored 2 and 9.
  for (const int64_t id : {int64_t{9}, int64_t{-3}, int64_t{1} << 40, int64_t{2}}) {
    entities.push_back(std::make_unique<PlacedEntity>());
    entities.back()->SetId(id);
    world.AddEntity(*entities.back(), "");
  }
  for (const auto& entity : entities) EXPECT_EQ(world.FindEntityById(entity->Id()), entity.get());
  EXPECT_EQ(world.FindEntityById(3), nullptr);
}

TEST(BaseWorldRegistrationTest, ANameIsFoundAgainAfterRemoveAndReAdd) {
  test::TestWorld world;
  PlacedEntity gate;
  PlacedEntity newGate;
  world.AddEntity(gate, "gate");
  EXPECT_EQ(world.FindEntityByName("gate"), &gate);
  EXPECT_EQ(world.EntityName(gate), "gate");
  world.RemoveEntity(gate);
  EXPECT_EQ(world.FindEntityByName("gate"), nullptr);
  // The entity itself still exists here; its name is known to the world and goes with the
  // registration.
  EXPECT_EQ(world.EntityName(gate), "") << "empty outside the world";
  world.AddEntity(newGate, "gate");
  EXPECT_EQ(world.FindEntityByName("gate"), &newGate);
  // A mere beginning of a stored name does not match it, and the empty name finds nothing.
  EXPECT_EQ(world.FindEntityByName("gat"), nullptr);
  EXPECT_EQ(world.FindEntityByName(""), nullptr);
}

TEST(BaseWorldNameIndexTest, RemovedNamesNeverFillTheTable) {
  EntityNameIndex index;
  std::vector<std::string> names;
  // Without the reserve, growth would move the strings, and the pointers to short texts kept
  // inside them would go stale.
  names.reserve(20000);  // the index keeps pointers to the texts
  PlacedEntity entity;
  // Names come and go far more often than the table has records: deleted
  // records are reclaimed, so lookups of absent names still end.
  for (int n = 0; n < 20000; ++n) {
    names.push_back("entity_" + std::to_string(n));
    index.Insert(names.back().c_str(), &entity);
    // Removing the name from three rounds earlier leaves three alive: after the last round these
    // are entity_19997 to entity_19999.
    if (n >= 3) index.Remove(names[static_cast<size_t>(n - 3)].c_str(), &entity);
    // Live and deleted records together fill at most half the table, so a search for an absent
    // name meets an empty record and stops.
    ASSERT_LE(2 * (index.UsedCount() + index.DeletedCount()), index.TableSize()) << n;
  }
  EXPECT_EQ(index.Find("entity_19999"), &entity);
  EXPECT_EQ(index.Find("entity_5"), nullptr);
  EXPECT_EQ(index.Find("never"), nullptr);
  EXPECT_EQ(index.UsedCount(), 3u);
}

// Each step multiplies the hash by 37 and adds the character: "ab" gives 97 * 37 + 98 = 3687. The
// byte 0xFF counts as -1 and wraps to 0xFFFFFFFF; read as unsigned it would give 255.
TEST(BaseWorldNameIndexTest, TheHashIsTheEngineOwnOverSignedCharacters) {
  const struct {
    const char* text;
    uint32_t hash;
  } cases[] = {
      {"", 0},
      {"a", 97},
      {"ab", 97 * 37 + 98},
      {"\xff", 0xFFFFFFFFu},
  };
  for (const auto& row : cases) EXPECT_EQ(EntityNameIndex::Hash(row.text), row.hash) << row.text;
}

TEST(BaseWorldNameIndexTest, ANameMapsToTheLastEntityGivenIt) {
  EntityNameIndex index;
  PlacedEntity first;
  PlacedEntity second;
  // Two strings with equal text have different addresses, so the index must compare the characters
  // and not the pointers.
  const std::string firstCopy = "door";
  const std::string secondCopy = "door";
  index.Insert(firstCopy.c_str(), &first);
  index.Insert(secondCopy.c_str(), &second);
  index.Remove("door", &first);
  EXPECT_EQ(index.Find("door"), &second) << "the first entity no longer owns the name";
  index.Remove("door", &second);
  EXPECT_EQ(index.Find("door"), nullptr);
}

TEST(BaseWorldClockTest, AStepIsClampedToATenthOfASecond) {
  test::TestWorld world;
  const struct {
    double step;
    double stored;
  } cases[] = {{0.25, 0.1}, {0.05, 0.05}, {0.1, 0.1}};
  double time = 0;
  for (const auto& row : cases) {
    EXPECT_DOUBLE_EQ(world.Step(row.step, 1234.0), row.stored) << row.step;
    // World time adds the clamped steps, 0.1 + 0.05 + 0.1 = 0.25, while the engine time is taken
    // as passed in.
    time += row.stored;
    EXPECT_DOUBLE_EQ(world.FrameStep(), row.stored);
    EXPECT_DOUBLE_EQ(world.WorldTime(), time);
    EXPECT_DOUBLE_EQ(world.EngineTime(), 1234.0);
  }
  EXPECT_FLOAT_EQ(world.Time(), 0.25f);
}

TEST(BaseWorldLifecycleTest, DeleteAllEntitiesFreesEveryEntityAndRestoresTheCurrentWorld) {
  test::TestWorld previous;
  test::TestWorld world;
  SetCurrentWorld(&previous);
  // The entities are made with new because DeleteAllEntities frees them; one on the stack must not
  // be registered at that point.
  auto* const a = new PlacedEntity();
  auto* const b = new PlacedEntity();
  auto* const doomed = new PlacedEntity();
  a->SetFlags(EntityFlags::kActive, false);
  b->SetId(3);
  world.AddEntity(*a, "a");
  world.AddEntity(*b, "b");
  world.AddEntity(*doomed, "");
  // This entity is marked for removal and still registered, so the sweep has to free it once and
  // leave the pending list empty.
  doomed->Delete();
  auto held = std::make_shared<int>(1);
  world.HoldWithEntities(held);

  world.DeleteAllEntities();
  EXPECT_EQ(world.EntityCount(), 0);
  EXPECT_TRUE(world.ActiveList().empty());
  EXPECT_TRUE(world.PendingRemovals().empty());
  EXPECT_EQ(world.FindEntityByName("a"), nullptr);
  EXPECT_EQ(world.FindEntityById(3), nullptr);
  EXPECT_EQ(held.use_count(), 1) << "the held objects were released";
  // The world set before the call is current again afterwards, unlike after Clear, which leaves
  // the cleared world current.
  EXPECT_EQ(CurrentWorld(), &previous);
  // Both worlds are locals, so they are forgotten before they go out of scope.
  ForgetWorld(&previous);
  ForgetWorld(&world);
}

TEST(BaseWorldLifecycleTest, ClearEmptiesTheWorldAndMakesItCurrent) {
  test::TestWorld world;
  world.AddEntity(*new PlacedEntity(), "x");
  auto kept = std::make_shared<int>(2);
  world.HoldUntilClear(kept);
  world.Clear();
  EXPECT_EQ(world.EntityCount(), 0);
  EXPECT_EQ(kept.use_count(), 1);
  EXPECT_EQ(world.VisQueryCounter(), 1u);
  EXPECT_EQ(world.LightStamp(), 1u);
  EXPECT_EQ(CurrentWorld(), &world);
  EXPECT_TRUE(IsKnownWorld(&world));
  ForgetWorld(&world);
  EXPECT_EQ(CurrentWorld(), nullptr);
  EXPECT_FALSE(IsKnownWorld(&world));
}

TEST(BaseWorldLifecycleTest, AWorldGoingForgetsItselfAndAnEntityGoingLeavesItsWorld) {
  auto world = std::make_unique<test::TestWorld>();
  SetLandscape(world.get());
  SetCurrentWorld(world.get());
  {
    // The visitor is destroyed at the end of this block while still registered, so its destructor
    // has to take it out of the list, the name index and the count.
    PlacedEntity visitor;
    visitor.SetFlags(EntityFlags::kActive, false);
    world->AddEntity(visitor, "visitor");
  }
  EXPECT_TRUE(world->ActiveList().empty());
  EXPECT_EQ(world->FindEntityByName("visitor"), nullptr);
  EXPECT_EQ(world->EntityCount(), 0);
  // The address serves only as a key for the lookup after the world is gone and is never followed.
  const BaseWorld* const gone = world.get();
  world.reset();
  EXPECT_EQ(GetLandscape(), nullptr);
  EXPECT_EQ(CurrentWorld(), nullptr);
  EXPECT_FALSE(IsKnownWorld(gone));
}

TEST(BaseWorldServicesTest, SetCurrentWorldAnswersThePreviousOne) {
  test::TestWorld first;
  test::TestWorld second;
  // Clears whatever an earlier test left current, so the first answer is certain to be null.
  SetCurrentWorld(nullptr);
  EXPECT_EQ(SetCurrentWorld(&first), nullptr);
  EXPECT_EQ(SetCurrentWorld(&second), &first);
  EXPECT_EQ(SetCurrentWorld(nullptr), &second);
  ForgetWorld(&first);
  ForgetWorld(&second);
}

TEST(BaseWorldServicesTest, LinkRecordsGoAtTheHeadOnlyForFlagZeroAndUnlinkThemselves) {
  auto world = std::make_unique<test::TestWorld>();
  LinkRecord first;
  LinkRecord owned;
  {
    LinkRecord second;
    world->AttachObject(0, first);
    world->AttachObject(0, second);
    // Attaching a linked record again must change nothing; putting it at the head a second time
    // would make it its own successor.
    world->AttachObject(0, second);
    // A flag other than 0 sets the owner but leaves the record out of the list.
    world->AttachObject(1, owned);
    EXPECT_EQ(world->Attached(), &second);
    EXPECT_EQ(second.next, &first) << "linked once";
    EXPECT_EQ(owned.owner, world.get());
    EXPECT_FALSE(owned.Linked());
  }
  EXPECT_EQ(world->Attached(), &first) << "a record that goes leaves the list";
  EXPECT_TRUE(first.Linked());
  LinkRecord last;
  world->AttachObject(0, last);
  // Both records outlive the world, so its destructor must detach them before their own
  // destructors run.
  world.reset();
  EXPECT_FALSE(first.Linked()) << "the world going leaves its records unlinked";
  EXPECT_FALSE(last.Linked());
}

class CountingSink final : public EventHandler {
 public:
  int32_t OnEvent(const Event&) override { return ++events; }
  int events = 0;
};

TEST(BaseWorldServicesTest, WorldEventsReachTheSinkWhenOneIsSet) {
  test::TestWorld world;
  const Event event;
  // There is no sink yet, so this event is dropped, and the count of 1 below comes from the second
  // post alone.
  world.PostWorldEvent(event);
  CountingSink sink;
  world.SetWorldEventSink(&sink);
  world.PostWorldEvent(event);
  EXPECT_EQ(sink.events, 1);
}

TEST(BaseWorldServicesTest, TheBaseWorldAnswersNotPresent) {
  test::TestWorld world;
  MTrace trace;
  // The answer 0 means nothing was hit, yet the trace is still filled in: its end is the target
  // {1, 2, 3}, so end[1] is 2.
  EXPECT_EQ(world.TraceParticle(nullptr, trace, {0, 0, 0}, {1, 2, 3}), 0);
  EXPECT_EQ(trace.end[1], 2.0f) << "the end point is the target";
  EXPECT_EQ(world.GetParticleCollisionContext(Bounds{}, false), nullptr);
  world.TraceLine(trace, nullptr);
  EXPECT_EQ(trace.contactEntity, nullptr);
  EXPECT_EQ(trace.fraction, 1.0f);
  Entity* found[2] = {};
  EXPECT_EQ(world.VisEntities({0, 0, 0}, {0, 0, 1}, 1, 10, found, 2, 0), 0) << "no entities";
  EXPECT_EQ(world.Physics(), nullptr);
}

}  // namespace
}  // namespace zrn
