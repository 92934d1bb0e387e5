/*
 * Moves an AI entity's state through network records and weighs how far a record is out of date.
 * CreateFormat adds items by name, ScanEntityAIFormat binds those names to field numbers, and each
 * record's Field turns a number into a member's address, so the three must agree. TransferMsg
 * serves both directions: the context says whether the entity fills the record or takes its values
 * from it. CalculateKindError compares the live entity with the record last sent. Inventory
 * locations go through a separately installed transfer object, and may be absent.
 */
#include "entities/entity_ai_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_location.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/variables_difference.h"
#include "network/messages/variables_record.h"
#include "objects/object_network.h"
#include "src/base_world/entity_flags.h"

namespace entity_ai_messages {

using Type = NetworkDataType;
using Method = NetworkCompression;

// Used twice: as the stored value of the currInvLoc item and to create the nested record when
// sending. Both must name the same type.
constexpr int32_t kLocationRecordType = 91;

// The AI entity's fields: past the entity's and below the kinds' own.
enum Field : int32_t {
  // Numbers run on from 60, so kIsDead is 71. A record's Field tests its own numbers before asking
  // its base, so a number shared with the base would hide the base's field. The two "variables"
  // items need separate numbers because they bind to members of different records.
  kCurrInvLoc = 60,
  kCreateVariables,
  kCreateScriptSynchronization,
  kPilotLight,
  kCollisionLight,
  kInventoryLockData,
  kAttachmentLocks,
  kVariables,
  kTextures,
  kMaterials,
  kScriptSynchronization,
  kIsDead,
};

// Borrowed, not owned: nothing here deletes it, so whoever installs it must install null before
// destroying it.
IEntityAILocationTransfer* gLocationTransfer = nullptr;

// Adds an item with a default value. Value is deduced from the argument and written straight into
// the storage, so its C++ type must be the one that the network type stores.
template <typename Value>
void AddAIItem(NetworkMessageFormat& format, const char* name, Type type, Value value, int32_t errorKind = 0,
               float weight = 0.0f) {
  const int index = format.AddItem(name, type, Method::None, "", errorKind, weight);
  NetworkFormatValue& stored = format.Item(index).value;
  // The storage has to exist before the typed write that follows.
  stored.Allocate();
  *static_cast<Value*>(stored.Storage()) = value;
}

// For lists and raw data, which start empty: storage is allocated but no default is written.
void AddAIEmptyItem(NetworkMessageFormat& format, const char* name, Type type, int32_t errorKind = 0,
                    float weight = 0.0f) {
  const int index = format.AddItem(name, type, Method::None, "", errorKind, weight);
  format.Item(index).value.Allocate();
}

void BuildAICreation(NetworkMessageFormat& format) {
  // A nested item's stored value is the type of the record it nests.
  AddAIItem(format, "currInvLoc", Type::OptionalMessage, kLocationRecordType);
  AddAIEmptyItem(format, "variables", Type::SynchronizedVariables);
  AddAIEmptyItem(format, "scriptSynchronization", Type::RawData);
}

// The last two arguments are the error kind and the weight.
// NetworkMessageUpdateVehicleAI::CalculateError repeats these weights as literals, so changing one
// here does not change the error computed there.
void BuildAIGeneral(NetworkMessageFormat& format) {
  AddAIItem(format, "pilotLight", Type::Bool, false, 2, 1.0f);
  AddAIItem(format, "collisionLight", Type::Bool, false, 2, 1.0f);
  // The explicit int32_t fixes the type that AddAIItem deduces for its write.
  AddAIItem(format, "inventoryLockData", Type::Integer, int32_t{0}, 3, 0.001f);
  AddAIEmptyItem(format, "attachmentLocks", Type::IntArray, 2, 1.0f);
  AddAIEmptyItem(format, "variables", Type::Variables, 3, 1.0f);
  AddAIEmptyItem(format, "textures", Type::StringBArray, 2, 1.0f);
  AddAIEmptyItem(format, "materials", Type::StringBArray, 2, 1.0f);
  AddAIEmptyItem(format, "scriptSynchronization", Type::RawData, 2, 1.0f);
}

NetworkMessageFormat& BuildAIFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return EntityAI::CreateFormat(updateClass, format);
}

