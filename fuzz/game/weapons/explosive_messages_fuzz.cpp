// A run of grenade updates (171) and grenade actions as a peer sends them:
// each chunk is a selector byte, a two-byte little-endian length and a
// body: the body of a message 171 decoded with its registered format and
// received by the grenade, one of the three grenade actions, a step of the
// grenade on the server or on a client, or the grenade's own update sent
// and weighed against the last one received. Whatever arrives, the state
// is one of the five, the fuse time and the weighed error are numbers, and
// a spent grenade makes way for a new one.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_messages.h"
#include "entities/entity_user_actions.h"
#include "entities/entity_world.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "fuzz/support/registered_decode.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_message.h"
#include "game/inventory/inventory_item_type.h"
#include "game/weapons/item_grenade.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "objects/object_network.h"

namespace explosive_messages_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

constexpr const char* kGrenadeConfig =
    "class CfgVehicles {"
    " class Grenade { scope = 2; simulation = \"handgrenade\"; autoQuickbar = 0; model = \"\"; ammoType = \"\";"
    "   havePin = 1; fuseDelay = 1; timeToLive = 1; unpinAction = \"\"; effectsSmoke = \"\";"
    "   smokeColor[] = {1, 1, 1, 1}; }; };";

class GrenadeSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

GrenadeSide side;
fuzz_support::QuietEntityWorld world;
ParamFile config("explosive_messages_fuzz.cpp");
VehicleTypeBank bank;

bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  RegisterEntityMessageFormats();
  RegisterInventoryItemMessageFormats();
  RegisterItemGrenadeMessageFormats();
  RegisterInventoryItemTypes();
  RegisterItemGrenadeTypes();
  InstallObjectNetwork(&side);
  InstallEntityWorld(&world);
  const std::string text(kGrenadeConfig);
  if (!entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    __builtin_trap();
  }
  bank.SetConfig(&config);
  return true;
}

ItemGrenadeType* GrenadeType() {
  static Ref<EntityType> grenade(bank.New("Grenade"));
  return dynamic_cast<ItemGrenadeType*>(grenade.Get());
}

void Check(const ItemGrenade& grenade) {
  const auto state = static_cast<int32_t>(grenade.State());
  if (state < 0 || state > 4) __builtin_trap();
  if (!std::isfinite(grenade.FuseTime())) __builtin_trap();
}

void RunChunk(Ref<ItemGrenade>& grenade, NetworkMessageRef& last, uint8_t selector, const uint8_t* body, size_t size) {
  switch (selector % 4) {
    case 0: {
      NetworkMessageRef record = fuzz_support::DecodeRegistered(NetworkMessageUpdateItemGrenade::kType, body, size);
      if (!record) return;
      side.server = false;
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
      grenade->TransferMsg(context);
      last = record;
      break;
    }
    case 1: {
      const int32_t type = action_type::kUnpinGrenade + (size > 0 ? body[0] % 3 : 0);
      grenade->PerformAction(ActionBasic(type, grenade.Get()), nullptr);
      break;
    }
    case 2: {
      // A spent grenade on the server deletes itself: a new one takes its place.
      side.server = (selector & 4) != 0;
      if (side.server && grenade->State() == GrenadeState::Spent) {
        grenade = Ref<ItemGrenade>(new ItemGrenade(GrenadeType()));
      }
      const float deltaT = size > 0 ? static_cast<float>(body[0]) / 64.0f : 0.0f;
      grenade->Simulate(deltaT, 0);
      break;
    }
    default: {
      NetworkMessageRef record = CreateNetworkMessage(NetworkMessageUpdateItemGrenade::kType);
      if (!record) return;
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
      grenade->TransferMsg(context);
      if (last && std::isnan(grenade->CalculateKindError(*last, NMCUpdateGeneric))) __builtin_trap();
      if (last && std::isnan(record->CalculateError(*last))) __builtin_trap();
      break;
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(explosive_messages_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > kMaxInput) return 0;
  ItemGrenadeType* const type = GrenadeType();
  if (type == nullptr) __builtin_trap();
  Ref<ItemGrenade> grenade(new ItemGrenade(type));
  NetworkMessageRef last;
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    RunChunk(grenade, last, selector, data + at + 3, length);
    Check(*grenade);
    at += 3 + length;
  }
  side.server = false;
  return 0;
}

}  // namespace explosive_messages_fuzz
