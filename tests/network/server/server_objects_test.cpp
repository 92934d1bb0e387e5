// Object ownership on the server with the server's own client in the same
// process: objects player 2 creates, their updates, the camera object a
// remote player may create, the refusals of everything else, deletions and
// the memory of deleted ids.

#include "network/server/server_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/client_objects.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/client_camera_objects.h"
#include "network/messages/network_bodies.h"
#include "network/messages/object_message_items.h"
#include "network/server/economy_settings.h"
#include "network/server/network_server.h"
#include "network/transport/session_transport.h"
#include "support/in_process_server.h"
#include "support/replicated_test_object.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace server_objects_test {

using vorn::test::ReplicatedTestObject;
using vorn::test::Slot;

// A player has two numbers here. The first, 13, is what messages arrive from and what a record's
// owner holds; the second, 7, is the creator part of the ids of that player's objects. So the
// object 7:1 has owner 13.
constexpr int32_t kRemote = 13;
constexpr int32_t kRemoteNumber = 7;
constexpr int32_t kOther = 14;
constexpr int32_t kOtherNumber = 8;

// Runs the server and its own client in one process, with two further players who exist as server
// entries without a machine behind them. Their messages are handed straight to OnMessage, and what
// the server would send them can be read from their guaranteed queues.
class ServerObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp leaves it at once and gtest then skips the test body, so the tests
    // need not check the server or its object store again.
    ASSERT_TRUE(process_.Create(nullptr));
    ASSERT_NE(Server().Objects(), nullptr);
    Server().SetState(NetworkServerState::Playing);
    Client().OnClientStateChanged(client_state::kPlaying);
    // The playing state is held twice, by the client itself and by the server's entry for player
    // 2. Both are set, so that the two sides agree before a test creates objects.
    Server().FindPlayerInfo(kLocalPlayerId)->clientState = client_state::kPlaying;
    // The client's time is the fixture's tick_, which starts at 1000 and moves just when a test
    // adds to it. The waits between position updates are therefore exact and do not depend on how
    // fast the test runs.
    Client().Objects().SetClock([this] { return tick_; });
    AddRemote(kRemote, kRemoteNumber);
    AddRemote(kOther, kOtherNumber);
    // Lines reported while the players were set up are thrown away, so a match in a test comes
    // from what the test itself did.
    log_.Clear();
  }

  // Adds a player in two steps: the player entry, and the identity that ties the sender id to the
  // creator number. A sender for whom neither was added, such as 99 in the tests below, counts as
  // one without identity.
  void AddRemote(int32_t player, int32_t number) {
    NetworkPlayerInfo* info = Server().AddPlayer(player, "remote");
    ASSERT_NE(info, nullptr);
    info->clientState = 10;
    PlayerIdentity identity;
    identity.dpnid = player;
    identity.playerid = number;
    Server().Identities().push_back(identity);
  }

  NetworkServer& Server() { return process_.Server(); }
  NetworkClient& Client() { return process_.Client(); }
  ServerObjects& Objects() { return *Server().Objects(); }
  bool ReportHas(const std::string& fragment) const { return log_.Contains(Slot::LstF, fragment); }
  // The count is a running total for one sender and one reason. It is not reset by log_.Clear(),
  // so a test that provokes several refusals has to compare with their sum.
  uint64_t Dropped(int32_t player, const char* reason) {
    return Server().Drops().For(DropSource::FromPlayer(static_cast<uint32_t>(player)), reason);
  }

  // An object of player 2, created through its client.
  Ref<ReplicatedTestObject> CreateLocal(Vector3 position = {10.0f, 0.0f, 20.0f}) {
    // The returned reference keeps the object alive for the test. The check on the next line is an
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    Ref<ReplicatedTestObject> object(new ReplicatedTestObject(ReplicationKind::Entity, position));
    EXPECT_TRUE(Client().Objects().CreateLocalObject(object.Get(), true));
    return object;
  }

  // Fills in the object id and the time stamp and leaves the other items as the new message has
  // them. The type must be one whose message derives from NetworkMessageNetworkObject; for another
  // the cast to a reference throws std::bad_cast.
  NetworkMessageRef ObjectMessage(int32_t type, const NetworkId& id, int32_t time = 0) {
    NetworkMessageRef message = CreateNetworkMessage(type);
    auto& object = dynamic_cast<NetworkMessageNetworkObject&>(*message);
    object.objectCreator = id.creator;
    object.objectId = id.id;
    message->time = time;
    return message;
  }

  // The player named inside the message is set apart from the sender, which is given later to
  // OnMessage. A test can thus let the two disagree.
  NetworkMessageRef CameraCreation(const NetworkId& id, int32_t dpnid = kRemote) {
    NetworkMessageRef message = ObjectMessage(137, id);
    EXPECT_TRUE(SetMessageIntegerItem(*message, 137, "dpnid", dpnid));
    return message;
  }

  // Builds a message from a typed body by running the body's own transfer in the writing
  // direction. Body::kType picks the record, so the body and its message type cannot be mixed up
  // by the caller.
  template <class Body>
  NetworkMessageRef BodyMessage(Body& body) {
    NetworkMessageRef record = CreateNetworkMessage(Body::kType);
    NetworkMessageContext context(record.Get(), &Server(), NMCCreate,
                                  NetworkTransferDirection::ObjectToRecord);
    EXPECT_EQ(body.TransferMsg(context), kNetworkTransferOk);
    return record;
  }

  // An unknown player gives 0, the same as an empty queue. The tests compare the size before and
  // after a step, since earlier creations may already have queued something.
  size_t QueuedFor(int32_t player) {
    NetworkPlayerInfo* info = Server().FindPlayerInfo(player);
    return info == nullptr ? 0 : static_cast<size_t>(info->guaranteedQueue.Size());
  }

  // The recorder is declared before process_, so it is constructed first and destroyed last. Lines
  // reported while the process starts or shuts down still find it alive.
  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  vorn::test::InProcessServer process_{"objects-machine"};
  uint64_t tick_ = 1000;
};

