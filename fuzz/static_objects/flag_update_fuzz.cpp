// A run of flag pole updates (type 48) as a peer sends them: each chunk is
// a selector byte, a two-byte little-endian length and a body: the body
// decoded with the registered format and received by a pole, the pole's
// own update sent and weighed against the last one received, or a step of
// the pole. Whatever arrives, the phases stay within the pole, the
// texture's name stays inside the data and the weighed errors are numbers.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_messages.h"
#include "entities/entity_world.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "fuzz/support/registered_decode.h"
#include "landscape/landscape.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "objects/object_network.h"
#include "static_objects/flag_carrier.h"

namespace flag_update_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

constexpr const char* kPoleConfig =
    "class CfgVehicles { class Pole { scope = 2; simulation = \"flagcarrier\"; model = \"\"; }; };";

class PoleSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

PoleSide side;
fuzz_support::QuietEntityWorld world;
ParamFile config("flag_update_fuzz.cpp");
VehicleTypeBank bank;

bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  RegisterEntityMessageFormats();
  RegisterFlagMessageFormats();
  RegisterFlagCarrierTypes();
  InstallObjectNetwork(&side);
  InstallEntityWorld(&world);
  const std::string text(kPoleConfig);
  if (!entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    __builtin_trap();
  }
  bank.SetConfig(&config);
  return true;
}

FlagCarrierType* PoleType() {
  static Ref<EntityType> pole(bank.New("Pole"));
  return dynamic_cast<FlagCarrierType*>(pole.Get());
}

void CheckPole(const FlagCarrier& pole) {
  if (!(pole.GetFlagPhase() >= 0.0f && pole.GetFlagPhase() <= 1.0f)) __builtin_trap();
  if (!(pole.GetFlagPhaseWanted() >= 0.0f && pole.GetFlagPhaseWanted() <= 1.0f)) __builtin_trap();
  const std::string& name = pole.FlagTextureName();
  if (!name.empty() && name[0] != '#' && !IsDataRootName(name[0] == '\\' ? name.substr(1) : name)) __builtin_trap();
}

void RunChunk(FlagCarrier& pole, NetworkMessageRef& last, uint8_t selector, const uint8_t* body, size_t size) {
  switch (selector % 3) {
    case 0: {
      NetworkMessageRef record = fuzz_support::DecodeRegistered(NetworkMessageUpdateFlag::kType, body, size);
      if (!record) return;
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
      pole.TransferMsg(context);
      last = record;
      break;
    }
    case 1: {
      NetworkMessageRef record = CreateNetworkMessage(NetworkMessageUpdateFlag::kType);
      if (!record) return;
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
      pole.TransferMsg(context);
      if (last && std::isnan(pole.CalculateKindError(*last, NMCUpdateGeneric))) __builtin_trap();
      if (last && std::isnan(record->CalculateError(*last))) __builtin_trap();
      break;
    }
    default:
      pole.Simulate(size > 0 ? static_cast<float>(body[0]) / 64.0f : 0.1f, 0);
      break;
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(flag_update_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > kMaxInput) return 0;
  FlagCarrierType* const type = PoleType();
  if (type == nullptr) __builtin_trap();
  const Ref<FlagCarrier> pole(new FlagCarrier(type, CreationRecord{}));
  NetworkMessageRef last;
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    RunChunk(*pole, last, selector, data + at + 3, length);
    CheckPole(*pole);
    at += 3 + length;
  }
  return 0;
}

}  // namespace flag_update_fuzz
