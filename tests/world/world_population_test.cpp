/*
 * Checks how the World groups player positions, puts entities to sleep, removes old corpses and
 * numbers what it creates. The helper functions are tested first with plain values. A fixture then
 * joins a World to a scripted population, which the schedulers ask about each entity and which
 * records what it was asked. Game time moves just when a test sets GlobalGameTime, so a
 * scheduler's due times can be hit to the millisecond. The creation tests lend the World a
 * Landscape and, for classes made by name, set up the shared type bank, and undo both before their
 * local objects go.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "entities/entity_creation.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/entity_type_classes.h"
#include "entities/entity_world.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "objects/object_world.h"
#include "src/base_world/base_world.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/player_proximity.h"
#include "world/world.h"
#include "world/world_population.h"

namespace vorn::test {
namespace {

// Makes an entity standing at a position. It is in no list of the World until a test adds it, and
// the returned reference keeps it alive meanwhile.
Ref<TestEntity> At(const Vector3& position) {
  Ref<TestEntity> entity(new TestEntity);
  entity->SetWorldOrigin(position);
  return entity;
}

// --- cluster points ----------------------------------------------------------------------------

struct ClusterCase {
  float apart;
  size_t points;
};

class ClusterTest : public ::testing::TestWithParam<ClusterCase> {};

// Two players 14 m apart fall together at x = 107, halfway from 100 to 114. At 16 m each keeps a
// point, the second at 116. Players on the same spot give a single point at 100.
TEST_P(ClusterTest, PlayersWithinFifteenMetresShareAPointHalfwayBetweenThem) {
  const Ref<TestEntity> first = At(Vector3(100, 0, 100));
  const Ref<TestEntity> second = At(Vector3(100 + GetParam().apart, 0, 100));
  std::vector<Vector3> points;
  ClusterPlayerPositions({first.Get(), second.Get()}, points);
  ASSERT_EQ(points.size(), GetParam().points);
  if (points.size() == 1) {
    EXPECT_FLOAT_EQ(points[0].x, 100 + GetParam().apart / 2);
  } else {
    EXPECT_FLOAT_EQ(points[1].x, 100 + GetParam().apart);
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, ClusterTest,
                         ::testing::Values(ClusterCase{14.0f, 1}, ClusterCase{16.0f, 2}, ClusterCase{0.0f, 1}));

// The second position is 20 m from the first and starts its own point. The third is 10 m from
// both, joins the first and moves it to (0 + 10) / 2 = 5, while the second stays at 20.
TEST(ClusterPositionsTest, APositionJoinsTheFirstNearPointOnly) {
  std::vector<Vector3> points;
  ClusterPositions({Vector3(0, 0, 0), Vector3(20, 0, 0), Vector3(10, 0, 0)}, points);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[0].x, 5.0f);
  EXPECT_FLOAT_EQ(points[1].x, 20.0f);
}

// --- corpses -----------------------------------------------------------------------------------

struct CorpseCase {
  // Becomes the suffix of the test's name, so it may hold just letters, digits and underscores.
  const char* name;
  float ageSeconds;
  std::vector<Vector3> points;
  bool removable;
};

class CorpseTest : public ::testing::TestWithParam<CorpseCase> {};

// The corpse lies at the origin and the age limit is 600 seconds. Both conditions must hold for it
// to go.
TEST_P(CorpseTest, ACorpseGoesOnceOldAndNoPlayerIsWithinTwentyMetres) {
  const CorpseCase& c = GetParam();
  EXPECT_EQ(IsCorpseRemovable(c.ageSeconds, Vector3(0, 0, 0), 600.0f, c.points), c.removable);
}

// Both limits are strict: a corpse aged exactly 600 stays, and a player exactly 20 m away does not
// hold one back. One near player among several is enough to keep it, as the one at 19 m shows.
// With no players at all, age alone decides.
INSTANTIATE_TEST_SUITE_P(
    Ages, CorpseTest,
    ::testing::Values(CorpseCase{"exactly_600", 600.0f, {Vector3(30, 0, 0)}, false},
                      CorpseCase{"601_players_away", 601.0f, {Vector3(20, 0, 0), Vector3(0, 0, 25)}, true},
                      CorpseCase{"601_player_near", 601.0f, {Vector3(30, 0, 0), Vector3(19, 0, 0)}, false},
                      CorpseCase{"no_player", 601.0f, {}, true},
                      CorpseCase{"no_player_young", 599.0f, {}, false}),
    [](const ::testing::TestParamInfo<CorpseCase>& info) { return std::string(info.param.name); });

// --- registrations -----------------------------------------------------------------------------

TEST(RemoveRegistrationTest, TheFirstMatchLeavesAndAWalkBehindItStepsBack) {
  using Callback = void (*)(int);
  // Lambdas without captures convert to plain function pointers, which lets a registration be
  // compared by object and function together.
  const Callback one = [](int) {};
  const Callback two = [](int) {};
  int a = 0;
  int b = 0;
  // One object appears with two functions, and one pair appears twice, so matching by object alone
  // or removing every match would show up below.
  std::vector<std::pair<int*, Callback>> list = {{&a, one}, {&b, one}, {&a, two}, {&a, one}};
  // The walk stands on the last entry, index 3.
  int position = 3;
  // Removes index 2, which lies before the walk. The last entry slides from 3 to 2 and the
  // position follows it.
  EXPECT_TRUE(RemoveRegistration(list, position, &a, two));
  EXPECT_EQ(position, 2);
  // Two entries match now, at indices 0 and 2. The first one goes, although the walk stands on the
  // other, so the position steps back once more.
  EXPECT_TRUE(RemoveRegistration(list, position, &a, one));
  EXPECT_EQ(position, 1);
  ASSERT_EQ(list.size(), 2u);
  // Had the later match been removed instead, the entry for a would still be in front.
  EXPECT_EQ(list[0].first, &b);
  // b is registered, but with the other function, so nothing matches and the result is false.
  EXPECT_FALSE(RemoveRegistration(list, position, &b, two));
}

// --- the schedulers ----------------------------------------------------------------------------

class CorpsePopulation final : public WorldPopulation {
 public:
  Simulation Schedule(Entity& entity, const std::vector<Vector3>& points) override {
    lastPoints = points;
    // Counted before the answer is chosen, so an entity answered with kNotScheduled is included in
    // the total.
    ++scheduled;
    if (&entity == ignored) return Simulation::kNotScheduled;
    return &entity == asleep ? Simulation::kAsleep : Simulation::kAwake;
  }
  // Stores the running total at the moment of the report, which shows both how many passes
  // reported and whether the report came after the entities.
  void ReportPass() override { reported.push_back(scheduled); }
  // An empty answer means the entity is no corpse. For the chosen one the first question fixes the
  // time of death, so its age starts at 0 and grows with game time.
  std::optional<float> CorpseAge(Entity& entity) override {
    if (&entity != corpse) return std::nullopt;
    if (!deathTime) deathTime = GlobalGameTime;
    return GlobalGameTime.DiffSeconds(*deathTime);
  }

  // These pointers are compared by address and never followed. Left null, they match no entity.
  const Entity* asleep = nullptr;
  const Entity* ignored = nullptr;
  const Entity* corpse = nullptr;
  // Tests clear this to find out whether a corpse pass asked again, since asking sets it.
  std::optional<Time> deathTime;
  int scheduled = 0;
  // How many entities had been scheduled when each pass was reported.
  std::vector<int> reported;
  std::vector<Vector3> lastPoints;
};

class SchedulerTest : public ::testing::Test {
 protected:
  // The initialisers run in the order the members are declared, so the population exists before
  // its address is installed and the one it replaces is kept in previous_.
  SchedulerTest() : world_(nullptr, false, &seams_.clock), previous_(InstallWorldPopulation(&population_)) {}
  // The body runs before the members are destroyed, so the population is taken out of use while it
  // still exists.
  ~SchedulerTest() override { InstallWorldPopulation(previous_); }

  WorldSeams seams_;
  World world_;
  CorpsePopulation population_;
  WorldPopulation* previous_;
};

TEST_F(SchedulerTest, TheSchedulersDecideOverTheCharactersByThePlayersPoints) {
  const Ref<TestEntity> player = At(Vector3(0, 0, 0));
  const Ref<TestEntity> mate = At(Vector3(10, 0, 0));
  // The two players are known through the network alone and are not added to the World's lists, so
  // the pass covers just the three vehicles below.
  seams_.network.persons = {player.Get(), mate.Get()};
  const Ref<TestEntity> walker = At(Vector3(500, 0, 0));
  const Ref<TestEntity> dead = At(Vector3(300, 0, 0));
  const Ref<TestEntity> other = At(Vector3(50, 0, 0));
  world_.AddVehicle(*walker);
  world_.AddVehicle(*dead);
  world_.AddVehicle(*other);
  population_.asleep = dead.Get();
  population_.ignored = other.Get();
  population_.corpse = dead.Get();
  GlobalGameTime = Time(1000);
  world_.AISimulationLODScheduler(0.05f);
  EXPECT_EQ(world_.AliveCount(), 1);
  EXPECT_EQ(world_.SleepingCount(), 1) << "an entity the characters do not schedule is not counted";
  EXPECT_EQ(population_.reported, std::vector<int>{3}) << "reported once, after every entity of the pass";
  ASSERT_EQ(population_.lastPoints.size(), 1u);
  // The players at 0 and 10 are within 15 m of each other and reach the population as one point at
  // x = 5.
  EXPECT_FLOAT_EQ(population_.lastPoints[0].x, 5.0f);

  world_.PlayerCorpseScheduler();
  // The first question sets the time of death, so the corpse has age 0 and waits.
  EXPECT_EQ(world_.WaitingCorpses(), 1);
  // Times are in milliseconds: 601 seconds later the corpse is past the 600 second limit, and the
  // players are nearly 300 m away, so it is deleted.
  GlobalGameTime = Time(1000 + 601'000);
  world_.PlayerCorpseScheduler();
  EXPECT_EQ(world_.DeletedCorpses(), 1);
  EXPECT_EQ(world_.WaitingCorpses(), 0);
  EXPECT_TRUE(dead->IsDeleted());
  EXPECT_FALSE(walker->IsDeleted());
}

// Each pass runs at its due time, and the next is due its period after
// that start; a process that does not own the game schedules nothing.
TEST_F(SchedulerTest, ThePassesRunEveryTwoAndThirteenGameSecondsOnTheAuthorityOnly) {
  const Ref<TestEntity> walker = At(Vector3(500, 0, 0));
  world_.AddVehicle(*walker);
  population_.corpse = walker.Get();
  // Both passes run at 5000, so the simulation pass is next due at 7000 and the corpse pass at
  // 18000.
  GlobalGameTime = Time(5000);
  world_.AISimulationLODScheduler(0.05f);
  world_.PlayerCorpseScheduler();
  EXPECT_EQ(population_.scheduled, 1);
  EXPECT_EQ(world_.WaitingCorpses(), 1);
  struct Step {
    int64_t ms;
    int scheduled;
    bool corpsePass;
  };
  // The steps probe each due time one millisecond early and then exactly. By 17999 several periods
  // have gone by, yet a single pass runs, without catching up. The next is then due at 19999, so
  // the count stays at 4 at 18000, where the corpse pass comes due.
  for (const Step step : {Step{6999, 1, false}, Step{7000, 2, false}, Step{8999, 2, false}, Step{9000, 3, false},
                          Step{17999, 4, false}, Step{18000, 4, true}}) {
    GlobalGameTime = Time(step.ms);
    // Clearing it makes a later value proof of a corpse pass in this step. It also restarts the
    // age at 0, so the walker is never old enough to be deleted and stays in the count.
    population_.deathTime.reset();
    world_.AISimulationLODScheduler(0.05f);
    world_.PlayerCorpseScheduler();
    EXPECT_EQ(population_.scheduled, step.scheduled) << step.ms;
    EXPECT_EQ(population_.deathTime.has_value(), step.corpsePass) << step.ms;
  }
  seams_.network.authority = false;
  population_.deathTime.reset();
  // Both passes are long overdue at this time, so just the missing authority can hold them back.
  GlobalGameTime = Time(60'000);
  world_.AISimulationLODScheduler(0.05f);
  world_.PlayerCorpseScheduler();
  EXPECT_EQ(population_.scheduled, 4);
  EXPECT_FALSE(population_.deathTime.has_value());
}

TEST_F(SchedulerTest, WithoutAPopulationEveryEntityStaysSimulatedAndNoneIsACorpse) {
  // The fixture's destructor still puts the earlier population back, so nothing needs restoring
  // here.
  InstallWorldPopulation(nullptr);
  const Ref<TestEntity> walker = At(Vector3(500, 0, 0));
  world_.AddVehicle(*walker);
  // Late enough for both passes to be due and for any corpse to be older than the limit.
  GlobalGameTime = Time(10'000'000);
  world_.AISimulationLODScheduler(0.05f);
  world_.PlayerCorpseScheduler();
  EXPECT_EQ(world_.AliveCount(), 1);
  EXPECT_EQ(world_.DeletedCorpses() + world_.WaitingCorpses(), 0);
  EXPECT_FALSE(walker->IsDeleted());
}

// --- what objects reach of the World -----------------------------------------------------------

class CountedEvent final : public PostponedObjectEvent {
 public:
  explicit CountedEvent(int& runs) : runs_(runs) {}
  void Process() override { ++runs_; }

 private:
  int& runs_;
};

TEST_F(SchedulerTest, ObjectsReachTheProcessWorldsListsAndPostponedEvents) {
  const Ref<TestEntity> entity(new TestEntity(77));
  world_.AddVehicle(*entity);
  // The id given at construction finds the entity through the interface that objects use, which
  // shows that the interface reaches this World's lists.
  EXPECT_EQ(CurrentObjectWorld().FindObjectById(77).Get(), entity.Get());
  int runs = 0;
  CurrentObjectWorld().PostponeEvent(Ref<PostponedObjectEvent>(new CountedEvent(runs)));
  // Posting alone must not run the event; it waits for the World's next evaluation.
  EXPECT_EQ(runs, 0);
  world_.EvalPostponedEvents();
  EXPECT_EQ(runs, 1);
  // The entity's own request reaches its list's queue.
  entity->SetDelete();
  // The request queues the entity with the list that holds it.
  EXPECT_TRUE(world_.Vehicles()[0].IsQueued(*entity));
  EXPECT_TRUE(TheLandscapeWorld().Exists());
}

// --- creation ----------------------------------------------------------------------------------

// A type whose creation can be made to fail.
class MadeType final : public EntityType {
 public:
  // The cast gives the null pointer a type, which selects the constructor taking a shape.
  MadeType() : EntityType(static_cast<LODShape*>(nullptr)) {}
  // A null result stands for a failed creation. Otherwise the new entity starts with keptId, which
  // is 0 unless a test changes it.
  Object* CreateEntity(bool) override { return fail ? nullptr : new TestEntity(keptId); }
  bool fail = false;
  int64_t keptId = 0;
};

TEST_F(SchedulerTest, CreationsTakeConsecutiveIdsAndAFailureTakesNone) {
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
  world_.SetObjectLandscape(landscape.get());
  const Ref<MadeType> type(new MadeType);
  const Ref<Object> first(world_.NewNonAIVehicleOfType(*type, true));
  type->fail = true;
  EXPECT_EQ(world_.NewNonAIVehicleOfType(*type, true), nullptr);
  type->fail = false;
  const Ref<Object> second(world_.NewNonAIVehicleOfType(*type, true));
  ASSERT_TRUE(first != nullptr && second != nullptr);
  // The failed attempt between the two must not use up a number: if the first took n, the second
  // takes n + 1.
  EXPECT_EQ(second->GetObjectIdValue(), first->GetObjectIdValue() + 1);
  // The World lets go of the landscape first, and the landscape is forgotten while its handle
  // still holds it.
  world_.SetObjectLandscape(nullptr);
  zrn::ForgetWorld(landscape.get());
}

// A configured class whose entities come with the id their creator gives.
class IdGivingType final : public EntityType {
 public:
  explicit IdGivingType(const ParamEntryPtr& entry) : EntityType(entry, 0) {}
  Object* CreateEntity(bool) override { return new TestEntity(kCreatorsId); }
  // A fixed id, so a test can tell whether the World kept the creator's number or replaced it with
  // its own.
  static constexpr int64_t kCreatorsId = 500;
};

// Has the signature the class registry expects. The bank and the name are not needed to build the
// type.
EntityType* MakeIdGivingType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new IdGivingType(entry);
}

TEST_F(SchedulerTest, AWrappedCreationKeepsItsCreatorsIdAndTakesNoneOfTheCounter) {
  ParamFile config;
  entities_test::ParseConfig(
      config, "class CfgVehicles { class WorldThing { scope = 2; simulation = \"worldidthing\"; model = \"\"; }; };");
  VehicleTypeBank& bank = GVehicleTypeBank();
  // The bank is shared by the process, so types left from elsewhere are dropped before this
  // configuration is set.
  bank.Clear();
  bank.SetConfig(&config);
  // The key must equal the simulation value in the configuration above, as that is how the class
  // finds its maker.
  VehicleTypeClasses().Register("worldidthing", MakeIdGivingType);
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
  world_.SetObjectLandscape(landscape.get());
  {
    // The entities go before the bank is cleared: a type they released
    // afterwards would stay in the bank's cache past its configuration file.
    const Ref<Object> first(world_.NewNonAIVehicle("WorldThing", "", true));
    const Ref<Object> wrapped(world_.NewNonAIVehicleWrap("WorldThing", "", true));
    const Ref<Object> second(world_.NewNonAIVehicle("WorldThing", "", true));
    ASSERT_TRUE(first != nullptr && wrapped != nullptr && second != nullptr);
    // The wrapped creation keeps 500, while the plain ones get the World's numbers in place of it.
    // The second plain entity follows the first directly, although the wrapped one was made
    // between them.
    EXPECT_EQ(wrapped->GetObjectIdValue(), IdGivingType::kCreatorsId);
    EXPECT_NE(first->GetObjectIdValue(), IdGivingType::kCreatorsId);
    EXPECT_EQ(second->GetObjectIdValue(), first->GetObjectIdValue() + 1);
  }
  world_.SetObjectLandscape(nullptr);
  zrn::ForgetWorld(landscape.get());
  VehicleTypeClasses().Unregister("worldidthing");
  // The cached types go while the configuration still exists; the bank then drops its pointer to
  // the local file before that file is destroyed.
  bank.Clear();
  bank.SetConfig(nullptr);
}

// A configured AI class, as the items a person creates in its hands are.
class AIThingType final : public EntityAIType {
 public:
  explicit AIThingType(const ParamEntryPtr& entry) : EntityAIType(entry) {}
  bool IsGenericType() const override { return false; }
  // The entity is given this type as its own, so the type has to outlive it.
  Object* CreateEntity(bool) override { return new EntityAI(nullptr, this, CreationRecord{}); }
};

EntityType* MakeAIThingType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new AIThingType(entry);
}

TEST_F(SchedulerTest, EntitiesMadeByClassNameTakeTheWorldsNextIds) {
  ParamFile config;
  entities_test::ParseConfig(
      config, "class CfgVehicles { class WorldAIThing { scope = 2; simulation = \"worldaithing\"; model = \"\"; }; };");
  VehicleTypeBank& bank = GVehicleTypeBank();
  bank.Clear();
  bank.SetConfig(&config);
  VehicleTypeClasses().Register("worldaithing", MakeAIThingType);
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
  world_.SetObjectLandscape(landscape.get());
  // What entities ask of the World (a person's new item in its hands).
  {
    // The entities go before the bank is cleared (see above).
    const Ref<Object> first(CurrentEntityWorld().NewVehicle("WorldAIThing"));
    const Ref<Object> second(CurrentEntityWorld().NewVehicle("WorldAIThing"));
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_NE(dynamic_cast<EntityAI*>(first.Get()), nullptr);
    // The entity must not be left without a number.
    EXPECT_NE(first->GetObjectIdValue(), 0);
    EXPECT_EQ(second->GetObjectIdValue(), first->GetObjectIdValue() + 1);
    // A class name absent from the configuration yields null, which callers have to check for.
    EXPECT_EQ(CurrentEntityWorld().NewVehicle("NoSuchThing"), nullptr);
  }
  world_.SetObjectLandscape(nullptr);
  zrn::ForgetWorld(landscape.get());
  VehicleTypeClasses().Unregister("worldaithing");
  bank.Clear();
  bank.SetConfig(nullptr);
}

}  // namespace
}  // namespace vorn::test