TEST_F(ServerObjectsTest, AnObjectOfTheLocalClientIsRegisteredWithItsCreatorId) {
  Ref<ReplicatedTestObject> object = CreateLocal();
  const NetworkId id = object->GetNetworkId();
  EXPECT_EQ(id.creator, Client().PlayerNumber());
  EXPECT_EQ(id.creator, Client().CreatorId());
  EXPECT_TRUE(object->IsLocal());
  const NetworkObjectInfo* record = Server().FindObjectInfo(id);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->owner, kLocalPlayerId);
  EXPECT_EQ(record->creationType, 42);
  EXPECT_EQ(record->Object(), object.Get());
  EXPECT_EQ(record->filing, NetworkObjectInfo::Filing::EntityTree);
  // The record and the plain object lookup must lead to the same instance: server and client share
  // the process, and no second copy is made of a local object.
  EXPECT_EQ(Server().GetObject(id), object.Get());
  // A second object gets the next id of the same creator.
  Ref<ReplicatedTestObject> second = CreateLocal();
  EXPECT_EQ(second->GetNetworkId().creator, id.creator);
  EXPECT_NE(second->GetNetworkId().id, id.id);
}

TEST_F(ServerObjectsTest, DirtyMarksBecomeUpdatesAtTheEndOfTheFramePositionsEvery100Ms) {
  Ref<ReplicatedTestObject> object = CreateLocal();
  const NetworkId id = object->GetNetworkId();
  NetworkObjectInfo* record = Server().FindObjectInfo(id);
  ASSERT_NE(record, nullptr);

  process_.Manager().MarkObjectDirty(*object, NMCUpdateGeneric);
  process_.Manager().MarkObjectDirty(*object, NMCUpdatePosition);
  // Marking an object just puts it on the client's list. The end of the simulated frame turns the
  // marks into messages and hands them to the server, so the records are checked after this call
  // and not before it.
  Client().OnSimulateDone(0.0f);
  EXPECT_EQ(record->updates[NMCUpdateGeneric].type, 43);
  EXPECT_EQ(record->updates[NMCUpdateGeneric].from, kLocalPlayerId);
  ASSERT_TRUE(record->updates[NMCUpdatePosition].message);
  EXPECT_EQ(Client().Objects().DirtyCount(), 0u);
  // The version is kept for comparison because it tells whether a further update was stored. It
  // must stay the same while a mark waits and rise once the update is sent.
  const uint64_t positionVersion = record->updateVersions[NMCUpdatePosition];
  EXPECT_GT(positionVersion, record->updateVersions[NMCUpdateGeneric]);

  // 30 ms later a position mark waits and stays listed.
  tick_ += 30;
  object->MoveTo({40.0f, 0.0f, 50.0f});
  process_.Manager().MarkObjectDirty(*object, NMCUpdatePosition);
  Client().OnSimulateDone(0.0f);
  EXPECT_EQ(record->updateVersions[NMCUpdatePosition], positionVersion);
  EXPECT_EQ(Client().Objects().DirtyCount(), 1u);
  // The first frame past the 100 ms step sends it and re-files the record.
  tick_ += 70;
  // The first position went out at tick 1000, and the clock now stands at 1000 + 30 + 70 = 1100.
  // Exactly 100 ms is enough, and the mark left from the frame before is sent without being made
  // again.
  Client().OnSimulateDone(0.0f);
  EXPECT_GT(record->updateVersions[NMCUpdatePosition], positionVersion);
  EXPECT_EQ(Client().Objects().DirtyCount(), 0u);
  EXPECT_FLOAT_EQ(record->position.x, 40.0f);
  // The place under which the record is filed has to follow the object's position. If it stayed at
  // the old x of 10, the record would be filed where the object no longer is.
  EXPECT_FLOAT_EQ(record->filedX, 40.0f);
}

