// Inventory requests of a playing client, through the server's checks and
// the server's own client that carries out what they let through. The
// sender's person has a backpack; a crate, two hammers near and one far lie
// on the ground; another player's person, alive and within reach, holds a
// hammer. The input is a sequence of chunks: a selector byte picks the
// request type; with its top bit set a two-byte little-endian length and the
// body follow, decoded with the type's format, else sixteen bytes fill the
// request's references from the scene (or an id no object has), its numbers
// and its position. Whatever arrives, each hammer is in at most one place
// and the other person's hammer never leaves that person's hands.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/person_inventory.h"
#include "game/inventory/world_inventory_access.h"
#include "bindings/scripting/entity_ai_inventory_operations.h"
#include "bindings/scripting/inventory_request_executor.h"
#include "bindings/scripting/person_hands.h"
#include "network/manager/local_client_link.h"
#include "network/messages/network_transfer.h"
#include "network/messages/object_message_items.h"
#include "network/server/message_items.h"
#include "network/server/network_server.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/simulated_server.h"

namespace inventory_request_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;
constexpr int32_t kSender = 3;
constexpr int32_t kOther = 4;
constexpr int32_t kCreator = 2;

// The inventory requests a client may send.
constexpr int32_t kTypes[] = {159, 161, 162, 163, 164, 165, 166, 167, 168,
                              169, 170, 172, 173, 174, 188, 203, 204};

constexpr const char* kRequestConfig =
    "class CfgVehicles {"
    " class Survivor { scope = 2; simulation = \"scripted\"; model = \"\"; attachments[] = {\"Back\"}; };"
    " class Backpack { scope = 2; simulation = \"scripted\"; model = \"\"; inventorySlot = \"Back\";"
    "   itemSize[] = {3, 3}; itemsCargoSize[] = {2, 2}; };"
    " class Crate { scope = 2; simulation = \"scripted\"; model = \"\"; itemsCargoSize[] = {4, 4}; };"
    " class Hammer { scope = 2; simulation = \"scripted\"; model = \"\"; itemSize[] = {1, 2}; }; };";

class RequestSlots final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override {
    return std::string(name != nullptr ? name : "") == "Back" ? 1 : -1;
  }
};

// The server's side: moves are told nowhere.
class QuietMoveNetwork final : public IInventoryMoveNetwork {
 public:
  bool IsServer() override { return true; }
  void OnLocationChange(const InventoryLocation&, const InventoryLocation&, const InventoryLocation&,
                        const InventoryLocation&) override {}
  void SendCommand(int32_t, const InventoryLocation&, const InventoryLocation&, const InventoryLocation&,
                   const InventoryLocation&) override {}
};

using RequestWorld = fuzz_support::QuietEntityWorld;

struct Scene {
  Ref<Person> sender;
  Ref<EntityAI> backpack;
  Ref<EntityAI> crate;
  Ref<EntityAI> hammers[3];
  Ref<Person> other;
  Ref<EntityAI> othersHammer;
};

RequestSlots slots;
QuietMoveNetwork moveNetwork;
RequestWorld world;
PersonInventory hands;
game::EntityAIInventoryOperations inventory;
game::PersonHands personHands;
ParamFile config("inventory_request_fuzz.cpp");
std::vector<Ref<EntityAIType>> types;
Scene* current = nullptr;

// Ids 1 to 8 name the scene; any other id names nothing.
NetworkObject* FindInScene(const NetworkId& id) {
  if (current == nullptr || id.creator != kCreator) return nullptr;
  switch (id.id) {
    case 1: return current->sender.Get();
    case 2: return current->backpack.Get();
    case 3: return current->crate.Get();
    case 4: return current->hammers[0].Get();
    case 5: return current->hammers[1].Get();
    case 6: return current->hammers[2].Get();
    case 7: return current->other.Get();
    case 8: return current->othersHammer.Get();
    default: return nullptr;
  }
}

NetworkObject* ResolveInScene(NetworkComponent*, const NetworkId& id) { return FindInScene(id); }

WorldInventoryAccess access([](const NetworkId& id) { return FindInScene(id); });

