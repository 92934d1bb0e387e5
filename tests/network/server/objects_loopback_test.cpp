// Object ownership on a real server over the loopback interface, with
// headless test clients that walk the login queue into the game: the camera
// object each client announces, the creations a client may not make,
// updates from a player that does not own the object or that come late, and
// deletions a client is not entitled to.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/formats/network_message_registry.h"
#include "network/manager/client_camera_objects.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_component.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/client_camera_objects.h"
#include "network/messages/network_bodies.h"
#include "network/messages/object_message_items.h"
#include "network/server/network_server.h"
#include "network/server/server_objects.h"
#include "network/server/storage_backend.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tests/network/server/support/replicated_test_object.h"
#include "tools/headless_client/headless_client.h"

namespace objects_loopback_test {

using vorn::test::ReplicatedTestObject;

constexpr int32_t kCameraUpdate = ClientCameraPositionObject::kUpdateType;
constexpr int32_t kCameraCreation = ClientCameraPositionObject::kCreateType;

// Each loaded character gets an id of its own, from 3:101 on.
vorn::test::LoopbackStorage CountingStorage() {
  vorn::test::LoopbackStorage storage;
  storage.nextCharacter = NetworkId{3, 101};
  storage.countCharacters = true;
  return storage;
}

class ObjectsCamera final : public ICameraSource {
 public:
  bool CameraPosition(Vector3& out) const override {
    out = position;
    return true;
  }
  Vector3 position{5.0f, 6.0f, 7.0f};
};

class ObjectsScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

class ObjectsLoopbackTest : public ::testing::Test {
 protected:
  ObjectsLoopbackTest() {
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
  }

  vorn::test::LoopbackServerOptions Options() { return vorn::test::PersistentMissionOptions(storage_, &scripts_); }

  NetworkServer& Server() { return loop_.Server(); }
  ServerObjects& Objects() { return *Server().Objects(); }

  // A client in the game, its camera object known to the server.
  HeadlessClient* Play(const std::string& name, const std::string& uid) {
    HeadlessClient& client = loop_.Connect(name, uid);
    const int32_t player = vorn::test::LoopbackServer::Id(client);
    const bool known = loop_.PumpUntil([&] {
      const NetworkObjectInfo* record = Server().FindObjectInfo(CameraId(client));
      return client.Client()->ClientState() == client_state::kPlaying && record != nullptr;
    });
    EXPECT_TRUE(known) << name << " (player " << player << ") has no camera on the server";
    return known ? &client : nullptr;
  }
  static NetworkId CameraId(const HeadlessClient& client) {
    return client.Client()->CameraObjects().Camera().GetNetworkId();
  }
  static int32_t Player(const HeadlessClient& client) {
    return vorn::test::LoopbackServer::Id(client);
  }

  // A raw object message of the client, as a forged client would send it.
  static void SendObjectMessage(HeadlessClient& client, int32_t type, const NetworkId& id,
                                const std::function<void(NetworkMessage&)>& fill = {}) {
    NetworkMessageRef record = CreateNetworkMessage(type);
    ASSERT_TRUE(record);
    auto& object = dynamic_cast<NetworkMessageNetworkObject&>(*record);
    object.objectCreator = id.creator;
    object.objectId = id.id;
    if (fill) fill(*record);
    ASSERT_GE(client.Client()->SendMessage(kServerPlayerId, *record, type,
                                           network_send_flag::kGuaranteed),
              0);
  }
  // Waits until the server has counted one more drop of the reason.
  bool PumpUntilDropped(int32_t player, const char* reason, uint64_t before) {
    return loop_.PumpUntil([&] { return loop_.Dropped(player, reason) > before; });
  }

  vorn::test::LoopbackStorage storage_ = CountingStorage();
  ObjectsScripts scripts_;
  vorn::test::LoopbackServer loop_{Options()};
  bool created_ = false;
};

// How many messages of the type the server's own client sent guaranteed.
int32_t SentGuaranteed(const NetworkClient& client, int32_t type) {
  for (const TypeTrafficCounters& row : client.TypeTraffic()) {
    if (row.type == type) return row.sentGuaranteed;
  }
  return 0;
}

TEST_F(ObjectsLoopbackTest, TheServersOwnClientReportedTheLoadedGameItself) {
  ASSERT_TRUE(created_);
  const NetworkClient& local = loop_.LocalClient();
  // Its object count, then GAME LOADED, through the server's dispatcher.
  EXPECT_EQ(SentGuaranteed(local, MissionStatsMessage::kType), 1);
  EXPECT_GE(SentGuaranteed(local, ClientStateMessage::kType), 1);
  EXPECT_EQ(Server().FindPlayerInfo(kLocalPlayerId)->clientState, client_state::kPlaying);
  EXPECT_EQ(local.ClientState(), client_state::kPlaying);
}

TEST_F(ObjectsLoopbackTest, PlayerTwosObjectIsFiledAndItsMarksBecomeUpdatesAtTheFramesEnd) {
  ASSERT_TRUE(created_);
  NetworkClient& local = loop_.LocalClient();
  ASSERT_EQ(local.ClientState(), client_state::kPlaying);
  // Far past anything the process's own clock has stamped.
  uint64_t tick = uint64_t{1} << 40;
  local.Objects().SetClock([&tick] { return tick; });
  Ref<ReplicatedTestObject> object(
      new ReplicatedTestObject(ReplicationKind::Entity, {10.0f, 0.0f, 20.0f}));
  ASSERT_TRUE(local.Objects().CreateLocalObject(object.Get(), true));
  const NetworkId id = object->GetNetworkId();
  EXPECT_EQ(id.creator, local.CreatorId());
  const NetworkObjectInfo* const record = Server().FindObjectInfo(id);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->owner, kLocalPlayerId);