// A new item is filled before it is placed and becomes a network object:
// what it was marked with then reaches the server under the id it got.
TEST_F(ServerObjectsTest, MarksMadeBeforeTheObjectHadAnIdGoOutUnderItsId) {
  Ref<ReplicatedTestObject> object(new ReplicatedTestObject(ReplicationKind::Entity, {10.0f, 0.0f, 20.0f}));
  process_.Manager().MarkObjectDirty(*object, NMCUpdateGeneric);
  ASSERT_TRUE(Client().Objects().CreateLocalObject(object.Get(), true));
  NetworkObjectInfo* const record = Server().FindObjectInfo(object->GetNetworkId());
  ASSERT_NE(record, nullptr);
  // The creation does not send the earlier mark by itself. The slot for the general update stays
  // empty until the frame ends, which shows that the mark was kept and not swallowed by the
  // creation.
  ASSERT_FALSE(record->updates[NMCUpdateGeneric].message);
  Client().OnSimulateDone(0.0f);
  EXPECT_EQ(record->updates[NMCUpdateGeneric].type, 43);
  EXPECT_EQ(Client().Objects().DirtyCount(), 0u);
}

// A simulated entity announced with its creation header brings the
// objects of its own that travel apart from it (a vehicle's turrets) along
// right after its creation; a failed creation brings none.
TEST_F(ServerObjectsTest, AnAnnouncedEntityCreatesItsOwnSubobjectsRightAfterItself) {
  Ref<ReplicatedTestObject> vehicle(new ReplicatedTestObject(ReplicationKind::Entity, {10.0f, 0.0f, 20.0f}));
  Ref<ReplicatedTestObject> turret(new ReplicatedTestObject(ReplicationKind::Object, {10.0f, 0.0f, 20.0f}));
  vehicle->subobjects.push_back(turret);
  ASSERT_TRUE(Client().Objects().CreateVehicle(vehicle.Get(), 0, "", -1));
  const NetworkId vehicleId = vehicle->GetNetworkId();
  const NetworkId turretId = turret->GetNetworkId();
  EXPECT_EQ(turretId.creator, Client().CreatorId());
  // The turret's id comes from the same creator and is the greater one, so it was given out after
  // the vehicle's. That order matters to a receiver, which gets the vehicle before the part that
  // belongs to it.
  EXPECT_GT(turretId.id, vehicleId.id);
  ASSERT_NE(Server().FindObjectInfo(turretId), nullptr);
  EXPECT_EQ(Server().FindObjectInfo(turretId)->Object(), turret.Get());
  EXPECT_TRUE(turret->IsLocal());

  Ref<ReplicatedTestObject> unsent(new ReplicatedTestObject(ReplicationKind::Entity));
  // A creation type of -1 makes the creation fail, which gives the second half of the test its
  // failed vehicle.
  unsent->createType = -1;
  Ref<ReplicatedTestObject> kept(new ReplicatedTestObject(ReplicationKind::Object));
  unsent->subobjects.push_back(kept);
  EXPECT_FALSE(Client().Objects().CreateVehicle(unsent.Get(), 0, "", -1));
  // A creator of 0 marks an object that was given no network id. The subobject must still be in
  // that state, or it would exist on the network without its vehicle.
  EXPECT_EQ(kept->GetNetworkId().creator, 0);
}

