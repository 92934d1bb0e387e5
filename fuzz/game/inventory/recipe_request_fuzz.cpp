// Crafting requests (ProcessRecipe) of a playing client through the
// server's checks. The sender's person has a backpack holding a hammer; a
// hammer lies within reach and one far off; another player's person, alive
// and within reach, holds a hammer. The input is a sequence of chunks: with
// the top bit of the first byte set, a two-byte little-endian length and a
// body decoded with the message's format follow; else sixteen bytes fill the
// person and the two items from the scene (or an id no object has) and pick
// a recipe name. Whatever arrives, a recipe reaches the game only for the
// sender's own person, with a name of at most 64 characters and items the
// person holds or has within reach, never the far hammer or the one in the
// other person's hands.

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
#include "network/messages/network_transfer.h"
#include "network/messages/object_message_items.h"
#include "network/server/message_items.h"
#include "network/server/network_server.h"
#include "network/server/recipes.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/simulated_server.h"

namespace recipe_request_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;
constexpr int32_t kSender = 3;
constexpr int32_t kOther = 4;
constexpr int32_t kCreator = 2;
constexpr int32_t kProcessRecipe = 182;

constexpr const char* kRecipeConfig =
    "class CfgVehicles {"
    " class Survivor { scope = 2; simulation = \"scripted\"; model = \"\"; attachments[] = {\"Back\"}; };"
    " class Backpack { scope = 2; simulation = \"scripted\"; model = \"\"; inventorySlot = \"Back\";"
    "   itemSize[] = {3, 3}; itemsCargoSize[] = {2, 2}; };"
    " class Hammer { scope = 2; simulation = \"scripted\"; model = \"\"; itemSize[] = {1, 2}; }; };";

class RecipeSlots final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override {
    return std::string(name != nullptr ? name : "") == "Back" ? 1 : -1;
  }
};

// The server's side: moves are told nowhere.
class RecipeMoveNetwork final : public IInventoryMoveNetwork {
 public:
  bool IsServer() override { return true; }
  void OnLocationChange(const InventoryLocation&, const InventoryLocation&, const InventoryLocation&,
                        const InventoryLocation&) override {}
  void SendCommand(int32_t, const InventoryLocation&, const InventoryLocation&, const InventoryLocation&,
                   const InventoryLocation&) override {}
};

struct Scene {
  Ref<Person> sender;
  Ref<EntityAI> backpack;
  Ref<EntityAI> held;
  Ref<EntityAI> near;
  Ref<EntityAI> far;
  Ref<Person> other;
  Ref<EntityAI> othersHammer;
};

RecipeSlots slots;
RecipeMoveNetwork moveNetwork;
fuzz_support::QuietEntityWorld world;
PersonInventory hands;
ParamFile config("recipe_request_fuzz.cpp");
std::vector<Ref<EntityAIType>> types;
Scene* current = nullptr;

// Ids 1 to 7 name the scene; any other id names nothing.
NetworkObject* FindInScene(const NetworkId& id) {
  if (current == nullptr || id.creator != kCreator) return nullptr;
  switch (id.id) {
    case 1: return current->sender.Get();
    case 2: return current->backpack.Get();
    case 3: return current->held.Get();
    case 4: return current->near.Get();
    case 5: return current->far.Get();
    case 6: return current->other.Get();
    case 7: return current->othersHammer.Get();
    default: return nullptr;
  }
}

NetworkObject* ResolveInScene(NetworkComponent*, const NetworkId& id) { return FindInScene(id); }

WorldInventoryAccess access([](const NetworkId& id) { return FindInScene(id); });

// What reaches the game is checked here: a fault traps.
class CheckingRecipes final : public IRecipes {
 public:
  std::vector<std::string> Collect(const NetworkId&, const NetworkId&, const NetworkId&) override { return {}; }
  bool Run(const std::string& recipe, const NetworkId& person, const NetworkId& item1,
           const NetworkId& item2) override {
    if (person != NetworkId(kCreator, 1) || recipe.size() > 64) __builtin_trap();
    for (const NetworkId& item : {item1, item2}) {
      if (item.IsNull()) continue;
      // The sender's person, its backpack, the held and the near hammer.
      if (item.creator != kCreator || item.id < 2 || item.id > 4) __builtin_trap();
    }
    return (recipe.size() & 1) != 0;
  }
};
CheckingRecipes recipes;