// The registry's scan callback receives only a format, so each of these wrappers supplies the
// update class for its record.
void ScanAICreation(NetworkMessageFormat& format) { ScanEntityAIFormat(format, NMCCreate); }
void ScanAIGeneral(NetworkMessageFormat& format) { ScanEntityAIFormat(format, NMCUpdateGeneric); }
void ScanAIDamage(NetworkMessageFormat& format) { ScanEntityAIFormat(format, NMCUpdateDamage); }

// Compares by position and stops at the first difference: {3, 5} and {5, 3} are not the same.
template <typename T>
bool SameArray(const AutoArray<T>& a, const AutoArray<T>& b) {
  if (a.Size() != b.Size()) return false;
  for (int32_t i = 0; i < a.Size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

// An entity's names against the names a message carries: 1 when the
// counts differ, else 1 per differing entry; an empty entry is the empty
// name.
int32_t NamesChange(const AutoArray<RString>& names, const NetworkStringBArray& sent) {
  // A different count adds a flat 1 however many names differ: three names against one give 1,
  // while {a, b, c} against {a, x, y} give 2.
  if (names.Size() != sent.Size()) return 1;
  int32_t change = 0;
  for (int32_t i = 0; i < names.Size(); ++i) {
    const char* const own = names[i].IsEmpty() ? "" : names[i].CStr();
    // An interned string may have a null pointer, which strcmp cannot take.
    const char* const other = sent[i].CStr() != nullptr ? sent[i].CStr() : "";
    change += std::strcmp(own, other) == 0 ? 0 : 1;
  }
  return change;
}

// Empty names are sent as "" rather than skipped, so each name keeps its index on the other side.
NetworkStringBArray ToSentNames(const AutoArray<RString>& names) {
  NetworkStringBArray sent;
  sent.Realloc(names.Size());
  for (const RString& name : names) sent.Add(InternedString(name.IsEmpty() ? "" : name.CStr()));
  return sent;
}

AutoArray<RString> FromSentNames(const NetworkStringBArray& sent) {
  AutoArray<RString> names;
  names.Realloc(sent.Size());
  for (const InternedString& name : sent) names.Add(RString(name.CStr() != nullptr ? name.CStr() : ""));
  return names;
}

// Clears the record's list first, so entries from an earlier use of the record do not remain.
void ToSentVariables(const std::vector<EntityAI::SynchronizedVariable>& own, NetworkSynchronizedVariables& sent) {
  sent.Clear();
  sent.Realloc(static_cast<int32_t>(own.size()));
  for (const EntityAI::SynchronizedVariable& variable : own) {
    NetworkSynchronizedVariable entry;
    entry.name = variable.name;
    entry.value = variable.value;
    entry.expression = variable.expression;
    entry.compiledCode = variable.compiledCode;
    sent.Add(std::move(entry));
  }
}

std::vector<EntityAI::SynchronizedVariable> FromSentVariables(const NetworkSynchronizedVariables& sent) {
  std::vector<EntityAI::SynchronizedVariable> own;
  own.reserve(static_cast<size_t>(sent.Size()));
  for (const NetworkSynchronizedVariable& entry : sent) {
    // The braces fill SynchronizedVariable by position, so this order must follow the order of its
    // members.
    own.push_back({entry.name, entry.value, entry.expression, entry.compiledCode});
  }
  return own;
}

// The lock word travels as the integer of its bits.
int32_t LockWordBits(uint32_t word) {
  // Copying the bytes keeps the top bit intact: 0x80000000 travels as -2147483648, and the
  // receiver's matching memcpy turns it back.
  int32_t bits = 0;
  std::memcpy(&bits, &word, sizeof(bits));
  return bits;
}

}  // namespace entity_ai_messages

void InstallEntityAILocationTransfer(IEntityAILocationTransfer* transfer) {
  entity_ai_messages::gLocationTransfer = transfer;
}

IEntityAILocationTransfer* EntityAILocationTransfer() { return entity_ai_messages::gLocationTransfer; }

// Both limits are inclusive: 256 entries with 65536 bytes pass, 257 entries do not. The count is
// tested first, which bounds the loop, and the 64-bit sum cannot overflow over so few entries.
bool IsWithinVariableLimits(const NetworkVariables& variables) {
  if (variables.variables.Size() > kMaxReceivedVariables) return false;
  int64_t bytes = 0;
  for (const NetworkVariable& variable : variables.variables) bytes += variable.value.Size();
  return bytes <= kMaxReceivedVariableBytes;
}

bool IsWithinVariableLimits(const NetworkSynchronizedVariables& variables) {
  if (variables.Size() > kMaxReceivedVariables) return false;
  int64_t bytes = 0;
  // For synchronised variables the length of the expression text is what counts towards the byte
  // limit.
  for (const NetworkSynchronizedVariable& variable : variables) bytes += static_cast<int64_t>(variable.expression.GetLength());
  return bytes <= kMaxReceivedVariableBytes;
}

void ScanEntityAIFormat(NetworkMessageFormat& format, int32_t updateClass) {
  namespace em = entity_ai_messages;
  // The entity's own items are bound first; an update class not named below gets just those.
  ScanEntityFormat(format, updateClass);
  switch (updateClass) {
    case NMCCreate:
      format.SetItemOffset("currInvLoc", em::kCurrInvLoc);
      format.SetItemOffset("variables", em::kCreateVariables);
      format.SetItemOffset("scriptSynchronization", em::kCreateScriptSynchronization);
      break;
    case NMCUpdateGeneric:
      format.SetItemOffset("pilotLight", em::kPilotLight);
      format.SetItemOffset("collisionLight", em::kCollisionLight);
      format.SetItemOffset("inventoryLockData", em::kInventoryLockData);
      format.SetItemOffset("attachmentLocks", em::kAttachmentLocks);
      format.SetItemOffset("variables", em::kVariables);
      format.SetItemOffset("textures", em::kTextures);
      format.SetItemOffset("materials", em::kMaterials);
      format.SetItemOffset("scriptSynchronization", em::kScriptSynchronization);
      break;
    case NMCUpdateDamage: format.SetItemOffset("isDead", em::kIsDead); break;
    default: break;
  }
}

// Returns an untyped address, so the member behind a number must have the type that the format
// declares for that item. Numbers not known here go to the base record.
void* NetworkMessageCreateVehicleAI::Field(int32_t index) {
  namespace em = entity_ai_messages;
  switch (index) {
    case em::kCurrInvLoc: return &currInvLoc;
    case em::kCreateVariables: return &variables;
    case em::kCreateScriptSynchronization: return &scriptSynchronization;
    default: return NetworkMessageCreateVehicle::Field(index);
  }
}

void* NetworkMessageUpdateVehicleAI::Field(int32_t index) {
  namespace em = entity_ai_messages;
  switch (index) {
    case em::kPilotLight: return &pilotLight;
    case em::kCollisionLight: return &collisionLight;
    case em::kInventoryLockData: return &inventoryLockData;
    case em::kAttachmentLocks: return &attachmentLocks;
    case em::kVariables: return &variables;
    case em::kTextures: return &textures;
    case em::kMaterials: return &materials;
    case em::kScriptSynchronization: return &scriptSynchronization;
    default: return NetworkMessageUpdateVehicle::Field(index);
  }
}

// Compares two records, not the live entity; CalculateKindError does that with other weights. An
// earlier record of another type cannot be compared, so the initial error is used instead.
float NetworkMessageUpdateVehicleAI::CalculateError(const NetworkMessage& previous) const {
  namespace em = entity_ai_messages;
  const auto* const before = AsRecord<NetworkMessageUpdateVehicleAI>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateVehicle::CalculateError(previous);
  // Widened to 64 bits because the difference of two 32-bit values may not fit in 32. The numeric
  // distance is weighed, not the number of changed bits: 0 to 1 adds 0.001, 0 to 4 adds 0.004.
  error += std::fabs(static_cast<float>(static_cast<int64_t>(inventoryLockData) - before->inventoryLockData)) * 0.001f;
  if (pilotLight != before->pilotLight) error += 1.0f;
  if (collisionLight != before->collisionLight) error += 1.0f;
  if (!em::SameArray(attachmentLocks, before->attachmentLocks)) error += 1.0f;
  // VariablesDifference gives its own weighed amount, so this term can exceed the flat 1 of the
  // lists around it.
  error += VariablesDifference(variables, before->variables);
  if (!em::SameArray(textures, before->textures)) error += 1.0f;
  if (!em::SameArray(materials, before->materials)) error += 1.0f;
  if (!em::SameArray(scriptSynchronization, before->scriptSynchronization)) error += 1.0f;
  return error;
}

void* NetworkMessageUpdateDamageVehicleAI::Field(int32_t index) {
  if (index == entity_ai_messages::kIsDead) return &isDead;
  return NetworkMessageUpdateDamageVehicle::Field(index);
}

float NetworkMessageUpdateDamageVehicleAI::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateDamageVehicleAI>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateDamageVehicle::CalculateError(previous);
  if (before->isDead != isDead) error += 10000.0f;
  return error;
}