TEST_F(ServerObjectsTest, ImmediateFlagsGoThroughTheServersDirectEntry) {
  Ref<ReplicatedTestObject> object = CreateLocal();
  NetworkObjectInfo* record = Server().FindObjectInfo(object->GetNetworkId());
  ASSERT_NE(record, nullptr);
  // This frame sends the position at tick 1000 and so starts the 100 ms wait. Without it the
  // position below could go out simply because none had been sent yet.
  Client().OnSimulateDone(0.0f);  // the marks of the creation
  tick_ += 30;                    // inside the 100 ms: only the forced position goes
  process_.Manager().MarkObjectDirty(*object, NMCUpdateDamage);
  // The two flag bits ask for two forced updates, which the list shows as the general one and the
  // position. The damage entry comes from the ordinary mark and is therefore not immediate.
  object->flags = 1 | 4;
  std::vector<ClientObjects::ListEntry> list;
  Client().Objects().CreateObjectsListBotclient(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].updateClass, NMCUpdateGeneric);
  EXPECT_TRUE(list[0].immediate);
  EXPECT_EQ(list[1].updateClass, NMCUpdatePosition);
  EXPECT_TRUE(list[1].immediate);
  EXPECT_EQ(list[2].updateClass, NMCUpdateDamage);
  EXPECT_FALSE(list[2].immediate);
  // Building the list uses up the flags. If they stayed set, the next frame would force the same
  // updates again.
  EXPECT_EQ(object->flags, 0);
  Client().Objects().SendObjectsList(list);
  EXPECT_EQ(record->updates[NMCUpdatePosition].type, 46);
  EXPECT_EQ(record->updates[NMCUpdateDamage].type, 84);
}

// The class picks the slot of the record in which an update is stored, and a new update replaces
// the one in its slot. A type given the wrong class would overwrite an update of another kind.
TEST_F(ServerObjectsTest, LocalUpdateClassesFollowTheType) {
  struct Case {
    int32_t type;
    int32_t updateClass;
  };
  for (const Case c : {Case{46, 2}, Case{113, 2}, Case{224, 2}, Case{227, 2}, Case{84, 1},
                       Case{124, 1}, Case{43, 0}, Case{61, 0}}) {
    EXPECT_EQ(ServerObjects::LocalUpdateClass(c.type), c.updateClass) << c.type;
  }
}

TEST_F(ServerObjectsTest, APlayerCharactersPositionUpdateKeepsItsGeneralUpdateForTheOthers) {
  Ref<ReplicatedTestObject> object = CreateLocal();
  const NetworkId id = object->GetNetworkId();
  NetworkObjectInfo* const record = Server().FindObjectInfo(id);
  ASSERT_NE(record, nullptr);
  // One frame of a moving player: the state that changed, then the place.
  NetworkMessageRef state = ObjectMessage(226, id, 10);
  NetworkMessageRef place = ObjectMessage(227, id, 10);
  Objects().UpdateLocalObject(kLocalPlayerId, 226, *state);
  Objects().UpdateLocalObject(kLocalPlayerId, 227, *place);
  // Had 227 been given class 0 like other general types, it would have replaced 226 in this slot,
  // and the changed state would be lost to players served later from the record.
  EXPECT_EQ(record->updates[NMCUpdateGeneric].type, 226);
  // The record holds the very message it was given and not a copy. Code that changes a message
  // after handing it over would change the stored update too.
  EXPECT_EQ(record->updates[NMCUpdateGeneric].message.Get(), state.Get());
  EXPECT_EQ(record->updates[NMCUpdatePosition].type, 227);
  EXPECT_EQ(record->updates[NMCUpdatePosition].message.Get(), place.Get());
}