struct RecipeServer {
  RecipeServer() : sim("vorn_recipe_request_fuzz", 8, Services()) {
    sim.server->AddPlayer(kSender, "Fuzzer")->person = NetworkId{kCreator, 1};
    sim.server->AddPlayer(kOther, "Other")->person = NetworkId{kCreator, 6};
    InstallNetworkObjectResolver(&ResolveInScene);
  }
  static ServerGameServices Services() {
    ServerGameServices game;
    game.inventory = &access;
    game.recipes = &recipes;
    return game;
  }
  vorn::test::SimulatedServer sim;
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
  const std::string text(kRecipeConfig);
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
  scene.other = Ref<Person>(new Person(nullptr, TypeOf("Survivor"), CreationRecord{}));
  Place(*scene.sender, Vector3(0.0f, 0.0f, 0.0f));
  Place(*scene.other, Vector3(1.5f, 0.0f, 0.0f));
  scene.sender->AddAttachment(*scene.backpack);
  scene.held = Ref<EntityAI>(new InventoryItem(TypeOf("Hammer")));
  Place(*scene.held, Vector3(0.0f, 0.0f, 0.5f));
  InventoryLocation cell;
  cell.SetCargo(scene.backpack.Get(), scene.held.Get(), 0, 0);
  LocationAddEntity(cell);
  scene.near = Ref<EntityAI>(new InventoryItem(TypeOf("Hammer")));
  OnGround(*scene.near, Vector3(0.5f, 0.0f, 0.5f));
  scene.far = Ref<EntityAI>(new InventoryItem(TypeOf("Hammer")));
  OnGround(*scene.far, Vector3(6.0f, 0.0f, 0.0f));
  scene.othersHammer = Ref<EntityAI>(new InventoryItem(TypeOf("Hammer")));
  OnGround(*scene.othersHammer, Vector3(1.5f, 0.0f, 1.0f));
  TakeEntityToHands(*scene.other, *scene.othersHammer);
  EntityAI* const numbered[] = {scene.sender.Get(), scene.backpack.Get(), scene.held.Get(),         scene.near.Get(),
                                scene.far.Get(),    scene.other.Get(),    scene.othersHammer.Get()};
  for (int64_t i = 0; i < 7; ++i) numbered[i]->SetNetworkId(NetworkId(kCreator, i + 1));
}

void ClearScene(Scene& scene) {
  EntityAI* const items[] = {scene.held.Get(), scene.near.Get(), scene.far.Get(), scene.othersHammer.Get(),
                             scene.backpack.Get()};
  for (EntityAI* const item : items) {
    if (item->HierParent() != nullptr) RemoveOwnedEntity(*item);
  }
}

// The person and the two items from the scene (index 0 and 8 and above
// name nothing, 9 an id no object has) and a name of a picked length.
NetworkMessageRef FilledRequest(const uint8_t* bytes) {
  NetworkMessageRef record = CreateNetworkMessage(kProcessRecipe);
  if (!record) return record;
  const char* const references[] = {"person", "item1", "item2"};
  for (size_t n = 0; n < 3; ++n) {
    const int64_t index = bytes[n] % 10;
    SetMessageRef(*record, kProcessRecipe, references[n],
                  index == 0 || index == 8 ? NetworkId() : NetworkId(kCreator, index == 9 ? 99 : index));
  }
  const std::string name(static_cast<size_t>(bytes[3]) % 80, static_cast<char>('a' + bytes[4] % 26));
  SetMessageStringItem(*record, kProcessRecipe, "recipe", name.c_str());
  return record;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(recipe_request_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  static RecipeServer* const server = new RecipeServer();
  if (size > kMaxInput) return 0;
  {
    Scene scene;
    MakeScene(scene);
    current = &scene;
    size_t at = 0;
    while (at < size) {
      const uint8_t selector = data[at++];
      NetworkMessageRef record;
      if ((selector & 0x80) != 0) {
        if (at + 2 > size) break;
        const size_t length = std::min<size_t>(size - at - 2, size_t{data[at]} | size_t{data[at + 1]} << 8);
        record = vorn::test::DecodeFuzzBody(kProcessRecipe, data + at + 2, length);
        at += 2 + length;
      } else {
        if (at + 16 > size) break;
        record = FilledRequest(data + at);
        at += 16;
      }
      if (record) server->sim.server->OnMessage(kSender, *record, kProcessRecipe);
      server->sim.clock.Advance(50000);
    }
    ClearScene(scene);
    current = nullptr;
  }
  types.clear();
  GVehicleTypeBank().ReleaseCache();
  return 0;
}

}  // namespace recipe_request_fuzz
