#include "network/manager/format_registry.h"

#include <array>
#include <cstring>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/system_message_types.h"

namespace {

constexpr int32_t kMessagesContainerType = 3;

// A null `build` means that no builder is registered for the type; the other two members may be
// null beside a builder.
struct FormatBuilderEntry {
  NetworkFormatBuilder build = nullptr;
  NetworkFormatOffsetScan scanOffsets = nullptr;
  NetworkMessageCreator create = nullptr;
};

struct Registry {
  std::array<FormatBuilderEntry, kNetworkMessageTypeCount> builders{};
  std::array<bool, kNetworkMessageTypeCount> standIn{};
  int32_t count = 0;
};

// Created on first use, so a builder registered during static initialisation finds it ready,
// whatever the order of the source files.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

bool InRange(int32_t type) {
  return type >= 0 && type < kNetworkMessageTypeCount;
}

// A type whose format the formats layer left empty because the object kind
// that describes it is not part of the program yet.
bool IsStandIn(int32_t type) {
  // The container and types 0 and 1 are not flagged even when their formats have no items.
  if (type == kMessagesContainerType || type <= 1) return false;
  if (NetworkMessageCatalogue(type).kind == NetworkMessageKind::Reserved) return false;
  if (FindSystemMessageType(type) != nullptr) return false;
  const NetworkMessageFormat* const format = NetworkFormatObject(type);
  return format != nullptr && format->NItems() == 0;
}

// Expects a type in range and an entry with a builder; it checks neither.
void BuildFromBuilder(int32_t type, const FormatBuilderEntry& entry) {
  NetworkMessageFormat& format = *NetworkFormatObject(type);
  // Emptied first, so that a rebuild does not add to the items of an earlier build. The scan is
  // handed the filled format and therefore runs after the builder.
  format.Clear();
  entry.build(NetworkMessageCatalogue(type).updateClass, format);
  if (entry.scanOffsets != nullptr) entry.scanOffsets(format);
  if (entry.create != nullptr) RegisterNetworkMessageCreator(type, entry.create);
  // A type flagged during the pass becomes visible to GetRegisteredFormat once its builder
  // arrives.
  TheRegistry().standIn[type] = false;
}

// Owner and update class together are unique, and -1 is an ordinary update class here. The types
// follow no order within an owner: Turret has 103, 67 and 113.
constexpr ObjectMessageBinding kObjectMessageBindings[] = {
    {"NetworkPlayerInput", 0, 10},
    {"NetworkPlayerInput", 2, 11},
    {"NetworkCursorOutput", 0, 12},
    {"PlayerIdentity", -1, 13},
    {"PlayerIdentity", 2, 82},
    {"Object", -1, 42},
    {"Object", 0, 43},
    {"Object", 1, 84},
    {"Entity", -1, 44},
    {"Entity", 0, 45},
    {"Entity", 1, 124},
    {"Entity", 2, 46},
    {"Entity", 4, 47},
    {"Flag", 0, 48},
    {"Shot", -1, 49},
    {"Shot", 0, 50},
    {"EntityAI", -1, 55},
    {"EntityAI", 0, 56},
    {"EntityAI", 1, 83},
    {"EntityAIFull", 0, 57},
    {"Person", -1, 58},
    {"Person", 0, 59},
    {"Transport", 0, 60},
    {"Man", 0, 61},
    {"Man", 2, 62},
    {"Man", 4, 63},
    {"TankOrCar", 0, 64},
    {"Tank", 0, 65},
    {"Tank", 2, 66},
    {"Turret", -1, 103},
    {"Turret", 0, 67},
    {"Turret", 2, 113},
    {"Car", 0, 68},
    {"Car", 2, 69},
    {"Airplane", 0, 70},
    {"Airplane", 2, 71},
    {"Helicopter", -1, 85},
    {"Helicopter", 0, 72},
    {"Helicopter", 2, 73},
    {"Parachute", 0, 74},
    {"Ship", 0, 75},
    {"Ship", 2, 76},
    {"Motorcycle", 0, 77},
    {"Motorcycle", 2, 78},
    {"SeaGull", -1, 98},
    {"SeaGull", 0, 80},
    {"SeaGull", 2, 81},
    {"Mine", 0, 87},
    {"Fireplace", 0, 88},
    {"InventoryLocation", 0, 91},
    {"TransferAmmoInfo", 0, 92},
    {"ClientInfoObject", 2, 133},
    {"ClientCameraPositionObject", -1, 137},
    {"ClientCameraPositionObject", 0, 138},
    {"Weapon", 0, 152},
    {"Weapon", 2, 153},
    {"Muzzle", 0, 154},
    {"Muzzle", 2, 155},
    {"Magazine", 0, 156},
    {"InventoryItem", 0, 157},
    {"ItemGrenade", 0, 171},
    {"UIAction", 0, 175},
    {"ItemRadio", 0, 183},
    {"ItemTransmitter", 0, 184},
    {"PASBroadcaster", 0, 185},
    {"PASReceiver", 0, 186},
    {"StaticTransmitter", 0, 187},
    {"LightAI", -1, 222},
    {"LightAI", 0, 223},
    {"LightAI", 2, 224},
    {"VornPlayer", -1, 225},
    {"VornPlayer", 0, 226},
    {"VornPlayer", 2, 227},
    {"VornPlayer", 4, 228},
};

}  // namespace

bool RegisterFormatBuilder(int32_t type, NetworkFormatBuilder build,
                           NetworkFormatOffsetScan scanOffsets, NetworkMessageCreator create) {
  if (!InRange(type) || build == nullptr) return false;
  Registry& registry = TheRegistry();
  // A second registration replaces the whole entry, so a scan or creator left out the second time
  // is not kept from the first.
  registry.builders[type] = {build, scanOffsets, create};
  if (registry.count > 0) BuildFromBuilder(type, registry.builders[type]);
  return true;
}

void RegisterFormats() {
  Registry& registry = TheRegistry();
  if (registry.count > 0) return;
  // The formats layer fills every type it can describe, in type order.
  RegisterNetworkFormats();
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    if (registry.builders[type].build != nullptr)
      BuildFromBuilder(type, registry.builders[type]);
    else
      registry.standIn[type] = IsStandIn(type);
    // Counted only after the type is finished, so lookups made during the pass see just the types
    // before it.
    ++registry.count;
  }
}

int32_t RegisteredFormatCount() {
  return TheRegistry().count;
}

const NetworkMessageFormat* RegistryEntry(int32_t type) {
  // The range check also catches negative types, which the comparison with the count would let
  // through.
  return InRange(type) && type < TheRegistry().count ? NetworkFormatObject(type) : nullptr;
}

const NetworkMessageFormat* GetRegisteredFormat(int32_t type) {
  // RegistryEntry comes first because it proves the index valid for the flag array.
  if (RegistryEntry(type) == nullptr || TheRegistry().standIn[type]) return nullptr;
  return GetNetworkMessageFormat(type);
}

void ClearMessageFormats() {
  for (int32_t type = 0; type < TheRegistry().count; ++type) NetworkFormatObject(type)->Clear();
}

std::span<const ObjectMessageBinding> ObjectMessageBindings() {
  return kObjectMessageBindings;
}

// Compares names by their characters, case included, so `owner` must not be null. Turret with
// update class 2 gives 113, with update class 4 it gives -1.
int32_t FindObjectMessageType(const char* owner, int32_t updateClass) {
  for (const ObjectMessageBinding& binding : kObjectMessageBindings) {
    if (binding.updateClass == updateClass && std::strcmp(binding.owner, owner) == 0)
      return binding.type;
  }
  return -1;
}