// With no earlier record the entity is taken as alive, so only a dead one adds to the base error.
float NetworkMessageUpdateDamageVehicleAI::CalculateInitialError() const {
  return NetworkMessageUpdateDamageVehicle::CalculateInitialError() + (isDead ? 10000.0f : 0.0f);
}

// --- the entity's side ---------------------------------------------------------------------------

int32_t EntityAI::GetNMType(int32_t updateClass) const {
  // These types must match the records that the transfer methods cast to. On a mismatch AsRecord
  // gives null and the AI part is skipped without a message.
  switch (updateClass) {
    case NMCCreate: return NetworkMessageCreateVehicleAI::kType;
    case NMCUpdateGeneric: return NetworkMessageUpdateVehicleAI::kType;
    case NMCUpdateDamage: return NetworkMessageUpdateDamageVehicleAI::kType;
    default: return Entity::GetNMType(updateClass);
  }
}

// The base adds its items before the AI ones, the same order in which ScanEntityAIFormat binds
// them.
NetworkMessageFormat& EntityAI::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  namespace em = entity_ai_messages;
  Entity::CreateFormat(updateClass, format);
  switch (updateClass) {
    case NMCCreate: em::BuildAICreation(format); break;
    case NMCUpdateGeneric: em::BuildAIGeneral(format); break;
    case NMCUpdateDamage: em::AddAIItem(format, "isDead", NetworkDataType::Bool, false, 2, 10000.0f); break;
    default: break;
  }
  return format;
}