  // Whole frames as the process runs them: the client's end of frame
  // hands its marks to the server before the server's own.
  const auto frame = [&] {
    loop_.Manager().OnSimulate();
    loop_.Manager().OnSimulateDone(0.05f);
  };
  frame();
  const uint64_t generic = record->updateVersions[NMCUpdateGeneric];
  const uint64_t position = record->updateVersions[NMCUpdatePosition];
  tick += 30;
  loop_.Manager().MarkObjectDirty(*object, NMCUpdateGeneric);
  object->MoveTo({40.0f, 0.0f, 50.0f});
  loop_.Manager().MarkObjectDirty(*object, NMCUpdatePosition);
  frame();
  EXPECT_GT(record->updateVersions[NMCUpdateGeneric], generic);
  EXPECT_EQ(record->updates[NMCUpdateGeneric].from, kLocalPlayerId);
  EXPECT_EQ(record->updateVersions[NMCUpdatePosition], position) << "inside the 100 ms";
  tick += 70;
  frame();
  EXPECT_GT(record->updateVersions[NMCUpdatePosition], position);
  EXPECT_FLOAT_EQ(record->position.x, 40.0f);
  EXPECT_FLOAT_EQ(record->position.z, 50.0f);
  local.Objects().SetClock(nullptr);
}

TEST_F(ObjectsLoopbackTest, AClientsCameraIsAcceptedForwardedToPlayerTwoAndUpdated) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play("Watcher", "76561190000000001");
  ASSERT_NE(client, nullptr);
  const NetworkId camera = CameraId(*client);
  const NetworkObjectInfo* const record = Server().FindObjectInfo(camera);
  EXPECT_EQ(record->owner, Player(*client));
  EXPECT_EQ(record->creationType, kCameraCreation);
  EXPECT_EQ(camera.creator, Server().FindIdentity(Player(*client))->playerid);

  // The server's own client keeps a copy, not local, of the player's id.
  const auto& copies = loop_.LocalClient().Objects().CameraObjects();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->GetNetworkId(), camera);
  EXPECT_EQ(copies[0]->dpnid, Player(*client));
  EXPECT_FALSE(copies[0]->IsLocal());

  // A camera that moves away from the body sends its position, which
  // becomes the object's current update; nothing is dropped.
  ObjectsCamera moved;
  client->Client()->CameraObjects().SetCameraSource(&moved);
  const bool arrived = loop_.PumpUntil([&] {
    const NetworkMessage* current = record->updates[NMCUpdateGeneric].message.Get();
    return current != nullptr &&
           MessageVectorItem(*current, kCameraUpdate, "position") == moved.position;
  });
  client->Client()->CameraObjects().SetCameraSource(nullptr);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(loop_.Dropped(Player(*client), object_drop::kUnknownObject), 0u);
  EXPECT_EQ(loop_.Dropped(Player(*client), object_drop::kNonOwnerUpdate), 0u);
}

TEST_F(ObjectsLoopbackTest, CreationsAClientMayNotMakeAreRefusedWithTheLine) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play("Forger", "76561190000000002");
  ASSERT_NE(client, nullptr);
  const NetworkId camera = CameraId(*client);
  const int32_t player = Player(*client);
  struct Case {
    const char* what;
    int32_t type;
    NetworkId id;
  } cases[] = {
      {"a second camera", kCameraCreation, NetworkId(camera.creator, camera.id + 100)},
      {"a foreign creator id", kCameraCreation, NetworkId(camera.creator + 1, 5)},
      {"an existing id", kCameraCreation, camera},
  };
  for (const Case& c : cases) {
    const uint64_t before = loop_.Dropped(player, object_drop::kCreateRefused);
    SendObjectMessage(*client, c.type, c.id, [&](NetworkMessage& record) {
      if (c.type == kCameraCreation) SetMessageIntegerItem(record, c.type, "dpnid", player);
    });
    ASSERT_TRUE(PumpUntilDropped(player, object_drop::kCreateRefused, before)) << c.what;
    EXPECT_TRUE(loop_.ReportHas("Object " + c.id.ToString() + " create requested from client " +
                                std::to_string(player)))
        << c.what;
  }
  // The camera it has is still its own and the only one.
  EXPECT_EQ(Server().FindObjectInfo(camera)->owner, player);
  EXPECT_EQ(Server().FindObjectInfo(cases[0].id), nullptr);
  EXPECT_EQ(Server().FindObjectInfo(cases[1].id), nullptr);
}

