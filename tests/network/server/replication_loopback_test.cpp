// World replication to a headless test client over the loopback
// interface: the client walks the login queue to PLAYING, the server's own
// client makes objects around it, and the client receives the creations
// inside their radius, the updates as differences that it completes to the
// server's record, and the deletion once it is far away.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "network/formats/network_message_registry.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/messages/object_message_items.h"
#include "network/server/network_server.h"
#include "network/server/server_replication.h"
#include "network/server/storage_backend.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tests/network/server/support/replicated_test_object.h"
#include "tools/headless_client/headless_client.h"

namespace replication_loopback_test {

using vorn::test::ReplicatedTestObject;

constexpr int32_t kPositionType = 46;

// The characters load as no object: these tests place their own.
vorn::test::LoopbackStorage CharacterlessStorage() {
  vorn::test::LoopbackStorage storage;
  storage.nextCharacter = NetworkId{};
  return storage;
}

class ReplicationLoopbackTest : public ::testing::Test {
 protected:
  ReplicationLoopbackTest() {
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
  }

  NetworkServer& Server() { return loop_.Server(); }

  // A client walked to PLAYING and let into the game.
  HeadlessClient* Play(const std::string& name, const std::string& uid) {
    HeadlessClient& client = loop_.Connect(name, uid);
    const int32_t id = client.Client()->OwnPlayerId();
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* record = Server().FindPlayerInfo(id);
      return record != nullptr && record->inGame && client.Client()->IsInGame();
    });
    return playing ? &client : nullptr;
  }

  Ref<ReplicatedTestObject> Create(Vector3 at, float radius) {
    Ref<ReplicatedTestObject> object(new ReplicatedTestObject(ReplicationKind::Entity, at));
    object->radius = radius;
    EXPECT_TRUE(loop_.LocalClient().Objects().CreateLocalObject(object.Get(), true));
    return object;
  }

  void Update(ReplicatedTestObject& object, Vector3 position, Vector3 speed) {
    object.MoveTo(position);
    const NetworkMessageRef message =
        vorn::test::PositionUpdateOf(object.GetNetworkId(), position, speed, ++updateTime_);
    Server().UpdateLocalObject(*message, kPositionType);
  }

  // Whether the client's last position message of the object completes to
  // the server's current one.
  bool ClientHoldsServersRecord(HeadlessClient& client, const ReplicatedTestObject& object) {
    const RemoteObjects::Entry* entry = client.RemoteObject(object.GetNetworkId());
    const NetworkObjectInfo* record = Server().FindObjectInfo(object.GetNetworkId());
    if (entry == nullptr || record == nullptr) return false;
    const NetworkMessage* held = RemoteObjects::LastMessage(*entry, NMCUpdatePosition);
    const NetworkMessageRef& current = record->updates[NMCUpdatePosition].message;
    if (held == nullptr || current.IsNull()) return false;
    NetworkMessageRef check = held->Clone();
    NetworkDiffMask mask;
    check->CalculateDiff(*current, mask);
    return mask.Bits() == 0;
  }

  vorn::test::LoopbackStorage storage_ = CharacterlessStorage();
  vorn::test::LoopbackServerOptions Options() { return vorn::test::PersistentMissionOptions(storage_); }

  vorn::test::LoopbackServer loop_{Options()};
  bool created_ = false;
  int32_t updateTime_ = 0;
};

TEST_F(ReplicationLoopbackTest, APlayingClientGetsItsBubbleAsCreationsDifferencesAndADeletion) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play("Watcher", "76561190000000001");
  ASSERT_NE(client, nullptr) << "never in the game";
  NetworkPlayerInfo& player = *Server().FindPlayerInfo(client->Client()->OwnPlayerId());
  const Vector3 centre = player.cameraPosition;

  const Ref<ReplicatedTestObject> inside = Create({centre.x + 99.0f, centre.y, centre.z}, 100.0f);
  const Ref<ReplicatedTestObject> atRadius =
      Create({centre.x, centre.y, centre.z + 100.0f}, 100.0f);
  ASSERT_TRUE(loop_.PumpUntil([&] { return client->RemoteObject(inside->GetNetworkId()); }));
  loop_.RunFrames(3);
  EXPECT_EQ(client->RemoteObject(atRadius->GetNetworkId()), nullptr);

  // Updates arrive whole first, then as differences the client completes.
  Update(*inside, inside->ReplicationPosition(), {1.0f, 0.0f, 0.0f});
  ASSERT_TRUE(loop_.PumpUntil([&] { return ClientHoldsServersRecord(*client, *inside); }));
  Vector3 moved = inside->ReplicationPosition();
  moved.y += 2.0f;
  Update(*inside, moved, {1.0f, 0.0f, 0.0f});
  ASSERT_NE(loop_.PumpUntilNext(*client, kPositionType), nullptr);
  ASSERT_TRUE(loop_.PumpUntil([&] { return ClientHoldsServersRecord(*client, *inside); }));
  const RemoteObjects::Entry* entry = client->RemoteObject(inside->GetNetworkId());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(MessageVectorItem(*RemoteObjects::LastMessage(*entry, NMCUpdatePosition), kPositionType,
                              "position")
                ->y,
            moved.y);

  // Far beyond 1.1 radii the tracked object is deleted on the client.
  player.cameraPosition = {centre.x - 5000.0f, centre.y, centre.z};
  ASSERT_TRUE(loop_.PumpUntil([&] { return !client->RemoteObject(inside->GetNetworkId()); }));
  EXPECT_EQ(client->Client()->UpdatesWithoutBase(), 0u);
}

}  // namespace replication_loopback_test