TEST_F(ServerObjectsTest, ARemoteCameraObjectIsAcceptedOnceAndForwardedToTheLocalClient) {
  const NetworkId camera(kRemoteNumber, 1);
  NetworkMessageRef creation = CameraCreation(camera);
  Server().OnMessage(kRemote, *creation, 137);
  const NetworkObjectInfo* record = Server().FindObjectInfo(camera);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->owner, kRemote);
  EXPECT_EQ(record->creationType, 137);
  // Registered as confirmed by the server's own client, the client keeps
  // its object, and no fault is reported.
  EXPECT_FALSE(ReportHas("arrived from non owner"));
  // A confirmation from another than the owner is one.
  Server().Objects()->OnOwnerChanged(*Server().FindObjectInfo(camera), kLocalPlayerId, camera);
  // The id is written as creator and object number, 7:1, while the 2 at the end is the sender id
  // of the server's own client. The report changes nothing: the owner is still 13 afterwards.
  EXPECT_TRUE(ReportHas("OwnerChanged of 7:1 arrived from non owner 2"));
  EXPECT_EQ(record->owner, kRemote);
  // The server's own client made its copy of the camera object.
  ASSERT_EQ(Client().Objects().CameraObjects().size(), 1u);
  EXPECT_EQ(Client().Objects().CameraObjects()[0]->dpnid, kRemote);
  EXPECT_EQ(Client().Objects().CameraObjects()[0]->GetNetworkId(), camera);
  EXPECT_FALSE(Client().Objects().CameraObjects()[0]->IsLocal());

  struct Case {
    const char* what;
    int32_t sender;
    NetworkId id;
    int32_t type;
  };
  // Each row breaks at least one rule for creations from a remote player, and all of them must end
  // in the same report line. The rows use different ids, except for the one that tries to take the
  // id of the existing camera.
  const Case refused[] = {
      {"a second camera object", kRemote, NetworkId(kRemoteNumber, 2), 137},
      {"a foreign creator id", kOther, NetworkId(kRemoteNumber, 3), 137},
      {"an existing id", kOther, camera, 137},
      {"another creation type", kOther, NetworkId(kOtherNumber, 1), 44},
      // A client makes no sound on anyone's object, nor a sound source.
      {"a sound on an object", kOther, NetworkId(kOtherNumber, 2), 53},
      {"a sound source", kOther, NetworkId(kOtherNumber, 3), 99},
      {"a sender without identity", 99, NetworkId(99, 1), 137},
  };
  for (const Case& c : refused) {
    log_.Clear();
    NetworkMessageRef message = ObjectMessage(c.type, c.id);
    Server().OnMessage(c.sender, *message, c.type);
    const std::string line =
        "Object " + c.id.ToString() + " create requested from client " + std::to_string(c.sender);
    EXPECT_TRUE(ReportHas(line)) << c.what;
    // The camera's id is registered already, so its row cannot expect an empty lookup. The check
    // after the loop covers it instead: the owner must still be the first player.
    if (!(c.id == camera)) {
      EXPECT_EQ(Server().FindObjectInfo(c.id), nullptr) << c.what;
    }
  }
  EXPECT_EQ(Server().FindObjectInfo(camera)->owner, kRemote);
  EXPECT_EQ(Dropped(kRemote, object_drop::kCreateRefused), 1u);
  // Five of the seven rows are sent by kOther and one by kRemote. The row from sender 99 belongs
  // to neither count.
  EXPECT_EQ(Dropped(kOther, object_drop::kCreateRefused), 5u);

  // Once the first camera object is gone, the player may make another.
  Objects().ForgetObject(camera);
  NetworkMessageRef again = CameraCreation(NetworkId(kRemoteNumber, 2));
  Server().OnMessage(kRemote, *again, 137);
  // This is the id that was refused in the first row of the table. A refusal leaves no trace that
  // would block the id later.
  EXPECT_NE(Server().FindObjectInfo(NetworkId(kRemoteNumber, 2)), nullptr);
}

// A client naming another player in its camera object would take over
// that player's object and its entity link on every other client.
TEST_F(ServerObjectsTest, ACameraObjectIsTheSendersWhateverPlayerItsMessageNames) {
  const NetworkId camera(kRemoteNumber, 1);
  NetworkMessageRef creation = CameraCreation(camera, kOther);
  Server().OnMessage(kRemote, *creation, 137);
  ASSERT_EQ(Client().Objects().CameraObjects().size(), 1u);
  // The message names player 14 but came from 13, and the client's copy carries 13. The sender
  // decides, not the content of the message.
  EXPECT_EQ(Client().Objects().CameraObjects()[0]->dpnid, kRemote);
}

TEST_F(ServerObjectsTest, UpdatesComeOnlyFromTheOwnerAndNeverOlder) {
  const NetworkId camera(kRemoteNumber, 1);
  NetworkMessageRef creation = CameraCreation(camera);
  Server().OnMessage(kRemote, *creation, 137);
  NetworkObjectInfo* record = Server().FindObjectInfo(camera);
  ASSERT_NE(record, nullptr);

  NetworkMessageRef foreign = ObjectMessage(138, camera, 100);
  Server().OnMessage(kOther, *foreign, 138);
  EXPECT_TRUE(ReportHas("Server: Update of object 7:1 arrived from nonowner"));
  EXPECT_FALSE(record->updates[0].message);
  EXPECT_EQ(Dropped(kOther, object_drop::kNonOwnerUpdate), 1u);

  NetworkMessageRef newer = ObjectMessage(138, camera, 200);
  NetworkMessageRef older = ObjectMessage(138, camera, 150);
  Server().OnMessage(kRemote, *newer, 138);
  // The stamp 150 arrives after 200 and must not replace it. Messages may overtake each other on
  // the way, and the older state would set the object back.
  Server().OnMessage(kRemote, *older, 138);
  EXPECT_EQ(record->updates[0].message.Get(), newer.Get());
  // Across the wrap of the 32-bit time a later stamp still counts as later.
  NetworkMessageRef late = ObjectMessage(138, camera, INT32_MAX);
  NetworkMessageRef wrapped = ObjectMessage(138, camera, INT32_MIN + 5);
  Server().OnMessage(kRemote, *late, 138);
  Server().OnMessage(kRemote, *wrapped, 138);
  // From INT32_MAX to INT32_MIN + 5 is a step of 6 ms when the difference is taken in 32 bits. A
  // plain comparison of the two values would call the second one older and drop the update.
  EXPECT_EQ(record->updates[0].message.Get(), wrapped.Get());
  // The server's own client is never compared with the owner's stamps.
  NetworkMessageRef local = ObjectMessage(138, camera, 0);
  Server().OnMessage(kLocalPlayerId, *local, 138);
  EXPECT_EQ(record->updates[0].message.Get(), local.Get());
  // The slot notes who sent the update, which here is not the record's owner: the owner is 13, the
  // sender 2.
  EXPECT_EQ(record->updates[0].from, kLocalPlayerId);
}