// Prefers the entity's current location and falls back on the copy set by
// SetInventoryLocationCopy; null means there is nothing to send. The pointer leads into the entity
// itself, so it is for immediate use. Not const, because a ground position is refreshed on the
// way.
const InventoryLocation* EntityAI::LocationToSend() {
  if (currentLocation_.IsValid()) {
    // The stored ground place may be older than where the entity lies now.
    if (currentLocation_.type == InventoryPlace::kGround) currentLocation_.pos = CurrentState().Position();
    return &currentLocation_;
  }
  if (networkLocation_.IsValid()) return &networkLocation_;
  return nullptr;
}

// Every path returns kNetworkTransferOk. A part that is too large, missing or refused is left out,
// and the rest of the creation still stands.
int32_t EntityAI::TransferAICreation(NetworkMessageContext& context) {
  auto* const message = AsRecord<NetworkMessageCreateVehicleAI>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  IEntityAILocationTransfer* const locations = EntityAILocationTransfer();
  if (context.IsSending()) {
    entity_ai_messages::ToSentVariables(synchronizedVariables_, message->variables);
    message->scriptSynchronization.Clear();
    // A new copy starts from the script's state as it is now.
    WriteScriptSynchronization(message->scriptSynchronization);
    // Cleared before the early returns below, so each of them leaves the record saying that no
    // location was sent.
    message->currInvLoc = nullptr;
    const InventoryLocation* const location = LocationToSend();
    if (location == nullptr || locations == nullptr) return kNetworkTransferOk;
    NetworkMessageRef record = CreateNetworkMessage(entity_ai_messages::kLocationRecordType);
    // The nested record is attached only after Write succeeds, so a partly filled one is not sent.
    if (record == nullptr || !locations->Write(*location, *record)) return kNetworkTransferOk;
    message->currInvLoc = record;
    return kNetworkTransferOk;
  }
  // The received list replaces the entity's whole list. Past a limit nothing is taken, not even
  // the first entries, and the entity keeps what it had.
  if (IsWithinVariableLimits(message->variables)) {
    ReplaceSynchronizedVariables(entity_ai_messages::FromSentVariables(message->variables));
  } else {
    LstF("Synchronised variables of %s dropped: more than %d entries or %d bytes", GetDebugName(),
         kMaxReceivedVariables, kMaxReceivedVariableBytes);
  }
  // Inventories and script state are the server's: a client's are never applied.
  if (CurrentObjectNetwork().IsServer()) return kNetworkTransferOk;
  ReadScriptSynchronization(std::span<const uint8_t>(message->scriptSynchronization.Data(),
                                                     static_cast<size_t>(message->scriptSynchronization.Size())));
  if (message->currInvLoc == nullptr || locations == nullptr) return kNetworkTransferOk;
  InventoryLocation received;
  if (!locations->Read(*message->currInvLoc, context.Component(), received)) {
    LstF("Inventory location of %s refused", GetDebugName());
    return kNetworkTransferOk;
  }
  // A copy, because Sync moves the item and may overwrite currentLocation_ while it still needs
  // the starting place.
  const InventoryLocation current = currentLocation_;
  locations->Sync(*this, current, received);
  return kNetworkTransferOk;
}

