// Network ids in script values against a real server on loopback: the
// process itself finds any object the server's registry holds; an id a
// remote client sent names only an object in that client's bubble, never
// one far from it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/world_object_links.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"

namespace vorn::test {
namespace world_object_links_loopback_test {
namespace {

// Runs a loopback server and a headless client in one process and looks up network ids through the
// script object links, first as the process itself and then as a remote sender. An entity is
// placed before it is announced, so its position is known when the manager registers it. The pump
// then has to run until the client holds its copy, because the sender's lookups depend on what
// reached that client. The archive carries the sender, and leaving it null selects the process's
// own view.
class PlacedEntity final : public Entity {
 public:
  PlacedEntity(EntityType* type, NetworkManager& manager) : Entity(nullptr, type, CreationRecord{}), manager_(manager) {}
  void MarkNetworkDirty(int32_t updateClass) override { manager_.MarkObjectDirty(*this, updateClass); }
  void PlaceAt(const Vector3& position) {
    Matrix4 transform;
    transform.SetIdentity();
    transform.SetTranslation(position);
    CurrentState().SetTransform(transform);
  }

 private:
  NetworkManager& manager_;
};

LoopbackServerOptions InProcessManager(LoopbackStorage& storage) {
  LoopbackServerOptions options = PersistentMissionOptions(storage);
  options.processManager = true;
  return options;
}

class WorldObjectLinksLoopbackTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loop_.Create());
    ASSERT_TRUE(loop_.PumpUntil([this] {
      return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    }));
    ParamClass* const crate = config_.AddClass("LinkedCrate");
    // The type has to exist before an entity is announced, as each entity here is constructed with
    // it.
    type_ = new EntityType(ParamEntryPtr(crate, crate), 0);
    type_->SetCacheOwner(&types_);
  }

  // Returns null when the player never gets in. Both sides have to agree: the server's record must
  // say in game, and so must the client. The record is looked up again on each pump because it may
  // not exist yet on the first ones.
  HeadlessClient* Plays(const std::string& name, const std::string& uid) {
    HeadlessClient& client = loop_.Connect(name, uid);
    const int32_t id = client.Client()->OwnPlayerId();
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* const record = loop_.Server().FindPlayerInfo(id);
      return record != nullptr && record->inGame && client.Client()->IsInGame();
    });
    return playing ? &client : nullptr;
  }
  // The list and position are set before CreateVehicle, so the object is complete when it is
  // announced. The caller has to keep the returned reference for as long as it compares lookups
  // with the entity.
  Ref<PlacedEntity> Announced(const Vector3& at) {
    Ref<PlacedEntity> entity(new PlacedEntity(type_.Get(), loop_.Manager()));
    entity->SetList(vehicles_.Get());
    entity->PlaceAt(at);
    EXPECT_TRUE(loop_.LocalClient().Objects().CreateVehicle(entity.Get(), 0, "", -1));
    return entity;
  }
  // Gives the local client its end-of-frame step before each check, which the loop's own PumpUntil
  // is not asked to do here. Waits that depend on announced entities go through this one.
  bool PumpUntil(const std::function<bool()>& done) {
    return loop_.PumpUntil([&] {
      loop_.LocalClient().OnSimulateDone(loop_.Options().frameSeconds);
      return done();
    });
  }
  // The sender travels in the archive slot just after the game state's. The const_cast is there
  // only because SetParam takes a mutable pointer. An id that finds nothing gives null.
  Object* Found(const Object& object, const ScriptValueSender* sender) {
    ParamArchiveLoad archive;
    archive.SetParam(const_cast<ScriptValueSender*>(sender), kArchiveGameStateParam + 1);
    const NetworkId id = object.GetNetworkId();
    ScriptObject* const found = links_.FindByNetworkId(archive, ScriptNetworkId{id.creator, id.id});
    return found != nullptr ? found->WorldObject() : nullptr;
  }

  // The World's vehicle list, known to entities only by its address.
  struct VehicleList {
    // The struct has no members, so the pointer serves as an identity only and must never be
    // dereferenced as an EntityList.
    EntityList* Get() { return reinterpret_cast<EntityList*>(this); }
  } vehicles_;
  ParamFile config_;
  VehicleTypeBank types_;
  Ref<EntityType> type_;
  LoopbackStorage storage_;
  // Has to stay below storage_, since its initializer takes a reference to it and members are
  // built in declaration order.
  LoopbackServer loop_{InProcessManager(storage_)};
  WorldScriptObjects objects_;
  WorldGameObjectLinks links_;
};

TEST_F(WorldObjectLinksLoopbackTest, AClientsIdNamesOnlyWhatTheClientSees) {
  HeadlessClient* const client = Plays("Sender", "76561190000000041");
  ASSERT_NE(client, nullptr) << "never in the game";
  // The record can be dereferenced directly because Plays returned only after finding it.
  const Vector3 camera = loop_.Server().FindPlayerInfo(client->Client()->OwnPlayerId())->cameraPosition;
  const Ref<PlacedEntity> near = Announced(camera + Vector3(5.0f, 0.0f, 0.0f));
  // About 7071 units from the camera (5000 along both x and z), against 5 for the near entity.
  const Ref<PlacedEntity> far = Announced(camera + Vector3(5000.0f, 0.0f, 5000.0f));
  ASSERT_TRUE(PumpUntil([&] { return client->RemoteObject(near->GetNetworkId()) != nullptr; }))
      << "the near entity never reached the client";

  // The process itself: both.
  EXPECT_EQ(Found(*near, nullptr), near.Get());
  // Finding the far entity here proves it is registered, so the null for the same id below comes
  // from the sender alone.
  EXPECT_EQ(Found(*far, nullptr), far.Get());
  // The client: the one in its bubble alone.
  ScriptValueSender sender;
  sender.player = client->Client()->OwnPlayerId();
  sender.remote = true;
  EXPECT_EQ(Found(*near, &sender), near.Get());
  EXPECT_EQ(Found(*far, &sender), nullptr);
  // An id nothing has.
  ParamArchiveLoad archive;
  EXPECT_EQ(links_.FindByNetworkId(archive, ScriptNetworkId{2, 987654}), nullptr);
}

}  // namespace
}  // namespace world_object_links_loopback_test
}  // namespace vorn::test
