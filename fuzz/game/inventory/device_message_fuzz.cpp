// A run of radio updates (message 183) as a peer sends them: each chunk is a
// selector byte, a two-byte little-endian length and a body: the body of a
// message 183 decoded with its registered format and received by a radio
// with three channels, a tuning or volume action, or the radio's own update
// sent and weighed against the last one received. Whatever arrives, the
// channel index stays within the list, the address is at most 2,048
// characters, and the volume and the weighed error are numbers.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/param_file.h"
#include "core/diagnostics.h"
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
#include "game/inventory/item_radio.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "objects/object_network.h"

namespace device_message_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

constexpr const char* kDeviceConfig =
    "class CfgVehicles {"
    " class Radio { scope = 2; simulation = \"itemradio\"; autoQuickbar = 0; model = \"\";"
    "   class Channels { class A { name = \"A\"; url = \"a\"; }; class B { name = \"B\"; url = \"b\"; };"
    "     class C { name = \"C\"; url = \"c\"; }; }; }; };";

class DeviceSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

DeviceSide side;
fuzz_support::QuietEntityWorld world;
ParamFile config("device_message_fuzz.cpp");
VehicleTypeBank bank;

bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  RegisterEntityMessageFormats();
  RegisterInventoryItemMessageFormats();
  RegisterItemRadioMessageFormats();
  RegisterInventoryItemTypes();
  RegisterItemRadioTypes();
  InstallObjectNetwork(&side);
  InstallEntityWorld(&world);
  const std::string text(kDeviceConfig);
  if (!entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    __builtin_trap();
  }
  bank.SetConfig(&config);
  return true;
}

ItemRadioType* RadioType() {
  static Ref<EntityType> radio(bank.New("Radio"));
  return dynamic_cast<ItemRadioType*>(radio.Get());
}

void CheckRadio(const ItemRadio& radio) {
  if (radio.ChannelIndex() < 0 || radio.ChannelIndex() >= 3) __builtin_trap();
  if (static_cast<size_t>(radio.Url().GetLength()) > ItemRadio::kMaxUrlLength) __builtin_trap();
  if (!std::isfinite(radio.Volume())) __builtin_trap();
}

void RunDeviceChunk(ItemRadio& radio, NetworkMessageRef& last, uint8_t selector, const uint8_t* body, size_t size) {
  switch (selector % 3) {
    case 0: {
      NetworkMessageRef record = fuzz_support::DecodeRegistered(NetworkMessageUpdateItemRadio::kType, body, size);
      if (!record) return;
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
      radio.TransferMsg(context);
      last = record;
      break;
    }
    case 1: {
      const int32_t type = action_type::kRadioOn + (size > 0 ? body[0] % 6 : 0);
      radio.PerformAction(ActionBasic(type, &radio), nullptr);
      break;
    }
    default: {
      NetworkMessageRef record = CreateNetworkMessage(NetworkMessageUpdateItemRadio::kType);
      if (!record) return;
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
      radio.TransferMsg(context);
      if (last && std::isnan(radio.CalculateKindError(*last, NMCUpdateGeneric))) __builtin_trap();
      if (last && std::isnan(record->CalculateError(*last))) __builtin_trap();
      break;
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(device_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > kMaxInput) return 0;
  ItemRadioType* const type = RadioType();
  if (type == nullptr) __builtin_trap();
  const Ref<ItemRadio> radio(new ItemRadio(type));
  NetworkMessageRef last;
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    RunDeviceChunk(*radio, last, selector, data + at + 3, length);
    CheckRadio(*radio);
    at += 3 + length;
  }
  return 0;
}

}  // namespace device_message_fuzz