void EntityAI::TransferAIGeneral(NetworkMessageContext& context) {
  namespace em = entity_ai_messages;
  auto* const message = AsRecord<NetworkMessageUpdateVehicleAI>(context.Record());
  if (message == nullptr) return;
  if (context.IsSending()) {
    message->pilotLight = pilotLight_;
    message->collisionLight = collisionLight_;
    message->inventoryLockData = em::LockWordBits(inventoryLock_);
    // The list is rebuilt from empty; otherwise locks from an earlier fill of the record would be
    // sent again.
    message->attachmentLocks.Clear();
    for (const int32_t slot : attachmentLocks_) message->attachmentLocks.Add(slot);
    CaptureVariables(message->variables, this);
    message->textures = em::ToSentNames(setObjectTextures_);
    message->materials = em::ToSentNames(setObjectMaterials_);
    // The script's own data goes with the update its request asked for.
    message->scriptSynchronization.Clear();
    // Without a request the data stays empty, and the receiver passes an empty span to
    // ReadScriptSynchronization.
    if (WantsScriptSynchronization()) WriteScriptSynchronization(message->scriptSynchronization);
    return;
  }
  // The lights are taken on the server as well as on clients, unlike the locks and script data
  // below.
  pilotLight_ = message->pilotLight;
  collisionLight_ = message->collisionLight;
  // The locks are the server's: a remote owner's update never opens one.
  if (!CurrentObjectNetwork().IsServer()) {
    // The reverse of LockWordBits: the bytes go back into the unsigned word unchanged.
    std::memcpy(&inventoryLock_, &message->inventoryLockData, sizeof(inventoryLock_));
    attachmentLocks_.assign(message->attachmentLocks.begin(), message->attachmentLocks.end());
    // A client's script data is never applied on the server.
    ReadScriptSynchronization(std::span<const uint8_t>(message->scriptSynchronization.Data(),
                                                       static_cast<size_t>(message->scriptSynchronization.Size())));
  }
  if (IsWithinVariableLimits(message->variables)) {
    ApplyVariables(message->variables, *this);
  } else {
    LstF("Variables of %s dropped: more than %d entries or %d bytes", GetDebugName(), kMaxReceivedVariables,
         kMaxReceivedVariableBytes);
  }
  // The lists are replaced whole, so an empty list in the message removes the names the entity
  // had.
  setObjectTextures_ = em::FromSentNames(message->textures);
  setObjectMaterials_ = em::FromSentNames(message->materials);
}

// The entity's part runs first, and a result above 1 ends the transfer before any AI state is
// touched. For creation the AI part's result replaces the base's; for the other classes the base's
// result is returned.
int32_t EntityAI::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = Entity::TransferMsg(context);
  if (result > 1) return result;
  switch (context.MessageClass()) {
    case NMCCreate: return TransferAICreation(context);
    case NMCUpdateGeneric: TransferAIGeneral(context); break;
    case NMCUpdateDamage: {
      auto* const message = AsRecord<NetworkMessageUpdateDamageVehicleAI>(context.Record());
      if (message == nullptr) break;
      if (context.IsSending()) {
        message->isDead = IsDead();
      } else if (!CurrentObjectNetwork().IsServer()) {
        // Death, like damage, is the server's.
        isDead_ = message->isDead;
      }
      break;
    }
    default: break;
  }
  return result;
}

// Weighs the live entity against the record last sent. A record of another type adds nothing
// beyond the base error.
float EntityAI::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  float error = Entity::CalculateKindError(lastSent, updateClass);
  if (updateClass == NMCUpdateDamage) {
    const auto* const message = AsRecord<NetworkMessageUpdateDamageVehicleAI>(&lastSent);
    if (message != nullptr && message->isDead != IsDead()) error += 10000.0f;
    return error;
  }
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateVehicleAI>(&lastSent);
  if (message == nullptr) return error;
  return AddAIGeneralError(error, *message);
}

