/*
 * Drives a probe entity through creation, listing, stepping, rendering and parenting, and compares
 * what it leaves in a recording World and network with fixed expectations. The fixture installs
 * both recorders before a test body runs and takes them out afterwards, so their vectors start
 * empty per test. Three ways of looking recur: the probe's own step and dirty-mark vectors, the
 * queues and requests the World recorded, and the captured log lines. Turning the World's prepared
 * flag off makes optimized steps pile up pending time instead of stepping, which is how the
 * render-delay and hierarchy tests obtain a chosen lag.
 */
#include "entities/entity.h"

#include <gtest/gtest.h>

#include <cmath>

#include "network/manager/remote_states_history.h"
#include "src/base_world/entity_flags.h"
#include "tests/entities/entity_support.h"

namespace {

using entities_test::CountedType;
using entities_test::EntityTest;
using entities_test::FakeList;
using entities_test::MakeProbe;
using entities_test::ProbeEntity;

// The period an optimized step waits for, about 0.0667 s. With the fixture's interpolation mode it
// is also how far rendering lies behind the newest state.
constexpr float kStep = 1.0f / 15.0f;

// --- the entity object -------------------------------------------------------------------------

TEST_F(EntityTest, ConstructionSizesPerTypeArraysAndMakesAPlainEntity) {
  // The arguments are hit points, animated textures, texture rate and animation states. The three
  // counts differ, so an array sized from the wrong one fails the checks below.
  Ref<CountedType> counted(new CountedType(3, 2, 0.0f, 4));
  const Ref<ProbeEntity> sized = MakeProbe(counted.Get());
  EXPECT_EQ(sized->HitPoints().Size(), 3);
  EXPECT_EQ(sized->AnimatedTexturePhases().Size(), 2);
  EXPECT_EQ(sized->CurrentState().AnimationStates().Size(), 4);
  EXPECT_EQ(sized->GetObjectKind(), ObjectKind::Vehicle);
  EXPECT_EQ(sized->GetDestructType(), DestructType::NoDestruct);
  EXPECT_EQ(sized->ObjectFlags() & Object::kRefreshesGridCell, 0);
  // The history holds the current state; the render state is its own copy.
  ASSERT_EQ(sized->HistoryCount(), 1);
  // Addresses are compared, not values: writing to the current state must change the newest
  // history entry at once, while the render state has to stay independent of it.
  EXPECT_EQ(&sized->HistoryState(0), &sized->CurrentState());
  EXPECT_NE(&sized->RenderState(), &sized->CurrentState());

  const Ref<ProbeEntity> plain = MakeProbe();
  EXPECT_EQ(plain->HitPoints().Size(), 0);
  EXPECT_EQ(plain->AnimatedTexturePhases().Size(), 0);
  EXPECT_FALSE(Logged("No type"));
  // Built directly because MakeProbe swaps a null type for its shared plain one. The log keeps
  // what it records, so the check that a typed entity logs nothing has to come before this line.
  const Ref<Entity> untyped(new Entity(nullptr, nullptr, CreationRecord{}));
  EXPECT_TRUE(Logged("No type"));
  EXPECT_EQ(untyped->HitPoints().Size(), 0);
  EXPECT_NE(AsEntityState(&untyped->GetVisualState()), nullptr);
}

TEST_F(EntityTest, SetDeleteRunsOnceAndIsFiledByItsList) {
  FakeList list{0};
  const Ref<ProbeEntity> listed = MakeProbe();
  // The id is what the network is told when the entity is deleted, so it has to be set before
  // SetDelete.
  listed->SetNetworkId(NetworkId(2, 17));
  listed->SetList(list.Get());
  listed->SetDelete();
  listed->SetDelete();
  // The recording World files an entity once in moveOut however often it is asked, so this count
  // and the single network report are what show that the second SetDelete did nothing.
  EXPECT_EQ(listed->onDeletes, 1);
  EXPECT_TRUE(listed->IsMarkedDeleted());
  ASSERT_EQ(network_.deleted.size(), 1u);
  EXPECT_EQ(network_.deleted[0], NetworkId(2, 17));
  EXPECT_EQ(world_.moveOut, (std::vector<Entity*>{listed.Get()}));

  // Outside the lists, a disabled entity goes to the World's disabled queue.
  const Ref<ProbeEntity> loose = MakeProbe();
  // With no list to wait for, the disable takes effect at once, so SetDelete meets an entity that
  // is already disabled.
  loose->SetSimulationDisabled(true);
  loose->SetDelete();
  EXPECT_EQ(world_.disabled, (std::vector<Entity*>{loose.Get()}));
}

// A sleeping entity is in no list: whatever would queue it in its list
// takes it out of its sleeping set instead.
struct SleepingRequestCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table below can capture nothing; the entity
  // and a possible parent are handed in instead.
  void (*request)(ProbeEntity& entity, Entity& parent);
  // The expected number of entries in the World's sleepingOut vector after the one request, so 0
  // or 1.
  size_t leavesSleepingSet;
};

class SleepingRequest : public EntityTest, public testing::WithParamInterface<SleepingRequestCase> {};

// The entity is put to sleep without a list having been set. Both list queues must stay empty,
// since an entity outside the lists has no list that could later work the queue off.
TEST_P(SleepingRequest, ASleepingEntityOutsideTheListsLeavesItsSleepingSet) {
  const Ref<ProbeEntity> entity = MakeProbe();
  const Ref<ProbeEntity> parent = MakeProbe();
  entity->SetSleeping(true);
  GetParam().request(*entity, *parent);
  EXPECT_EQ(world_.sleepingOut.size(), GetParam().leavesSleepingSet);
  EXPECT_TRUE(world_.moveOut.empty());
  EXPECT_TRUE(world_.disabled.empty());
}

