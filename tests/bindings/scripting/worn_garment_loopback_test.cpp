// A garment worn over the loopback interface, with the network server, its
// own client carrying out the requests and two headless clients: a jacket
// taken from the ground into a person's "Body" slot reaches the other
// client as an attachment, makes its wearer easier to see, and its cargo
// then takes a hammer.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_messages.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_messages.h"
#include "entities/entity_network_link.h"
#include "entities/inventory_location.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/clothing.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/person_inventory.h"
#include "game/inventory/world_inventory_access.h"
#include "bindings/scripting/entity_ai_inventory_operations.h"
#include "bindings/scripting/inventory_request_executor.h"
#include "bindings/scripting/person_hands.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/server/server_requests.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"

namespace worn_garment_loopback_test {

using vorn::test::LoopbackServer;


// The jacket as the sample configures it.
constexpr const char* kGarmentConfig = R"(
class CfgVehicles {
  class Survivor { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Body"}; };
  class Jacket_Sample { scope = 2; simulation = "clothing"; model = ""; autoQuickbar = 0; inventorySlot = "Body";
    itemSize[] = {3, 3}; itemsCargoSize[] = {3, 2}; visionMultiplier = 3; visionSizeMultiplier = 0.5; };
  class Hammer { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; };
};)";
// The number that stands for "Body" on all sides of the test: the slot table returns it, the
// client's request names it and the other client reports it back.
constexpr int32_t kBodySlot = 1;

// Knows one slot and answers -1 for other names. A null name is turned into an empty string first,
// because constructing a std::string from null is undefined.
class BodySlot final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override {
    return std::string(name != nullptr ? name : "") == "Body" ? kBodySlot : -1;
  }
};

// Reports success for any script call without running anything, so the server here needs no script
// code.
class AcceptingScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

// Holds the server, its clients and the objects behind the process-wide hooks. The hooks are raw
// pointers to members of this fixture, so whatever the constructor installs the destructor has to
// take out again.
class WornGarmentLoopbackTest : public ::testing::Test {
 protected:
  WornGarmentLoopbackTest() {
    RegisterEntityMessageFormats();
    InstallEntityWorld(&entityWorld_);
    InstallInventorySlots(&slots_);
    InstallPersonHandsInventory(&hands_);
    InstallEntityAILocationTransfer(&locations_);
    game::InstallInventoryOperations(&inventory_);
    game::InstallPersonOperations(&personHands_);
    entities_test::ParseConfig(config_, kGarmentConfig);
    storage_.nextCharacter = NetworkId{};
    // Nothing is pumped if creation fails. The outcome is kept in a member because gtest's fatal
    // assertions cannot be used in a constructor; the test body asserts it first.
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
    if (created_) {
      // This wraps the loop's network manager, so it is made after the server has come up, unlike
      // the hooks above.
      entityNetwork_ = std::make_unique<ManagerEntityNetwork>(loop_.Manager());
      InstallEntityNetwork(entityNetwork_.get());
      loop_.LocalClient().SetRequestExecutor(&executor_);
    }
  }
  ~WornGarmentLoopbackTest() override {
    if (created_) loop_.LocalClient().SetRequestExecutor(nullptr);
    // Items out of their holders first, so that no holder keeps one alive.
    for (const Ref<EntityAI>& entity : entities_) {
      if (entity->HierParent() != nullptr) RemoveOwnedEntity(*entity);
    }
    // The entities go before the types they were built with, and both go while the hooks are still
    // installed, so that a destructor run here can still use them.
    entities_.clear();
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    // The hooks come out in the reverse order of their installation.
    InstallEntityNetwork(nullptr);
    game::InstallPersonOperations(nullptr);
    game::InstallInventoryOperations(nullptr);
    InstallEntityAILocationTransfer(nullptr);
    InstallPersonHandsInventory(nullptr);
    InstallInventorySlots(nullptr);
    InstallEntityWorld(nullptr);
  }