// Uses heavier weights than the record's own CalculateError: 10 for a light instead of 1, and a
// flat 100 for any lock word change instead of 0.001 per unit. A changed pilot light and two
// changed textures add 10 + 2 = 12.
float EntityAI::AddAIGeneralError(float error, const NetworkMessageUpdateVehicleAI& message) const {
  namespace em = entity_ai_messages;
  if (message.pilotLight != pilotLight_) error += 10.0f;
  if (message.collisionLight != collisionLight_) error += 10.0f;
  if (message.inventoryLockData != em::LockWordBits(inventoryLock_)) error += 100.0f;
  // The variables are weighed over the entity's synchronised list: without
  // one they weigh nothing, and neither the capture nor the walk is needed.
  if (HasSynchronizedVariableList()) {
    NetworkVariables current;
    // CaptureVariables takes a non-const entity, hence the cast in this const method.
    CaptureVariables(current, const_cast<EntityAI*>(this));
    error += 10.0f * VariablesDifference(current, message.variables);
  }
  // A different count adds 1 in total, while equal counts add 1 per differing position: {1, 2, 3}
  // against {1, 3, 2} adds 2. The size test also keeps the indexing below within both lists.
  if (static_cast<size_t>(message.attachmentLocks.Size()) != attachmentLocks_.size()) {
    error += 1.0f;
  } else {
    for (size_t i = 0; i < attachmentLocks_.size(); ++i) {
      if (message.attachmentLocks[static_cast<int32_t>(i)] != attachmentLocks_[i]) error += 1.0f;
    }
  }
  // Most entities set no names: two empty lists need no walk.
  if (setObjectTextures_.Size() != 0 || message.textures.Size() != 0)
    error += static_cast<float>(em::NamesChange(setObjectTextures_, message.textures));
  if (setObjectMaterials_.Size() != 0 || message.materials.Size() != 0)
    error += static_cast<float>(em::NamesChange(setObjectMaterials_, message.materials));
  // A script's request for synchronisation adds 1 by itself, so an entity with no other change
  // still shows an error.
  if ((Flags() & zrn::EntityFlags::kSynchronizationDirty) != 0) error += 1.0f;
  return error;
}

// Gives a dead entity the same extra 10000 as the damage record's CalculateInitialError; the two
// should stay in step.
float EntityAI::CalculateInitialError(int32_t updateClass) const {
  float error = Entity::CalculateInitialError(updateClass);
  if (updateClass == NMCUpdateDamage && IsDead()) error += 10000.0f;
  return error;
}

// The first non-empty name wins: the AI variable name, then the entity's variable name, then a
// built one. With a type it reads class:creator:id, such as Truck:2:57, otherwise it is the
// object's address.
const char* EntityAI::GetDebugName() const {
  char text[512];
  if (!varNameAI_.IsEmpty()) return varNameAI_.CStr();
  if (!GetVarName().IsEmpty()) return GetVarName().CStr();
  if (aiType_ != nullptr) {
    const NetworkId id = GetNetworkId();
    std::snprintf(text, sizeof text, "%s:%d:%lld", aiType_->GetClassName().CStr(), id.creator,
                  static_cast<long long>(id.id));
  } else {
    std::snprintf(text, sizeof text, "#%p", static_cast<const void*>(this));
  }
  // The text is a local buffer, so it is copied into the entity before a pointer is returned. The
  // next call on the same entity replaces that string, so a caller who keeps the name must copy
  // it; two entities named in one log line do not clash.
  networkDebugName_ = RString(text);
  return networkDebugName_.CStr();
}

// The builder is shared, since CreateFormat chooses the items by update class; the scan wrapper
// and the Create function are what tell the types apart.
void RegisterEntityAIMessageFormats() {
  namespace em = entity_ai_messages;
  RegisterFormatBuilder(NetworkMessageCreateVehicleAI::kType, &em::BuildAIFormat, &em::ScanAICreation,
                        &NetworkMessageCreateVehicleAI::Create);
  RegisterFormatBuilder(NetworkMessageUpdateVehicleAI::kType, &em::BuildAIFormat, &em::ScanAIGeneral,
                        &NetworkMessageUpdateVehicleAI::Create);
  // Type 57 can use the general scan because its record adds no fields and inherits Field from
  // type 56.
  RegisterFormatBuilder(NetworkMessageUpdateVehicleAIFull::kType, &em::BuildAIFormat, &em::ScanAIGeneral,
                        &NetworkMessageUpdateVehicleAIFull::Create);
  RegisterFormatBuilder(NetworkMessageUpdateDamageVehicleAI::kType, &em::BuildAIFormat, &em::ScanAIDamage,
                        &NetworkMessageUpdateDamageVehicleAI::Create);
}