// The server's own client: what the checks let through is carried out at once.
class ExecutingInbox final : public LocalClientInbox {
 public:
  void DeliverFromServer(NetworkMessage& message, int32_t type) override {
    executor.Execute(nullptr, kServerPlayerId, type, message);
  }
  bool CarryOutRequest(int32_t sender, NetworkMessage& message, int32_t type) override {
    return executor.Execute(nullptr, sender, type, message);
  }
  game::InventoryRequestExecutor executor;
};

struct RequestServer {
  RequestServer() : sim("vorn_inventory_request_fuzz", 8, Services()) {
    sim.server->SetLocalClientInbox(&inbox);
    sim.server->AddPlayer(kSender, "Fuzzer")->person = NetworkId{kCreator, 1};
    sim.server->AddPlayer(kOther, "Other")->person = NetworkId{kCreator, 7};
    // The server's components name objects through their own tables; the
    // requests here name the scene's.
    InstallNetworkObjectResolver(&ResolveInScene);
  }
  static ServerGameServices Services() {
    ServerGameServices game;
    game.inventory = &access;
    return game;
  }
  vorn::test::SimulatedServer sim;
  ExecutingInbox inbox;
};

EntityAIType* TypeOf(const char* className) {
  const ParamEntryPtr entry = config.FindEntry("CfgVehicles")->FindEntry(className);
  types.emplace_back(new EntityAIType(entry));
  types.back()->Load(entry, nullptr);
  return types.back().Get();
}

bool Setup() {
  SetLogsSilenced(true);
  InstallEntityWorld(&world);
  InstallInventorySlots(&slots);
  InstallPersonHandsInventory(&hands);
  InstallInventoryMoveNetwork(&moveNetwork);
  game::InstallInventoryOperations(&inventory);
  game::InstallPersonOperations(&personHands);
  const std::string text(kRequestConfig);
  if (!entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    __builtin_trap();
  }
  return true;
}

void Place(EntityAI& entity, const Vector3& at) {
  Matrix4 transform = kIdentityMatrix4;
  transform.position = at;
  entity.SetTransform(transform);
}

void OnGround(EntityAI& item, const Vector3& at) {
  Place(item, at);
  Matrix4 transform = kIdentityMatrix4;
  transform.position = at;
  InventoryLocation ground;
  ground.SetGround(&item, transform);
  LocationAddEntity(ground);
}

void MakeScene(Scene& scene) {
  scene.sender = Ref<Person>(new Person(nullptr, TypeOf("Survivor"), CreationRecord{}));
  scene.backpack = Ref<EntityAI>(new EntityAI(nullptr, TypeOf("Backpack"), CreationRecord{}));
  scene.crate = Ref<EntityAI>(new EntityAI(nullptr, TypeOf("Crate"), CreationRecord{}));
  scene.other = Ref<Person>(new Person(nullptr, TypeOf("Survivor"), CreationRecord{}));
  Place(*scene.sender, Vector3(0.0f, 0.0f, 0.0f));
  Place(*scene.crate, Vector3(1.0f, 0.0f, 0.0f));
  Place(*scene.other, Vector3(1.5f, 0.0f, 0.0f));
  scene.sender->AddAttachment(*scene.backpack);
  const Vector3 hammerPlaces[] = {{0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.5f}, {6.0f, 0.0f, 0.0f}};
  for (int i = 0; i < 3; ++i) {
    scene.hammers[i] = Ref<EntityAI>(new InventoryItem(TypeOf("Hammer")));
    OnGround(*scene.hammers[i], hammerPlaces[i]);
  }
  scene.othersHammer = Ref<EntityAI>(new InventoryItem(TypeOf("Hammer")));
  OnGround(*scene.othersHammer, Vector3(1.5f, 0.0f, 1.0f));
  TakeEntityToHands(*scene.other, *scene.othersHammer);
  EntityAI* const numbered[] = {scene.sender.Get(), scene.backpack.Get(),     scene.crate.Get(),
                                scene.hammers[0].Get(), scene.hammers[1].Get(), scene.hammers[2].Get(),
                                scene.other.Get(),  scene.othersHammer.Get()};
  for (int64_t i = 0; i < 8; ++i) numbered[i]->SetNetworkId(NetworkId(kCreator, i + 1));
}

