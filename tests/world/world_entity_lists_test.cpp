/*
 * Exercises how a World files its entities and moves them between containers: the distributed
 * lists, the very slow list, the sleeping sets, the out list and the effects. A request such as
 * deleting, sleeping or moving out mostly marks and queues an entity, and a later clean-up or
 * simulation pass carries it out, so the tests check the state before and after that pass.
 * Reference counts and destroy callbacks show who still holds an entity. A second concern is the
 * search by id, which has to agree with a plain walk. Further tests cover the id index, the
 * ordered release and the game mode names on their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_enums.h"

namespace vorn::test {
namespace {

class EntityListsTest : public ::testing::Test {
 protected:
  EntityListsTest() : world_(nullptr, false, &seams_.clock) {}

  Ref<TestEntity> Make(int64_t id = 0, bool ai = false) { return Ref<TestEntity>(new TestEntity(id, ai)); }
  // Looks for the very object by address, since ids may be shared or left at 0.
  bool Lists(const EntityList& list, const Entity& entity) const {
    for (const Ref<Entity>& listed : list) {
      if (listed.Get() == &entity) return true;
    }
    return false;
  }

  // The World is declared last, so it is destroyed first, while the seams and the recorders of
  // report lines still exist.
  WorldSeams seams_;
  RecordingFrameFunctions lines_;
  ReportLinesWhileSilenced reportLines_;
  World world_;
};

// --- deferred removal --------------------------------------------------------------------------

TEST_F(EntityListsTest, AnEntityAddedDeletedIsQueuedAtOnceAndGoneAfterTheNextCleanUp) {
  const Ref<TestEntity> entity = Make(5);
  // The deletion is asked for before there is a list to queue in, so joining the list has to
  // notice it and do the queueing.
  entity->SetDelete();
  world_.AddVehicle(*entity);
  EntityList& near = world_.Vehicles()[EntitiesDistributed::kVisibleNear];
  EXPECT_TRUE(near.IsQueued(*entity));
  EXPECT_EQ(entity->preSimulated, 1);
  world_.CleanUpDistributed(world_.Vehicles());
  EXPECT_EQ(near.Size(), 0);
  EXPECT_EQ(entity->List(), nullptr);
  EXPECT_EQ(entity->removedFromWorld, 1);
  // One reference is left, the test's own, so neither the list nor its queue still holds the
  // entity.
  EXPECT_EQ(entity->References(), 1);
  EXPECT_EQ(world_.FindObjectById(5).Get(), nullptr);
}

TEST_F(EntityListsTest, AQueuedEntityStaysInItsListThroughARedistributionUntilTheCleanUp) {
  const Ref<TestEntity> moving = Make(1);
  const Ref<TestEntity> leaving = Make(2);
  world_.AddVehicle(*moving);
  world_.AddVehicle(*leaving);
  leaving->SetDelete();
  EntitiesDistributed& vehicles = world_.Vehicles();
  // The function sends everything to class 3. The queued entity is passed over, because the
  // clean-up of class 0 still has to find it there.
  vehicles[0].Redistribute([](const Entity&) { return 3; });
  EXPECT_TRUE(Lists(vehicles[3], *moving));
  EXPECT_EQ(moving->List(), &vehicles[3]);
  EXPECT_TRUE(Lists(vehicles[0], *leaving));
  EXPECT_EQ(world_.FindObjectById(2).Get(), leaving.Get());
  world_.CleanUpDistributed(vehicles);
  EXPECT_EQ(vehicles.Size(), 1);
  EXPECT_EQ(world_.FindObjectById(1).Get(), moving.Get());
}

TEST_F(EntityListsTest, AQueuedEntityWithoutARequestIsDroppedFromTheQueueOnly) {
  const Ref<TestEntity> entity = Make();
  world_.AddVehicle(*entity);
  // This queues the entity without asking for either outcome. The clean-up finds nothing to carry
  // out, so it forgets the queue entry and leaves the entity listed.
  entity->RequestMoveOutOrDelete();
  EntityList& near = world_.Vehicles()[0];
  EXPECT_TRUE(near.IsQueued(*entity));
  world_.CleanUpList(near);
  EXPECT_FALSE(near.IsQueued(*entity));
  EXPECT_TRUE(Lists(near, *entity));
  EXPECT_TRUE(near.ToMoveOutOrDelete().Empty());
}

TEST_F(EntityListsTest, MovingOutAndFallingAsleepLeaveTheListForTheirContainers) {
  const Ref<TestEntity> out = Make(3);
  const Ref<TestEntity> sleeper = Make(4);
  // The second argument makes this an AI entity, which decides its sleeping set: items go to
  // SleepingItems, the plain sleeper to SleepingVehicles.
  const Ref<TestEntity> item = Make(6, true);
  world_.AddVehicle(*out);
  world_.AddVehicle(*sleeper);
  world_.AddSlowVehicle(*item);
  out->RequestMoveOut();
  sleeper->RequestSleep();
  item->RequestSleep();
  world_.CleanUpDistributed(world_.Vehicles());
  world_.CleanUpDistributed(world_.SlowVehicles());
  EXPECT_EQ(world_.Vehicles().Size(), 0);
  EXPECT_EQ(out->HierState(), Entity::kCarried);
  EXPECT_EQ(out->movedOut, 1);
  EXPECT_EQ(world_.OutVehicleCount(), 1);
  EXPECT_TRUE(world_.SleepingVehicles().Contains(*sleeper));
  EXPECT_TRUE(world_.SleepingItems().Contains(*item));
  EXPECT_TRUE(sleeper->IsSleeping());
  // Woken: a plain entity into the vehicles, an AI entity into the slow list.
  world_.AddWakeUp(*sleeper);
  world_.AddWakeUp(*item);
  world_.ProcessWakeUps();
  EXPECT_TRUE(Lists(world_.Vehicles()[0], *sleeper));
  EXPECT_TRUE(Lists(world_.SlowVehicles()[0], *item));
  EXPECT_FALSE(sleeper->IsSleeping());
  EXPECT_EQ(world_.SleepingVehicles().Size() + world_.SleepingItems().Size(), 0);
  EXPECT_TRUE(world_.WakeyVehicles().empty());
}

// A person that sat in a vehicle was carried out of the lists; getting out
// it joins the vehicles again and is no longer in the out list, so that the
// walks and the id search meet it once.
TEST_F(EntityListsTest, AnEntityCarriedOutAndAddedToTheVehiclesAgainLeavesTheOutList) {
  const Ref<TestEntity> person = Make(8);
  world_.AddVehicle(*person);
  person->RequestMoveOut();
  world_.CleanUpDistributed(world_.Vehicles());
  ASSERT_EQ(world_.OutVehicleCount(), 1);
  ASSERT_EQ(person->List(), nullptr);

  // The move out left the entity in the carried state, which is cleared before it joins a list
  // again.
  person->ClearHierState();
  world_.AddVehicle(*person);
  EXPECT_EQ(world_.OutVehicleCount(), 0);
  EXPECT_TRUE(Lists(world_.Vehicles()[0], *person));
  int met = 0;
  // The walk covers both the vehicles and the out list, so an entity left in both would be met
  // twice.
  world_.ForEachEntity(World::kVehicles | World::kOutVehicles, [&](Entity& entity) { met += &entity == person.Get(); });
  EXPECT_EQ(met, 1);
  EXPECT_EQ(world_.FindObjectById(8).Get(), person.Get());
  world_.CleanUpDistributed(world_.Vehicles());
  EXPECT_TRUE(Lists(world_.Vehicles()[0], *person)) << "not moved out again";
}

// A person carried out of the lists (seated in a vehicle) and deleted there
// is released by the next switches' pass, not kept by the out list for the
// rest of the run.
TEST_F(EntityListsTest, AnEntityDeletedWhileCarriedOutLeavesTheOutListAndIsReleased) {
  const Ref<TestEntity> person = Make(9);
  world_.AddVehicle(*person);
  person->RequestMoveOut();
  world_.CleanUpDistributed(world_.Vehicles());
  ASSERT_EQ(world_.OutVehicleCount(), 1);
  ASSERT_EQ(person->removedFromWorld, 1);

  person->SetDelete();
  world_.SimulateAllVehicles(0.05f);
  EXPECT_EQ(world_.OutVehicleCount(), 0);
  EXPECT_EQ(world_.FindObjectById(9).Get(), nullptr);
  EXPECT_EQ(person->removedFromWorld, 1) << "it left the world once, when it was filed out";
  EXPECT_EQ(person->References(), 1);
}

// A parent carried an item out of the lists; let go, it leaves the out
// list and is listed again, told so as at its first filing.
TEST_F(EntityListsTest, ACarriedEntityReturnedLeavesTheOutListForTheSlowLists) {
  const Ref<TestEntity> item = Make(7, true);
  world_.AddSlowVehicle(*item);
  EXPECT_EQ(item->addedToList, 1);
  item->RequestMoveOut();
  world_.CleanUpDistributed(world_.SlowVehicles());
  ASSERT_EQ(item->HierState(), Entity::kCarried);
  ASSERT_EQ(world_.OutVehicleCount(), 1);

  world_.ReturnCarriedEntity(*item);
  EXPECT_EQ(world_.OutVehicleCount(), 0);
  EXPECT_NE(item->List(), nullptr);
  // The notice of being listed is counted: once at the first filing and once more on the return.
  EXPECT_EQ(item->addedToList, 2);
  world_.ReturnCarriedEntity(*item);
  EXPECT_EQ(item->addedToList, 2) << "a listed entity is not listed twice";
}

TEST_F(EntityListsTest, TheEconomyHearsOfSlowEntitiesAddedAndOfEntitiesThatLeave) {
  const Ref<TestEntity> vehicle = Make(1);
  const Ref<TestEntity> slow = Make(2);
  const Ref<TestEntity> asleep = Make(3);
  const Ref<TestEntity> verySlow = Make(4);
  const Ref<TestEntity> deleted = Make(5);
  slow->SetSimulationPrecision(1.0f);
  asleep->SetSleeping(true);
  // This one goes through the same AddSlowVehicle call as the other two, but a precision of 20
  // files it among the very slow, and the economy is not told of its joining.
  verySlow->SetSimulationPrecision(20.0f);
  world_.AddVehicle(*vehicle);
  world_.AddSlowVehicle(*slow);
  world_.AddSlowVehicle(*asleep);
  world_.AddSlowVehicle(*verySlow);
  world_.AddVehicle(*deleted);
  EXPECT_EQ(seams_.economy.added, (std::vector<const Entity*>{slow.Get(), asleep.Get()}));
  vehicle->RequestMoveOut();
  deleted->SetDelete();
  world_.CleanUpDistributed(world_.Vehicles());
  // A deleted entity leaves the World too: the economy frees what it held.
  EXPECT_EQ(seams_.economy.movedOut, (std::vector<const Entity*>{vehicle.Get(), deleted.Get()}));
}

TEST_F(EntityListsTest, ASleepingEntityThatLeavesGoesThroughTheMovingOutList) {
  const Ref<TestEntity> sleeper = Make(8);
  world_.AddVehicle(*sleeper);
  sleeper->RequestSleep();
  world_.CleanUpDistributed(world_.Vehicles());
  // Deleting a sleeper takes it out of its set at once and puts it in the moving-out list, which
  // has a clean-up queue of its own. Cleaning the vehicles would not release it, so that list is
  // cleaned by name below. A plain entity passes through it as well, not just items.
  sleeper->SetDelete();
  EXPECT_EQ(world_.SleepingItemsMovingOut().Size(), 1);
  EXPECT_FALSE(world_.SleepingVehicles().Contains(*sleeper));
  world_.CleanUpList(world_.SleepingItemsMovingOut());
  EXPECT_EQ(world_.SleepingItemsMovingOut().Size(), 0);
  EXPECT_EQ(sleeper->References(), 1);
}

TEST_F(EntityListsTest, ASleepingItemAParentTakesLeavesItsSetForTheOutList) {
  const Ref<TestEntity> item = Make(9, true);
  const Ref<TestEntity> person = Make(10);
  world_.AddSlowVehicle(*item);
  item->RequestSleep();
  world_.CleanUpDistributed(world_.SlowVehicles());
  ASSERT_TRUE(world_.SleepingItems().Contains(*item));
  // Being taken by a parent leads a sleeper along the same path as deletion, but it ends in the
  // out list, awake and carried, where a search by id finds it again.
  item->AttachToParent(person.Get());
  world_.CleanUpList(world_.SleepingItemsMovingOut());
  EXPECT_FALSE(world_.SleepingItems().Contains(*item));
  EXPECT_FALSE(item->IsSleeping());
  EXPECT_EQ(item->HierState(), Entity::kCarried);
  EXPECT_EQ(world_.OutVehicleCount(), 1);
  EXPECT_EQ(world_.FindObjectById(9).Get(), item.Get());
  EXPECT_EQ(world_.SleepingItemsMovingOut().Size(), 0);
}

TEST_F(EntityListsTest, AnEntityThatDeletesItselfInItsStepLivesUntilTheCleanUp) {
  Ref<TestEntity> entity = Make();
  bool destroyed = false;
  entity->onDestroy = [&destroyed] { destroyed = true; };
  entity->onStep = [](TestEntity& self) { self.SetDelete(); };
  world_.AddVehicle(*entity);
  // With the test's reference dropped, this pointer is valid only as long as the list holds the
  // entity. It is last read before the clean-up.
  TestEntity* const raw = entity.Get();
  entity = nullptr;
  world_.StepList(world_.Vehicles()[0], &Entity::SimulateOptimized, 0.05f, 0);
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(raw->IsDeleted());
  world_.CleanUpDistributed(world_.Vehicles());
  EXPECT_TRUE(destroyed);
}

TEST_F(EntityListsTest, AnEffectIsSteppedEveryFrameUntilItDeletesItselfAndAWorldChangeDropsIt) {
  Ref<TestEntity> effect = Make();
  bool destroyed = false;
  effect->onDestroy = [&destroyed] { destroyed = true; };
  effect->onStep = [](TestEntity& self) {
    // A step is recorded before this callback runs, so the size already includes the current one:
    // the third frame sees 3 and deletes.
    if (self.steps.size() == 3) self.SetDelete();
  };
  // The Landscape's side reaches the list through the World's seam.
  world_.LandscapeView()->AddEffect(*effect);
  TestEntity* const raw = effect.Get();
  effect = nullptr;
  for (int frame = 0; frame < 2; ++frame) world_.SimulateEffects(0.05f);
  EXPECT_EQ(raw->steps.size(), 2u);
  world_.SimulateEffects(0.05f);
  EXPECT_TRUE(destroyed) << "gone with its deleting step";
  EXPECT_TRUE(world_.Effects().empty());

  const Ref<TestEntity> kept = Make();
  world_.AddEffect(*kept);
  // This effect never asked to be deleted, so the emptied list is the work of Reset alone.
  world_.Reset();
  EXPECT_TRUE(world_.Effects().empty());
}

TEST_F(EntityListsTest, AnEntityJoiningDuringAStepIsSteppedFromTheNextPass) {
  const Ref<TestEntity> first = Make();
  const Ref<TestEntity> joining = Make();
  first->onStep = [&](TestEntity&) {
    // The first entity is stepped in both passes. Without the check the second pass would add the
    // joining entity again, which is refused with a report.
    if (joining->List() == nullptr) world_.AddVehicle(*joining);
  };
  world_.AddVehicle(*first);
  world_.StepList(world_.Vehicles()[0], &Entity::SimulateOptimized, 0.05f, 0);
  EXPECT_TRUE(joining->steps.empty());
  world_.StepList(world_.Vehicles()[0], &Entity::SimulateOptimized, 0.05f, 0);
  EXPECT_EQ(joining->steps.size(), 1u);
}

TEST_F(EntityListsTest, AListClearedDuringAStepKeepsItsEntitiesUntilThePassEnds) {
  Ref<TestEntity> first = Make();
  Ref<TestEntity> second = Make();
  bool firstGone = false;
  first->onDestroy = [&firstGone] { firstGone = true; };
  // Reset drops the list's reference to the entity whose step is running, and the test holds none.
  // If the entity died here, this callback would be destroyed while it is still executing, so the
  // pass has to keep it alive until it ends.
  first->onStep = [this, &firstGone](TestEntity&) {
    world_.Reset();
    EXPECT_FALSE(firstGone);
  };
  world_.AddVehicle(*first);
  world_.AddVehicle(*second);
  first = nullptr;
  world_.StepList(world_.Vehicles()[0], &Entity::SimulateOptimized, 0.05f, 0);
  EXPECT_TRUE(firstGone);
  // The cleared list no longer holds the second, which is not stepped.
  EXPECT_TRUE(second->steps.empty());
  EXPECT_EQ(second->References(), 1);
}

TEST_F(EntityListsTest, AnIdGivenAfterJoiningIsStillFound) {
  const Ref<TestEntity> entity = Make();
  world_.AddVehicle(*entity);
  // The search has to follow an id changed after filing. The number set and the number searched
  // differ by one: 40 is found as 41.
  entity->SetId(40);
  EXPECT_EQ(world_.FindObjectById(41).Get(), entity.Get());
}

// --- switched-off simulation -------------------------------------------------------------------

TEST_F(EntityListsTest, ASwitchedOffEntityRestsInASleepingSetUntilItReturnsToItsList) {
  const Ref<TestEntity> entity = Make(7);
  world_.AddAnimal(*entity);
  // Like the other requests this only raises a pending mark. The next SimulateAllVehicles moves
  // the entity.
  entity->SetSimulationDisabled(true);
  EXPECT_TRUE(entity->DisablePending());
  world_.SimulateAllVehicles(0.05f);
  EXPECT_EQ(world_.Animals().Size(), 0);
  EXPECT_TRUE(world_.SleepingVehicles().Contains(*entity));
  EXPECT_TRUE(entity->SimulationDisabled());
  // A switched-off entity shares the set with the sleepers without counting as asleep, and it
  // remembers its last list, which is where it goes back to.
  EXPECT_FALSE(entity->IsSleeping());
  EXPECT_EQ(entity->LastList(), &world_.Animals()[EntitiesDistributed::kVisibleNear]);
  // Steps taken so far are dropped, so the next check sees only what the following pass does.
  entity->steps.clear();
  world_.SimulateAllVehicles(0.05f);
  EXPECT_TRUE(entity->steps.empty());
  entity->SetSimulationDisabled(false);
  world_.SimulateAllVehicles(0.05f);
  EXPECT_TRUE(Lists(world_.Animals()[EntitiesDistributed::kVisibleNear], *entity));
  EXPECT_FALSE(world_.SleepingVehicles().Contains(*entity));
  EXPECT_FALSE(entity->SimulationDisabled());
  EXPECT_FALSE(entity->EnablePending());
  // The pass that puts the entity back in its list also steps it.
  EXPECT_FALSE(entity->steps.empty());
  EXPECT_EQ(world_.FindObjectById(7).Get(), entity.Get());
}

struct SwitchedOffCase {
  const char* name;
  // Whether the request comes before the clean-up carried the switch out.
  bool beforeCleanUp;
  // A plain function pointer, so the lambdas in the table can capture nothing. That is why the
  // parent is handed in as an argument.
  void (*request)(TestEntity& entity, Entity& parent);
  bool outListed;
  int removedFromWorld;
};

class SwitchedOffEntity : public EntityListsTest, public ::testing::WithParamInterface<SwitchedOffCase> {};

// Crosses two requests, deletion and being taken by a parent, with two moments, before and after
// the switch is carried out. Both moments have to lead to the same end: released altogether, or
// filed in the out list, and leaving the World once.
TEST_P(SwitchedOffEntity, IsReleasedOrMovedOutFromItsSleepingSet) {
  const SwitchedOffCase& c = GetParam();
  const Ref<TestEntity> entity = Make(7);
  const Ref<TestEntity> parent = Make(8);
  world_.AddVehicle(*entity);
  entity->SetSimulationDisabled(true);
  if (c.beforeCleanUp) c.request(*entity, *parent);
  // Two passes run in either case: the first carries out the switch, and the second gives a
  // request made after it the chance to be carried out.
  world_.SimulateAllVehicles(0.05f);
  if (!c.beforeCleanUp) c.request(*entity, *parent);
  world_.SimulateAllVehicles(0.05f);
  EXPECT_EQ(world_.Vehicles().Size(), 0);
  EXPECT_FALSE(world_.SleepingVehicles().Contains(*entity));
  EXPECT_EQ(world_.OutVehicleCount(), c.outListed ? 1 : 0);
  // A taken entity is still found by id through the out list. A released one is not, although the
  // test keeps it alive.
  EXPECT_EQ(world_.FindObjectById(7).Get(), c.outListed ? entity.Get() : nullptr);
  EXPECT_EQ(entity->removedFromWorld, c.removedFromWorld);
  if (c.outListed) {
    EXPECT_EQ(entity->HierState(), Entity::kCarried);
    EXPECT_EQ(entity->movedOut, 1);
  }
  world_.Reset();
  EXPECT_EQ(entity->References(), 1);
}

// The names become part of the test names, so GoogleTest needs them to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, SwitchedOffEntity,
    ::testing::Values(
        SwitchedOffCase{"DeletedOnceOff", false, [](TestEntity& e, Entity&) { e.SetDelete(); }, false, 1},
        SwitchedOffCase{"DeletedWhileTheSwitchWaits", true, [](TestEntity& e, Entity&) { e.SetDelete(); }, false, 1},
        SwitchedOffCase{"TakenOnceOff", false, [](TestEntity& e, Entity& p) { e.AttachToParent(&p); }, true, 1},
        SwitchedOffCase{"TakenWhileTheSwitchWaits", true, [](TestEntity& e, Entity& p) { e.AttachToParent(&p); },
                        true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityListsTest, SearchesByIdShareOneTrackerUntilTheEntityLeavesTheLists) {
  const Ref<TestEntity> entity = Make(21);
  world_.AddVehicle(*entity);
  const TrackSoftLinks* first = nullptr;
  {
    // The block destroys this link before the next search, so finding the same tracker again shows
    // that the entity keeps it between searches. The saved pointer is only compared, never
    // followed.
    const ObjectLink link = world_.FindObjectById(21);
    first = &link.Tracker();
  }
  EXPECT_EQ(entity->NetworkObject::Tracker(), first);
  EXPECT_EQ(&world_.FindObjectById(21).Tracker(), first);
  entity->SetDelete();
  world_.CleanUpDistributed(world_.Vehicles());
  EXPECT_EQ(entity->NetworkObject::Tracker(), nullptr);
}

// --- the clean-up's rotating index --------------------------------------------------------------

TEST_F(EntityListsTest, TakingOutEntitiesBeforeTheRotatingIndexLowersIt) {
  std::vector<Ref<TestEntity>> entities;
  for (int i = 0; i < 8; ++i) {
    entities.push_back(Make());
    entities.back()->SetSimulationPrecision(20.0f);
    world_.AddSlowVehicle(*entities.back());
  }
  ASSERT_EQ(world_.VerySlowVehicles().Size(), 8);
  entities[2]->SetDelete();
  entities[7]->SetDelete();
  // Slots 2 and 7 leave while the index is 5. Only slot 2 lies before it, so it drops to 4 and
  // still points at the entity that was at 5. The remaining entities keep their order: slot 2 now
  // holds the former third.
  int index = 5;
  world_.CleanUpList(world_.VerySlowVehicles(), &index);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(world_.VerySlowVehicles().Size(), 6);
  EXPECT_EQ(world_.VerySlowVehicles()[2], entities[3].Get());
}

TEST_F(EntityListsTest, AHundredVerySlowEntitiesTurnOverInFiftyFramesOfTwo) {
  std::vector<Ref<TestEntity>> entities;
  for (int i = 0; i < 100; ++i) {
    entities.push_back(Make());
    entities.back()->SetSimulationPrecision(30.0f);
    world_.AddSlowVehicle(*entities.back());
  }
  // Counts the steps of all entities together and checks the length of each on the way.
  const auto stepped = [&entities] {
    int count = 0;
    for (const Ref<TestEntity>& entity : entities) {
      for (const float step : entity->steps) {
        EXPECT_FLOAT_EQ(step, 5.0f);
        ++count;
      }
    }
    return count;
  };
  world_.SimulateSlowVehicles(0.05f, &Entity::SimulateRest);
  EXPECT_EQ(stepped(), 2);
  EXPECT_EQ(world_.VerySlowIndex(), 2);
  // Each frame moves the index on by two, from 2 after the first to 98 after the forty-ninth. The
  // fiftieth reaches the end of the hundred and brings it back to 0, with each entity stepped
  // once.
  for (int frame = 1; frame < 50; ++frame) world_.SimulateSlowVehicles(0.05f, &Entity::SimulateRest);
  EXPECT_EQ(stepped(), 100);
  EXPECT_EQ(world_.VerySlowIndex(), 0);
  for (const Ref<TestEntity>& entity : entities) EXPECT_EQ(entity->steps.size(), 1u);
}

// --- substeps ----------------------------------------------------------------------------------

struct SubstepCase {
  // The frame's length and the steps it should be cut into: 0.12 gives 0.05, 0.05 and a remainder
  // of 0.02, while 0.02 is a single short step.
  float deltaT;
  std::vector<float> steps;
};

class SubstepTest : public EntityListsTest, public ::testing::WithParamInterface<SubstepCase> {};

TEST_P(SubstepTest, AFrameIsSteppedInSubstepsOfAFiftiethAndItsRemainder) {
  const Ref<TestEntity> vehicle = Make();
  const Ref<TestEntity> fast = Make();
  // Fast entities step whole periods, then the rest.
  fast->SetSimulationPrecision(0.05f);
  world_.AddVehicle(*vehicle);
  world_.AddFastVehicle(*fast);
  world_.SimulateAllVehicles(GetParam().deltaT);
  // An assertion, since the loop below indexes the expected steps by the position in the actual
  // ones.
  ASSERT_EQ(vehicle->steps.size(), GetParam().steps.size());
  // The remainder comes from float subtraction, so it may miss 0.02 by a rounding error.
  for (size_t i = 0; i < vehicle->steps.size(); ++i) EXPECT_NEAR(vehicle->steps[i], GetParam().steps[i], 1e-6f);
  EXPECT_EQ(fast->steps.size(), GetParam().steps.size());
}

INSTANTIATE_TEST_SUITE_P(Frames, SubstepTest,
                         ::testing::Values(SubstepCase{0.1f, {0.05f, 0.05f}}, SubstepCase{0.05f, {0.05f}},
                                           SubstepCase{0.12f, {0.05f, 0.05f, 0.02f}},
                                           SubstepCase{0.02f, {0.02f}}));

// --- search by id ------------------------------------------------------------------------------

TEST_F(EntityListsTest, FindingByIdCoversTheListsAndTheOutListButNotTheSleepingSets) {
  const Ref<TestEntity> out = Make(11);
  const Ref<TestEntity> sleeper = Make(12);
  world_.AddVehicle(*out);
  world_.AddVehicle(*sleeper);
  out->RequestMoveOut();
  sleeper->RequestSleep();
  world_.CleanUpDistributed(world_.Vehicles());
  EXPECT_EQ(world_.FindObjectById(11).Get(), out.Get());
  // Cleared before each failing search, so the lines belong to that search alone. A miss is
  // reported, but a search for id 0 returns nothing without a word.
  lines_.Clear();
  EXPECT_EQ(world_.FindObjectById(12).Get(), nullptr);
  EXPECT_EQ(lines_.Texts(Slot::ErrF), std::vector<std::string>{"Id 12 not found"});
  lines_.Clear();
  EXPECT_EQ(world_.FindObjectById(0).Get(), nullptr);
  EXPECT_TRUE(lines_.Texts(Slot::ErrF).empty());
}

TEST_F(EntityListsTest, ASharedIdFindsTheFirstEntityInSearchOrder) {
  const Ref<TestEntity> fast = Make(20);
  const Ref<TestEntity> slow = Make(20);
  world_.AddFastVehicle(*fast);
  world_.AddSlowVehicle(*slow);
  // The slow entity wins although it was added second: the order in which the lists are searched
  // decides, not the order of joining. Once it leaves, the other holder of the id is found.
  EXPECT_EQ(world_.FindObjectById(20).Get(), slow.Get());
  slow->SetDelete();
  world_.CleanUpDistributed(world_.SlowVehicles());
  EXPECT_EQ(world_.FindObjectById(20).Get(), fast.Get());
}

// --- refusals and the report -------------------------------------------------------------------

TEST_F(EntityListsTest, RefusalsAreReported) {
  const Ref<TestEntity> entity = Make();
  world_.AddVehicle(*entity);
  world_.AddVehicle(*entity);
  EXPECT_TRUE(lines_.Contains(Slot::ErrF, "Entity listed twice."));
  EXPECT_EQ(world_.Vehicles().Size(), 1);
  const Ref<TestEntity> other = Make();
  // Classes run from 0 to 3, so 4 and -1 are the nearest values past each end. Both are refused
  // with a report, which makes three together with the double listing above.
  EXPECT_FALSE(world_.Vehicles().AddToList(4, *other));
  EXPECT_FALSE(world_.Vehicles().AddToList(-1, *other));
  EXPECT_EQ(lines_.Texts(Slot::ErrF).size(), 3u);
  EXPECT_TRUE(lines_.Contains(Slot::ErrF, "Bad precision"));
  EXPECT_EQ(other->List(), nullptr);
}

TEST_F(EntityListsTest, AnEntityQueuedWhileTheQueueIsReleasedWaitsForTheNextCleanUp) {
  Ref<TestEntity> first = Make();
  const Ref<TestEntity> second = Make();
  world_.AddVehicle(*first);
  world_.AddVehicle(*second);
  TestEntity* const survivor = second.Get();
  // The first entity's end, when the queue lets it go, deletes the second.
  first->onDestroy = [survivor] { survivor->SetDelete(); };
  first->SetDelete();
  // Without this the test's reference would keep the entity alive, and its destroy callback would
  // not run inside the clean-up.
  first = nullptr;
  world_.CleanUpDistributed(world_.Vehicles());
  EXPECT_TRUE(lines_.Contains(Slot::LstF, "!!! _toMoveOutOrDelete resized during cleaning"));
  EXPECT_EQ(world_.Vehicles().Size(), 1);
  EXPECT_TRUE(world_.Vehicles()[0].IsQueued(*second));
  world_.CleanUpDistributed(world_.Vehicles());
  EXPECT_EQ(world_.Vehicles().Size(), 0);
}

TEST_F(EntityListsTest, TheContentOfAnEmptyWorldIsElevenLinesOfZero) {
  lines_.Clear();
  world_.ListContent();
  // A heading and one line for each of ten containers, in a fixed order. The effects are not among
  // them.
  const std::vector<std::string> expected = {
      "World::ListContent()",     "  _fastVehicles: 0",     "  _vehicles: 0",
      "  _animals: 0",            "  _slowVehicles: 0",     "  _sleepingVehicles: 0",
      "  _wakeyVehicles: 0",      "  _verySlowVehicles: 0", "  _sleepingItems: 0",
      "  _sleepingItemsMovingOut: 0", "  _outVehicles: 0",
  };
  EXPECT_EQ(lines_.Texts(Slot::LstF), expected);
}

// --- redistribution ----------------------------------------------------------------------------

TEST_F(EntityListsTest, TheTimedRedistributionFilesEntitiesByTheirDistanceToThePlayers) {
  const Ref<TestEntity> person = Make();
  person->SetWorldOrigin(Vector3(0, 0, 0));
  seams_.network.persons.push_back(person.Get());
  // The classes follow the object view distance.
  const float viewDistance = TheGameGlobals().visibility.objectViewDistances[0];
  TheGameGlobals().visibility.objectViewDistances[0] = 1000.0f;
  struct Placed {
    float distance;
    int precision;
  };
  // With a view distance of 1000 the four distances fall one into each class, from 50 in class 0
  // to 2000 in class 3.
  const std::vector<Placed> cases = {{50, 0}, {200, 1}, {1200, 2}, {2000, 3}};
  std::vector<Ref<TestEntity>> entities;
  for (const Placed& c : cases) {
    entities.push_back(Make());
    entities.back()->precision = -1000;
    entities.back()->SetWorldOrigin(Vector3(c.distance, 0, 0));
    world_.AddVehicle(*entities.back());
  }
  GlobalGameTime = Time(10000);
  world_.RedistributeTimed();
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(Lists(world_.Vehicles()[cases[i].precision], *entities[i])) << cases[i].distance;
  }
  // Within the period nothing moves again.
  entities[0]->SetWorldOrigin(Vector3(5000, 0, 0));
  // 500 after the last redistribution nothing is refiled, although the entity now stands at 5000.
  // At 11600, 1600 after it, the entity goes to class 3.
  GlobalGameTime = Time(10500);
  world_.RedistributeTimed();
  EXPECT_TRUE(Lists(world_.Vehicles()[0], *entities[0]));
  GlobalGameTime = Time(11600);
  world_.RedistributeTimed();
  EXPECT_TRUE(Lists(world_.Vehicles()[3], *entities[0]));
  TheGameGlobals().visibility.objectViewDistances[0] = viewDistance;
}

// --- a randomized run --------------------------------------------------------------------------

// The first entity with the id in the order FindObjectById searches.
Entity* PlainSearch(const World& world, int64_t id) {
  // The walk cannot be broken off, so the null check keeps the first match and ignores later ones.
  // It visits the out list but not the sleeping sets, as the search by id does, and serves as the
  // slow answer to compare that search with.
  Entity* found = nullptr;
  world.ForEachEntity(World::kListedEntities | World::kOutVehicles, [&](Entity& entity) {
    if (found == nullptr && entity.GetObjectIdValue() == id) found = &entity;
  });
  return found;
}

TEST_F(EntityListsTest, RandomRequestsKeepEveryEntityInOneContainerAndTheIndexRight) {
  constexpr int kEntities = 10000;
  constexpr int kFrames = 1000;
  // The fixed seed gives the same sequence in every run, so a failure can be repeated.
  std::mt19937 random(148);
  std::vector<Ref<TestEntity>> entities;
  entities.reserve(kEntities);
  for (int i = 0; i < kEntities; ++i) {
    // A few ids are shared, so that the search order matters.
    entities.push_back(Make(1 + (i % 9000), (i % 3) == 0));
    TestEntity& entity = *entities.back();
    // Gives -1 to 4, one past the valid classes 0 to 3 at either end.
    entity.precision = static_cast<int>(random() % 6) - 1;
    switch (i % 4) {
      case 0: world_.AddVehicle(entity); break;
      case 1: world_.AddAnimal(entity); break;
      case 2:
        // Of the entities that reach this case, every second one gets 20 and joins the very slow,
        // and the rest are ordinary slow ones.
        entity.SetSimulationPrecision((i % 8) == 2 ? 20.0f : 1.0f);
        world_.AddSlowVehicle(entity);
        break;
      default: world_.AddFastVehicle(entity); break;
    }
  }
  // An entity may be met once at most over all containers, and exactly once unless it is deleted,
  // as a deleted one may already be gone. Every 97th id is then searched both ways, which keeps
  // the slow walks few. A failed assertion leaves this lambda, not the test.
  const auto check = [&] {
    std::unordered_map<const Entity*, int> seen;
    world_.ForEachEntity(World::kEveryEntity, [&](Entity& entity) { ++seen[&entity]; });
    for (const Ref<TestEntity>& entity : entities) {
      const int count = seen[entity.Get()];
      ASSERT_LE(count, 1);
      if (!entity->IsDeleted()) {
        ASSERT_EQ(count, 1);
      }
    }
    for (int id = 1; id <= 9000; id += 97) {
      ASSERT_EQ(world_.FindObjectById(id).Get(), PlainSearch(world_, id)) << id;
    }
  };
  for (int frame = 0; frame < kFrames; ++frame) {
    for (int request = 0; request < 20; ++request) {
      // Drawn from the test's own array, which keeps deleted entities alive, so requests also fall
      // on entities that have already left the World.
      TestEntity& entity = *entities[random() % kEntities];
      switch (random() % 4) {
        case 0: entity.SetDelete(); break;
        case 1: entity.RequestMoveOut(); break;
        case 2: entity.RequestSleep(); break;
        default:
          // Only a sleeper that is not already waiting to wake is handed over.
          if (entity.IsSleeping() && !entity.IsWaking()) world_.AddWakeUp(entity);
          break;
      }
    }
    GlobalGameTime += 0.05f;
    world_.SimulateAllVehicles(0.05f);
    if (frame % 100 == 99) check();
  }
  {
    const RecordingFrameFunctions quiet;
    check();
  }
  world_.Reset();
  // Reset has to drop the World's references from every container, whether the entity was listed,
  // asleep, carried out or deleted.
  for (const Ref<TestEntity>& entity : entities) ASSERT_EQ(entity->References(), 1);
  EXPECT_EQ(world_.Vehicles().Size() + world_.Animals().Size() + world_.SlowVehicles().Size(), 0);
  EXPECT_EQ(world_.SleepingVehicles().Size() + world_.SleepingItems().Size() + world_.OutVehicleCount(), 0);
}

// The id index alone against a plain count of who holds each id, over
// entries and exits that share ids, reuse removed slots, grow the table,
// reserve room and drop the whole index after unfiling everything.
TEST(EntityIdIndexTest, RandomEntriesAndExitsAgreeWithAPlainCount) {
  constexpr int kEntities = 8000;
  constexpr int kIds = 5000;
  std::mt19937 random(172);
  std::vector<Ref<TestEntity>> entities;
  // Counts how often each entity was entered. The index lets an entity enter several times and
  // counts it as a holder until it has left as often.
  std::vector<int> held(kEntities, 0);
  // 8000 entities share 5000 ids, so the ids 1 to 3000 can have two holders and the others one.
  for (int i = 0; i < kEntities; ++i) entities.push_back(Ref<TestEntity>(new TestEntity(1 + i % kIds, false)));
  EntityIdIndex index;
  const auto check = [&] {
    std::vector<std::vector<Entity*>> holders(kIds + 1);
    for (size_t i = 0; i < entities.size(); ++i) {
      if (held[i] > 0) holders[1 + i % kIds].push_back(entities[i].Get());
    }
    for (int id = 1; id <= kIds; ++id) {
      bool several = false;
      // An entity comes back only when it is the sole holder of the id. Null with the flag set
      // means several holders, and null without it means none.
      Entity* const found = index.FindSole(id, several);
      const std::vector<Entity*>& expected = holders[static_cast<size_t>(id)];
      ASSERT_EQ(several, expected.size() > 1) << id;
      ASSERT_EQ(found, expected.size() == 1 ? expected.front() : nullptr) << id;
    }
  };
  for (int round = 0; round < 4; ++round) {
    for (int step = 0; step < 40000; ++step) {
      const size_t at = random() % kEntities;
      Entity& entity = *entities[at];
      // Of sixteen values, one reserves room, eight enter and seven leave. Leaving is skipped when
      // nothing is held, so entries outnumber exits and the index fills up during a round.
      const unsigned what = random() % 16;
      if (what == 0) {
        index.Reserve(random() % 2000);
      } else if (what < 9) {
        index.Enter(entity);
        ++held[at];
      } else if (held[at] > 0) {
        index.Leave(entity);
        --held[at];
      }
      if (step % 8000 == 7999) check();
    }
    check();
    for (size_t i = 0; i < entities.size(); ++i) {
      // Called once per entity still held, however often it was entered, and before the index
      // itself is dropped. The check after that has to find no holder for any id, and the next
      // round reuses the same index.
      if (held[i] > 0) EntityIdIndex::Unfile(*entities[i]);
      held[i] = 0;
    }
    index.Drop();
    check();
  }
}

// --- releasing ---------------------------------------------------------------------------------

// Arrays shorter than, as long as and longer than the distance the release
// fetches ahead, with empty slots among them (at the end too, where a
// fetch past the last would read outside the array): each entity goes
// once, first to last, and the array is left empty.
TEST(ReleaseEntitiesInOrderTest, ReleasesEachHeldEntityOnceFromFirstToLast) {
  const std::vector<std::vector<bool>> layouts = {
      {}, {true}, {false}, {true, false, true}, {true, true, true, true},
      {true, true, true, true, true}, {false, true, true, true, true, false},
      {true, true, false, true, true, true, true, true, false, true, true, false}};
  for (size_t layout = 0; layout < layouts.size(); ++layout) {
    std::vector<int> order;
    std::vector<Ref<Entity>> entities;
    std::vector<int> expected;
    for (size_t i = 0; i < layouts[layout].size(); ++i) {
      // False stands for an empty slot, which the release has to pass over and which adds nothing
      // to the expected order.
      if (!layouts[layout][i]) {
        entities.emplace_back();
        continue;
      }
      Ref<TestEntity> entity(new TestEntity(static_cast<int64_t>(i + 1), false));
      // The position is captured by value because the callback runs after this loop has ended,
      // when the array gives up the last reference.
      entity->onDestroy = [&order, i] { order.push_back(static_cast<int>(i)); };
      entities.emplace_back(entity.Get());
      expected.push_back(static_cast<int>(i));
    }
    ReleaseEntitiesInOrder(entities);
    EXPECT_TRUE(entities.empty()) << layout;
    EXPECT_EQ(order, expected) << layout;
  }
}

// Each entity notes its number as it dies and whether it still names a list. That link has to be
// cleared beforehand, or code running in an entity's end would reach a list that is being emptied.
TEST_F(EntityListsTest, AResetReleasesEveryListedEntityInListOrderWithItsLinksCleared) {
  std::vector<int> order;
  std::vector<Entity*> listedAtRelease;
  constexpr int kEntities = 11;
  for (int i = 0; i < kEntities; ++i) {
    Ref<TestEntity> entity = Make(i + 1);
    // Captured as a plain pointer: a counted reference inside the entity's own callback would keep
    // the entity alive for good.
    TestEntity* const raw = entity.Get();
    entity->onDestroy = [&order, &listedAtRelease, raw, i] {
      order.push_back(i);
      if (raw->List() != nullptr) listedAtRelease.push_back(raw);
    };
    world_.AddVehicle(*entity);
  }
  world_.Reset();
  std::vector<int> expected(kEntities);
  for (int i = 0; i < kEntities; ++i) expected[static_cast<size_t>(i)] = i;
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(listedAtRelease.empty());
  EXPECT_EQ(world_.Vehicles().Size(), 0);
}

// --- game modes --------------------------------------------------------------------------------

TEST(GameModeNamesTest, TrainingAndNormalReadAsOneWhichWritesAsArcade) {
  // The lookup ignores case, as the last name shows, and three different words give the value 1.
  // Going back, that value has a single name, so a mode read as "TRAINING" is written as "ARCADE".
  for (const char* name : {"TRAINING", "NORMAL", "ARCADE", "arcade"}) {
    EXPECT_EQ(EnumNameTable::GetValue(GetGameModeNames(), name), 1) << name;
  }
  EXPECT_EQ(EnumNameTable::GetValue(GetGameModeNames(), "NETWARE"), 0);
  EXPECT_STREQ(EnumNameTable::GetName(GetGameModeNames(), 1).CStr(), "ARCADE");
  EXPECT_STREQ(EnumNameTable::GetName(GetGameModeNames(), 2).CStr(), "INTRO");
}

}  // namespace
}  // namespace vorn::test
