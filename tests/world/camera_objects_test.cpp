/*
 * Checks a per-player list of camera objects and the callbacks told when a player's linked entity
 * changes, first on its own and then through a running world. The first fixture joins a list to a
 * callback set and records the notices, so a test changes the list and then reads back who was
 * told what. The second fixture builds a world, links players to entities in its camera object
 * list and asks separate helper objects for positions, reach, life and departures. Those helpers
 * are made without arguments, so the fixture's world must exist before they are asked. Objects
 * looked up by network id come from the object table of the fixture's seams, which a test fills
 * first and empties at its end.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "entities/entity.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "models/lod_shape.h"
#include "tests/world/world_fixture.h"
#include "world/camera_objects.h"
#include "world/world.h"
#include "world/world_players.h"

namespace camera_objects_test {
namespace {

// The entity pointers are kept for identity comparison and own nothing; the fixture's references
// keep the entities alive while notices are read. Null stands for no entity on that side of the
// change.
struct Notice {
  std::string who;
  Entity* newEntity;
  Entity* oldEntity;
};

// Named callbacks that note their calls in one shared record.
struct Recorder {
  std::vector<Notice> notices;
  // Needed by callbacks that remove themselves or others, so it must be set before the first
  // notice; SetUp does that.
  PlayerEntityCallbacks* callbacks = nullptr;
};

// Its address is the user pointer it is registered and removed with, so it must stay in place
// while registered. removeNext has an effect only when next is set too.
struct NamedCallback {
  std::string name;
  Recorder* recorder;
  bool removeSelf = false;
  bool removeNext = false;
  NamedCallback* next = nullptr;
};

// Notes the call before any removal, so a callback that takes itself out still appears in the
// record. The removals happen while Notify is still walking the callbacks, which is the situation
// the order test needs. The function and user pointer together name an entry, since the callbacks
// here share this one function.
void Record(void* user, Entity* newEntity, Entity* oldEntity) {
  NamedCallback& self = *static_cast<NamedCallback*>(user);
  self.recorder->notices.push_back({self.name, newEntity, oldEntity});
  if (self.removeSelf) self.recorder->callbacks->Remove(Record, &self);
  if (self.removeNext && self.next != nullptr) self.recorder->callbacks->Remove(Record, self.next);
}

std::vector<std::string> Order(const Recorder& recorder) {
  std::vector<std::string> names;
  for (const Notice& notice : recorder.notices) names.push_back(notice.who);
  return names;
}

// Makes an object as if it had arrived with its fields filled in, but does not list it; the caller
// still has to add it. Without a position it carries the no-position marker.
Ref<ClientCameraPositionObject> Received(int32_t player, const Vector3& position = kNoCameraPosition) {
  Ref<ClientCameraPositionObject> object(new ClientCameraPositionObject(nullptr, nullptr));
  object->dpnid = player;
  object->position = position;
  return object;
}

class CameraObjectsTest : public testing::Test {
 protected:
  void SetUp() override {
    recorder_.callbacks = &callbacks_;
    callbacks_.Add(Record, &first_);
  }
  Recorder recorder_;
  // Declared before the list because the list is constructed from it; members are built in
  // declaration order and destroyed in reverse.
  PlayerEntityCallbacks callbacks_;
  CameraObjectList list_{callbacks_};
  NamedCallback first_{"first", &recorder_};
  Ref<Entity> soldier_{new Entity(nullptr, nullptr, CreationRecord{})};
  Ref<Entity> pilot_{new Entity(nullptr, nullptr, CreationRecord{})};
};

TEST_F(CameraObjectsTest, APlayerGetsAnObjectThatFollowsItsEntity) {
  list_.SetPlayerCameraObject(7, soldier_.Get());
  ASSERT_NE(list_.Find(7), nullptr);
  EXPECT_EQ(list_.EntityOf(7), soldier_.Get());
  // A second call for the same player moves the link within the existing entry, so the size stays
  // 1 and the notice names both the new and the former entity.
  list_.SetPlayerCameraObject(7, pilot_.Get());
  EXPECT_EQ(list_.Size(), 1u);
  EXPECT_EQ(list_.EntityOf(7), pilot_.Get());
  ASSERT_EQ(recorder_.notices.size(), 2u);
  EXPECT_EQ(recorder_.notices[0].newEntity, soldier_.Get());
  EXPECT_EQ(recorder_.notices[0].oldEntity, nullptr);
  EXPECT_EQ(recorder_.notices[1].newEntity, pilot_.Get());
  EXPECT_EQ(recorder_.notices[1].oldEntity, soldier_.Get());
}

TEST_F(CameraObjectsTest, ASecondCreateReplacesTheFirstKeepsItsLinkAndCallsNoCallback) {
  list_.SetPlayerCameraObject(7, soldier_.Get());
  // Drops the notice from the first link, so that the empty check below speaks for the replacement
  // alone.
  recorder_.notices.clear();
  const Ref<ClientCameraPositionObject> replacement = Received(7, Vector3(1, 2, 3));
  list_.AddCameraObject(*replacement);
  EXPECT_EQ(list_.Size(), 1u);
  EXPECT_EQ(list_.Find(7), replacement.Get());
  EXPECT_EQ(list_.EntityOf(7), soldier_.Get());
  EXPECT_TRUE(recorder_.notices.empty());

  // Another player's object is a new entry, announced without an entity.
  const Ref<ClientCameraPositionObject> other = Received(8);
  list_.AddCameraObject(*other);
  EXPECT_EQ(list_.Size(), 2u);
  ASSERT_EQ(recorder_.notices.size(), 1u);
  EXPECT_EQ(recorder_.notices[0].newEntity, nullptr);
}

TEST_F(CameraObjectsTest, RemovalsTellTheCallbacksAndADisconnectWithoutAnObjectChangesNothing) {
  list_.SetPlayerCameraObject(7, soldier_.Get());
  const Ref<ClientCameraPositionObject> other = Received(8);
  list_.AddCameraObject(*other);
  recorder_.notices.clear();

  // Player 9 was never listed, so neither the size nor the record may change.
  list_.RemoveCameraObjectOfPlayer(9);
  EXPECT_EQ(list_.Size(), 2u);
  EXPECT_TRUE(recorder_.notices.empty());

  list_.RemoveCameraObjectOfPlayer(7);
  EXPECT_EQ(list_.Find(7), nullptr);
  ASSERT_EQ(recorder_.notices.size(), 1u);
  EXPECT_EQ(recorder_.notices[0].newEntity, nullptr);
  EXPECT_EQ(recorder_.notices[0].oldEntity, soldier_.Get());

  // Removal by object also gives a notice, although player 8 had no entity linked: the count goes
  // from 1 to 2.
  list_.RemoveCameraObject(*other);
  EXPECT_EQ(list_.Size(), 0u);
  EXPECT_EQ(recorder_.notices.size(), 2u);
  list_.RemoveCameraObject(*other);
  EXPECT_EQ(recorder_.notices.size(), 2u) << "an object no longer listed is not removed twice";
}

TEST_F(CameraObjectsTest, ThePositionIsReportedOnlyWhenSet) {
  const Ref<ClientCameraPositionObject> unset = Received(7);
  list_.AddCameraObject(*unset);
  // Recognisable starting values, so that a write made despite a false result would show.
  Vector3 position(5, 5, 5);
  Vector3 velocity(1, 1, 1);
  EXPECT_FALSE(list_.GetPlayerCameraPosition(position, velocity, 7));
  EXPECT_EQ(position, Vector3(5, 5, 5)) << "nothing written for the no-position marker";
  // The list holds this very object, so changing it here changes the answer without adding it
  // again. The marker must match as a whole: with y at 12 the other two coordinates may still be
  // -FLT_MAX, which is a finite number and passes.
  unset->position = Vector3(-FLT_MAX, 12.0f, -FLT_MAX);
  EXPECT_TRUE(list_.GetPlayerCameraPosition(position, velocity, 7)) << "one coordinate set is a position";
  EXPECT_EQ(position, Vector3(-FLT_MAX, 12.0f, -FLT_MAX));
  EXPECT_EQ(velocity, Vector3(0, 0, 0));
  EXPECT_FALSE(list_.GetPlayerCameraPosition(position, velocity, 8));
  // One coordinate that is not finite spoils the whole position, even though x and z are ordinary
  // numbers.
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    unset->position = Vector3(10.0f, bad, 20.0f);
    EXPECT_FALSE(list_.GetPlayerCameraPosition(position, velocity, 7)) << bad;
  }
}

TEST_F(CameraObjectsTest, CallbacksRunLastToFirstAndMayRemoveThemselvesOrOthers) {
  // The third value sets removeSelf, so this callback leaves during its own call. The first must
  // still be reached after it, and the size falls from 3 to 2.
  NamedCallback second{"second", &recorder_, true};
  NamedCallback third{"third", &recorder_};
  callbacks_.Add(Record, &second);
  callbacks_.Add(Record, &third);
  callbacks_.Notify(nullptr, nullptr);
  EXPECT_EQ(Order(recorder_), (std::vector<std::string>{"third", "second", "first"}));
  EXPECT_EQ(callbacks_.Size(), 2u);

  // The last one removes the one it would reach next: that one is skipped.
  recorder_.notices.clear();
  // Only the first and third are still registered, so going backwards from the third the next one
  // is the first. Removed before its turn, it must not be called.
  third.removeNext = true;
  third.next = &first_;
  callbacks_.Notify(nullptr, nullptr);
  EXPECT_EQ(Order(recorder_), (std::vector<std::string>{"third"}));
  EXPECT_EQ(callbacks_.Size(), 1u);
}

// --- the running World's players --------------------------------------------------------------

Matrix4 At(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

class WorldPlayersTest : public testing::Test {
 protected:
  vorn::test::WorldSeams seams_;
  // Takes the address of the clock in the seams, which therefore have to be declared above it.
  World world_{nullptr, false, &seams_.clock};
  Ref<Entity> soldier_{new Entity(nullptr, nullptr, CreationRecord{})};
  Ref<Entity> pilot_{new Entity(nullptr, nullptr, CreationRecord{})};
};

TEST_F(WorldPlayersTest, APlayersPersonPositionIsKnownOnlyOnceAPersonIsLinked) {
  WorldPersonPositions positions;
  EXPECT_FALSE(positions.PersonPosition(7).has_value()) << "no camera object";
  // A listed player with a null entity differs from an unlisted one, yet both must give no
  // position.
  world_.CameraObjects().SetPlayerCameraObject(7, nullptr);
  EXPECT_FALSE(positions.PersonPosition(7).has_value()) << "an object without a person";
  soldier_->SetTransform(At(Vector3(10, 2, 20)));
  world_.CameraObjects().SetPlayerCameraObject(7, soldier_.Get());
  ASSERT_TRUE(positions.PersonPosition(7).has_value());
  EXPECT_EQ(*positions.PersonPosition(7), Vector3(10, 2, 20));
  EXPECT_FALSE(positions.PersonPosition(8).has_value()) << "another player's";
  soldier_->SetTransform(At(Vector3(std::nanf(""), 0, 0)));
  EXPECT_FALSE(positions.PersonPosition(7).has_value()) << "a position that is not finite is not told";
}

TEST_F(WorldPlayersTest, APersonAPlayerTakesBecomesThatPlayersEntity) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<Person> person(new Person(nullptr, type.Get(), CreationRecord{}));
  person->SetTransform(At(Vector3(3, 1, 4)));
  WorldPersonPositions positions;
  // No camera object is set by hand here: taking the person is itself expected to make the link
  // that the position is read through.
  person->SetRemotePlayer(7);
  ASSERT_TRUE(positions.PersonPosition(7).has_value());
  EXPECT_EQ(*positions.PersonPosition(7), Vector3(3, 1, 4));
  EXPECT_FALSE(positions.PersonPosition(1).has_value()) << "no player";
}

TEST_F(WorldPlayersTest, APersonReachesAnObjectWhenTheirBoxesWidenedByTheMarginMeet) {
  WorldPersonPositions positions;
  Ref<LODShape> ball(new LODShape);
  ball->boundingSphere = 1.0f;
  const Ref<Entity> crate(new Entity(ball.Get(), nullptr, CreationRecord{}));
  crate->SetTransform(At(Vector3(13, 2, 20)));
  const NetworkId crateId(3, 41);
  seams_.network.objects.emplace_back(crateId, crate.Get());
  // An empty result means reach could not be judged, while false means it was judged and is too
  // far. Here the crate is known but player 7 has no person yet.
  EXPECT_EQ(positions.CanReach(7, crateId, 5.0f), std::nullopt) << "no person";
  soldier_->SetTransform(At(Vector3(10, 2, 20)));
  world_.CameraObjects().SetPlayerCameraObject(7, soldier_.Get());
  // The distances worked out below rest on these two radii.
  ASSERT_EQ(crate->GetRadius(), 1.0f);
  ASSERT_EQ(soldier_->GetRadius(), 0.0f);
  // 3 m apart, the crate 1 m round: both widened, they meet from a margin
  // of 1 m on.
  struct Case {
    float margin;
    std::optional<bool> reach;
  };
  // Along x the soldier's box ends at 10 + margin and the crate's begins at 13 - 1 - margin. At
  // 0.9 that is 10.9 against 11.1, a gap; at 1.0 both are 11, and touching counts as meeting. A
  // margin that is not a number gives no answer rather than false.
  const Case cases[] = {{0.9f, false}, {1.0f, true}, {4.0f, true}, {std::nanf(""), std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(positions.CanReach(7, crateId, c.margin), c.reach) << c.margin;
  EXPECT_EQ(positions.CanReach(7, NetworkId(3, 42), 5.0f), std::nullopt) << "an object nobody knows";
  // Now x agrees and the 3 m lie along z, 20.9 against 21.1, so a test of x alone would wrongly
  // report reach.
  crate->SetTransform(At(Vector3(10, 2, 23)));
  EXPECT_EQ(positions.CanReach(7, crateId, 0.9f), std::optional(false)) << "along z as well";
  // The table belongs to the fixture and outlasts the local crate, so its entry is taken out while
  // the crate still exists.
  seams_.network.objects.clear();
}

TEST_F(WorldPlayersTest, APlayerLeavingTakesItsCameraObjectOutOfTheWorld) {
  world_.CameraObjects().SetPlayerCameraObject(7, soldier_.Get());
  world_.CameraObjects().SetPlayerCameraObject(8, pilot_.Get());
  WorldPlayers players;
  players.OnPlayerLeft(7, "uid-7");
  EXPECT_EQ(world_.CameraObjects().Find(7), nullptr);
  EXPECT_NE(world_.CameraObjects().Find(8), nullptr);
  // Leaving twice must be harmless: player 7 has no entry any more and player 8 keeps his.
  players.OnPlayerLeft(7, "uid-7");
  EXPECT_EQ(world_.CameraObjects().Size(), 1u);
}

TEST_F(WorldPlayersTest, AReceivedCameraObjectJoinsTheWorldAndItsDestructionRemovesIt) {
  InstallWorldCameraObjects();
  const Ref<ClientCameraPositionObject> received = Received(9);
  ASSERT_NE(InstalledCameraObjectWorld(), nullptr);
  InstalledCameraObjectWorld()->AddCameraObject(*received);
  EXPECT_EQ(world_.CameraObjects().Find(9), received.Get());
  // The reference here still holds the object, so it is the destroy call, not the last release,
  // that takes it off the list.
  received->DestroyObject();
  EXPECT_EQ(world_.CameraObjects().Size(), 0u);
  // The installed world is reached through a free function and not through the fixture, so it is
  // reset before later tests run.
  InstallCameraObjectWorld(nullptr);
}

TEST_F(WorldPlayersTest, ThePlayerPersonsAreTheLivingLinkedPersonsThenThePlayersEntityLast) {
  world_.CameraObjects().SetPlayerCameraObject(7, soldier_.Get());
  world_.CameraObjects().SetPlayerCameraObject(8, nullptr);
  world_.CameraObjects().SetPlayerCameraObject(9, pilot_.Get());
  world_.SetPlayerOn(soldier_.Get());
  std::vector<Ref<Entity>> persons;
  // A leftover entry that shows the call empties the vector; were it kept, there would be four
  // persons.
  persons.emplace_back(pilot_.Get());
  world_.GetPlayerPersons(persons);
  ASSERT_EQ(persons.size(), 3u) << "emptied first, the null link left out";
  EXPECT_EQ(persons[0].Get(), soldier_.Get());
  EXPECT_EQ(persons[1].Get(), pilot_.Get());
  EXPECT_EQ(persons[2].Get(), soldier_.Get()) << "the player's entity last, even when listed already";
}

// A player's character as his respawn and departure find it by its id.
TEST_F(WorldPlayersTest, APlayersCharacterLivesUntilItsUnitOrBodyDiesAndIsKilledOrDeletedByItsId) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  // Registers the person under the id, because the character operations are given nothing but an
  // id to find it by.
  const auto made = [&](const NetworkId& id) {
    const Ref<Person> person(new Person(nullptr, type.Get(), CreationRecord{}));
    seams_.network.objects.emplace_back(id, person.Get());
    return person;
  };
  WorldCharacterOps characters;
  struct Case {
    const char* what;
    LifeState unit;
    float damage;
    bool alive;
  };
  // Being alive takes both a unit state of Alive and damage below 1: 0.9 still lives, 1.0 does
  // not. Unconscious counts as not alive even with no damage.
  const Case cases[] = {{"unhurt", LifeState::Alive, 0.0f, true},
                        {"wounded", LifeState::Alive, 0.9f, true},
                        {"its body dead", LifeState::Alive, 1.0f, false},
                        {"its unit dead", LifeState::Dead, 0.0f, false},
                        {"unconscious", LifeState::Unconscious, 0.0f, false}};
  // Counts up so that ids stay distinct; earlier persons remain in the table until the end, and a
  // reused id could find one of them.
  int64_t next = 100;
  for (const Case& c : cases) {
    const NetworkId id(3, next++);
    const Ref<Person> person = made(id);
    ASSERT_NE(person->Brain(), nullptr);
    person->Brain()->lifeState = static_cast<int32_t>(c.unit);
    person->SetDamage(c.damage, false);
    EXPECT_EQ(characters.IsAlive(id), c.alive) << c.what;
    // Killed, it lives no more, whatever it was.
    characters.Kill(id);
    EXPECT_FALSE(characters.IsAlive(id)) << c.what;
    EXPECT_TRUE(person->IsDead()) << c.what;
  }

  const NetworkId leaving(3, next++);
  const Ref<Person> person = made(leaving);
  characters.KillAndHide(leaving);
  EXPECT_TRUE(person->IsDead());
  EXPECT_FALSE(person->IsMarkedDeleted()) << "a hidden body stays";
  const NetworkId deleted(3, next++);
  const Ref<Person> gone = made(deleted);
  characters.Delete(deleted);
  EXPECT_TRUE(gone->IsMarkedDeleted());
  EXPECT_FALSE(gone->IsDead()) << "deleted as it was";

  // An id that names no person is never alive and changes nothing.
  const Ref<Entity> crate(new Entity(nullptr, nullptr, CreationRecord{}));
  const NetworkId crateId(3, next++);
  seams_.network.objects.emplace_back(crateId, crate.Get());
  // Three ways to name no person: an id registered for a plain entity, an id registered for
  // nothing, and a default id. The crate checks afterwards show that the calls did not act on an
  // entity of the wrong kind.
  for (const NetworkId& id : {crateId, NetworkId(3, next++), NetworkId()}) {
    EXPECT_FALSE(characters.IsAlive(id)) << id.ToString();
    characters.Kill(id);
    characters.KillAndHide(id);
    characters.MoveOutOfVehicle(id);
    characters.Delete(id);
  }
  EXPECT_FALSE(crate->IsMarkedDeleted());
  EXPECT_FALSE(crate->IsDestroyed());
  seams_.network.objects.clear();
}

}  // namespace
}  // namespace camera_objects_test