// Lets go of every place before the entities go, so that none keeps another.
void ClearScene(Scene& scene) {
  EntityAI* const items[] = {scene.hammers[0].Get(), scene.hammers[1].Get(), scene.hammers[2].Get(),
                             scene.othersHammer.Get(), scene.backpack.Get()};
  for (EntityAI* const item : items) {
    if (item->HierParent() != nullptr) RemoveOwnedEntity(*item);
  }
}

// A hammer in two places, or the other person's hammer out of his hands,
// is a fault.
void CheckScene(const Scene& scene) {
  const EntityAI* const all[] = {scene.hammers[0].Get(), scene.hammers[1].Get(), scene.hammers[2].Get(),
                                 scene.othersHammer.Get()};
  for (const EntityAI* const hammer : all) {
    int places = 0;
    places += scene.crate->HasEntityInCargo(hammer) ? 1 : 0;
    places += scene.backpack->HasEntityInCargo(hammer) ? 1 : 0;
    places += scene.sender->HasEntityInHands(hammer) ? 1 : 0;
    places += scene.other->HasEntityInHands(hammer) ? 1 : 0;
    if (places > 1) __builtin_trap();
    const int32_t type = hammer->CurrentLocation().type;
    if (type < InventoryPlace::kUnknown || type > InventoryPlace::kVehicle) __builtin_trap();
  }
  if (!scene.other->HasEntityInHands(scene.othersHammer.Get())) __builtin_trap();
}

// A request of `type` filled from sixteen bytes: references to the scene
// (index 0 and 9 and above name nothing), small numbers and a position.
NetworkMessageRef FilledRequest(int32_t type, const uint8_t* bytes) {
  NetworkMessageRef record = CreateNetworkMessage(type);
  if (!record) return record;
  const char* const references[] = {"person", "item",  "target", "parent", "owner",
                                    "item1",  "item2", "entity", "key"};
  size_t at = 0;
  for (const char* const name : references) {
    const int64_t index = bytes[at++] % 10;
    SetMessageRef(*record, type, name, index == 0 ? NetworkId() : NetworkId(kCreator, index == 9 ? 99 : index));
  }
  const char* const numbers[] = {"slot", "row", "col", "pxy", "type", "index"};
  for (const char* const name : numbers) {
    SetMessageIntegerItem(*record, type, name, static_cast<int32_t>(bytes[at++] % 8) - 1);
  }
  SetMessageBoolItem(*record, type, "locked", (bytes[at] & 1) != 0);
  const float x = static_cast<float>(static_cast<int8_t>(bytes[at])) * 0.1f;
  SetMessageVectorItem(*record, type, "pos", Vector3(x, 0.0f, 1.0f));
  return record;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(inventory_request_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  static RequestServer* const requests = new RequestServer();
  if (size > kMaxInput) return 0;
  NetworkServer& server = *requests->sim.server;
  {
    Scene scene;
    MakeScene(scene);
    current = &scene;
    size_t at = 0;
    while (at < size) {
      const uint8_t selector = data[at++];
      const int32_t type = kTypes[(selector & 0x7f) % std::size(kTypes)];
      NetworkMessageRef record;
      if ((selector & 0x80) != 0) {
        if (at + 2 > size) break;
        const size_t length = std::min<size_t>(size - at - 2, size_t{data[at]} | size_t{data[at + 1]} << 8);
        record = vorn::test::DecodeFuzzBody(type, data + at + 2, length);
        at += 2 + length;
      } else {
        if (at + 16 > size) break;
        record = FilledRequest(type, data + at);
        at += 16;
      }
      if (record) server.OnMessage(kSender, *record, type);
      requests->sim.clock.Advance(50000);
      CheckScene(scene);
    }
    ClearScene(scene);
    current = nullptr;
  }
  types.clear();
  GVehicleTypeBank().ReleaseCache();
  return 0;
}

}  // namespace inventory_request_fuzz
