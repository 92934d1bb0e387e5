// A map object's damage over the loopback interface, with the server and a
// headless test client in this process: a hit on the server waits for the
// next postponed-event pass; the playing client receives the object's
// creation, binds it to its own map object of that id through the objects'
// remote factory, and takes the damage update into it.
//
// The process plays both sides. While the client's frame runs it answers
// as a client (not serving, its own copy of the map object found by the id);
// otherwise as the server. Both sides share the process's network manager,
// so the copy's own damage marks reach the server's client as well, which
// sends the same values back; a game client's manager has no such object.

#include <gtest/gtest.h>

#include <functional>

#include "core/object_id.h"
#include "models/lod_shape.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_object.h"
#include "network/messages/object_message_items.h"
#include "network/server/network_server.h"
#include "objects/manager_object_network.h"
#include "objects/object.h"
#include "objects/object_messages.h"
#include "objects/object_network.h"
#include "objects/object_remote_factory.h"
#include "objects/object_variants.h"
#include "objects/object_world.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tests/objects/inert_object_landscape.h"
#include "tools/headless_client/headless_client.h"

namespace map_object_loopback_test {

using vorn::test::LoopbackServer;

constexpr int32_t kCreateObject = 42;
constexpr int32_t kUpdateDamageObject = 84;

// The server's replication answers, except while the client's frame runs.
class TwoSidedNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return !clientSide && served_.IsServer(); }
  void CreateLocalObject(NetworkObject& object) override {
    ++registrations;
    served_.CreateLocalObject(object);
  }
  bool clientSide = false;
  int registrations = 0;

 private:
  ManagerObjectNetwork served_;
};

// A World whose postponed events wait for the pass the test runs.
class QueueWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { events.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  void RunPass() {
    std::vector<Ref<PostponedObjectEvent>> running;
    running.swap(events);
    for (const Ref<PostponedObjectEvent>& event : running) event->Process();
  }
  std::vector<Ref<PostponedObjectEvent>> events;
};

// Each side's landscape holds its own copy of the map object.
class TwoSidedLandscape final : public vorn::test::InertObjectLandscape {
 public:
  TwoSidedLandscape(const TwoSidedNetwork& network, int64_t id, Object& server, Object& client)
      : network_(network), id_(id), server_(server), client_(client) {}
  Object* GetObject(int64_t id) override {
    if (id != id_) return nullptr;
    return network_.clientSide ? &client_ : &server_;
  }

 private:
  const TwoSidedNetwork& network_;
  const int64_t id_;
  Object& server_;
  Object& client_;
};

// A tree's model: a named model of 1,000 kg with a 1 m sphere.
Ref<LODShape> TreeModel() {
  Ref<LODShape> model(new LODShape);
  model->name = "tree.p3d";
  model->mass = 1000.0f;
  model->boundingSphere = 1.0f;
  model->geometrySphere = 1.0f;
  return model;
}

Ref<Object> MapObject(LODShape& model, int64_t id, const Vector3& at) {
  Ref<Object> object(new ObjectPlain(&model, CreationRecord{-1, id}));
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(at);
  object->SetTransform(transform);
  return object;
}

class MapObjectLoopbackTest;
MapObjectLoopbackTest* gTest = nullptr;

class MapObjectLoopbackTest : public ::testing::Test {
 protected:
  MapObjectLoopbackTest() {
    gTest = this;
    InstallObjectNetwork(&network_);
    InstallObjectWorld(&world_);
    InstallStaticMapObjectFinder(&FindOnTheRightSide);
    InstallObjectLandscape(&landscape_);
    // The object messages' own records, over the loopback's plain ones.
    RegisterObjectMessageFormats();
  }
  ~MapObjectLoopbackTest() override {
    InstallObjectLandscape(nullptr);
    InstallStaticMapObjectFinder(nullptr);
    InstallObjectWorld(nullptr);
    InstallObjectNetwork(nullptr);
    gTest = nullptr;
  }

  static NetworkObject* FindOnTheRightSide(int64_t id) {
    return gTest != nullptr ? gTest->landscape_.GetObject(id) : nullptr;
  }

