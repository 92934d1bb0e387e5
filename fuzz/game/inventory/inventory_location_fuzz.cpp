// The body of a received inventory location (message type 91) decoded with
// its registered format and read as a location, as a client or the server
// reads one nested in an update or a command. A location read is of a known
// kind with finite values and a unit orientation, links only the entities
// its ids name here, and goes out and comes back unchanged.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "entities/entity_ai.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/inventory/inventory_location_message.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"

namespace inventory_location_fuzz {

namespace {

struct Known {
  Ref<EntityAI> parent;
  Ref<EntityAI> item;
};

Known& TheKnown() {
  static Known known = [] {
    Known made{Ref<EntityAI>(new EntityAI(nullptr, nullptr, CreationRecord{})),
               Ref<EntityAI>(new EntityAI(nullptr, nullptr, CreationRecord{}))};
    made.parent->SetNetworkId(NetworkId{2, 10});
    made.item->SetNetworkId(NetworkId{2, 11});
    return made;
  }();
  return known;
}

NetworkObject* FindKnown(NetworkComponent*, const NetworkId& id) {
  if (id.creator != 2) return nullptr;
  if (id.id == 10) return TheKnown().parent.Get();
  if (id.id == 11) return TheKnown().item.Get();
  return nullptr;
}

bool Setup() {
  RegisterFormats();
  InstallNetworkObjectResolver(&FindKnown);
  return true;
}

void Discard(void*, const char*) {}

bool Linked(const EntityAILink& link) {
  EntityAI* const entity = link.Get();
  return entity == nullptr || entity == TheKnown().parent.Get() || entity == TheKnown().item.Get();
}

void Check(const InventoryLocation& location) {
  if (location.type < InventoryPlace::kUnknown || location.type > InventoryPlace::kVehicle) __builtin_trap();
  if (!std::isfinite(location.pos.x) || !std::isfinite(location.pos.y) || !std::isfinite(location.pos.z)) {
    __builtin_trap();
  }
  const Quaternion& q = location.dir;
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!std::isfinite(length) || std::fabs(length - 1.0f) > 1e-3f) __builtin_trap();
  if (!Linked(location.parent) || !Linked(location.item)) __builtin_trap();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(inventory_location_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > (1u << 12)) return 0;
  const NetworkMessageFormat* const format = GetRegisteredFormat(kInventoryLocationMessageType);
  if (format == nullptr) __builtin_trap();
  const NetworkMessageRef record = CreateNetworkMessage(kInventoryLocationMessageType);
  NetworkMessageReader reader(data, static_cast<int>(size));
  NetworkDecodeOptions options;
  options.applyDefaults = true;
  options.report = &Discard;
  if (!DecodeItems(*record, reader, *format, kInventoryLocationMessageType, options)) return 0;
  InventoryLocation location;
  if (!ReadInventoryLocationRecord(*record, nullptr, location)) return 0;
  Check(location);
  const NetworkMessageRef echo = CreateNetworkMessage(kInventoryLocationMessageType);
  if (!WriteInventoryLocationRecord(location, *echo)) __builtin_trap();
  InventoryLocation again;
  if (!ReadInventoryLocationRecord(*echo, nullptr, again)) __builtin_trap();
  if (!(again == location) || again.parent.Get() != location.parent.Get() || again.item.Get() != location.item.Get() ||
      again.pxy != location.pxy) {
    __builtin_trap();
  }
  return 0;
}

}  // namespace inventory_location_fuzz