// Asking a sleeping entity to sleep is the one row that expects 0: it already is where the request
// would put it. The other rows need it out of the sleeping set.
INSTANTIATE_TEST_SUITE_P(
    Entity, SleepingRequest,
    testing::Values(
        SleepingRequestCase{"Deleted", [](ProbeEntity& e, Entity&) { e.SetDelete(); }, 1},
        SleepingRequestCase{"TakenByAParent", [](ProbeEntity& e, Entity& p) { e.AttachToParent(&p); }, 1},
        SleepingRequestCase{"AskedToSleepAgain", [](ProbeEntity& e, Entity&) { e.RequestSleep(); }, 0},
        SleepingRequestCase{"AskedToLeave", [](ProbeEntity& e, Entity&) { e.RequestMoveOutOrDelete(); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A listed entity does not fall asleep on the request itself. It is marked as queued and handed to
// the World, and SetSleeping is a separate call made further down.
TEST_F(EntityTest, AskingToSleepQueuesAListedEntityOnce) {
  FakeList list{0};
  const Ref<ProbeEntity> entity = MakeProbe();
  entity->SetList(list.Get());
  entity->RequestSleep();
  entity->RequestSleep();
  EXPECT_TRUE(entity->IsQueuedToSleep());
  EXPECT_EQ(world_.moveOut, (std::vector<Entity*>{entity.Get()}));
  // Its precision class while it sleeps is the farthest, however near.
  entity->SetSleeping(true);
  const Vector3 near(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(entity->GetPrecision(&near, 1), 3);
}

struct DisableCase {
  const char* name;
  bool inList;
  uint8_t hierState;
  // Expected after two requests to disable.
  size_t queued;
  // After the two requests, either this or pending is true. A listed entity stays enabled with the
  // request pending, because its list has to let go of it first; outside the lists the change is
  // immediate.
  bool disabled;
  bool pending;
};

class SimulationDisable : public EntityTest, public testing::WithParamInterface<DisableCase> {};

TEST_P(SimulationDisable, TwoRequestsQueueOnceOrTakeEffectAtOnce) {
  const DisableCase& c = GetParam();
  FakeList list{0};
  const Ref<ProbeEntity> entity = MakeProbe();
  const Ref<ProbeEntity> parent = MakeProbe();
  if (c.inList) entity->SetList(list.Get());
  if (c.hierState == Entity::kCarried) entity->SetCarriedBy(parent.Get());
  if (c.hierState == Entity::kAttached) entity->AttachToParent(parent.Get());
  // Taking a parent can queue the entity as well. Clearing here leaves the disable requests as the
  // sole source of the entries counted below.
  world_.moveOut.clear();
  entity->SetSimulationDisabled(true);
  entity->SetSimulationDisabled(true);
  EXPECT_EQ(world_.moveOut.size(), c.queued);
  EXPECT_EQ(entity->SimulationDisabled(), c.disabled);
  EXPECT_EQ(entity->DisablePending(), c.pending);
  if (c.inList) {
    // A queued disable has to remember the list the entity came from, so LastList is already set
    // while the entity is still in that list.
    EXPECT_EQ(entity->LastList(), list.Get());
  }
  // A later request to enable is heard once the first took effect.
  if (c.disabled) {
    // The World's reenable vector keeps duplicates, so its single entry shows that the second
    // request to enable was dropped by the entity itself.
    entity->SetSimulationDisabled(false);
    entity->SetSimulationDisabled(false);
    EXPECT_EQ(world_.reenable, (std::vector<Entity*>{entity.Get()}));
  }
}

// Being in a list is what decides the outcome. The three rows outside the lists differ in their
// parent state and still expect the same result.
INSTANTIATE_TEST_SUITE_P(
    Entity, SimulationDisable,
    testing::Values(DisableCase{"InAList", true, Entity::kNoParent, 1, false, true},
                    DisableCase{"CarriedOutsideTheLists", false, Entity::kCarried, 0, true, false},
                    DisableCase{"OutsideTheListsWithoutParent", false, Entity::kNoParent, 0, true, false},
                    DisableCase{"AttachedOutsideTheLists", false, Entity::kAttached, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityTest, ASwitchOffEntityIgnoresRequests) {
  const Ref<ProbeEntity> entity = MakeProbe();
  // Once switching is turned off, a request to disable is dropped before it changes the flag or
  // marks the entity for the network.
  entity->SetSimulationSwitchable(false);
  entity->SetSimulationDisabled(true);
  EXPECT_FALSE(entity->SimulationDisabled());
  EXPECT_TRUE(entity->dirty.empty());
}

TEST_F(EntityTest, ListCodesComeFromTheLastListAndTheList) {
  FakeList fast{4};
  const Ref<ProbeEntity> entity = MakeProbe();
  EXPECT_EQ(entity->GetListType(), 5);
  EXPECT_EQ(entity->GetListType2(), 5);
  entity->SetList(fast.Get());
  // The recording World answers 5 for a null list. Setting a list leaves the last list null, so
  // GetListType still gives 5, while GetListType2 reads the present list and gives its code, 4.
  EXPECT_EQ(entity->GetListType(), 5);
  EXPECT_EQ(entity->GetListType2(), 4);
}

TEST_F(EntityTest, MessageTypesOfTheUpdateClasses) {
  const Ref<ProbeEntity> entity = MakeProbe();
  // Pairs of update class and expected message type. The classes from -1 to 5 are covered without
  // a gap, and 3 and 5 are the ones that answer -1.
  const std::vector<std::pair<int32_t, int32_t>> table = {{-1, 44}, {0, 45}, {1, 124}, {2, 46}, {3, -1}, {4, 47}, {5, -1}};
  for (const auto& [updateClass, type] : table) EXPECT_EQ(entity->GetNMType(updateClass), type) << updateClass;
}

TEST_F(EntityTest, TypeDerivesFromNameWalksTheParentsIgnoringCase) {
  const Ref<ProbeEntity> entity = MakeProbe();
  // The probe's type is made from an empty config entry, so it has no name or parent that could
  // match. A null type has to answer false as well rather than be followed.
  EXPECT_FALSE(TypeDerivesFromName(entity->GetEntityType(), "Anything"));
  EXPECT_FALSE(TypeDerivesFromName(nullptr, "Anything"));
}

// --- the visual-state history ------------------------------------------------------------------

TEST_F(EntityTest, WithoutInterpolationTheHistoryHoldsOneStateAndTheRenderStateCopiesIt) {
  // The fixture sets mode 2 before the test body and -1 after it, so this change does not reach
  // other tests.
  SetInterpolationMode(7);  // "interpolation" 0
  const Ref<ProbeEntity> entity = MakeProbe();
  for (int i = 0; i < 5; ++i) {
    entity->CurrentState().SetPosition(Vector3(static_cast<float>(i), 0.0f, 0.0f));
    entity->SimulateOptimized(kStep, 0);
    EXPECT_EQ(entity->HistoryCount(), 1);
  }
  entity->UpdateRenderVisualState();
  EXPECT_EQ(entity->RenderState().Position(), entity->CurrentState().Position());
  // With one state in the history there is nothing older to show, so rendering does not lag behind
  // the simulation.
  EXPECT_EQ(entity->GetRenderTimeLag(), 0.0f);
}

TEST_F(EntityTest, StepsOfTheDelayKeepTheNewestAndTwoOlderStates) {
  const Ref<ProbeEntity> entity = MakeProbe();
  for (int i = 0; i < 20; ++i) {
    entity->SimulateOptimized(kStep, 0);
    // Moves the active-area cache on between steps, as the frames of a running game would.
    NextFrame();
  }
  EXPECT_EQ(entity->HistoryCount(), 3);
  // The history runs from oldest to newest, so with three states the current one sits at index 2.
  EXPECT_EQ(&entity->HistoryState(2), &entity->CurrentState());
}

TEST_F(EntityTest, ALongStepKeepsNoMoreStatesThanTheDelayNeedsPlusOne) {
  const Ref<ProbeEntity> entity = MakeProbe();
  for (int i = 0; i < 10; ++i) {
    entity->SimulateOptimized(kStep, 0);
    NextFrame();
  }
  // A single step of 5 s is many times the render delay, yet it must leave the same three states
  // that the ordinary steps did.
  entity->SimulateRest(5.0f, 0);
  EXPECT_EQ(entity->HistoryCount(), 3);
  // Steps of no length never reach the delay: the history is still bounded.
  for (int i = 0; i < 200; ++i) entity->AgeVisualStates(0.0f);
  EXPECT_LE(entity->HistoryCount(), Entity::kMaxHistoryStates);
  // Past the few states held in place the history keeps its order: the
  // newest last, every state its own.
  ASSERT_GT(entity->HistoryCount(), 4);
  EXPECT_EQ(&entity->HistoryState(entity->HistoryCount() - 1), &entity->CurrentState());
  for (int32_t i = 1; i < entity->HistoryCount(); ++i)
    EXPECT_NE(&entity->HistoryState(i - 1), &entity->HistoryState(i)) << i;
}

TEST_F(EntityTest, RenderPositionBlendsStatesAtTheDelayBehind) {
  // With the area not ready, SimulateOptimized adds to the pending time and takes no step, so the
  // calls below move the render time without adding states.
  world_.prepared = false;
  const Ref<ProbeEntity> entity = MakeProbe();
  entity->CurrentState().SetPosition(Vector3(0.0f, 0.0f, 0.0f));
  // Ageing files the state at x = 0 as an older one and makes a new current state, which the next
  // line moves to x = 3.
  entity->AgeVisualStates(kStep);
  entity->CurrentState().SetPosition(Vector3(3.0f, 0.0f, 0.0f));
  // No time pending: the render time lies one step back, at the older state.
  int32_t index = -1;
  float factor = -1.0f;
  entity->FindRenderPosition(index, factor);
  EXPECT_EQ(index, 0);
  EXPECT_NEAR(factor, 0.0f, 1e-5f);
  // Half a step pending: half-way.
  entity->SimulateOptimized(kStep / 2.0f, 0);
  entity->FindRenderPosition(index, factor);
  EXPECT_EQ(index, 0);
  // Pending time moves the render time forward from the older state: half of kStep out of a gap of
  // kStep gives factor 0.5, and so x = 0.5 * 3 = 1.5.
  EXPECT_NEAR(factor, 0.5f, 1e-4f);
  entity->UpdateRenderVisualState();
  EXPECT_NEAR(entity->RenderState().Position().x, 1.5f, 1e-3f);
  // More pending than the delay: the newest state at factor 0.
  entity->SimulateOptimized(kStep * 0.9f, 0);
  // 0.5 + 0.9 = 1.4 periods are now pending, which puts the render time past the newest state. The
  // answer is held at that state; nothing is extrapolated.
  ASSERT_GT(entity->SimulationSkipped(), kStep);
  entity->FindRenderPosition(index, factor);
  EXPECT_EQ(index, entity->HistoryCount() - 1);
  EXPECT_EQ(factor, 0.0f);
}

TEST_F(EntityTest, UntilTheRenderStateIsFirstRefreshedALagReadsThePresentState) {
  world_.prepared = false;
  const Ref<ProbeEntity> entity = MakeProbe();
  entity->CurrentState().SetPosition(Vector3(7.0f, 0.0f, 0.0f));
  // The render state is a separate copy that still has the position it was made with. Reading it
  // before its first refresh would show the entity there instead of at x = 7.
  EXPECT_EQ(&entity->GetVisualStateForLag(0.1f), &entity->GetVisualState());
  EXPECT_EQ(entity->GetVisualStateForLag(0.1f).Position().x, 7.0f);

  // Once refreshed, a lag reads the render state, which stays where it
  // was refreshed while the present moves on.
  entity->UpdateRenderVisualState();
  entity->CurrentState().SetPosition(Vector3(9.0f, 0.0f, 0.0f));
  EXPECT_EQ(&entity->GetVisualStateForLag(0.1f), &entity->RenderState());
  EXPECT_EQ(entity->GetVisualStateForLag(0.1f).Position().x, 7.0f);
  // A lag of zero asks for the present, so it bypasses the render state even after that has been
  // refreshed.
  EXPECT_EQ(&entity->GetVisualStateForLag(0.0f), &entity->GetVisualState());

  // A rider seen at a lag behind finds its carrier, never refreshed, where
  // the carrier is now rather than where it was made.
  const Ref<ProbeEntity> vehicle = MakeProbe();
  const Ref<ProbeEntity> rider = MakeProbe();
  vehicle->CurrentState().SetPosition(Vector3(5.0f, 0.0f, 1.0f));
  rider->SetCarriedBy(vehicle.Get());
  rider->SimulateOptimized(0.1f, 0);  // the area is not ready: all of it stays pending
  const EntityVisualState& seen = rider->GetRenderVisualState();
  // Without a real lag the position below would come from the present state by the ordinary path
  // and say nothing about the carrier that was never refreshed.
  ASSERT_GT(rider->GetStateTimeLag(seen), 0.0f);
  EXPECT_EQ(rider->GetWorldPosition(seen), Vector3(5.0f, 0.0f, 1.0f));
}

TEST_F(EntityTest, ACarriedEntityAddsItsParentsPendingTime) {
  world_.prepared = false;
  const Ref<ProbeEntity> vehicle = MakeProbe();
  const Ref<ProbeEntity> rider = MakeProbe();
  vehicle->SimulateOptimized(0.02f, 0);  // no step: the period is not reached
  rider->SimulateOptimized(0.01f, 0);
  EXPECT_NEAR(rider->GetTimeAhead(), 0.01f, 1e-6f);
  rider->SetCarriedBy(vehicle.Get());
  // The rider's own 0.01 plus the vehicle's 0.02. Both stay below the period, so neither was used
  // up by a step.
  EXPECT_NEAR(rider->GetTimeAhead(), 0.03f, 1e-6f);
}

TEST_F(EntityTest, AStatesInverseIsStaleAfterAMoveAndTheIdentityAtScaleZero) {
  EntityVisualState state;
  state.SetPosition(Vector3(5.0f, 0.0f, 0.0f));
  EXPECT_TRUE(state.InverseStale());
  EXPECT_NEAR(state.GetInvTransform().position.x, -5.0f, 1e-5f);
  // The inverse is computed when asked for and then kept, so it is the getter that clears the
  // stale mark.
  EXPECT_FALSE(state.InverseStale());
  state.SetScale(0.0f);
  EXPECT_TRUE(state.InverseStale());
  const Matrix4 inverse = state.GetInvTransform();
  // A scale of zero has no inverse. The state answers with the full identity, and the earlier x =
  // 5 does not show in the position either.
  EXPECT_EQ(inverse.orientation, kIdentityMatrix3);
  EXPECT_EQ(inverse.position, Vector3());
}

TEST_F(EntityTest, TheModelSpeedFollowsTheOrientationAndIsZeroAtRestWithTheInverseStillRight) {
  EntityVisualState state;
  state.SetDirectionAndUp(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  state.SetSpeed(Vector3(3.0f, 0.0f, 0.0f));
  // The entity faces +x, so a world speed of 3 along x is 3 along its own forward axis, z.
  EXPECT_NEAR(state.ModelSpeed().z, 3.0f, 1e-5f);
  // Moved, then brought to rest: no model speed, and the inverse asked for
  // afterwards is the new placement's.
  state.SetDirectionAndUp(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
  state.SetPosition(Vector3(0.0f, 0.0f, 7.0f));
  state.SetSpeed(Vector3());
  EXPECT_EQ(state.ModelSpeed(), Vector3());
  // A zero speed needs no inverse to be turned into model space, so setting it leaves the inverse
  // stale. The getter must then rebuild it from the new placement, giving z = -7, and not return
  // the one from the first orientation.
  EXPECT_TRUE(state.InverseStale());
  const Matrix4 inverse = state.GetInvTransform();
  EXPECT_NEAR(inverse.position.z, -7.0f, 1e-5f);
  EXPECT_NEAR(inverse.orientation.Direction().z, 1.0f, 1e-5f);
}

TEST_F(EntityTest, InterpolateBlendsVectorsAndPhasesButNotTheWantedPhases) {
  Ref<CountedType> type(new CountedType(0, 0, 0.0f, 1));
  EntityVisualState a(type.Get());
  EntityVisualState b(type.Get());
  EntityVisualState result(type.Get());
  a.SetSpeed(Vector3(0.0f, 0.0f, 2.0f));
  b.SetSpeed(Vector3(0.0f, 0.0f, 4.0f));
  // The two values are the phase and the wanted phase. The wanted ones differ in a, b and the
  // result, so a copy or a blend of them would show.
  a.AnimationStates()[0] = {0.2f, 0.9f};
  b.AnimationStates()[0] = {0.6f, 0.1f};
  result.AnimationStates()[0] = {0.0f, 0.5f};
  const std::vector<std::pair<float, float>> cases = {{0.0f, 2.0f}, {0.5f, 3.0f}, {1.0f, 4.0f}};
  for (const auto& [t, speed] : cases) {
    a.Interpolate(b, t, result);
    EXPECT_FLOAT_EQ(result.Speed().z, speed) << t;
    // At t = 0.5 this is 0.2 + 0.4 * 0.5 = 0.4. The wanted phase keeps the result's own 0.5; a
    // blend would give 0.5 at that t too, so it is t = 0 and t = 1, with 0.9 and 0.1, that tell
    // the two apart.
    EXPECT_FLOAT_EQ(result.AnimationStates()[0].phase, 0.2f + 0.4f * t) << t;
    EXPECT_FLOAT_EQ(result.AnimationStates()[0].wanted, 0.5f) << t;
    EXPECT_TRUE(result.InverseStale());
  }
}

TEST_F(EntityTest, RemoteInterpolationWithoutAHistoryKeepsThePendingTransform) {
  const Ref<ProbeEntity> entity = MakeProbe();
  Matrix4 received = kIdentityMatrix4;
  received.position = Vector3(1.0f, 2.0f, 3.0f);
  entity->SetPendingRemoteTransform(received);
  // With no history to work from the call reports false, and the received transform must survive
  // for a later attempt.
  EXPECT_FALSE(entity->InterpolateRemoteState(0.1f, entity->CurrentState()));
  ASSERT_NE(entity->PendingRemoteTransform(), nullptr);

  entity->SetRemoteStatesHistory(std::make_unique<RemoteStatesHistory>([] { return 0; }));
  // Once the entity owns a history, the same call uses up the pending transform, so it cannot be
  // applied a second time.
  entity->InterpolateRemoteState(0.1f, entity->RenderState());
  EXPECT_EQ(entity->PendingRemoteTransform(), nullptr);
}

TEST_F(EntityTest, AMoveEmptiesTheHistoryAndMarksALocalEntity) {
  const Ref<ProbeEntity> entity = MakeProbe();
  entity->AgeVisualStates(kStep);
  entity->AgeVisualStates(kStep);
  ASSERT_GT(entity->HistoryCount(), 1);
  entity->OnMoved();
  // The older states belong to the place the entity left. Keeping them would make the render state
  // blend across the jump.
  EXPECT_EQ(entity->HistoryCount(), 1);
  EXPECT_EQ(&entity->HistoryState(0), &entity->CurrentState());
  EXPECT_TRUE(entity->MovedFlag());
}

// --- scheduling --------------------------------------------------------------------------------

TEST_F(EntityTest, OptimizedStepsOnePeriodAndKeepsTheRest) {
  const Ref<ProbeEntity> entity = MakeProbe();
  // 0.12 s is 1.8 periods. The call takes one step of kStep and leaves about 0.053 s pending for
  // the next call.
  entity->SimulateOptimized(0.12f, 0);
  ASSERT_EQ(entity->steps.size(), 1u);
  EXPECT_FLOAT_EQ(entity->steps[0], kStep);
  EXPECT_NEAR(entity->SimulationSkipped(), 0.12f - kStep, 1e-6f);
}

TEST_F(EntityTest, FastSlicesStepInTheSecondThirdAndRemainderCalls) {
  const Ref<ProbeEntity> entity = MakeProbe();
  std::vector<size_t> stepsAfter;
  for (int i = 0; i < 3; ++i) {
    // Pending time runs 0.05 with no step, then 0.10 with a step that leaves 0.033, then 0.083
    // with a step that leaves 0.017. The remainder call below adds 0.02 and steps with the whole
    // 0.037, so nothing is left.
    entity->SimulateFastOptimized(0.05f, 0);
    stepsAfter.push_back(entity->steps.size());
    NextFrame();
  }
  entity->SimulateFastRest(0.02f, 0);
  stepsAfter.push_back(entity->steps.size());
  EXPECT_EQ(stepsAfter, (std::vector<size_t>{0u, 1u, 2u, 3u}));
  EXPECT_EQ(entity->SimulationSkipped(), 0.0f);
}

TEST_F(EntityTest, TheAreaAskedForKeepsItsAddressAndIsWithdrawnWhenTheEntityGoes) {
  world_.prepared = false;
  world_.loaded = false;
  // An entity that never asks tells the World nothing, even as it goes.
  MakeProbe().Free();
  EXPECT_TRUE(world_.requests.empty());

  Ref<ProbeEntity> waiting = MakeProbe();
  for (int i = 0; i < 3; ++i) {
    waiting->SimulateOptimized(0.05f, 0);
    NextFrame();
  }
  // At least two asks are needed for the comparison of addresses below to mean something.
  ASSERT_GE(world_.requesters.size(), 2u);
  const AreaRequest* const held = world_.requesters.front();
  EXPECT_EQ(held, &waiting->ActiveAreaRequest());
  for (const AreaRequest* request : world_.requesters) EXPECT_EQ(request, held);
  const size_t asked = world_.requests.size();
  // Frees the entity, which withdraws its area by one more request: the same address with an empty
  // rectangle. From here on the held pointer may be compared but not read.
  waiting.Free();
  ASSERT_EQ(world_.requests.size(), asked + 1);
  EXPECT_TRUE(world_.requests.back().Empty());
  EXPECT_EQ(world_.requesters.back(), held);
}

TEST_F(EntityTest, AnAreaNotReadyAccumulatesOrDropsTime) {
  world_.prepared = false;
  world_.loaded = false;
  const Ref<ProbeEntity> waiting = MakeProbe();
  for (int i = 0; i < 4; ++i) {
    waiting->SimulateOptimized(0.05f, 0);
    NextFrame();
  }
  EXPECT_TRUE(waiting->steps.empty());
  EXPECT_FALSE(waiting->ActiveAreaRequest().rect.Empty());
  world_.prepared = true;
  waiting->SimulateOptimized(0.05f, 0);
  // 0.25 s is pending by now, but one optimized call takes one period, so the wait is not made up
  // in a single long step.
  ASSERT_EQ(waiting->steps.size(), 1u);
  EXPECT_FLOAT_EQ(waiting->steps[0], kStep);
  // Once the area is ready the request is emptied, so the entity no longer holds on to it.
  EXPECT_TRUE(waiting->ActiveAreaRequest().rect.Empty());

  world_.prepared = false;
  NextFrame();
  const Ref<ProbeEntity> dropped = MakeProbe();
  // A fast remainder does not save its time for later: with the area missing, the 0.2 s are
  // dropped and nothing stays pending.
  dropped->SimulateFastRest(0.2f, 0);
  EXPECT_TRUE(dropped->steps.empty());
  EXPECT_EQ(dropped->SimulationSkipped(), 0.0f);
  // The AI's remainder does not wait for the area.
  dropped->SimulateAIRest(0.1f, 0);
  ASSERT_EQ(dropped->aiSteps.size(), 1u);
  EXPECT_FLOAT_EQ(dropped->aiSteps[0], 0.1f);
}

TEST_F(EntityTest, NoDelaySimulatesTheWholeRemainder) {
  const Ref<ProbeEntity> entity = MakeProbe();
  // With a precision of zero there is no period to wait for, so even 0.03 s, less than half of
  // kStep, is stepped in full.
  entity->SetSecondaryPrecisions(0.0f);
  entity->SimulateOptimizedOrRest(0.03f, 0);
  ASSERT_EQ(entity->steps.size(), 1u);
  EXPECT_FLOAT_EQ(entity->steps[0], 0.03f);
  EXPECT_NEAR(entity->SimulationSkipped(), 0.0f, 1e-7f);
}

TEST_F(EntityTest, SimulateNowStepsWithWhatIsPendingWhenAboveZero) {
  const Ref<ProbeEntity> entity = MakeProbe();
  entity->RequestSimulateNow();
  // A call with nothing pending must not use the request up. It stays set until the next call,
  // which steps with 0.02 s although that is below the period.
  entity->SimulateOptimized(0.0f, 0);
  EXPECT_TRUE(entity->steps.empty());
  entity->SimulateOptimized(0.02f, 0);
  ASSERT_EQ(entity->steps.size(), 1u);
  EXPECT_FLOAT_EQ(entity->steps[0], 0.02f);
  EXPECT_FALSE(entity->SimulateNowRequested());
}

TEST_F(EntityTest, RandomizedStartStepsWithinOnePeriodPlusOne) {
  const Ref<ProbeEntity> entity = MakeProbe();
  entity->RandomizeSimulationTime();
  EXPECT_LE(entity->SimulationSkipped(), 0.0f);
  // The random start is a debt of less than one period, so entities made together need not step in
  // the same frame.
  EXPECT_GT(entity->SimulationSkipped(), -kStep);
  float elapsed = 0.0f;
  while (entity->steps.empty() && elapsed < 1.0f) {
    entity->SimulateOptimized(0.01f, 0);
    elapsed += 0.01f;
    NextFrame();
  }
  // At worst nearly one period of debt and then a full period pass before the first step, about
  // 0.133 s. The extra 0.011 allows for one more slice of 0.01 and rounding.
  EXPECT_LE(elapsed, 2.0f * kStep + 0.011f);
}

TEST_F(EntityTest, AnEntityDeletedInAFastStepTakesNoFurtherStep) {
  const Ref<ProbeEntity> entity = MakeProbe();
  entity->deleteInStep = true;
  // 0.3 s holds four whole periods, so the loop would go on. The probe deletes itself at the end
  // of its first step, and that has to stop it.
  entity->SimulateFastOptimized(0.3f, 0);
  EXPECT_EQ(entity->steps.size(), 1u);
}

TEST_F(EntityTest, ADisabledEntityDoesNotMove) {
  const Ref<ProbeEntity> entity = MakeProbe();
  entity->SetSimulationDisabled(true);
  entity->SimulateOptimized(0.2f, 0);
  entity->SimulateFastRest(0.2f, 0);
  entity->SimulateAIRest(0.2f, 0);
  EXPECT_TRUE(entity->steps.empty());
  EXPECT_TRUE(entity->aiSteps.empty());
  // Time offered while disabled is discarded, so enabling the entity later does not set off a
  // burst of catching up.
  EXPECT_EQ(entity->SimulationSkipped(), 0.0f);
}

TEST_F(EntityTest, TheAnimatedTexturePhasesWrapBelowOne) {
  Ref<CountedType> type(new CountedType(0, 1, 4.0f));
  const Ref<ProbeEntity> entity = MakeProbe(type.Get());
  entity->Simulate(0.3f, 0);
  // 0.3 s at a rate of 4 gives 1.2, which wraps to 0.2.
  EXPECT_NEAR(entity->AnimatedTexturePhases()[0], 0.2f, 1e-5f);
}

TEST_F(EntityTest, InputStepsCatchUpOrJump) {
  struct Case {
    int32_t counter;
    int32_t count;
    int32_t after;
    size_t steps;
  };
  // Counter, target, counter afterwards and steps run. A gap of 3 is simulated step by step, a gap
  // of 70 is jumped without steps, a counter of -1 means no counting and is left alone, and an
  // equal target does nothing.
  const std::vector<Case> cases = {{30, 100, 100, 0}, {-1, 100, -1, 0}, {30, 33, 33, 3}, {30, 30, 30, 0}};
  for (const Case& c : cases) {
    const Ref<ProbeEntity> entity = MakeProbe();
    entity->SetStepCounter(c.counter);
    // The network recorder is shared by the cases, so it is emptied to count one state sent per
    // step of this case.
    network_.stepStates.clear();
    entity->StepToInputStep(7, c.count);
    EXPECT_EQ(entity->SimulationStepCounter(), c.after) << c.counter << " to " << c.count;
    EXPECT_EQ(entity->steps.size(), c.steps) << c.counter << " to " << c.count;
    EXPECT_EQ(network_.stepStates.size(), c.steps) << c.counter << " to " << c.count;
  }
}

TEST_F(EntityTest, APlayerStepRecordsItsStateAndTellsTheNetwork) {
  const Ref<ProbeEntity> entity = MakeProbe();
  entity->SetStepCounter(4);
  entity->SimulatePlayerStep(0.02f, 0);
  EXPECT_EQ(entity->SimulationStepCounter(), 5);
  EXPECT_EQ(entity->aiSteps.size(), 1u);
  EXPECT_EQ(entity->steps.size(), 1u);
  EXPECT_FLOAT_EQ(entity->GetVisualStateDelay(), 0.02f);
  ASSERT_NE(entity->GetStepStateHistory(), nullptr);
  // The state is recorded under the counter's new value, 5, the same number the network was given,
  // so the two can be matched later.
  EXPECT_NE(entity->GetStepStateHistory()->Find(5), nullptr);
  EXPECT_EQ(network_.playerSteps, (std::vector<int32_t>{5}));
  EXPECT_EQ(network_.finished, 1);
  entity->ResetStepCounting();
  // Resetting empties the recorded states along with the counter, since they are filed under
  // numbers that no longer apply.
  EXPECT_EQ(entity->SimulationStepCounter(), -1);
  EXPECT_EQ(entity->GetStepStateHistory()->Count(), 0);
}

TEST_F(EntityTest, TheStepRingDropsItsOldestWithinTwoOfFull) {
  StepStateHistory ring;
  for (int32_t step = 0; step < StepStateHistory::kCapacity + 10; ++step) {
    StepStateRecord record;
    record.step = step;
    ring.Record(record);
  }
  // The steps run from 0 to kCapacity + 9. With kCapacity - 2 of them kept, the oldest left is
  // (kCapacity + 10) - (kCapacity - 2) = 12, so 11 is gone and 12 is still found.
  EXPECT_EQ(ring.Count(), StepStateHistory::kCapacity - 2);
  EXPECT_EQ(ring.Find(11), nullptr);
  EXPECT_NE(ring.Find(12), nullptr);
  EXPECT_NE(ring.Find(StepStateHistory::kCapacity + 9), nullptr);
}

TEST_F(EntityTest, PrecisionLevelsByDistanceAndRadius) {
  struct Case {
    float viewDistance;
    float distance;
    int32_t level;
  };
  // The rows come in pairs on either side of a bound: 100, 900 and 1400 at a view distance of 900.
  // At 200 the nearest bound drops to 60.
  const std::vector<Case> cases = {{900.0f, 99.0f, 0},   {900.0f, 101.0f, 1},  {900.0f, 899.0f, 1},
                                   {900.0f, 901.0f, 2},  {900.0f, 1399.0f, 2}, {900.0f, 1401.0f, 3},
                                   {200.0f, 59.0f, 0},   {200.0f, 61.0f, 1}};
  const Ref<ProbeEntity> entity = MakeProbe();
  for (const Case& c : cases) {
    world_.viewDistance = c.viewDistance;
    const Vector3 observer(c.distance, 0.0f, 0.0f);
    EXPECT_EQ(entity->GetPrecisionLevel(&observer, 1), c.level) << c.viewDistance << " " << c.distance;
  }
  // With no observers nothing is near, so the entity gets the farthest level.
  EXPECT_EQ(entity->GetPrecisionLevel(nullptr, 0), 3);
  EXPECT_EQ(entity->ListIndex(), 3);
  entity->SetSimulationDisabled(true);
  const Vector3 near(1.0f, 0.0f, 0.0f);
  // Disabling outranks distance: an observer one metre away would otherwise give level 0.
  EXPECT_EQ(entity->GetPrecisionLevel(&near, 1), 3);
}

// --- hierarchy ---------------------------------------------------------------------------------

TEST_F(EntityTest, WithoutHierarchyAnEntityAnswersForItself) {
  const Ref<ProbeEntity> parent = MakeProbe();
  const Ref<ProbeEntity> entity = MakeProbe();
  entity->CurrentState().SetPosition(Vector3(4.0f, 5.0f, 6.0f));
  entity->CurrentState().SetSpeed(Vector3(1.0f, 0.0f, 0.0f));
  // The parent's speed differs from the entity's, so a speed taken over through the link alone
  // would show.
  parent->CurrentState().SetSpeed(Vector3(9.0f, 0.0f, 0.0f));
  entity->SetHierarchyParent(parent.Get());  // the link alone, state 0
  EXPECT_EQ(entity->GetWorldPosition(entity->CurrentState()), Vector3(4.0f, 5.0f, 6.0f));
  EXPECT_EQ(entity->GetWorldTransform(entity->CurrentState()).position, Vector3(4.0f, 5.0f, 6.0f));
  EXPECT_EQ(entity->GetWorldSpeed(), Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(entity->IsHierarchyRoot());
}

TEST_F(EntityTest, ASeatedEntityIsWhereItsSeatIsUntilTheVehicleGoes) {
  Ref<ProbeEntity> vehicle = MakeProbe();
  const Ref<ProbeEntity> rider = MakeProbe();
  vehicle->seated = rider.Get();
  // The probe hands this transform out as the place of its one attachment, so the rider's world
  // position comes from the seat and its speed from the vehicle.
  vehicle->seat.position = Vector3(10.0f, 1.0f, 2.0f);
  vehicle->CurrentState().SetSpeed(Vector3(0.0f, 0.0f, 7.0f));
  rider->SetCarriedBy(vehicle.Get());
  EXPECT_EQ(rider->GetWorldPosition(rider->CurrentState()), Vector3(10.0f, 1.0f, 2.0f));
  EXPECT_NEAR(rider->GetInvWorldTransform(rider->CurrentState()).position.x, -10.0f, 1e-4f);
  EXPECT_EQ(rider->GetWorldSpeed(), Vector3(0.0f, 0.0f, 7.0f));
  // The seat holds a plain pointer, cleared before the vehicle goes. The rider's link does not
  // keep the vehicle alive, so Free ends it while the rider still counts as carried.
  vehicle->seated = nullptr;
  vehicle.Free();
  EXPECT_EQ(rider->GetWorldPosition(rider->CurrentState()), Vector3());
  EXPECT_EQ(LoggedCount("has no _hierParent, but it's in _outVehicles"), 1);
  EXPECT_EQ(rider->GetWorldTransform(rider->CurrentState()).orientation, kIdentityMatrix3);
  EXPECT_EQ(rider->GetWorldSpeed(), Vector3());
}

TEST_F(EntityTest, ALostCarrierIsReportedOncePerCarrierNotOncePerAsk) {
  const Ref<ProbeEntity> rider = MakeProbe();
  const char* const line = "has no _hierParent, but it's in _outVehicles";
  // The loop variable doubles as the expected number of log lines: three asks after a loss add one
  // line, and a new carrier makes the next loss reportable again.
  for (int carrier = 1; carrier <= 2; ++carrier) {
    Ref<ProbeEntity> vehicle = MakeProbe();
    vehicle->seated = rider.Get();
    rider->SetCarriedBy(vehicle.Get());
    vehicle->seated = nullptr;
    vehicle.Free();
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(rider->GetWorldPosition(rider->CurrentState()), Vector3());
    EXPECT_EQ(LoggedCount(line), carrier);
  }
}

TEST_F(EntityTest, TheSameParentTwiceRefilesOnceAndMarksTwice) {
  const Ref<ProbeEntity> parent = MakeProbe();
  parent->SetNetworkId(NetworkId(2, 5));
  const Ref<ProbeEntity> entity = MakeProbe();
  entity->SetHierarchyParent(parent.Get());
  entity->SetHierarchyParent(parent.Get());
  // Setting the same parent again changes nothing in the chain, so the network is not asked to
  // refile, but the entity is marked dirty on both calls.
  EXPECT_EQ(network_.refiled.size(), 1u);
  EXPECT_EQ(entity->dirty, (std::vector<int32_t>{NMCUpdateGeneric, NMCUpdateGeneric}));
  // Carried, the entity's information goes under the chain's root.
  const Ref<ProbeEntity> rider = MakeProbe();
  // At this point the entity is linked to its parent but not carried, so it is still its own root.
  // Once the parent carries it, the rider's chain ends at the parent, whose id is the last one
  // reported.
  rider->SetCarriedBy(entity.Get());
  entity->SetCarriedBy(parent.Get());
  rider->SetCarriedBy(entity.Get());
  EXPECT_EQ(network_.refiled.back(), NetworkId(2, 5));
}

TEST_F(EntityTest, AParentWhoseChainLeadsBackIsRefused) {
  const Ref<ProbeEntity> a = MakeProbe();
  const Ref<ProbeEntity> b = MakeProbe();
  const Ref<ProbeEntity> c = MakeProbe();
  // An entity as its own parent is the shortest loop. Like the longer ones it is refused with a
  // log line, and the parent stays unset.
  a->SetHierarchyParent(a.Get());
  EXPECT_EQ(LoggedCount("the chain leads back to it"), 1);
  EXPECT_EQ(a->HierParent(), nullptr);
  b->SetCarriedBy(a.Get());
  c->AttachToParent(b.Get());
  // b is carried by a and c is attached to b, so this would close the loop a, c, b, a. A walk up
  // to the root would not end in such a ring.
  a->SetCarriedBy(c.Get());
  EXPECT_EQ(LoggedCount("the chain leads back to it"), 2);
  EXPECT_EQ(a->HierState(), Entity::kNoParent);
  a->AttachToParent(b.Get());
  EXPECT_EQ(LoggedCount("the chain leads back to it"), 3);
  // After the refusals the accepted links are intact, so the walk from c still passes b and ends
  // at a.
  EXPECT_EQ(c->HierarchyRoot(), a.Get());
}

TEST_F(EntityTest, AChainDeeperThanTheLimitStopsTheWalksWithOneLine) {
  std::vector<Ref<ProbeEntity>> chain;
  for (int i = 0; i < Entity::kMaxHierarchyDepth + 5; ++i) {
    chain.push_back(MakeProbe());
    // Leaves 0.01 s pending, too little for a step, so that the sum of pending time further down
    // shows how many levels a walk visited.
    chain.back()->SimulateOptimized(0.01f, 0);
    if (i > 0) chain.back()->SetCarriedBy(chain[i - 1].Get());
  }
  Entity& deepest = *chain.back();
  // Each entity below the limit says so once, when its root is first sought.
  const int beyond = LoggedCount("deeper than 32 levels");
  // The chain has kMaxHierarchyDepth + 5 = 37 entities at depths 0 to 36. Those at 33 to 36 lie
  // beyond the limit, which makes four lines.
  EXPECT_EQ(beyond, 4);
  // The sum stops at the limit: the deepest entity and 32 ancestors add 33 * 0.01 = 0.33 s,
  // although the chain has 36 above it.
  EXPECT_NEAR(deepest.GetTimeAhead(), 0.01f * (Entity::kMaxHierarchyDepth + 1), 1e-4f);
  // These walks run into the limit again. The entity has already reported it, so the number of
  // lines must not grow.
  deepest.GetWorldSpeed();
  deepest.GetWorldPosition(deepest.GetVisualState());
  deepest.HierarchyRoot();
  EXPECT_EQ(LoggedCount("deeper than 32 levels"), beyond);
}

}  // namespace
