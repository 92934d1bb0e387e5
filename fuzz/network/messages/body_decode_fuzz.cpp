// The first byte picks one of the message bodies; the rest is decoded as
// the record of its type and the body is filled from that record, with an
// object lookup that knows a few fixed ids. A body that arrives is sent
// back into a record and encoded again.

#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/messages/network_bodies.h"

namespace body_decode_fuzz {

namespace {

class FixedObject final : public NetworkObject {
 public:
  FixedObject(NetworkId networkId, NetworkObjectKind ownKind) : id_(networkId), kind_(ownKind) {}
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext&) override { return 0; }
  void SetNetworkId(const NetworkId& id) override { id_ = id; }
  NetworkId GetNetworkId() const override { return id_; }
  Vector3 GetNetworkPosition() const override { return Vector3(); }
  bool IsLocal() const override { return false; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == kind_ || kind == NetworkObjectKind::NetworkObject;
  }

 private:
  NetworkId id_;
  NetworkObjectKind kind_;
};

FixedObject* fixedObjects[3];

NetworkObject* FindFixed(NetworkComponent*, const NetworkId& id) {
  if (id.creator != 2 || id.id < 1 || id.id > 3) return nullptr;
  return fixedObjects[id.id - 1];
}

void Discard(void*, const char*) {}

class DiscardSend final : public NetworkBodyRecordSend {
 public:
  NetworkComponent* Component() override { return nullptr; }
  int32_t SendRecord(int32_t, NetworkMessage& record, int32_t type, uint32_t) override {
    NetworkMessageWriter writer;
    EncodeMessage(writer, record, *GetNetworkMessageFormat(type));
    return 0;
  }
};

bool Setup() {
  RegisterNetworkFormats();
  const NetworkObjectKind kinds[3] = {NetworkObjectKind::Person, NetworkObjectKind::EntityAI,
                                      NetworkObjectKind::Weapon};
  for (int i = 0; i < 3; ++i) {
    fixedObjects[i] = new FixedObject({2, i + 1}, kinds[i]);
    fixedObjects[i]->AddRef();  // for the life of the process
  }
  InstallNetworkObjectResolver(FindFixed);
  return true;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(body_decode_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1) return 0;
  const auto bodies = NetworkBodyTable();
  const NetworkBodyEntry& entry = bodies[data[0] % bodies.size()];
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(entry.type);
  if (format == nullptr) __builtin_trap();
  const NetworkMessageRef record = CreateNetworkMessage(entry.type);
  NetworkMessageReader reader(data + 1, static_cast<int>(size - 1));
  NetworkDecodeOptions options;
  options.applyDefaults = true;
  options.report = &Discard;
  if (!DecodeItems(*record, reader, *format, entry.type, options)) return 0;

  const std::unique_ptr<NetworkBody> body = entry.create();
  if (ReceiveNetworkBody(*record, nullptr, *body) >= 2) return 0;
  DiscardSend send;
  SendNetworkBody(send, 1, body.get(), 0);
  return 0;
}

}  // namespace body_decode_fuzz
