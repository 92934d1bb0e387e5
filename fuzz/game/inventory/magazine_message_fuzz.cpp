// A run of magazine inputs as peers and stores give them: each chunk is a
// selector byte, a two-byte little-endian length and a body: the body of a
// message 156 decoded with its registered format and received by the
// magazine, a message 92 decoded alone, a storage record after the item's
// part, a cartridge list in its compact value form or its stream form, or
// the magazine's own update sent and weighed against the last received.
// Whatever arrives, the magazine never holds more rounds than its type's
// capacity, every round's ammunition is none or the fuzz's own, and the
// weighed error is a number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "entities/entity_world.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "fuzz/support/registered_decode.h"
#include "game/inventory/inventory_item_message.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "game/weapons/ammunition/transfer_ammo.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "objects/object_network.h"

namespace magazine_message_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;
constexpr int32_t kTransferAmmoInfoType = 92;

constexpr const char* kConfig =
    "class CfgVehicles { class Crate { scope = 2; model = \"\"; }; };"
    "class CfgAmmo { class Round { simulation = \"shotBullet\"; model = \"\"; };"
    " class Other { simulation = \"shotBullet\"; model = \"\"; }; };"
    "class CfgMagazines {"
    " class Base { scope = 0; simulation = \"inventoryitem\"; autoQuickbar = 0; model = \"\"; count = 0;"
    "   simpleHeap = 0; ammo = \"\"; ammoItems[] = {}; soundUse = \"\"; };"
    " class Mag : Base { scope = 2; count = 30; ammo = \"Round\"; ammoItems[] = {\"Pile\"}; };"
    " class Pile : Base { scope = 2; count = 60; simpleHeap = 1; ammo = \"Round\"; }; };";

class Side final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

Side side;
fuzz_support::QuietEntityWorld world;
ParamFile config("magazine_message_fuzz.cpp");
VehicleTypeBank bank;

bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  RegisterEntityMessageFormats();
  RegisterInventoryItemMessageFormats();
  RegisterMagazineMessageFormats();
  InstallAmmunition();
  RegisterMagazineTypes();
  InstallObjectNetwork(&side);
  InstallEntityWorld(&world);
  const std::string text(kConfig);
  if (!entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    __builtin_trap();
  }
  bank.SetConfig(&config);
  return true;
}

MagazineType* Type(bool pile) {
  static Ref<EntityType> magazine(bank.New("Mag"));
  static Ref<EntityType> heap(bank.New("Pile"));
  auto* const type = static_cast<MagazineType*>(pile ? heap.Get() : magazine.Get());
  if (type == nullptr) __builtin_trap();
  return type;
}

void Check(const Magazine& magazine) {
  if (magazine.GetAmmoCount() > magazine.Capacity()) __builtin_trap();
  const ObjectType* const round = bank.New("Round");
  const ObjectType* const other = bank.New("Other");
  for (const Cartridge& cartridge : magazine.Cartridges().items) {
    const ObjectType* const ammo = cartridge.ammo.Get();
    if (ammo != nullptr && ammo != round && ammo != other) __builtin_trap();
  }
}

void RunChunk(Magazine& magazine, NetworkMessageRef& last, uint8_t selector, const uint8_t* body, size_t size) {
  switch (selector % 6) {
    case 0: {
      NetworkMessageRef record = fuzz_support::DecodeRegistered(NetworkMessageUpdateMagazine::kType, body, size);
      if (!record) return;
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
      magazine.TransferMsg(context);
      last = record;
      break;
    }
    case 1: {
      if (GetRegisteredFormat(kTransferAmmoInfoType) == nullptr) return;
      (void)fuzz_support::DecodeRegistered(kTransferAmmoInfoType, body, size);
      break;
    }
    case 2: {
      ValuePackReader in(body, size);
      magazine.LoadStorage(in);
      break;
    }
    case 3: {
      ValuePackReader in(body, size);
      TransferAmmo form;
      if (form.ReadValuePack(in)) magazine.ApplyToMagazine(form);
      break;
    }
    case 4: {
      ValuePackReader in(body, size);
      TransferAmmo form;
      if (form.ReadBin(in)) magazine.ApplyToMagazine(form);
      // What was read writes back as it reads.
      ValuePackWriter out;
      form.WriteBin(out);
      ValuePackReader again(out.Data(), out.Size());
      TransferAmmo copy;
      if (form.IsAcceptable() && !copy.ReadBin(again)) __builtin_trap();
      break;
    }
    default: {
      NetworkMessageRef record = CreateNetworkMessage(NetworkMessageUpdateMagazine::kType);
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
      magazine.TransferMsg(context);
      if (last && std::isnan(magazine.CalculateKindError(*last, NMCUpdateGeneric))) __builtin_trap();
      break;
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(magazine_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > kMaxInput) return 0;
  side.server = (data[0] & 1) != 0;
  const Ref<Magazine> magazine(new Magazine(Type((data[0] & 2) != 0)));
  NetworkMessageRef last;
  size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    RunChunk(*magazine, last, selector, data + at, body);
    Check(*magazine);
    at += body;
  }
  return 0;
}

}  // namespace magazine_message_fuzz
