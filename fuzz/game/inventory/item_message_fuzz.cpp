// A run of inventory item updates as a peer sends them: the first byte
// says whether this process is the server; then each chunk is a selector
// byte, a two-byte little-endian length and a body: the body of a message
// 157 decoded with its registered format and received by a torch whose
// battery is attached, a simulation step of up to a quarter of a second, a
// switch, a failing switch, or the item's own update sent and weighed
// against the last one received. Whatever arrives, the failing switch
// keeps a finite time within its span, the sound states stay states, the
// battery never goes below zero and the weighed error is a number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_world.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_value.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "fuzz/support/registered_decode.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_message.h"
#include "game/inventory/inventory_item_type.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "objects/object_network.h"

namespace item_message_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

constexpr const char* kConfig =
    "class CfgVehicles {"
    " class Base { scope = 0; simulation = \"inventoryitem\"; autoQuickbar = 0; model = \"\"; };"
    " class Torch : Base { scope = 2; energyResources[] = {{\"power\", 0.05}}; internalResources[] = {{\"oil\", 1}};"
    "   class Melee { soundIdle = \"idle\"; soundSwitchOn = \"on\"; soundSwitchOnFail = \"fail\"; }; };"
    " class Battery : Base { scope = 2; }; };";

class Side final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

// The quiet world whose game time the steps move on.
class World final : public fuzz_support::QuietEntityWorld {
 public:
  Time GetGameTime() const override { return now; }
  Time now{10000};
};

// The torch with its battery attached.
class Torch final : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  void Attach(EntityAI& item) { MutableAttachments().push_back({0, Ref<EntityAI>(&item)}); }
};

Side side;
World world;
ParamFile config("item_message_fuzz.cpp");
VehicleTypeBank bank;

bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  RegisterEntityMessageFormats();
  RegisterInventoryItemMessageFormats();
  RegisterInventoryItemTypes();
  InstallObjectNetwork(&side);
  InstallEntityWorld(&world);
  const std::string text(kConfig);
  if (!entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    __builtin_trap();
  }
  bank.SetConfig(&config);
  return true;
}

EntityAIType* Type(const char* name) {
  static Ref<EntityType> torch(bank.New("Torch"));
  static Ref<EntityType> battery(bank.New("Battery"));
  return static_cast<EntityAIType*>(std::string(name) == "Torch" ? torch.Get() : battery.Get());
}

NetworkMessageRef Decode(const uint8_t* data, size_t size) {
  return fuzz_support::DecodeRegistered(NetworkMessageUpdateInventoryItem::kType, data, size);
}

void Check(const Torch& torch, const EntityAI& battery) {
  const float failing = torch.FailingSwitchTime();
  if (!std::isfinite(failing) || std::fabs(failing) > InventoryItem::kFailingSwitchSeconds + 0.5f) __builtin_trap();
  for (const InventoryItemSoundState state : {torch.SoundState(), torch.WantedSoundState()}) {
    const int32_t value = static_cast<int32_t>(state);
    if (value < 0 || value > 10 || value == 5 || value == 6) __builtin_trap();
  }
  GameValue power;
  if (battery.Variables().VarGet("power", power) && !(power.GetScalar() >= 0.0f)) __builtin_trap();
}

void RunChunk(Torch& torch, NetworkMessageRef& last, uint8_t selector, const uint8_t* body, size_t size) {
  switch (selector % 5) {
    case 0: {
      NetworkMessageRef record = Decode(body, size);
      if (!record) return;
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
      torch.TransferMsg(context);
      last = record;
      break;
    }
    case 1: {
      const float deltaT = size > 0 ? static_cast<float>(body[0]) / 1000.0f : 0.02f;
      world.now = world.now.AddSeconds(deltaT * 40.0f);
      torch.Simulate(deltaT, 0);
      break;
    }
    case 2: torch.SwitchOn(size > 0 && (body[0] & 1) != 0); break;
    case 3: torch.StartFailingSwitch(); break;
    default: {
      NetworkMessageRef record = CreateNetworkMessage(NetworkMessageUpdateInventoryItem::kType);
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
      torch.TransferMsg(context);
      if (last && std::isnan(torch.CalculateKindError(*last, NMCUpdateGeneric))) __builtin_trap();
      break;
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(item_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > kMaxInput) return 0;
  side.server = (data[0] & 1) != 0;
  world.now = Time(10000);
  const Ref<Torch> torch(new Torch(Type("Torch")));
  const Ref<InventoryItem> battery(new InventoryItem(Type("Battery")));
  battery->Variables().VarSet("power", GameValue(1.0f), false);
  torch->Variables().VarSet("oil", GameValue(0.5f), false);
  torch->Attach(*battery);
  NetworkMessageRef last;
  size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    RunChunk(*torch, last, selector, data + at, body);
    Check(*torch, *battery);
    at += body;
  }
  return 0;
}

}  // namespace item_message_fuzz
