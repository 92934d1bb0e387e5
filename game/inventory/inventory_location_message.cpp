/*
 * Turns an InventoryLocation into its nested network record and back. Both directions first
 * collect typed pointers to the record's nine fields and refuse the record as a whole when one is
 * absent. Writing replaces the parent and item links with network ids; reading checks kind,
 * position and rotation, resolves the ids to entities and hands the result over only at the end.
 * TransferInventoryLocation picks the direction from the message context.
 */
#include "game/inventory/inventory_location_message.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/diagnostics.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "entities/entity_ai.h"
#include "network/formats/network_data_type.h"
#include "network/formats/network_message.h"
#include "network/formats/network_simple_object.h"
#include "network/formats/network_value_types.h"
#include "network/messages/network_id.h"
#include "network/messages/network_transfer.h"
#include "network/messages/object_message_items.h"

namespace inventory_location_message {
namespace {

// The static_cast checks nothing, so T has to be the C++ type that belongs to `type`.
template <class T>
T* Field(NetworkMessage& record, const char* name, NetworkDataType type) {
  return static_cast<T*>(MessageItemField(record, kInventoryLocationMessageType, name, type));
}

template <class T>
const T* Field(const NetworkMessage& record, const char* name, NetworkDataType type) {
  return Field<T>(const_cast<NetworkMessage&>(record), name, type);
}

// A null target gives an empty ref silently; an entity whose creator is 0 is logged, but the write
// still goes on.
NetworkRef SentId(EntityAI* target) {
  if (target == nullptr) return NetworkRef{};
  const NetworkId id = target->GetNetworkId();
  if (id.creator == 0) LstF("Ref to nonnetwork object %s", target->GetDebugName());
  return id.ToRef();
}

// An unresolved id, or an object of another kind, gives null and does not fail the read. The kind
// test has to come before the static_cast.
EntityAI* ReceivedEntity(NetworkComponent* component, const NetworkRef& ref) {
  if (ref.creator == 0 && ref.id == 0) return nullptr;
  NetworkObject* const object =
      CastNetworkObject(ResolveNetworkObject(component, NetworkId(ref)), NetworkObjectKind::EntityAI);
  return object != nullptr ? static_cast<EntityAI*>(object) : nullptr;
}

// A range test: a new kind is accepted only if its value lies between kUnknown and kVehicle.
bool IsKnownKind(int32_t type) { return type >= InventoryPlace::kUnknown && type <= InventoryPlace::kVehicle; }

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A rotation off unit length by more than this is no rotation a sender
// made: it would skew the transform of an item set on the ground.
constexpr float kUnitTolerance = 1e-3f;

// The rotation at unit length; none when it is off unit length beyond the
// tolerance. Components beyond 2 are refused before they are squared, so
// that nothing overflows on the way.
std::optional<Quaternion> NearUnit(const Quaternion& q) {
  const float largest = std::max({std::fabs(q.x), std::fabs(q.y), std::fabs(q.z), std::fabs(q.w)});
  // Written negated so that a NaN is refused too. A NaN that std::max passes over makes the length
  // NaN, which the next test refuses.
  if (!(largest <= 2.0f)) return std::nullopt;
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A length of 1.0005 passes and is scaled to 1; 1.002 is refused, and so is the all-zero
  // rotation, whose length is off by 1.
  if (!(std::fabs(length - 1.0f) <= kUnitTolerance)) return std::nullopt;
  return Quaternion{q.x / length, q.y / length, q.z / length, q.w / length};
}

// Pointers into the record's own storage; they own nothing and must not outlive the record.
struct Fields {
  int32_t* type;
  NetworkRef* parent;
  NetworkRef* item;
  int32_t* slot;
  int32_t* pxy;
  int32_t* row;
  int32_t* col;
  Vector3* pos;
  Quaternion* dir;

  bool Complete() const {
    return type != nullptr && parent != nullptr && item != nullptr && slot != nullptr && pxy != nullptr &&
           row != nullptr && col != nullptr && pos != nullptr && dir != nullptr;
  }
};

// The initialisers follow the member order of Fields. Swapping two of the same type, such as
// parent and item or row and col, would still compile.
Fields FieldsOf(NetworkMessage& record) {
  using T = NetworkDataType;
  return {Field<int32_t>(record, "type", T::Integer), Field<NetworkRef>(record, "parent", T::Ref),
          Field<NetworkRef>(record, "item", T::Ref),  Field<int32_t>(record, "slot", T::Integer),
          Field<int32_t>(record, "pxy", T::Integer),  Field<int32_t>(record, "row", T::Integer),
          Field<int32_t>(record, "col", T::Integer),  Field<Vector3>(record, "pos", T::Vector),
          Field<Quaternion>(record, "dir", T::Quaternion)};
}

}  // namespace
}  // namespace inventory_location_message

bool WriteInventoryLocationRecord(const InventoryLocation& location, NetworkMessage& record) {
  namespace ilm = inventory_location_message;
  const ilm::Fields fields = ilm::FieldsOf(record);
  // Tested before the first assignment, so a refused record is left unwritten.
  if (!fields.Complete()) return false;
  *fields.type = location.type;
  *fields.parent = ilm::SentId(location.parent.Get());
  *fields.item = ilm::SentId(location.item.Get());
  *fields.slot = location.slot;
  *fields.pxy = location.pxy;
  *fields.row = location.row;
  *fields.col = location.col;
  *fields.pos = location.pos;
  *fields.dir = location.dir;
  return true;
}

bool ReadInventoryLocationRecord(const NetworkMessage& record, NetworkComponent* component,
                                 InventoryLocation& location) {
  namespace ilm = inventory_location_message;
  const ilm::Fields fields = ilm::FieldsOf(const_cast<NetworkMessage&>(record));
  if (!fields.Complete()) return false;
  if (!ilm::IsKnownKind(*fields.type) || !ilm::IsFinite(*fields.pos) || !ilm::IsFinite(*fields.dir)) return false;
  const std::optional<Quaternion> dir = ilm::NearUnit(*fields.dir);
  if (!dir) return false;
  // Filled apart from the caller's `location` and assigned last, which keeps that one unchanged on
  // each false return above.
  InventoryLocation read;
  read.type = *fields.type;
  read.parent = ilm::ReceivedEntity(component, *fields.parent);
  read.item = ilm::ReceivedEntity(component, *fields.item);
  read.slot = *fields.slot;
  read.pxy = *fields.pxy;
  read.row = *fields.row;
  read.col = *fields.col;
  read.pos = *fields.pos;
  read.dir = *dir;
  location = read;
  return true;
}

int32_t TransferInventoryLocation(const NetworkMessageContext& context, InventoryLocation& location) {
  NetworkMessage* const record = context.Record();
  if (record == nullptr) return kNetworkTransferBadRecord;
  const bool done = context.IsSending() ? WriteInventoryLocationRecord(location, *record)
                                        : ReadInventoryLocationRecord(*record, context.Component(), location);
  return done ? kNetworkTransferOk : kNetworkTransferBadRecord;
}
