/*
 * Exercises an entity's network side with messages filled by hand: what it takes from an update,
 * what it sends, how it weighs its state against a message, what replication reads, and which
 * updates of a remote owner it accepts. Received positions apply at once or, under the conditions
 * SmoothingTest sets up, wait as a pending state that ApplyRemoteState works off step by step. The
 * server role and the game state are flags on the fakes, which must be set before the call they
 * should affect.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "entities/entity.h"
#include "entities/entity_events.h"
#include "entities/entity_messages.h"
#include "network/formats/network_simple_object.h"
#include "network/manager/remote_states_history.h"
#include "network/messages/replication_view.h"
#include "network/messages/network_object.h"
#include "objects/object_network.h"
#include "src/base_world/entity_flags.h"
#include "tests/entities/entity_support.h"

namespace {

using entities_test::CountedType;
using entities_test::EntityTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Gives the tests the server role as a switch, since the same message has a different effect on
// the server than on a client.
class FakeObjectNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

// Counts what a received update runs, and may smooth positions.
class NetProbe final : public Entity {
 public:
  explicit NetProbe(EntityType* type) : Entity(nullptr, type, CreationRecord{}) {}
  void OnAnimationPhasesChanged() override { ++phasesChanged; }
  void OnHitPointDamaged(int32_t hitPoint) override { damagedHitPoints.push_back(hitPoint); }
  void OnDamaged() override { ++damaged; }
  // The base call must stay: it sets the moved flag that the next position message sends as a
  // jump.
  void OnMoved() override {
    ++moves;
    Entity::OnMoved();
  }
  bool UsesNetworkSmoothing() const override { return smooths; }
  bool IsTransport() const override { return transport; }
  void MarkNetworkDirty(int32_t) override {}

  int phasesChanged = 0;
  int damaged = 0;
  int moves = 0;
  std::vector<int32_t> damagedHitPoints;
  bool smooths = false;
  bool transport = false;
};

// Lives outside the fixture because the hook is a lambda without captures. The fixture's
// constructor sets it back to 0 for each test.
int gRaised = 0;

// Installs the fake network and the update hook for the length of one test and supplies entities
// and the two transfer directions.
class EntityNetworkTest : public EntityTest {
 protected:
  EntityNetworkTest() {
    InstallObjectNetwork(&objects_);
    gRaised = 0;
    InstallEntityNetworkUpdateHook([](Entity&) { ++gRaised; });
  }
  ~EntityNetworkTest() override {
    // Both installations are global, and the network one points into this fixture, so they must be
    // undone before its members go.
    InstallEntityNetworkUpdateHook(nullptr);
    InstallObjectNetwork(nullptr);
  }
  // Gives each entity a type of its own with the wanted number of hit points and animations. The
  // types stay in types_ because the entity gets only a raw pointer.
  Ref<NetProbe> Make(int32_t hitPoints = 0, int32_t animations = 0) {
    types_.push_back(Ref<CountedType>(new CountedType(hitPoints, 0, 0.0f, animations)));
    return Ref<NetProbe>(new NetProbe(types_.back().Get()));
  }
  // Applies a message to the entity, and Send below fills one from it. Both go through
  // TransferMsg; only the direction in the context differs. The update class must fit the
  // message's real type.
  static int32_t Receive(Entity& entity, NetworkMessage& message, int32_t updateClass) {
    NetworkMessageContext context(&message, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
    return entity.TransferMsg(context);
  }
  static int32_t Send(Entity& entity, NetworkMessage& message, int32_t updateClass) {
    NetworkMessageContext context(&message, nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
    return entity.TransferMsg(context);
  }

  FakeObjectNetwork objects_;
  std::vector<Ref<CountedType>> types_;
};

// --- the general and damage updates ------------------------------------------------------------

TEST_F(EntityNetworkTest, ReceivedPhasesApplyBeyondTheToleranceOnTheCommonIndicesOnly) {
  const Ref<NetProbe> entity = Make(0, 2);
  entity->CurrentState().AnimationStates()[0].phase = 0.5f;
  NetworkMessageUpdateVehicle close;
  // Only 0.0005 away from the current 0.5, which is within the tolerance: the phase keeps its
  // exact value and no change is reported.
  close.animations.Add(0.5005f);
  Receive(*entity, close, NMCUpdateGeneric);
  EXPECT_FLOAT_EQ(entity->CurrentState().AnimationStates()[0].phase, 0.5f);
  EXPECT_EQ(entity->phasesChanged, 0);

  NetworkMessageUpdateVehicle more;
  // Four phases meet two animations. Index 0 takes 0.25, index 1 skips the NaN and keeps 0, and
  // the last two have no counterpart and are dropped without growing the array.
  for (const float phase : {0.25f, kNaN, 0.75f, 1.0f}) more.animations.Add(phase);
  Receive(*entity, more, NMCUpdateGeneric);
  ASSERT_EQ(entity->CurrentState().AnimationStates().Size(), 2);
  EXPECT_FLOAT_EQ(entity->CurrentState().AnimationStates()[0].phase, 0.25f);
  EXPECT_FLOAT_EQ(entity->CurrentState().AnimationStates()[1].phase, 0.0f);
  // One callback over both messages, since the first changed nothing. The update hook ran for each
  // of them all the same.
  EXPECT_EQ(entity->phasesChanged, 1);
  EXPECT_EQ(gRaised, 2);
}

TEST_F(EntityNetworkTest, TheServerTakesOnlyPhasesFromARemoteOwner) {
  const Ref<NetProbe> entity = Make(0, 1);
  NetworkMessageUpdateVehicle update;
  update.simulationIsDisabled = true;
  update.targetSide = 0;
  update.animations.Add(0.5f);
  objects_.server = true;
  Receive(*entity, update, NMCUpdateGeneric);
  EXPECT_FALSE(entity->SimulationDisabled());
  // 3 is the side the entity had before the message, so the sent 0 was ignored.
  EXPECT_EQ(entity->TargetSide(), 3);
  EXPECT_FLOAT_EQ(entity->CurrentState().AnimationStates()[0].phase, 0.5f);
  objects_.server = false;
  // The same message without the server role now applies in full, which shows that the role alone
  // held the other fields back.
  Receive(*entity, update, NMCUpdateGeneric);
  EXPECT_TRUE(entity->SimulationDisabled());
  EXPECT_EQ(entity->TargetSide(), 0);
}

TEST_F(EntityNetworkTest, ReceivedHitsAreLimitedAndRaiseEventsOnlyInGame) {
  const Ref<NetProbe> entity = Make(3);
  NetworkMessageUpdateDamageVehicle update;
  // Four values for three hit points: 7 is cut to 1, -1 is raised to 0, and the fourth is ignored.
  for (const float hit : {0.6f, 7.0f, -1.0f, 0.9f}) update.hit.Add(hit);
  Receive(*entity, update, NMCUpdateDamage);
  EXPECT_FLOAT_EQ(entity->HitPoints()[0], 0.6f);
  EXPECT_FLOAT_EQ(entity->HitPoints()[1], 1.0f);
  EXPECT_FLOAT_EQ(entity->HitPoints()[2], 0.0f);
  // Outside a game the new values are stored without an event per hit point, while OnDamaged still
  // runs once for the message.
  EXPECT_TRUE(entity->damagedHitPoints.empty());
  EXPECT_EQ(entity->damaged, 1);

  const Ref<NetProbe> playing = Make(1);
  network_.inGame = true;
  NetworkMessageUpdateDamageVehicle first;
  first.hit.Add(0.6f);
  Receive(*playing, first, NMCUpdateDamage);
  EXPECT_EQ(playing->damagedHitPoints, std::vector<int32_t>{0});

  // On the server, damage from the owner is dropped, so the sent 0 cannot heal the 0.6.
  objects_.server = true;
  NetworkMessageUpdateDamageVehicle fromOwner;
  fromOwner.hit.Add(0.0f);
  Receive(*playing, fromOwner, NMCUpdateDamage);
  EXPECT_FLOAT_EQ(playing->HitPoints()[0], 0.6f);
}

TEST_F(EntityNetworkTest, SentStatesWeighNothingAgainstThemselves) {
  const Ref<NetProbe> entity = Make(2, 2);
  NetworkMessageUpdateDamageVehicle damage;
  Receive(*entity, damage, NMCUpdateDamage);
  NetworkMessageUpdateDamageVehicle hits;
  hits.hit.Add(0.5f);
  hits.hit.Add(0.25f);
  Receive(*entity, hits, NMCUpdateDamage);
  // The error weighs 10000 per unit of hit: (0.5 + 0.25) * 10000 = 7500.
  EXPECT_FLOAT_EQ(entity->CalculateInitialError(NMCUpdateDamage), 7500.0f);
  for (const int32_t updateClass : {NMCUpdateGeneric, NMCUpdateDamage, NMCUpdatePosition}) {
    // The message must be of the type that belongs to the update class. The casts give the
    // branches of the conditional a common pointer type.
    NetworkMessageRef sent(updateClass == NMCUpdateGeneric  ? static_cast<NetworkMessage*>(new NetworkMessageUpdateVehicle)
                           : updateClass == NMCUpdateDamage ? static_cast<NetworkMessage*>(new NetworkMessageUpdateDamageVehicle)
                                                            : new NetworkMessageUpdatePositionVehicle);
    // Keeps the one-time jump flag out of the position message, so that only lasting state is
    // compared.
    entity->ClearMovedFlag();
    ASSERT_EQ(Send(*entity, *sent, updateClass), kNetworkTransferOk);
    EXPECT_FLOAT_EQ(entity->CalculateKindError(*sent, updateClass), 0.0f) << updateClass;
  }
  NetworkMessageUpdateDamageVehicle healed;
  healed.hit.Add(0.0f);
  healed.hit.Add(0.25f);
  // Only the first hit differs, by 0.5, and so adds 0.5 * 10000; the equal second one adds
  // nothing.
  EXPECT_FLOAT_EQ(entity->CalculateKindError(healed, NMCUpdateDamage), 5000.0f);
}

// --- the position update -----------------------------------------------------------------------

TEST_F(EntityNetworkTest, AMovedEntitySendsTheJumpFlagOnce) {
  const Ref<NetProbe> entity = Make();
  entity->OnMoved();
  NetworkMessageUpdatePositionVehicle first;
  Send(*entity, first, NMCUpdatePosition);
  // 0x60 is 0x20, the entity is in the world, plus 0x40, it has jumped.
  EXPECT_EQ(first.posFlags, 0x60);
  NetworkMessageUpdatePositionVehicle second;
  Send(*entity, second, NMCUpdatePosition);
  // The first send used up the moved flag, so only the in-world bit is left.
  EXPECT_EQ(second.posFlags, 0x20);

  const Ref<NetProbe> parent = Make();
  entity->SetCarriedBy(parent.Get());
  NetworkMessageUpdatePositionVehicle carried;
  Send(*entity, carried, NMCUpdatePosition);
  EXPECT_EQ(carried.posFlags & 0x20, 0);
}

TEST_F(EntityNetworkTest, ACarriedEntitysNetworkTimeIsEarlierByItsAndItsParentsPendingTime) {
  // World time 10 s; each entity keeps a slice it has not simulated yet.
  const Ref<NetProbe> grandparent = Make();
  const Ref<NetProbe> parent = Make();
  const Ref<NetProbe> entity = Make();
  parent->SetCarriedBy(grandparent.Get());
  entity->SetCarriedBy(parent.Get());
  const std::pair<NetProbe*, float> pending[] = {{grandparent.Get(), 0.25f}, {parent.Get(), 0.1f}, {entity.Get(), 0.05f}};
  for (const auto& [who, seconds] : pending) {
    // With a precision this coarse no simulation step falls due, so the call only adds the seconds
    // to the pending time.
    who->SetSimulationPrecision(1e30f);
    who->SimulateOptimized(seconds, 0);
  }
  // In milliseconds, each level subtracts its own slice and those above it: 250 for the
  // grandparent, 250 + 100 = 350 for the parent and 350 + 50 = 400 for the entity.
  EXPECT_EQ(grandparent->GetNetworkTime(), 10000 - 250);
  EXPECT_EQ(parent->GetNetworkTime(), 10000 - 350);
  EXPECT_EQ(entity->GetNetworkTime(), 10000 - 400);
}

// --- what the server's replication reads ------------------------------------------------------

TEST_F(EntityNetworkTest, TheReplicationSeesTheListsTheHierarchyAndThePositionThroughTheParent) {
  entities_test::FakeList vehicles{0};
  entities_test::FakeList slowVehicles{6};
  const Ref<NetProbe> parent = Make();
  Matrix4 placed = kIdentityMatrix4;
  placed.position = {10, 0, 20};
  parent->CurrentState().SetTransform(placed);
  const Ref<NetProbe> entity = Make();
  entity->SetList(vehicles.Get());
  entity->SetLastList(slowVehicles.Get());
  const IReplicationView& view = *entity;
  EXPECT_EQ(view.Kind(), ReplicationKind::Entity);
  EXPECT_TRUE(view.Tracked());
  EntityListState lists = view.EntityLists();
  // The first kind comes from the last list and the second from the current one, so 6 stands
  // before 0.
  EXPECT_EQ(lists.listKind, 6);
  EXPECT_EQ(lists.secondListKind, 0);
  EXPECT_FALSE(lists.simulationDisabled);
  EXPECT_EQ(lists.hierarchyMode, 0);
  EXPECT_EQ(view.HierarchyParent(), nullptr);

  // Disabled, the World takes it out of its list and it remembers that list.
  entity->SetSimulationDisabled(true);
  entity->CompleteDisable();
  entity->SetList(nullptr);
  entity->SetCarriedBy(parent.Get());
  lists = view.EntityLists();
  // The list it left, of kind 0, has replaced the earlier last list of kind 6. The second kind is
  // 5 because the entity is in no list now.
  EXPECT_EQ(lists.listKind, 0);
  EXPECT_EQ(lists.secondListKind, 5);
  EXPECT_TRUE(lists.simulationDisabled);
  EXPECT_EQ(lists.hierarchyMode, 2);
  EXPECT_EQ(view.HierarchyParent(), static_cast<NetworkObject*>(parent.Get()));
  // The entity was not placed itself; these coordinates are the parent's.
  EXPECT_EQ(view.ReplicationPosition(), Vector3(10, 0, 20));
  // The link alone, without a hierarchy mode, makes no parent.
  entity->ClearHierState();
  EXPECT_EQ(view.HierarchyParent(), nullptr);
}

// Holds other entities at its attachment points.
class Carrier final : public Entity {
 public:
  explicit Carrier(EntityType* type) : Entity(nullptr, type, CreationRecord{}) {}
  int32_t GetAttachmentCount() const override { return static_cast<int32_t>(occupants.size()); }
  // Returns null for an empty place and leaves the matrix argument alone, so it serves walks over
  // the occupants but not their placement.
  Entity* GetAttachment(int32_t index, float, Matrix4&) const override { return occupants[index]; }
  // Not owning: the test must hold its own references for as long as the carrier is used.
  std::vector<Entity*> occupants;
};

TEST_F(EntityNetworkTest, TheHierarchyWalkReachesEveryOccupantOnceAlsoInARing) {
  types_.push_back(Ref<CountedType>(new CountedType()));
  const Ref<Carrier> truck(new Carrier(types_.back().Get()));
  const Ref<Carrier> trailer(new Carrier(types_.back().Get()));
  const Ref<NetProbe> driver = Make();
  // Truck and trailer hold each other and both hold the driver, so a walk that did not remember
  // its visits would report the driver twice and never end. The null place must be skipped.
  truck->occupants = {driver.Get(), nullptr, trailer.Get()};
  trailer->occupants = {truck.Get(), driver.Get()};
  std::vector<NetworkObject*> visited;
  truck->VisitHierarchy([&](NetworkObject& member) { visited.push_back(&member); });
  // The order counts too: the starting entity first, then its occupants in the order of their
  // places.
  const std::vector<NetworkObject*> expected{truck.Get(), driver.Get(), trailer.Get()};
  EXPECT_EQ(visited, expected);
}

// One received position. The flags tell whether the sender's entity was in the world, and carried
// says whether the receiver's is held by a parent; a carried entity on either side keeps the
// position from being applied.
struct PositionCase {
  const char* what;
  int32_t posFlags;
  bool carried;
  bool moves;
};

TEST_F(EntityNetworkTest, APlainEntityTakesAReceivedPositionAtOnceWhenInTheWorld) {
  const PositionCase cases[] = {
      {"in the world", 0x20, false, true},
      {"in the world, moved", 0x60, false, true},
      {"sender's entity carried", 0x00, false, false},
      {"receiver's entity carried", 0x20, true, false},
  };
  for (const PositionCase& c : cases) {
    const Ref<NetProbe> entity = Make();
    const Ref<NetProbe> parent = Make();
    if (c.carried) entity->SetCarriedBy(parent.Get());
    NetworkMessageUpdatePositionVehicle update;
    update.position = {100, 5, 200};
    update.posFlags = c.posFlags;
    Receive(*entity, update, NMCUpdatePosition);
    EXPECT_EQ(entity->CurrentState().Position() == Vector3(100, 5, 200), c.moves) << c.what;
  }
}

// Puts the entity into the state in which a received position is queued instead of applied: in a
// game, smoothing, not local and without object contact.
class SmoothingTest : public EntityNetworkTest {
 protected:
  SmoothingTest() {
    network_.inGame = true;
    entity_->smooths = true;
    entity_->SetLocal(false);
    entity_->SetObjectContact(false);
  }
  // Sends an in-world position through the normal receiving path. The time must be later than that
  // of the pending state for the message to count, and the default speed means an entity at rest.
  void Queue(const Vector3& position, int32_t time, const Vector3& speed = {}) {
    NetworkMessageUpdatePositionVehicle update;
    update.position = position;
    update.speed = speed;
    update.posFlags = 0x20;
    update.time = time;
    Receive(*entity_, update, NMCUpdatePosition);
  }
  // Made before the constructor body runs, which already uses it. The base class is complete by
  // then, so Make can store the type.
  const Ref<NetProbe> entity_ = Make();
};

TEST_F(SmoothingTest, AStateWithoutTimeStartsTheHistoryAfreshUnderNoTime) {
  entity_->SetRemoteStatesHistory(std::make_unique<RemoteStatesHistory>([] { return 0; }));
  RemoteStatesHistory& history = *entity_->GetRemoteStatesHistory();
  // Unlike Queue, this also sets the simulation length, which is the counter the history files
  // states under.
  auto receive = [&](int32_t time, int32_t simulationLength, const Vector3& position) {
    NetworkMessageUpdatePositionVehicle update;
    update.position = position;
    update.speed = {1, 0, 0};
    update.posFlags = 0x20;
    update.time = time;
    update.simulationLength = simulationLength;
    Receive(*entity_, update, NMCUpdatePosition);
  };
  receive(1000, 100, {1, 0, 0});
  receive(1100, 200, {2, 0, 0});
  // The newest entry is 200, the second state's simulation length, and not 1100, its time.
  ASSERT_EQ(history.NewestTime(), 200);
  // Queued: the history is reset and the state is not filed under its
  // counter, so the timed states before it no longer count.
  receive(NetworkMessageUpdatePositionVehicle::kNoTime, 300, {3, 0, 0});
  // 300 would mean that the state without time was filed, 200 that the history was not reset.
  EXPECT_NE(history.NewestTime(), 300);
  EXPECT_NE(history.NewestTime(), 200);

  // Taken at once: the newest state stays, and the one without time is
  // not filed under its counter either.
  network_.inGame = false;
  // Outside a game the position is applied at once, and a timed state is still filed.
  receive(1200, 400, {4, 0, 0});
  ASSERT_EQ(history.NewestTime(), 400);
  receive(NetworkMessageUpdatePositionVehicle::kNoTime, 500, {5, 0, 0});
  EXPECT_EQ(history.NewestTime(), 400);
  // Missing time keeps the state out of the history, not out of the entity.
  EXPECT_EQ(entity_->CurrentState().Position(), Vector3(5, 0, 0));
}

TEST_F(SmoothingTest, AnOlderOrEqualPendingTimeIsIgnored) {
  Queue({5, 0, 0}, 100);
  ASSERT_NE(entity_->PendingRemote(), nullptr);
  // The time must be strictly later than the pending 100: 100 and 50 leave the old target in
  // place, 101 below replaces it.
  for (const int32_t time : {100, 50}) {
    Queue({9, 0, 0}, time);
    EXPECT_EQ(entity_->PendingRemote()->transform.position, Vector3(5, 0, 0)) << time;
  }
  Queue({9, 0, 0}, 101);
  EXPECT_EQ(entity_->PendingRemote()->transform.position, Vector3(9, 0, 0));
}

TEST_F(SmoothingTest, AtRestUpToTenMetresIsClosedGraduallyAndMoreAtOnce) {
  // Exactly at the limit of ten metres: after one step of 0.05 s the entity is somewhere on the
  // way, and the gradual approach does not count as a move.
  Queue({10, 0, 0}, 1);
  entity_->ApplyRemoteState(0.05f, entity_->CurrentState());
  EXPECT_GT(entity_->CurrentState().Position().x, 0.0f);
  EXPECT_LT(entity_->CurrentState().Position().x, 10.0f);
  EXPECT_EQ(entity_->moves, 0);

  // A fresh entity, since the first one is still working off its error. It needs the settings that
  // the fixture gives to entity_.
  const Ref<NetProbe> far = Make();
  far->smooths = true;
  far->SetLocal(false);
  far->SetObjectContact(false);
  NetworkMessageUpdatePositionVehicle update;
  update.position = {10.5f, 0, 0};
  update.posFlags = 0x20;
  update.time = 1;
  Receive(*far, update, NMCUpdatePosition);
  far->ApplyRemoteState(0.05f, far->CurrentState());
  EXPECT_FLOAT_EQ(far->CurrentState().Position().x, 10.5f);
  // Only a lower bound, because the number of OnMoved calls for one jump is not part of the rule.
  EXPECT_GE(far->moves, 1);
}

TEST_F(SmoothingTest, ATransportJumpsAMostlyVerticalError) {
  entity_->transport = true;
  // The error is about 1.58 m long, far below the ten metres that other entities close gradually.
  // A transport jumps because 1.5 m of it is vertical against 0.5 m horizontal.
  Queue({0.5f, 1.5f, 0}, 1);
  entity_->ApplyRemoteState(0.05f, entity_->CurrentState());
  EXPECT_NEAR(entity_->CurrentState().Position().y, 1.5f, 1e-5);
  EXPECT_EQ(entity_->moves, 1);
}

TEST_F(SmoothingTest, TheVelocityErrorShrinksByAtMostTheLimitPerStep) {
  Queue({0, 0, 0}, 1, {30, 0, 0});
  // Must be read before the step, which changes the pending state in place.
  const float before = entity_->PendingRemote()->speedError.Size();
  entity_->ApplyRemoteState(0.05f, entity_->CurrentState());
  ASSERT_NE(entity_->PendingRemote(), nullptr);
  // The limit is 0.98066 m/s in a step of 0.05 s, or 19.6132 m/s per second. An error of 30 m/s
  // would take about 31 such steps, so the state must still be pending here.
  EXPECT_NEAR(before - entity_->PendingRemote()->speedError.Size(), 0.98066f, 1e-4);
  // What leaves the error goes into the entity's own speed, so both change by the same amount.
  EXPECT_NEAR(entity_->CurrentState().Speed().x, 0.98066f, 1e-4);
}

TEST_F(SmoothingTest, APositionErrorFeedsAtMostOneMetrePerSecondIntoTheSpeedError) {
  Queue({3, -0.5f, 0}, 1);
  // The sent speed is zero, so this is the position's share alone. Each component is limited by
  // itself: 3 becomes 1, while -0.5 stays; shortening the whole vector would have changed both.
  EXPECT_EQ(entity_->PendingRemote()->speedError, Vector3(1, -0.5f, 0));
}

TEST(RotationCorrection, TheSpeedBandsGiveTheirFactors) {
  struct Case {
    float speed;
    float factor;
  };
  // The factor does not rise steadily with speed: 3 gives less than 1, and 6 gives the most of the
  // four.
  for (const Case& c : {Case{0.0f, 0.0f}, Case{1.0f, 1.5f}, Case{3.0f, 1.3f}, Case{6.0f, 2.0f}}) {
    // The function takes squared speeds, so the readable speed of the table is squared here.
    EXPECT_NEAR(RotationCorrectionFactor(c.speed * c.speed, 0.0f), c.factor, 1e-4) << c.speed;
  }
  // A speed of 1 gives 1.5 above and 4 here, so the second argument can raise the factor on its
  // own.
  EXPECT_NEAR(RotationCorrectionFactor(1.0f, 16.0f), 4.0f, 1e-4);
}

// --- what a remote owner may send --------------------------------------------------------------

TEST_F(EntityNetworkTest, ARemoteOwnersPositionMustBeFiniteInsideTheWorldAndSane) {
  struct Case {
    const char* what;
    Vector3 position;
    Vector3 speed;
    Vector3 angular;
    Matrix3 orientation;
    // The world's landscape size for this row; 0 means that there is none and a fixed bound
    // applies.
    float landscape;
    bool accepted;
  };
  Matrix3 scaled = kIdentityMatrix3;
  // Each axis becomes 3 long but keeps its direction, so the rotation can still be recovered.
  for (float& cell : scaled.m) cell *= 3.0f;
  // Two axes point the same way and the third is zero, so no rotation can be derived from them.
  Matrix3 flat{};
  flat(0, 2) = 1.0f;
  flat(0, 1) = 1.0f;
  // With a size of 10240 the low edge refuses -1001 but allows -999, and 11000 is allowed at 760
  // past the high edge. Most of the refused rows break one rule only, so a failure points to that
  // rule.
  const Case cases[] = {
      {"ordinary", {100, 10, 100}, {5, 0, 0}, {0, 1, 0}, kIdentityMatrix3, 0.0f, true},
      {"no orientation from an object that cannot scale", {100, 10, 100}, {}, {}, Matrix3{}, 0.0f, false},
      {"scaled axes", {100, 10, 100}, {}, {}, scaled, 0.0f, true},
      {"parallel axes", {100, 10, 100}, {}, {}, flat, 0.0f, false},
      {"not a number", {kNaN, 0, 0}, {}, {}, kIdentityMatrix3, 0.0f, false},
      {"far without a landscape", {2.0e6f, 0, 0}, {}, {}, kIdentityMatrix3, 0.0f, false},
      {"high", {0, 2.0e5f, 0}, {}, {}, kIdentityMatrix3, 0.0f, false},
      {"past the landscape's margin", {-1001, 0, 0}, {}, {}, kIdentityMatrix3, 10240.0f, false},
      {"within the landscape's margin", {11000, 0, -999}, {}, {}, kIdentityMatrix3, 10240.0f, true},
      {"too fast", {0, 0, 0}, {10001, 0, 0}, {}, kIdentityMatrix3, 0.0f, false},
      {"spinning", {0, 0, 0}, {}, {0, 1001, 0}, kIdentityMatrix3, 0.0f, false},
  };
  const Ref<NetProbe> entity = Make();
  for (const Case& c : cases) {
    world_.landscapeSize = c.landscape;
    NetworkMessageUpdatePositionVehicle update;
    update.position = c.position;
    update.speed = c.speed;
    update.angVelocity = c.angular;
    update.orientation = c.orientation;
    EXPECT_EQ(entity->AcceptsRemoteUpdate(update, 46, NMCUpdatePosition), c.accepted) << c.what;
    // The backtracking state carries the same values under other field names and must get the same
    // verdict.
    NetworkMessageBacktrackingStateVehicle state;
    state.position = c.position;
    state.linearVelocity = c.speed;
    state.angularVelocity = c.angular;
    state.orientation = c.orientation;
    EXPECT_EQ(entity->AcceptsRemoteUpdate(state, 47, NMCUpdateBacktracking), c.accepted) << c.what;
    // Accepting also repairs: the axes went in with length 3 and must be of unit length in the
    // message afterwards, before anything applies it.
    if (c.accepted && c.orientation == scaled) {
      EXPECT_NEAR(update.orientation.Direction().Size(), 1.0f, 1e-5);
    }
  }
}

// --- the all-zero "no orientation" of objects whose transform may scale -------------------------

TEST_F(EntityNetworkTest, OnlyAScalableObjectSendsTheAllZeroOrientationAndOnlyWhenScaled) {
  // scalable sets the entity flag, general chooses the setter that admits a scaled transform, and
  // none says whether the sent orientation must be all zero. All three conditions, flag, general
  // mode and a real scale, have to meet for that.
  struct Case {
    const char* what;
    bool scalable;
    bool general;
    float scale;
    bool none;
  };
  const Case cases[] = {
      {"scaled by 2", true, true, 2.0f, true},
      {"scale off by just under the tolerance", true, true, 1.0005f, false},
      {"scale 1", true, true, 1.0f, false},
      {"uniform mode", true, false, 2.0f, false},
      {"cannot scale", false, true, 2.0f, false},
  };
  for (const Case& c : cases) {
    const Ref<NetProbe> entity = Make();
    if (c.scalable) entity->SetFlags(zrn::EntityFlags::kScaledTransform, false);
    Matrix4 transform;
    transform.orientation.SetDirectionAndUp({1, 0, 0}, {0, 1, 0});
    // Done before the position is set and on the orientation alone, so the sent position stays
    // comparable.
    for (float& cell : transform.orientation.m) cell *= c.scale;
    transform.position = {4, 5, 6};
    if (c.general) {
      entity->CurrentState().SetTransformGeneral(transform);
    } else {
      entity->CurrentState().SetTransform(transform);
    }
    NetworkMessageUpdatePositionVehicle sent;
    ASSERT_EQ(Send(*entity, sent, NMCUpdatePosition), kNetworkTransferOk) << c.what;
    EXPECT_EQ(sent.orientation == Matrix3{}, c.none) << c.what;
    // Leaving out the orientation must not cost the position.
    EXPECT_EQ(sent.position, Vector3(4, 5, 6)) << c.what;
  }
}

TEST_F(EntityNetworkTest, AScalableObjectKeepsItsOwnOrientationForNoneAndIsAcceptedWithIt) {
  const Ref<NetProbe> plain = Make();
  const Ref<NetProbe> scalable = Make();
  scalable->SetFlags(zrn::EntityFlags::kScaledTransform, false);
  Matrix3 own;
  // A quarter turn, so that keeping it can be told from falling back to the identity.
  own.SetDirectionAndUp({1, 0, 0}, {0, 1, 0});
  Matrix4 placed;
  placed.orientation = own;
  scalable->CurrentState().SetTransform(placed);

  NetworkMessageUpdatePositionVehicle none;
  none.orientation = Matrix3{};
  none.position = {7, 8, 9};
  none.posFlags = 0x20;
  // For a plain entity the zeros are a broken orientation and the message is refused; a scalable
  // one reads them as "keep yours".
  EXPECT_FALSE(plain->AcceptsRemoteUpdate(none, 46, NMCUpdatePosition));
  EXPECT_TRUE(scalable->AcceptsRemoteUpdate(none, 46, NMCUpdatePosition));
  NetworkMessageBacktrackingStateVehicle state;
  state.orientation = Matrix3{};
  EXPECT_FALSE(plain->AcceptsRemoteUpdate(state, 47, NMCUpdateBacktracking));
  EXPECT_TRUE(scalable->AcceptsRemoteUpdate(state, 47, NMCUpdateBacktracking));

  Receive(*scalable, none, NMCUpdatePosition);
  EXPECT_EQ(scalable->CurrentState().Position(), Vector3(7, 8, 9));
  EXPECT_EQ(scalable->CurrentState().Orientation(), own);
  // A plain entity takes a near-zero orientation as it came.
  Matrix3 tiny{};
  tiny(0, 0) = 0.01f;
  EXPECT_EQ(plain->ComposeRemoteTransform(tiny, {}, plain->CurrentState()).orientation, tiny);
  // 0.01 is not zero, so the scalable entity recognises "none" with a tolerance instead of an
  // exact comparison.
  EXPECT_EQ(scalable->ComposeRemoteTransform(tiny, {}, scalable->CurrentState()).orientation, own);
}

TEST_F(EntityNetworkTest, AScalableObjectsPositionErrorWeighsOnlyItsFlags) {
  for (const bool scalable : {false, true}) {
    const Ref<NetProbe> entity = Make();
    if (scalable) entity->SetFlags(zrn::EntityFlags::kScaledTransform, false);
    entity->ClearMovedFlag();
    NetworkMessageUpdatePositionVehicle sent;
    ASSERT_EQ(Send(*entity, sent, NMCUpdatePosition), kNetworkTransferOk);
    // An offset of (3, 0, 4) is 5 m long, which is just the error expected from the plain entity.
    // The scalable one ignores the distance.
    sent.position = sent.position + Vector3(3, 0, 4);
    EXPECT_FLOAT_EQ(entity->CalculateKindError(sent, NMCUpdatePosition), scalable ? 0.0f : 5.0f);
    // Clearing the flags makes them differ from the entity's own in-world bit, which costs 10: 5 +
    // 10 = 15 for the plain entity and 0 + 10 = 10 for the scalable one.
    sent.posFlags = 0;
    EXPECT_FLOAT_EQ(entity->CalculateKindError(sent, NMCUpdatePosition), scalable ? 10.0f : 15.0f);
  }
}

TEST_F(EntityNetworkTest, ARemoteOwnerSendsNoDamageAndOnlyNumbersAsPhases) {
  const Ref<NetProbe> entity = Make();
  NetworkMessageUpdateDamageVehicle damage;
  // Refused for its class alone; the message does not even hold a hit.
  EXPECT_FALSE(entity->AcceptsRemoteUpdate(damage, 124, NMCUpdateDamage));
  NetworkMessageUpdateVehicle general;
  general.animations.Add(0.5f);
  EXPECT_TRUE(entity->AcceptsRemoteUpdate(general, 45, NMCUpdateGeneric));
  // One infinite phase refuses the whole message, including the valid 0.5. That is stricter than
  // TransferMsg, which skips a bad phase and takes the others.
  general.animations.Add(std::numeric_limits<float>::infinity());
  EXPECT_FALSE(entity->AcceptsRemoteUpdate(general, 45, NMCUpdateGeneric));
}

}  // namespace
