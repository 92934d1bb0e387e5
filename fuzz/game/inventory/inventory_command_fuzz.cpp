// Inventory commands and locations as a client receives them: the first
// byte says whether this process is the server; then each chunk is a
// selector byte, a two-byte little-endian length and the body of an
// inventory command (208) decoded with its registered format, read and
// replayed, or of a location (91) applied to the hammer as a received place
// (with or without deferrals). A person with a backpack, a crate and two
// hammers are known by their ids. Whatever arrives, each hammer is in at
// most one place, and a hammer a cargo holds names that cargo.

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_network.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "game/inventory/inventory_commands.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_location_message.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/person_inventory.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"

namespace inventory_command_fuzz {

namespace {

// Replays decoded commands and locations on a small scene that is rebuilt for each input, while
// the network, world, slot and hands objects are installed once by Setup. Records refer to objects
// by id, and FindSceneObject turns those ids into the objects of the scene that current points to.
// RunCommandChunk changes the scene and CheckScene then compares what the holders say with what
// the hammers say. Teardown order matters: current is cleared first, then the scene goes, then the
// types its entities were built from.
constexpr size_t kMaxInput = size_t{1} << 16;

// The backpack's 2 by 2 cargo has just enough cells for both 1 by 2 hammers, so moves can meet a
// full cargo. The slot name Back has to match in Survivor, Backpack and CommandSlots.
constexpr const char* kCommandConfig =
    "class CfgVehicles {"
    " class Survivor { scope = 2; simulation = \"scripted\"; model = \"\"; attachments[] = {\"Back\"}; };"
    " class Backpack { scope = 2; simulation = \"scripted\"; model = \"\"; inventorySlot = \"Back\";"
    "   itemSize[] = {3, 3}; itemsCargoSize[] = {2, 2}; };"
    " class Crate { scope = 2; simulation = \"scripted\"; model = \"\"; itemsCargoSize[] = {4, 4}; };"
    " class Hammer { scope = 2; simulation = \"scripted\"; model = \"\"; itemSize[] = {1, 2}; }; };";

class CommandSlots final : public InventorySlotTable {
 public:
  // Null is turned into an empty string first, because building a std::string from a null pointer
  // is undefined. Back gives slot 1 and other names give -1.
  int32_t FindSlot(const char* name) const override { return std::string(name != nullptr ? name : "") == "Back" ? 1 : -1; }
};

class CommandSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

class CommandNetwork final : public IInventoryMoveNetwork {
 public:
  // Reads the same flag as CommandSide, so both interfaces agree on whether this process is the
  // server.
  bool IsServer() override { return side != nullptr && side->server; }
  void OnLocationChange(const InventoryLocation&, const InventoryLocation&, const InventoryLocation&,
                        const InventoryLocation&) override {}
  void SendCommand(int32_t, const InventoryLocation&, const InventoryLocation&, const InventoryLocation&,
                   const InventoryLocation&) override {}
  CommandSide* side = nullptr;
};

using CommandWorld = fuzz_support::QuietEntityWorld;

struct Scene {
  Ref<Person> person;
  Ref<EntityAI> backpack;
  Ref<EntityAI> crate;
  Ref<EntityAI> hammers[2];
};

CommandSlots slots;
CommandSide side;
CommandNetwork moveNetwork;
CommandWorld world;
PersonInventory hands;
ParamFile config("inventory_command_fuzz.cpp");
// Owns the types whose raw pointers TypeOf returns. Growth of the vector moves the Refs and not
// the types, so earlier pointers stay valid until the vector is cleared at the end of the input.
std::vector<Ref<EntityAIType>> types;
// Null except while chunks are running, so no id resolves to an object of a half-built or dying
// scene.
Scene* current = nullptr;

// The case numbers must follow the order of the numbered array in the entry point, which assigns
// ids 1 to 5 under creator 2. An id outside that set resolves to null, as a peer may name an
// object that does not exist.
NetworkObject* FindSceneObject(NetworkComponent*, const NetworkId& id) {
  if (current == nullptr || id.creator != 2) return nullptr;
  switch (id.id) {
    case 1: return current->person.Get();
    case 2: return current->backpack.Get();
    case 3: return current->crate.Get();
    case 4: return current->hammers[0].Get();
    case 5: return current->hammers[1].Get();
    default: return nullptr;
  }
}

void DiscardReport(void*, const char*) {}

// Each call makes a new type, so the two hammers have separate type objects built from the same
// config class.
EntityAIType* TypeOf(const char* className) {
  const ParamEntryPtr entry = config.FindEntry("CfgVehicles")->FindEntry(className);
  types.emplace_back(new EntityAIType(entry));
  types.back()->Load(entry, nullptr);
  return types.back().Get();
}

bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  InstallObjectNetwork(&side);
  InstallEntityWorld(&world);
  InstallInventorySlots(&slots);
  InstallPersonHandsInventory(&hands);
  moveNetwork.side = &side;
  InstallInventoryMoveNetwork(&moveNetwork);
  InstallNetworkObjectResolver(&FindSceneObject);
  const std::string text(kCommandConfig);
  if (!entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    __builtin_trap();
  }
  return true;
}

// Gives an empty reference when the body does not decode, which callers treat as a chunk to skip.
// An unregistered format traps instead, as that is a setup error and not a matter of input. The
// body length comes from two bytes, at most 65,535, so the cast to int loses nothing.
NetworkMessageRef DecodeBody(int32_t type, const uint8_t* data, size_t size) {
  const NetworkMessageFormat* const format = GetRegisteredFormat(type);
  if (format == nullptr) __builtin_trap();
  NetworkMessageRef record = CreateNetworkMessage(type);
  NetworkMessageReader reader(data, static_cast<int>(size));
  NetworkDecodeOptions options;
  options.applyDefaults = true;
  options.report = &DiscardReport;
  if (!DecodeItems(*record, reader, *format, type, options)) return NetworkMessageRef();
  return record;
}

// Each hammer in at most one place; a held one names its holder.
void CheckScene(const Scene& scene) {
  for (const Ref<EntityAI>& hammer : scene.hammers) {
    // Counts crate, backpack and hands. Zero is allowed, as for a hammer on the ground, while one
    // listed in both crate and hands counts 2 and traps.
    int places = 0;
    places += scene.crate->HasEntityInCargo(hammer.Get()) ? 1 : 0;
    places += scene.backpack->HasEntityInCargo(hammer.Get()) ? 1 : 0;
    places += scene.person->HasEntityInHands(hammer.Get()) ? 1 : 0;
    if (places > 1) __builtin_trap();
    const InventoryLocation& at = hammer->CurrentLocation();
    if (at.type < InventoryPlace::kUnknown || at.type > InventoryPlace::kVehicle) __builtin_trap();
    // The crate's cargo and the hammer's own location record the same fact in two places, and a
    // move that updates one without the other is caught here.
    if (scene.crate->HasEntityInCargo(hammer.Get()) && at.parent.Get() != scene.crate.Get()) __builtin_trap();
  }
}

// Bit 0 of the selector picks a command (0) or a location (1). For a location, bit 1 picks the
// hammer and bit 2 is the last argument of the sync. Selector 7 therefore syncs hammers[1] with
// the flag set, while selector 4 is a command and its other bits are ignored.
void RunCommandChunk(Scene& scene, uint8_t selector, const uint8_t* body, size_t size) {
  if ((selector & 1) == 0) {
    NetworkMessageRef record = DecodeBody(208, body, size);
    if (!record) return;
    InventoryCommand command;
    // A command is applied only if it was read successfully, so a partly filled one is dropped.
    if (ReadInventoryCommand(*record, nullptr, command)) command.Apply();
    return;
  }
  NetworkMessageRef record = DecodeBody(kInventoryLocationMessageType, body, size);
  if (!record) return;
  InventoryLocation destination;
  if (!ReadInventoryLocationRecord(*record, nullptr, destination)) return;
  EntityAI& hammer = *scene.hammers[(selector >> 1) & 1];
  // Taken as a copy, so the starting place stays unchanged while the sync moves the hammer.
  const InventoryLocation from = hammer.CurrentLocation();
  SyncInventoryLocation(hammer, from, destination, (selector & 4) != 0);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(inventory_command_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > kMaxInput) return 0;
  side.server = (data[0] & 1) != 0;
  {
    // The inner block ends the scene's life before types.clear() below, since the entities were
    // built with raw pointers to those types.
    Scene scene;
    scene.person = Ref<Person>(new Person(nullptr, TypeOf("Survivor"), CreationRecord{}));
    scene.backpack = Ref<EntityAI>(new EntityAI(nullptr, TypeOf("Backpack"), CreationRecord{}));
    scene.crate = Ref<EntityAI>(new EntityAI(nullptr, TypeOf("Crate"), CreationRecord{}));
    scene.person->AddAttachment(*scene.backpack);
    for (Ref<EntityAI>& hammer : scene.hammers) {
      hammer = Ref<EntityAI>(new InventoryItem(TypeOf("Hammer")));
      // Both hammers start on the ground, which gives each a definite place for the first command
      // or sync to move it from.
      InventoryLocation ground;
      ground.SetGround(hammer.Get(), kIdentityMatrix4);
      LocationAddEntity(ground);
    }
    const Entity* const numbered[] = {scene.person.Get(), scene.backpack.Get(), scene.crate.Get(),
                                      scene.hammers[0].Get(), scene.hammers[1].Get()};
    // Entry i gets id i + 1, so index 3, the first hammer, becomes id 4, the case FindSceneObject
    // maps to hammers[0].
    for (int64_t i = 0; i < 5; ++i) const_cast<Entity*>(numbered[i])->SetNetworkId(NetworkId(2, i + 1));
    current = &scene;
    size_t at = 1;
    while (at + 3 <= size) {
      const uint8_t selector = data[at];
      const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
      at += 3;
      // Cuts a claimed length to what is left: with 16 bytes remaining, a claim of 300 gives a
      // body of 16.
      const size_t body = length < size - at ? length : size - at;
      RunCommandChunk(scene, selector, data + at, body);
      CheckScene(scene);
      at += body;
    }
    // Must come before the block closes, or the resolver would keep a pointer to a destroyed
    // scene.
    current = nullptr;
  }
  types.clear();
  GVehicleTypeBank().ReleaseCache();
  return 0;
}

}  // namespace inventory_command_fuzz