TEST_F(ServerObjectsTest, AnUpdateItsObjectRefusesIsNeitherStoredNorRelayedButCounted) {
  const NetworkId camera(kRemoteNumber, 1);
  NetworkMessageRef creation = CameraCreation(camera);
  Server().OnMessage(kRemote, *creation, 137);
  NetworkObjectInfo* record = Server().FindObjectInfo(camera);
  ASSERT_NE(record, nullptr);
  const Ref<ReplicatedTestObject> object(new ReplicatedTestObject(ReplicationKind::Entity));
  object->refusesRemoteUpdates = true;
  // The test's object is put in the record, so that the server has someone to ask whether the
  // update is acceptable.
  record->SetObject(object.Get());
  const size_t queuedBefore = QueuedFor(kOther);

  NetworkMessageRef refused = ObjectMessage(138, camera, 100);
  Server().OnMessage(kRemote, *refused, 138);
  EXPECT_FALSE(record->updates[0].message);
  EXPECT_EQ(Dropped(kRemote, object_drop::kOutOfBounds), 1u);
  EXPECT_EQ(QueuedFor(kOther), queuedBefore);

  object->refusesRemoteUpdates = false;
  NetworkMessageRef accepted = ObjectMessage(138, camera, 200);
  Server().OnMessage(kRemote, *accepted, 138);
  EXPECT_EQ(record->updates[0].message.Get(), accepted.Get());
  // The total is still 1, so the accepted update was not counted as a drop.
  EXPECT_EQ(Dropped(kRemote, object_drop::kOutOfBounds), 1u);
  // The record lives on in the fixture after the test's own reference to the object has gone, so
  // the object is taken out of it first.
  record->SetObject(nullptr);
}

TEST_F(ServerObjectsTest, ALateUpdateOfADeletedObjectNamesTheDeletion) {
  Ref<ReplicatedTestObject> object = CreateLocal();
  const NetworkId id = object->GetNetworkId();
  // The deletion is stamped with the game time in milliseconds, and the report below prints it in
  // seconds: 62500 becomes 62.500.
  process_.GameClock().now = 62500;
  EXPECT_EQ(Objects().ForgetObject(id), kLocalPlayerId);
  EXPECT_EQ(Server().FindObjectInfo(id), nullptr);
  log_.Clear();
  NetworkMessageRef update = ObjectMessage(43, id, 10);
  Server().OnMessage(kRemote, *update, 43);
  EXPECT_TRUE(ReportHas("\t - object was deleted, owner 2, time 62.500"));
  // From its last owner: nothing.
  log_.Clear();
  NetworkMessageRef own = ObjectMessage(43, id, 11);
  Server().OnMessage(kLocalPlayerId, *own, 43);
  EXPECT_FALSE(ReportHas("object was deleted"));
  // The same id can be registered again.
  NetworkMessageRef creation = ObjectMessage(42, id);
  Server().OnMessage(kLocalPlayerId, *creation, 42);
  // The memory of the deletion explains late updates but does not reserve the id. A new creation
  // from player 2 under the same id is accepted.
  EXPECT_NE(Server().FindObjectInfo(id), nullptr);
}