TEST_F(ObjectsLoopbackTest, UpdatesFromANonOwnerOrOlderThanTheLastAreDropped) {
  ASSERT_TRUE(created_);
  HeadlessClient* const owner = Play("Owner", "76561190000000003");
  HeadlessClient* const other = Play("Other", "76561190000000004");
  ASSERT_NE(owner, nullptr);
  ASSERT_NE(other, nullptr);
  const NetworkId camera = CameraId(*owner);
  const NetworkObjectInfo* const record = Server().FindObjectInfo(camera);
  const auto position = [](Vector3 at) {
    return [at](NetworkMessage& message) {
      SetMessageVectorItem(message, kCameraUpdate, "position", at);
    };
  };
  const auto current = [&] {
    const NetworkMessage* message = record->updates[NMCUpdateGeneric].message.Get();
    return message != nullptr ? MessageVectorItem(*message, kCameraUpdate, "position")
                              : std::optional<Vector3>();
  };

  const uint64_t nonOwner = loop_.Dropped(Player(*other), object_drop::kNonOwnerUpdate);
  SendObjectMessage(*other, kCameraUpdate, camera, position(Vector3(1.0f, 1.0f, 1.0f)));
  ASSERT_TRUE(PumpUntilDropped(Player(*other), object_drop::kNonOwnerUpdate, nonOwner));
  EXPECT_TRUE(
      loop_.ReportHas("Server: Update of object " + camera.ToString() + " arrived from nonowner"));
  EXPECT_NE(current(), Vector3(1.0f, 1.0f, 1.0f));

  // Two updates of the owner, the second stamped earlier than the first:
  // the later one stays.
  const int32_t now = record->updates[NMCUpdateGeneric].message->time;
  SendObjectMessage(*owner, kCameraUpdate, camera, [&](NetworkMessage& message) {
    position(Vector3(2.0f, 0.0f, 0.0f))(message);
    message.time = now + 1000;
  });
  SendObjectMessage(*owner, kCameraUpdate, camera, [&](NetworkMessage& message) {
    position(Vector3(3.0f, 0.0f, 0.0f))(message);
    message.time = now + 500;
  });
  // A refused creation behind them marks that both were read.
  SendObjectMessage(*owner, 44, NetworkId(camera.creator, 999));
  ASSERT_TRUE(PumpUntilDropped(Player(*owner), object_drop::kCreateRefused, 0));
  EXPECT_EQ(current(), Vector3(2.0f, 0.0f, 0.0f));
}

TEST_F(ObjectsLoopbackTest, DeletionsAClientIsNotEntitledToChangeNothing) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play("Vandal", "76561190000000005");
  ASSERT_NE(client, nullptr);
  const int32_t player = Player(*client);
  const NetworkId camera = CameraId(*client);

  // An object of player 2, deleted by it: the server remembers the deletion.
  Ref<ReplicatedTestObject> object(new ReplicatedTestObject(ReplicationKind::Entity));
  ASSERT_TRUE(loop_.LocalClient().Objects().CreateLocalObject(object.Get(), true));
  const NetworkId gone = object->GetNetworkId();
  ASSERT_NE(Server().FindObjectInfo(gone), nullptr);
  loop_.LocalClient().Objects().DeleteObject(gone, true);
  ASSERT_TRUE(Objects().Deleted().Find(gone).has_value());

  // A late update of it from a player that was not its owner.
  SendObjectMessage(*client, 43, gone);
  ASSERT_TRUE(PumpUntilDropped(player, object_drop::kUnknownObject, 0));
  EXPECT_TRUE(loop_.ReportHas("\t - object was deleted, owner 2, time "));

  // Confirming the deletion is for its last owner only.
  DeletedObjectMessage confirmation;
  confirmation.creator = gone.creator;
  confirmation.id = gone.id;
  client->Send(confirmation, network_send_flag::kGuaranteed);
  ASSERT_TRUE(PumpUntilDropped(player, object_drop::kDeletedRefused, 0));
  EXPECT_TRUE(Objects().Deleted().Find(gone).has_value());

  // Forcing a deletion is for player 2 and the administrator.
  ForceDeleteObjectMessage force;
  force.object.Set(&client->Client()->CameraObjects().Camera());
  client->Send(force, network_send_flag::kGuaranteed);
  ASSERT_TRUE(PumpUntilDropped(player, object_drop::kForceDeleteRefused, 0));
  EXPECT_NE(Server().FindObjectInfo(camera), nullptr);
  EXPECT_EQ(loop_.LocalClient().Objects().CameraObjects().size(), 1u);
}

}  // namespace objects_loopback_test
