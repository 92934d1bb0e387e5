/*
 * Describes, fills and weighs the network messages of plain objects. Format items, offset scans
 * and record fields are tied together by index: the ids at 0 and 1, the destroyed flag at 2 and
 * the damage at 3, so a change to one of them has to be made in all. TransferMsg moves the damage
 * state between object and record in either direction, while the error functions turn a difference
 * in that state into a number.
 */
#include "objects/object_messages.h"

#include <bit>
#include <algorithm>
#include <cmath>

#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "objects/object.h"
#include "objects/object_network.h"

namespace {

// Answers an untyped address, so the caller must read it as the type of that item; an unknown
// index gives null.
void* ObjectIdField(NetworkMessageNetworkObject& message, int32_t index) {
  switch (index) {
    case 0: return &message.objectCreator;
    case 1: return &message.objectId;
    default: return nullptr;
  }
}

void ScanIdOnly(NetworkMessageFormat& format) { ScanObjectIdOffsets(format, 0, 1); }

void ScanDamage(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  format.SetItemOffset("isDestroyed", 2);
  format.SetItemOffset("damage", 3);
}

NetworkMessageFormat& BuildCreate(int32_t, NetworkMessageFormat& format) { return CreateObjectFormat(NMCCreate, format); }
NetworkMessageFormat& BuildUpdate(int32_t, NetworkMessageFormat& format) {
  return CreateObjectFormat(NMCUpdateGeneric, format);
}
NetworkMessageFormat& BuildDamage(int32_t, NetworkMessageFormat& format) {
  return CreateObjectFormat(NMCUpdateDamage, format);
}

}  // namespace

void* NetworkMessageCreateObject::Field(int32_t index) { return ObjectIdField(*this, index); }
void* NetworkMessageUpdateObject::Field(int32_t index) { return ObjectIdField(*this, index); }

// Takes its own two indices first and leaves the ids, and the null for unknown ones, to the shared
// lookup.
void* NetworkMessageUpdateDamageObject::Field(int32_t index) {
  switch (index) {
    case 2: return &isDestroyed;
    case 3: return &damage;
    default: return ObjectIdField(*this, index);
  }
}

float NetworkMessageUpdateDamageObject::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = dynamic_cast<const NetworkMessageUpdateDamageObject*>(&previous);
  // A record of another class holds no damage to compare with, so this one is weighed as if it
  // were the first.
  if (before == nullptr) return CalculateInitialError();
  float error = before->isDestroyed != isDestroyed ? 10000.0f : 0.0f;
  // Equal bits are skipped because an infinity or NaN minus itself is NaN, which would spoil the
  // sum.
  if (std::bit_cast<uint32_t>(before->damage) != std::bit_cast<uint32_t>(damage))
    error += 100.0f * std::fabs(damage - before->damage);
  return error;
}

float NetworkMessageUpdateDamageObject::CalculateInitialError() const {
  // A destroyed object with damage 0.5 gives 5 + 10000 = 10005.
  return 10.0f * std::fabs(damage) + (isDestroyed ? 10000.0f : 0.0f);
}

NetworkMessageFormat& CreateObjectFormat(int32_t updateClass, NetworkMessageFormat& format) {
  CreateFormatObjectId(format);
  if (updateClass != NMCUpdateDamage) return format;
  // The last argument of each item, 10000 here and 100 for the damage, equals the weight
  // CalculateError gives that field.
  const int destroyed = format.AddItem("isDestroyed", NetworkDataType::Bool, NetworkCompression::None, "", 2, 10000.0f);
  // The storage must exist before the default is written through it, and the pointer cast there
  // has to match the item's data type.
  format.Item(destroyed).value.Allocate();
  *static_cast<bool*>(format.Item(destroyed).value.Storage()) = false;
  const int damage = format.AddItem("damage", NetworkDataType::Float, NetworkCompression::None, "", 3, 100.0f);
  format.Item(damage).value.Allocate();
  *static_cast<float*>(format.Item(damage).value.Storage()) = 0.0f;
  return format;
}

// Each number is the one the created record answers as its type, so builder, scan and record of a
// row belong together.
void RegisterObjectMessageFormats() {
  RegisterFormatBuilder(42, &BuildCreate, &ScanIdOnly, &NetworkMessageCreateObject::Create);
  RegisterFormatBuilder(43, &BuildUpdate, &ScanIdOnly, &NetworkMessageUpdateObject::Create);
  RegisterFormatBuilder(84, &BuildDamage, &ScanDamage, &NetworkMessageUpdateDamageObject::Create);
}

// --- the object's side ------------------------------------------------------------------------

int32_t Object::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = TransferBase(context);
  // A base result above 1 ends the transfer before any damage is read or written.
  if (result > 1) return result;
  if (context.MessageClass() != NMCUpdateDamage) return kNetworkTransferOk;
  auto* const message = dynamic_cast<NetworkMessageUpdateDamageObject*>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->isDestroyed = IsDestroyedFlag();
    message->damage = GetDamage();
    return kNetworkTransferOk;
  }
  // A map object is always the server's own; a client takes only a damage
  // it can store.
  if (CurrentObjectNetwork().IsServer() || !std::isfinite(message->damage)) return kNetworkTransferOk;
  SetDestroyedFlag(message->isDestroyed);
  // Clamping passes a NaN through unchanged, so the finite test has to come first. A received 1500
  // is stored as 1000 and -3 as 0.
  SetDamage(std::clamp(message->damage, 0.0f, 1000.0f), false);
  return kNetworkTransferOk;
}

// Compares the object's present state with the last record: 0.2 sent and 0.7 now, with the same
// flag, gives 10 x 0.5 = 5. Other update classes add nothing here.
float Object::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  if (updateClass != NMCUpdateDamage) return 0.0f;
  const auto* const message = dynamic_cast<const NetworkMessageUpdateDamageObject*>(&lastSent);
  if (message == nullptr) return 0.0f;
  return (message->isDestroyed != IsDestroyedFlag() ? 10000.0f : 0.0f) + 10.0f * std::fabs(message->damage - GetDamage());
}

float Object::CalculateInitialError(int32_t updateClass) const {
  if (updateClass != NMCUpdateDamage) return kNetworkAlwaysSendError;
  // Either answer is enough, so an object that counts as destroyed without its flag set still gets
  // the 10000.
  const bool destroyed = IsDestroyedFlag() || IsDestroyed();
  return (destroyed ? 10000.0f : 0.0f) + 10.0f * std::fabs(GetDamage());
}