  // Runs as the initializer of loop_, before the constructor body, so it may use only members
  // declared above loop_.
  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_, &scripts_);
    options.computerName = "worn-garment-loopback";
    // The moves tell the process's network manager, as the running server's do.
    options.processManager = true;
    // The capture copies the earlier adjust function before the assignment replaces it, so `base`
    // is the previous one and not this lambda itself. The inventory access is set after it has run
    // and therefore wins.
    options.adjust = [this, base = options.adjust](ServerEnvironment& environment) {
      if (base) base(environment);
      environment.game.inventory = &access_;
    };
    return options;
  }

  // Picks the type class by the configured simulation: "clothing" makes a ClothingType, as for
  // Jacket_Sample, while Survivor and Hammer get a plain EntityAIType. The pointer returned stays
  // good until types_ is cleared, since the vector holds a reference. The name has to be a class
  // of kGarmentConfig.
  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    const bool garment = std::string(entry->FindEntry("simulation")->GetValueString().CStr()) == "clothing";
    types_.emplace_back(garment ? new ClothingType(entry) : new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }

  // An entity of the server's own client at a place; `placed` puts it
  // where it is before the clients hear of it.
  template <class Made>
  Made& Make(Ref<Made> made, const Vector3& at, const std::function<void(Made&)>& placed = {}) {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    made->SetTransform(transform);
    if (placed) placed(*made);
    // An EXPECT, since a fatal assertion cannot be used in a function that returns a value. The
    // reference kept on the next line lets callers use the returned entity until teardown.
    EXPECT_TRUE(loop_.LocalClient().Objects().CreateVehicle(made.Get(), 0, "", -1));
    entities_.emplace_back(made.Get());
    return *made;
  }
  Person& MakePerson(const Vector3& at) {
    return Make(Ref<Person>(new Person(nullptr, Type("Survivor"), CreationRecord{})), at);
  }
  // Made is spelled out because it cannot be deduced from a lambda passed for a std::function;
  // MakePerson leaves that argument out and so can rely on deduction. The ground location is
  // entered before the entity is announced, giving the later move a place to start from.
  EntityAI& MakeHammer(const Vector3& at) {
    return Make<EntityAI>(Ref<EntityAI>(new InventoryItem(Type("Hammer"))), at, [&](EntityAI& hammer) {
      Matrix4 transform = kIdentityMatrix4;
      transform.position = at;
      InventoryLocation ground;
      ground.SetGround(&hammer, transform);
      EXPECT_TRUE(LocationAddEntity(ground));
    });
  }
  EntityAI& MakeJacket(const Vector3& at) {
    return Make<EntityAI>(Ref<EntityAI>(new Clothing(Type("Jacket_Sample"))), at, [&](EntityAI& jacket) {
      Matrix4 transform = kIdentityMatrix4;
      transform.position = at;
      InventoryLocation ground;
      ground.SetGround(&jacket, transform);
      EXPECT_TRUE(LocationAddEntity(ground));
    });
  }

  // A client in the game whose camera stands at `at`.
  HeadlessClient* Play(const std::string& name, const std::string& uid, const Vector3& at) {
    HeadlessClient& client = loop_.Connect(name, uid);
    const int32_t id = LoopbackServer::Id(client);
    // Waits until both sides agree, the server's record and the client's own state. On a timeout
    // the caller gets null, which the test has to check before using the client.
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* record = loop_.Server().FindPlayerInfo(id);
      return record != nullptr && record->inGame && client.Client()->IsInGame();
    });
    if (!playing) return nullptr;
    loop_.Server().FindPlayerInfo(id)->cameraPosition = at;
    return &client;
  }
  // The person handed to the client, once the client knows it.
  bool Select(HeadlessClient& client, Person& person) {
    // The server makes the selection, and the result is true once the client itself names this
    // person as its own.
    loop_.Server().Requests()->SelectPlayer(LoopbackServer::Id(client), person.GetNetworkId());
    return PumpUntil([&] { return client.OwnPerson() == person.GetNetworkId(); });
  }
  // The server's frames as the World runs them: its own client's
  // end-of-frame sends first.
  bool PumpUntil(const std::function<bool()>& done) {
    // The sends sit inside the condition, so they run each time the loop tests it, just before
    // `done` is asked. Pumping loop_ directly leaves them out, which Play can do because the test
    // has made no entities by then.
    return loop_.PumpUntil([&] {
      loop_.LocalClient().OnSimulateDone(loop_.Options().frameSeconds);
      return done();
    });
  }
  // For waits that have no condition to test; it runs a fixed number of frames.
  void Settle(int frames = 10) {
    for (int i = 0; i < frames; ++i) {
      loop_.LocalClient().OnSimulateDone(loop_.Options().frameSeconds);
      loop_.Frame();
    }
  }
  bool Holds(HeadlessClient& client, const EntityAI& entity) {
    return PumpUntil([&] { return client.RemoteObject(entity.GetNetworkId()) != nullptr; });
  }
  // Finds the client's own copy of a server entity, or null while the client does not know it. A
  // client's requests are made with these copies and not with the server's objects.
  NetworkObject* Remote(HeadlessClient& client, const EntityAI& entity) {
    RemoteObjects::Entry* const entry = client.RemoteObject(entity.GetNetworkId());
    return entry != nullptr ? entry->object.Get() : nullptr;
  }

  entities_test::RecordingEntityWorld entityWorld_;
  BodySlot slots_;
  PersonInventory hands_;
  InventoryLocationNetworkTransfer locations_;
  game::EntityAIInventoryOperations inventory_;
  game::PersonHands personHands_;
  game::InventoryRequestExecutor executor_;
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
  std::vector<Ref<EntityAI>> entities_;
  vorn::test::LoopbackStorage storage_;
  AcceptingScripts scripts_;
  // Captures this and reads loop_ when called, not when constructed, which is why it may stand
  // above loop_.
  WorldInventoryAccess access_{[this](const NetworkId& id) { return loop_.Manager().GetObject(id); }};
  // Has to stay below storage_, scripts_ and access_, which Options() refers to; it is then also
  // destroyed before them.
  LoopbackServer loop_{Options()};
  // Declared after loop_ so that it is destroyed first, as it was built on the loop's manager.
  std::unique_ptr<ManagerEntityNetwork> entityNetwork_;
  bool created_ = false;
};

