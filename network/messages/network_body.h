#pragma once
// The base of the message bodies: the plain, typed view of one message
// that is not an object update. A body moves its fields to or from the
// record of its type by visiting them in transfer order; the transfer,
// the tests and the fuzz target all walk the same visit.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_simple_object.h"
#include "network/formats/network_value_types.h"
#include "network/messages/network_links.h"
#include "network/messages/network_transfer.h"

class NetworkBodyItemCache;
class NetworkMessageDropSink;
struct DropSource;

// Received bodies refuse items larger than these.
inline constexpr int kNetworkBodyStringLimit = 4096;
inline constexpr int kNetworkBodyArrayLimit = 65536;

// A nested record of an object kind that keeps its state in the record
// itself (a map marker, an inventory location). Sending stores a copy of
// the held record, or a record of defaults when none is held; receiving
// takes the record that arrived.
class NetworkNestedRecord {
 public:
  NetworkMessageRef record;
};

// The fields of one body, each under its item name.
class NetworkBodyFieldVisitor {
 public:
  virtual ~NetworkBodyFieldVisitor() = default;
  virtual void Int(const char* name, int32_t& value) = 0;
  virtual void Int64(const char* name, int64_t& value) = 0;
  virtual void Float(const char* name, float& value) = 0;
  virtual void Bool(const char* name, bool& value) = 0;
  virtual void Vec(const char* name, Vector3& value) = 0;
  virtual void Time(const char* name, int32_t& value) = 0;
  virtual void ByteEnum(const char* name, uint8_t& value) = 0;
  virtual void Str(const char* name, RString& value) = 0;
  virtual void Loc(const char* name, NetworkLocalizedString& value) = 0;
  virtual void Bytes(const char* name, NetworkRawData& value) = 0;
  virtual void Ints(const char* name, NetworkIntArray& value) = 0;
  virtual void Floats(const char* name, NetworkFloatArray& value) = 0;
  virtual void Strs(const char* name, NetworkStringArray& value) = 0;
  virtual void Locs(const char* name, NetworkLocalizedStringArray& value) = 0;
  virtual void Ammo(const char* name, NetworkTransferAmmoInfoArray& value) = 0;
  virtual void Sentence(const char* name, NetworkSentence& value) = 0;
  virtual void Reference(const char* name, NetworkTrackerRef& link, NetworkObjectKind kind) = 0;
  virtual void HeldReference(const char* name, NetworkHeldLink& link, NetworkObjectKind kind) = 0;
  virtual void References(const char* name, AutoArray<Ref<NetworkObject>>& objects) = 0;
  virtual void NestedRecord(const char* name, NetworkNestedRecord& nested) = 0;
  virtual void NestedArray(const char* name, NetworkBodyArray& bodies) = 0;
  // Buffer A for version 1; B for version 2 at levels 0 and 1; for version
  // 2 at level 2 C is sent and B received; nothing travels otherwise.
  virtual void Signature(const char* name, int32_t version, int32_t level, NetworkRawData& a,
                         NetworkRawData& b, NetworkRawData& c) = 0;
};

class NetworkBody : public NetworkSimpleObject {
 public:
  // The body class's name ("FireWeaponMessage").
  virtual const char* BodyName() const = 0;
  virtual void VisitFields(NetworkBodyFieldVisitor& visitor) = 0;
  // Moves every field in the context's direction; stops at the first step
  // whose result is 2 or more and answers it, else 0. A record of another
  // type answers 2.
  int32_t TransferMsg(NetworkMessageContext& context) override;

 protected:
  // Where each field's item sits in the type's format, found once.
  virtual NetworkBodyItemCache& ItemCache() const = 0;
};

// The bodies of one nested-record array, owned by the body that holds them.
template <class Body>
class NetworkBodyList final : public NetworkBodyArray {
 public:
  int Size() const override { return static_cast<int>(bodies_.size()); }
  void Resize(int count) override {
    bodies_.resize(static_cast<size_t>(count < 0 ? 0 : count));
    for (auto& body : bodies_)
      if (body == nullptr) body = std::make_unique<Body>();
  }
  NetworkSimpleObject& At(int index) override { return *bodies_[static_cast<size_t>(index)]; }
  Body& operator[](int index) { return *bodies_[static_cast<size_t>(index)]; }

 private:
  std::vector<std::unique_ptr<Body>> bodies_;
};

// One entry of the table of bodies.
struct NetworkBodyEntry {
  int32_t type;
  const char* name;
  std::unique_ptr<NetworkBody> (*create)();
};

// Every body generated from the table, in table order.
std::span<const NetworkBodyEntry> NetworkBodyTable();
// An empty body of the type; null for a type without a body.
std::unique_ptr<NetworkBody> CreateNetworkBody(int32_t type);

// Where a body send hands its filled record.
class NetworkBodyRecordSend {
 public:
  virtual ~NetworkBodyRecordSend() = default;
  virtual NetworkComponent* Component() = 0;
  virtual int32_t SendRecord(int32_t player, NetworkMessage& record, int32_t type,
                             uint32_t flags) = 0;
};

// Sends a body: its type asked with class -1, a record of that type made by
// the factory and stamped with the game time, the body moved into it, and
// the record sent only when the transfer answered exactly 0. -1 for a null
// body, a type without a record, or any other transfer result.
int32_t SendNetworkBody(NetworkBodyRecordSend& send, int32_t player, NetworkSimpleObject* body,
                        uint32_t flags);

// Fills a body from a received record; the body is to be acted on only
// when the answer is below 2. A failed body is counted as a drop of its
// source when a sink is given.
int32_t ReceiveNetworkBody(NetworkMessage& record, NetworkComponent* component,
                           NetworkSimpleObject& body, NetworkMessageDropSink* drops = nullptr,
                           const DropSource* source = nullptr);
// True when the body was filled and is to be acted on.
inline bool ReadNetworkBody(NetworkMessage& record, NetworkComponent* component,
                            NetworkSimpleObject& body) {
  return ReceiveNetworkBody(record, component, body) < 2;
}