TEST_F(ServerObjectsTest, DeletionsNeedTheirEntitlement) {
  Ref<ReplicatedTestObject> object = CreateLocal();
  const NetworkId id = object->GetNetworkId();

  DeleteObjectMessage remoteDelete;
  remoteDelete.creator = id.creator;
  remoteDelete.id = id.id;
  NetworkMessageRef deleteMessage = BodyMessage(remoteDelete);
  Server().OnMessage(kRemote, *deleteMessage, 40);
  EXPECT_TRUE(ReportHas("Object " + id.ToString() + " delete requested from client 13"));
  EXPECT_NE(Server().FindObjectInfo(id), nullptr);

  NetworkMessageRef force = CreateNetworkMessage(90);
  ASSERT_TRUE(force);
  ForceDeleteObjectMessage forceBody;
  forceBody.object.Set(object.Get());
  // The force deletion is built from the object itself, whereas the ordinary deletion above
  // carries the creator and the number as plain fields.
  force = BodyMessage(forceBody);
  Server().OnMessage(kRemote, *force, 90);
  EXPECT_NE(Server().FindObjectInfo(id), nullptr);
  EXPECT_EQ(Dropped(kRemote, object_drop::kForceDeleteRefused), 1u);

  // The server's client deletes it: every player hears of it.
  const size_t queuedBefore = QueuedFor(kRemote);
  Client().Objects().DeleteObject(id, true);
  EXPECT_EQ(Server().FindObjectInfo(id), nullptr);
  // Exactly one message more is queued for the remote player. The two refused attempts came before
  // the count was taken and do not enter it.
  EXPECT_EQ(QueuedFor(kRemote), queuedBefore + 1);
  ASSERT_TRUE(Objects().Deleted().Find(id).has_value());

  // Only the last owner ends the memory of the deletion.
  DeletedObjectMessage confirmation;
  confirmation.creator = id.creator;
  confirmation.id = id.id;
  NetworkMessageRef foreignConfirmation = BodyMessage(confirmation);
  Server().OnMessage(kRemote, *foreignConfirmation, 41);
  EXPECT_TRUE(Objects().Deleted().Find(id).has_value());
  EXPECT_EQ(Dropped(kRemote, object_drop::kDeletedRefused), 1u);
  NetworkMessageRef ownConfirmation = BodyMessage(confirmation);
  Server().OnMessage(kLocalPlayerId, *ownConfirmation, 41);
  EXPECT_FALSE(Objects().Deleted().Find(id).has_value());
}

TEST_F(ServerObjectsTest, ASpawnPositionIsKeptOnlyForAKnownPlayer) {
  EXPECT_TRUE(Server().StorePlayerSpawnPosition(kRemote, {1.0f, 2.0f, 3.0f}));
  // True is returned for the unknown player 99 as well, so the result does not tell whether a
  // position was kept. No player entry is made on the side, as the last check shows.
  EXPECT_TRUE(Server().StorePlayerSpawnPosition(99, {4.0f, 5.0f, 6.0f}));
  EXPECT_FLOAT_EQ(Server().FindPlayerInfo(kRemote)->spawnPosition.z, 3.0f);
  EXPECT_EQ(Server().FindPlayerInfo(99), nullptr);
}

TEST_F(ServerObjectsTest, TheServersClientInfoUpdateIsUnexpected) {
  NetworkMessageRef info = CreateNetworkMessage(133);
  ASSERT_TRUE(info);
  Server().OnMessage(kRemote, *info, 133);
  EXPECT_TRUE(log_.Contains(Slot::ErrF, "Unexpected on server"));
}

TEST_F(ServerObjectsTest, ACreationOfAKindWithoutFactoryIsDroppedWithOneLinePerType) {
  // The two creations differ in id but share type 44. Both are dropped, yet one report line is
  // expected, so a stream of such messages does not fill the log.
  for (int64_t id = 1; id <= 2; ++id) {
    NetworkMessageRef vehicle = ObjectMessage(44, NetworkId(kRemoteNumber, id));
    EXPECT_FALSE(Client().Objects().CreateObject(*vehicle, 44));
  }
  size_t lines = 0;
  for (const std::string& line : log_.Texts(Slot::LstF)) {
    if (line.find("creation of CreateVehicle dropped") != std::string::npos) ++lines;
  }
  EXPECT_EQ(lines, 1u);
  EXPECT_EQ(Client().Objects().Find(NetworkId(kRemoteNumber, 1)), nullptr);
}

TEST(ClientCameraPositionObject, ErrorGrowsWithTheJumpUpToOneKilometre) {
  RegisterFormats();
  class FixedCamera final : public ICameraSource {
   public:
    bool CameraPosition(Vector3& out) const override {
      out = position;
      return true;
    }
    Vector3 position{0.0f, 0.0f, 0.0f};
  } camera;
  ClientCameraPositionObject object(&camera, nullptr);
  NetworkMessageRef sent = CreateNetworkMessage(138);
  ASSERT_TRUE(SetMessageVectorItem(*sent, 138, "position", Vector3{0.0f, 0.0f, 0.0f}));
  camera.position = {3.0f, 0.0f, 4.0f};
  // The error is the squared distance between the camera and the position last sent: 3 * 3 + 4 * 4
  // = 25. No square root is taken.
  EXPECT_FLOAT_EQ(object.CalculateKindError(*sent, NMCUpdateGeneric), 25.0f);
  camera.position = {1000.0f, 0.0f, 0.0f};
  EXPECT_FLOAT_EQ(object.CalculateKindError(*sent, NMCUpdateGeneric), 1000000.0f);
  camera.position = {5000.0f, 0.0f, 0.0f};
  // The square of 5000 would be 25000000, but the error stops at 1000 * 1000 = 1000000.
  EXPECT_FLOAT_EQ(object.CalculateKindError(*sent, NMCUpdateGeneric), 1000000.0f);
  // The camera's place travels in its general update, so the position class has nothing to report
  // and gives 0 even after a long jump.
  EXPECT_FLOAT_EQ(object.CalculateKindError(*sent, NMCUpdatePosition), 0.0f);
}

