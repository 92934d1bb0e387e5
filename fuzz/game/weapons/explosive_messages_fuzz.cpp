// A run of grenade updates (171), mine updates (87) and the actions of
// grenades, mines and pipe bombs as a peer sends them: each chunk is a
// selector byte, a two-byte little-endian length and a body. Below 128 the
// selector picks for the grenade: the body of a message 171 decoded with
// its registered format and received, one of the three grenade actions, a
// step on the server or on a client, or its own update sent and weighed
// against the last one received. From 128 it picks for the placed
// explosives: a message 87 received by a mine that is or is not this
// machine's own, the menu arguments of an action with a timer taken from
// the body, one of the five actions performed without a person, or a step
// of both. Whatever arrives, the grenade's state is one of the five, the
// fuse time, the timer texts and the weighed errors are bounded numbers,
// and whatever was spent or exploded makes way for a new one.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "game/weapons/item_grenade.h"
#include "game/weapons/mine.h"
#include "game/weapons/pipe_bomb.h"
#include "game/weapons/shot_messages.h"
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
    "   smokeColor[] = {1, 1, 1, 1}; }; };"
    "class CfgAmmo { class Mine { simulation = \"shotMine\"; defaultMagazine = \"\"; };"
    " class Charge { simulation = \"shotPipeBomb\"; defaultMagazine = \"\"; }; };";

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
  RegisterShotMessageFormats();
  RegisterPlacedExplosiveActions();
  InstallAmmunition();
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

const AmmoType* AmmoOf(const char* name) {
  const AmmoType* const ammo = dynamic_cast<const AmmoType*>(bank.New(name));
  if (ammo == nullptr) __builtin_trap();
  return ammo;
}

// A mine and a pipe bomb, each made again once it is gone.
struct Explosives {
  Ref<Mine> mine;
  Ref<PipeBomb> bomb;
  NetworkMessageRef last;

  void Renew() {
    static const AmmoType* const mineAmmo = AmmoOf("Mine");
    static const AmmoType* const bombAmmo = AmmoOf("Charge");
    if (mine == nullptr || mine->IsMarkedDeleted()) mine = Ref<Mine>(new Mine(nullptr, *mineAmmo));
    if (bomb == nullptr || bomb->IsMarkedDeleted()) bomb = Ref<PipeBomb>(new PipeBomb(nullptr, *bombAmmo));
  }
};

constexpr int32_t kExplosiveActions[] = {action_type::kStartTimer, action_type::kSetTimer, action_type::kDeactivate,
                                         action_type::kTakeMine, action_type::kDeactivateMine};

float FloatOf(const uint8_t* body, size_t size) {
  float value = 0.0f;
  if (size >= 1 + sizeof(value)) std::memcpy(&value, body + 1, sizeof(value));
  return value;
}

void RunExplosiveChunk(Explosives& explosives, uint8_t selector, const uint8_t* body, size_t size) {
  explosives.Renew();
  Mine& mine = *explosives.mine;
  PipeBomb& bomb = *explosives.bomb;
  const int32_t action = kExplosiveActions[(size > 0 ? body[0] : 0) % 5];
  switch (selector % 4) {
    case 0: {
      NetworkMessageRef record = fuzz_support::DecodeRegistered(NetworkMessageUpdateMine::kType, body, size);
      if (!record) return;
      mine.SetLocal((selector & 4) != 0);
      const bool before = mine.IsActive();
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
      mine.TransferMsg(context);
      // The owner never takes a peer's word for its mine.
      if (mine.IsLocal() && mine.IsActive() != before) __builtin_trap();
      if (explosives.last && std::isnan(mine.CalculateKindError(*explosives.last, NMCUpdateGeneric))) __builtin_trap();
      explosives.last = record;
      break;
    }
    case 1: {
      bomb.SetTimeToLive(FloatOf(body, size));
      AutoArray<RString> arguments;
      PlacedExplosive& explosive = (selector & 4) != 0 ? static_cast<PlacedExplosive&>(mine) : bomb;
      explosive.GetActionArguments(arguments, action);
      if (arguments.Size() > 2) __builtin_trap();
      for (const RString& argument : arguments) {
        if (argument.GetLength() > 48) __builtin_trap();
      }
      break;
    }
    case 2: {
      PlacedExplosive& explosive = (selector & 4) != 0 ? static_cast<PlacedExplosive&>(mine) : bomb;
      explosive.PerformPlacedAction(ActionBasic(action, &explosive), nullptr);
      break;
    }
    default: {
      const bool local = (selector & 4) != 0;
      mine.SetLocal(local);
      bomb.SetLocal(local);
      if ((selector & 8) != 0) bomb.Trigger();
      const float deltaT = size > 0 ? static_cast<float>(body[0]) / 64.0f : 0.0f;
      mine.Simulate(deltaT, 0);
      bomb.Simulate(deltaT, 0);
      // Only the owner's copy explodes.
      if (!local && (mine.IsMarkedDeleted() || bomb.IsMarkedDeleted())) __builtin_trap();
      break;
    }
  }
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
  Explosives explosives;
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    if ((selector & 0x80) != 0) {
      RunExplosiveChunk(explosives, selector, data + at + 3, length);
    } else {
      RunChunk(grenade, last, selector, data + at + 3, length);
    }
    Check(*grenade);
    at += 3 + length;
  }
  side.server = false;
  return 0;
}

}  // namespace explosive_messages_fuzz
