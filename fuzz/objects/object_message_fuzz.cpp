// The first byte picks what the rest is: the body of an object message (42,
// 43 or 84) decoded with its registered format and received by a map
// object, as a client receives it, or the saved text of an object's state
// loaded into it in both passes. Whatever arrives, the damage stays a
// finite number within what a record keeps.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "banks/streams/input_stream.h"
#include "config/param_archive.h"
#include "core/object_id.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "objects/object.h"
#include "objects/object_messages.h"
#include "objects/object_network.h"
#include "objects/object_variants.h"

namespace object_message_fuzz {

namespace {

class ClientSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return false; }
  void CreateLocalObject(NetworkObject&) override {}
};

ClientSide client;

bool Setup() {
  RegisterFormats();
  RegisterObjectMessageFormats();
  InstallObjectNetwork(&client);
  return true;
}

void Discard(void*, const char*) {}

void CheckDamage(const Object& object) {
  const float damage = object.GetDamage();
  if (!std::isfinite(damage) || damage < 0.0f || damage > 1000.0f) __builtin_trap();
}

void ReceiveMessage(Object& object, int32_t type, int32_t updateClass, const uint8_t* data, size_t size) {
  const NetworkMessageFormat* const format = GetRegisteredFormat(type);
  if (format == nullptr) __builtin_trap();
  const NetworkMessageRef record = CreateNetworkMessage(type);
  NetworkMessageReader reader(data, static_cast<int>(size));
  NetworkDecodeOptions options;
  options.applyDefaults = true;
  options.report = &Discard;
  if (!DecodeItems(*record, reader, *format, type, options)) return;
  NetworkMessageContext context(record.Get(), nullptr, updateClass, NetworkTransferDirection::RecordToObject);
  object.TransferMsg(context);
}

void LoadState(Object& object, const uint8_t* data, size_t size) {
  QIStrStream in(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, false)) return;
  object.Serialize(load);
  load.SetPass(2);
  object.Serialize(load);
  ParamArchive::ClearErrorContext();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(object_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > (1u << 16)) return 0;
  const int64_t mapId = static_cast<int64_t>(ObjectId::MapObject(3, 4, 5).Value());
  const Ref<Object> object(new ObjectPlain(nullptr, CreationRecord{0, mapId}));
  switch (data[0] % 4) {
    case 0: ReceiveMessage(*object, 42, NMCCreate, data + 1, size - 1); break;
    case 1: ReceiveMessage(*object, 43, NMCUpdateGeneric, data + 1, size - 1); break;
    case 2: ReceiveMessage(*object, 84, NMCUpdateDamage, data + 1, size - 1); break;
    default: LoadState(*object, data + 1, size - 1); break;
  }
  CheckDamage(*object);
  return 0;
}

}  // namespace object_message_fuzz