  static vorn::test::LoopbackServerOptions Options(vorn::test::LoopbackStorage& storage) {
    vorn::test::LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage);
    options.computerName = "map-object-loopback";
    options.processManager = true;
    return options;
  }

  // The network's frames as the World runs them (the server's own client's
  // end-of-frame updates, then the server's), each followed by the test
  // client's frame in the client's role, until `done` holds; false after
  // the delivery time-out.
  bool PumpUntil(HeadlessClient& client, const std::function<bool()>& done) {
    const uint64_t start = platform::TickCount64();
    while (!done()) {
      if (platform::TickCount64() - start > LoopbackServer::kDeliveryTimeoutMs) return done();
      Frame(client);
      platform::SleepMs(1);
    }
    return true;
  }
  void Frame(HeadlessClient& client) {
    loop_.Manager().OnSimulate();
    loop_.Manager().OnSimulateDone(loop_.Options().frameSeconds);
    network_.clientSide = true;
    client.PumpFrame();
    network_.clientSide = false;
  }

  static int IndexOf(const HeadlessClient& client, int32_t type, const NetworkId& id) {
    const std::vector<RecordedMessage>& all = client.Received();
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].type == type && ObjectMessageId(*all[i].record) == id) return static_cast<int>(i);
    }
    return -1;
  }

  TwoSidedNetwork network_;
  QueueWorld world_;
  const int64_t mapId_ = static_cast<int64_t>(ObjectId::MapObject(3, 4, 7).Value());
  const Ref<LODShape> model_ = TreeModel();
  const Ref<Object> serverObject_ = MapObject(*model_, mapId_, {100.0f, 0.0f, 100.0f});
  const Ref<Object> clientCopy_ = MapObject(*model_, mapId_, {100.0f, 0.0f, 100.0f});
  TwoSidedLandscape landscape_{network_, mapId_, *serverObject_, *clientCopy_};
  ObjectRemoteFactory remoteFactory_;
  vorn::test::LoopbackStorage storage_;
  LoopbackServer loop_{Options(storage_)};
};

TEST_F(MapObjectLoopbackTest, AServerHitReachesThePlayingClientsOwnMapObject) {
  ASSERT_TRUE(loop_.Create());
  ASSERT_TRUE(loop_.PumpUntil([&] { return loop_.LocalClient().IsInGame(); }));
  HeadlessClient& client = loop_.Connect("Ann", "76561190000000138");
  const int32_t player = LoopbackServer::Id(client);
  ASSERT_TRUE(loop_.PumpUntil([&] {
    const NetworkPlayerInfo* record = loop_.Server().FindPlayerInfo(player);
    return client.Client()->ClientState() == client_state::kPlaying && record != nullptr &&
           record->clientState == client_state::kPlaying && record->inGame;
  }));
  // The client's map objects are its landscape's, as a game client's are.
  client.Client()->SetObjectFactory(&remoteFactory_);
  loop_.Server().FindPlayerInfo(player)->cameraPosition = {120.0f, 0.0f, 100.0f};
  const NetworkId id = serverObject_->GetNetworkId();
  ASSERT_EQ(id, NetworkId(1, mapId_));

  serverObject_->Hit(nullptr, 10000.0f, {0.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(serverObject_->GetDamage(), 0.0f) << "nothing before the postponed pass";
  ASSERT_EQ(world_.events.size(), 1u);
  EXPECT_EQ(network_.registrations, 1);

  // The registration reaches the server, which creates the object on the
  // client: the client binds the creation to its own copy.
  ASSERT_TRUE(PumpUntil(client, [&] { return client.RemoteObject(id) != nullptr; }));
  EXPECT_EQ(client.RemoteObject(id)->object.Get(), static_cast<NetworkObject*>(clientCopy_.Get()));
  ASSERT_NE(loop_.Server().FindObjectInfo(id), nullptr);
  EXPECT_FLOAT_EQ(clientCopy_->GetDamage(), 0.0f);

  world_.RunPass();
  const float damage = serverObject_->GetDamage();
  ASSERT_GT(damage, 0.0f);
  ASSERT_LT(damage, 1.0f);
  ASSERT_TRUE(PumpUntil(client, [&] { return clientCopy_->GetDamage() == damage; }))
      << "the client's copy holds " << clientCopy_->GetDamage();
  const int created = IndexOf(client, kCreateObject, id);
  const int damaged = IndexOf(client, kUpdateDamageObject, id);
  ASSERT_GE(created, 0);
  EXPECT_GT(damaged, created);
  EXPECT_FALSE(clientCopy_->IsDestroyed());
  // The copy has its id from its map: the client never gives it one.
  EXPECT_FALSE(loop_.Log().Contains(vorn::test::Slot::ErrF, "Cannot set network id"));
}

}  // namespace map_object_loopback_test