TEST(ClientCameraPositionObject, OnlyAKnownPositionMovesTheVoice) {
  RegisterFormats();
  class RecordingVoice final : public IVoicePositions {
   public:
    void SetVoicePosition(int32_t player, const Vector3& position, const Vector3&) override {
      calls.emplace_back(player, position);
    }
    std::vector<std::pair<int32_t, Vector3>> calls;
  } voice;
  // A client whose camera is on its own body sends the marker.
  ClientCameraPositionObject sender(nullptr, nullptr);
  // Without a camera source the refresh stores the marker instead of leaving the old position in
  // place.
  sender.RefreshPosition();
  EXPECT_TRUE(IsNoCameraPosition(sender.position));
  ClientCameraPositionObject receiver(nullptr, &voice);
  receiver.dpnid = 21;
  for (const Vector3 position : {kNoCameraPosition, Vector3{1.0f, 2.0f, 3.0f}}) {
    NetworkMessageRef update = CreateNetworkMessage(138);
    ASSERT_TRUE(SetMessageVectorItem(*update, 138, "position", position));
    NetworkMessageContext context(update.Get(), nullptr, NMCUpdateGeneric,
                                  NetworkTransferDirection::RecordToObject);
    // The marker is a valid value and the transfer succeeds for both updates. What differs is that
    // the marker makes no call to the voice, hence the single call expected below.
    EXPECT_EQ(receiver.TransferMsg(context), kNetworkTransferOk);
  }
  ASSERT_EQ(voice.calls.size(), 1u);
  EXPECT_EQ(voice.calls[0].first, 21);
  EXPECT_FLOAT_EQ(voice.calls[0].second.z, 3.0f);
}

TEST(DeletedObjectMap, EntriesAgeOutAfterTenMinutesAndTheOldestGoFirst) {
  // With room for three entries, the fourth insertion pushes out the oldest, 2:1. Each insertion
  // gives the id, the time of the deletion and the last owner.
  DeletedObjectMap deleted(3);
  deleted.Insert(NetworkId(2, 1), 1000, 2);
  deleted.Insert(NetworkId(2, 2), 2000, 5);
  deleted.Insert(NetworkId(2, 3), 3000, 2);
  deleted.Insert(NetworkId(2, 4), 4000, 2);
  EXPECT_EQ(deleted.Size(), 3u);
  EXPECT_FALSE(deleted.Find(NetworkId(2, 1)).has_value());
  EXPECT_EQ(deleted.Find(NetworkId(2, 2))->owner, 5);
  // Re-deleting an id keeps only its newer stamp alive.
  deleted.Insert(NetworkId(2, 2), 5000, 6);
  EXPECT_EQ(deleted.Find(NetworkId(2, 2))->timeMs, 5000);
  // The entry 2:3, stamped 3000, is now exactly one lifetime old, and that is enough to remove it.
  // The entry 2:2 now counts from 5000 and is 2000 ms short of its end; its first stamp of 2000
  // must not take it away.
  deleted.Age(3000 + DeletedObjectMap::kLifetimeMs);
  EXPECT_FALSE(deleted.Find(NetworkId(2, 3)).has_value());
  EXPECT_TRUE(deleted.Find(NetworkId(2, 2)).has_value());
  // Across the wrap of the 32-bit game time.
  DeletedObjectMap wrapping;
  wrapping.Insert(NetworkId(2, 9), INT32_MAX - 10, 2);
  // Ten steps to INT32_MAX, one across the wrap and ten more make an age of 21 ms, so the entry
  // stays. The second call makes the age the lifetime plus 11 ms, and the entry goes.
  wrapping.Age(INT32_MIN + 10);
  EXPECT_TRUE(wrapping.Find(NetworkId(2, 9)).has_value());
  wrapping.Age(INT32_MIN + DeletedObjectMap::kLifetimeMs);
  EXPECT_FALSE(wrapping.Find(NetworkId(2, 9)).has_value());
}

}  // namespace server_objects_test