TEST_F(WornGarmentLoopbackTest, AJacketWornFromTheGroundIsSeenByTheOtherClientAndTakesAHammer) {
  ASSERT_TRUE(created_);
  const Vector3 at(100.0f, 0.0f, 100.0f);
  HeadlessClient* const ann = Play("Ann", "76561190000000241", at);
  HeadlessClient* const bob = Play("Bob", "76561190000000242", at + Vector3(20.0f, 0.0f, 0.0f));
  ASSERT_NE(ann, nullptr);
  ASSERT_NE(bob, nullptr);
  Person& person = MakePerson(at);
  EntityAI& jacket = MakeJacket(at + Vector3(0.0f, 0.0f, 1.0f));
  EntityAI& hammer = MakeHammer(at + Vector3(0.5f, 0.0f, 0.5f));
  ASSERT_TRUE(Select(*ann, person));
  // Both clients must know all three entities before a request is made, or Remote would hand it a
  // null object.
  for (const EntityAI* entity : std::vector<const EntityAI*>{&person, &jacket, &hammer}) {
    ASSERT_TRUE(Holds(*ann, *entity) && Holds(*bob, *entity)) << entity->GetDebugName();
  }
  Settle();
  EXPECT_FLOAT_EQ(WearerVisibilityFactor(person), 1.0f) << "nothing worn yet";

  ASSERT_GE(ann->Requests().AskForTakeItemAsAttachment(Remote(*ann, person), Remote(*ann, jacket), kBodySlot), 0);
  // Compares with the server's own jacket, so this confirms the move where it was carried out,
  // before asking what the other client heard of it.
  ASSERT_TRUE(PumpUntil([&] { return person.FindAttachment(kBodySlot) == &jacket; })) << "the server's move";
  // Filled by the polling conditions and kept outside them, so that the parent and slot last seen
  // can be checked once the wait is over.
  std::optional<HeadlessClient::RemoteInventoryPlace> seen;
  ASSERT_TRUE(PumpUntil([&] {
    seen = bob->LastInventoryPlace(jacket.GetNetworkId());
    return seen.has_value() && seen->type == InventoryPlace::kAttachment;
  })) << "the other client never heard of the jacket worn";
  EXPECT_EQ(seen->parent, person.GetNetworkId());
  EXPECT_EQ(seen->slot, kBodySlot);
  // The jacket's visionMultiplier of 3 times its visionSizeMultiplier of 0.5 is 1.5, against 1.0
  // with nothing worn.
  EXPECT_FLOAT_EQ(WearerVisibilityFactor(person), 1.5f);

  // The target is the jacket already being worn, so this also shows that its cargo can be reached
  // there. The 1 by 2 hammer fits the 3 by 2 cargo.
  ASSERT_GE(ann->Requests().AskForTakeItemToCargoEx(Remote(*ann, jacket), Remote(*ann, hammer), 0, 0), 0);
  ASSERT_TRUE(PumpUntil([&] { return jacket.HasEntityInCargo(&hammer); })) << "the jacket's cargo";
  EXPECT_TRUE(PumpUntil([&] {
    seen = bob->LastInventoryPlace(hammer.GetNetworkId());
    return seen.has_value() && seen->type == InventoryPlace::kCargo;
  })) << "the other client never heard of the hammer in the jacket";
  // By now `seen` describes the hammer. Its parent is the jacket that holds it, not the person
  // wearing the jacket.
  EXPECT_EQ(seen->parent, jacket.GetNetworkId());
}

}  // namespace worn_garment_loopback_test
