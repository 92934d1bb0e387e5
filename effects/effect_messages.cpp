/*
 * Carries collapses and destruction effects to other machines as creation messages. On the sending
 * side TransferMsg fills the record from the entity; on the receiving side
 * EffectRemoteFactory::Create picks the handler by type, and an Apply function checks the numbers,
 * makes the entity and links it to the objects named. In between, the format functions add items
 * by name, the scan functions tie each name to a field number, and Field turns that number into a
 * member's address, so all three must agree. Creations refused along the way share one counter.
 */
#include "effects/effect_messages.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/diagnostics.h"
#include "effects/destruction_effects.h"
#include "effects/explosion_entities.h"
#include "effects/smoke/crater_messages.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object.h"
#include "objects/object_link.h"

namespace effect_messages {
namespace {

// Past every field of the entity's creation record.
enum Field : int32_t {
  // The rest count up from here, to 108 for `kTimeToLiveField`. Both records draw on this one
  // range, so a number means the same field in either.
  kObjectField = 100,
  kOwnerField,
  kIntensityField,
  kIntervalField,
  kFireIntensityField,
  kFireIntervalField,
  kLifeTimeField,
  kDestroyField,
  kTimeToLiveField,
};

std::atomic<uint64_t> gDropped{0};

void CountDropped(const char* what, int32_t type) {
  // fetch_add returns the value before the addition, so the first drop counts as 1 and is written,
  // then the 101st and the 201st. Relaxed order is enough, since the counter guards no other data.
  const uint64_t count = gDropped.fetch_add(1, std::memory_order_relaxed) + 1;
  // The first of each hundred is written: a flood costs no log.
  if (count % 100 == 1) LstF("Effect creation %d dropped: %s (%llu dropped)", type, what,
                             static_cast<unsigned long long>(count));
}

// The item gets storage but no value of its own, which suits references: there is no useful
// default object.
int AddEmptyEffectItem(NetworkMessageFormat& format, const char* name, NetworkDataType type) {
  const int index = format.AddItem(name, type, NetworkCompression::None, "", 0, 0.0f);
  format.Item(index).value.Allocate();
  return index;
}

// `value` becomes the item's stored value. The item is added as Float, and only that makes the
// cast of its storage to float valid.
void AddFloatEffectItem(NetworkMessageFormat& format, const char* name, float value = 0.0f) {
  const int index = format.AddItem(name, NetworkDataType::Float, NetworkCompression::None, "", 0, 0.0f);
  NetworkFormatValue& stored = format.Item(index).value;
  stored.Allocate();
  *static_cast<float*>(stored.Storage()) = value;
}

NetworkMessageFormat& BuildObjectDestructed(int32_t updateClass, NetworkMessageFormat& format) {
  // Only creation has a record of its own; other update classes use the entity's format unchanged.
  if (updateClass != NMCCreate) return Entity::CreateFormat(updateClass, format);
  return CreateObjectDestructedFormat(format);
}

void ScanObjectDestructed(NetworkMessageFormat& format) {
  ScanEntityFormat(format, NMCCreate);
  // The names must be spelled as in CreateObjectDestructedFormat, and the numbers must have a case
  // in the record's Field.
  format.SetItemOffset("destroy", kDestroyField);
  format.SetItemOffset("timeToLive", kTimeToLiveField);
}

NetworkMessageFormat& BuildDestructionEffects(int32_t updateClass, NetworkMessageFormat& format) {
  if (updateClass != NMCCreate) return Entity::CreateFormat(updateClass, format);
  return CreateDestructionEffectsFormat(format);
}

void ScanDestructionEffects(NetworkMessageFormat& format) {
  // The inherited items are scanned first; the lines below add only what this record has beyond
  // them.
  ScanEntityFormat(format, NMCCreate);
  format.SetItemOffset("object", kObjectField);
  format.SetItemOffset("owner", kOwnerField);
  format.SetItemOffset("intensity", kIntensityField);
  format.SetItemOffset("interval", kIntervalField);
  format.SetItemOffset("fireIntensity", kFireIntensityField);
  format.SetItemOffset("fireInterval", kFireIntervalField);
  format.SetItemOffset("lifeTime", kLifeTimeField);
}

// Gives null for an empty reference without asking the network, and the callers below treat null
// as "no object".
Object* ResolvedObject(NetworkMessageContext& context, const NetworkRef& reference) {
  if (reference == NetworkRef{}) return nullptr;
  return NetworkObjectToObject(ResolveNetworkObject(context.Component(), NetworkId(reference.creator, reference.id)));
}

// The counterpart of ResolvedObject: null becomes the empty reference, which the receiver turns
// back into null.
NetworkRef ReferenceTo(const Object* object) {
  if (object == nullptr) return NetworkRef{};
  const NetworkId id = object->GetNetworkId();
  return NetworkRef{id.creator, id.id};
}

}  // namespace
}  // namespace effect_messages

void* NetworkMessageCreateDestructionEffects::Field(int32_t index) {
  using namespace effect_messages;
  switch (index) {
    case kObjectField: return &object;
    case kOwnerField: return &owner;
    case kIntensityField: return &intensity;
    case kIntervalField: return &interval;
    case kFireIntensityField: return &fireIntensity;
    case kFireIntervalField: return &fireInterval;
    case kLifeTimeField: return &lifeTime;
    // Numbers below 100 belong to the inherited record, so they have to be passed on.
    default: return NetworkMessageCreateVehicle::Field(index);
  }
}

NetworkMessageFormat& CreateDestructionEffectsFormat(NetworkMessageFormat& format) {
  // The entity's items come first and this record's are appended, so the base part keeps its
  // layout.
  Entity::CreateFormat(NMCCreate, format);
  effect_messages::AddEmptyEffectItem(format, "object", NetworkDataType::Ref);
  effect_messages::AddEmptyEffectItem(format, "owner", NetworkDataType::Ref);
  // These names are repeated in ScanDestructionEffects; one changed only here would no longer be
  // found there.
  for (const char* name : {"intensity", "interval", "fireIntensity", "fireInterval", "lifeTime"}) {
    effect_messages::AddFloatEffectItem(format, name);
  }
  return format;
}

void* NetworkMessageCreateObjectDestructed::Field(int32_t index) {
  using namespace effect_messages;
  switch (index) {
    case kDestroyField: return &destroy;
    case kTimeToLiveField: return &timeToLive;
    default: return NetworkMessageCreateVehicle::Field(index);
  }
}

NetworkMessageFormat& CreateObjectDestructedFormat(NetworkMessageFormat& format) {
  Entity::CreateFormat(NMCCreate, format);
  effect_messages::AddEmptyEffectItem(format, "destroy", NetworkDataType::Ref);
  // A collapse carries 2 in `timeToLive` until a value is written over it.
  effect_messages::AddFloatEffectItem(format, "timeToLive", 2.0f);
  return format;
}

int32_t ObjectDestructed::GetNMType(int32_t updateClass) const {
  switch (updateClass) {
    case NMCCreate: return NetworkMessageCreateObjectDestructed::kType;
    // Type -1 stands for no message: a collapse sends no damage updates.
    case NMCUpdateDamage: return -1;
    default: return Entity::GetNMType(updateClass);
  }
}

int32_t ObjectDestructed::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = Entity::TransferMsg(context);
  // Adds to the record only when a creation is being sent and the entity's own transfer returned 1
  // or less. Receiving needs nothing here, because ApplyCreateObjectDestructed reads the record
  // itself.
  if (result > 1 || context.MessageClass() != NMCCreate || !context.IsSending()) return result;
  if (auto* const message = AsRecord<NetworkMessageCreateObjectDestructed>(context.Record())) {
    message->destroy = effect_messages::ReferenceTo(destroy_.Get());
    // The entity keeps a speed while the message carries a duration, hence the reciprocal: a speed
    // of 0.5 is sent as 2.
    message->timeToLive = 1.0f / DestSpeed();
  }
  return result;
}

Ref<Entity> ApplyCreateObjectDestructed(NetworkMessageCreateObjectDestructed& message,
                                        NetworkMessageContext& context) {
  // Tested before the entity is made, so a bad transform never reaches the World.
  if (!IsFiniteState(message.position) || !IsFiniteState(message.orientation)) {
    effect_messages::CountDropped("not finite", NetworkMessageCreateObjectDestructed::kType);
    return Ref<Entity>();
  }
  // The record's inherited creation does the common work and calls back for the bare entity. The
  // two strings it passes are ignored, since the type is fixed.
  Ref<Entity> made = message.CreateEntityWith(context, [](const RString&, const RString&) {
    return Ref<Entity>(new ObjectDestructed(ObjectDestructedType()));
  });
  auto* const collapse = dynamic_cast<ObjectDestructed*>(made.Get());
  if (collapse == nullptr) return Ref<Entity>();
  // Any "timeToLive" that is no positive finite number completes the
  // collapse in the first step.
  collapse->SetCollapse(effect_messages::ResolvedObject(context, message.destroy), message.timeToLive);
  return made;
}

// Ties each message type to its format builder, its scan and the function that creates an empty
// record.
void RegisterEffectMessageFormats() {
  RegisterFormatBuilder(NetworkMessageCreateObjectDestructed::kType, &effect_messages::BuildObjectDestructed,
                        &effect_messages::ScanObjectDestructed, &NetworkMessageCreateObjectDestructed::Create);
  RegisterFormatBuilder(NetworkMessageCreateDestructionEffects::kType, &effect_messages::BuildDestructionEffects,
                        &effect_messages::ScanDestructionEffects, &NetworkMessageCreateDestructionEffects::Create);
  RegisterCraterMessageFormats();
}

uint64_t DroppedEffectCreations() { return effect_messages::gDropped.load(std::memory_order_relaxed); }

void CountDroppedEffectCreation(const char* what, int32_t type) { effect_messages::CountDropped(what, type); }

int32_t DestructionEffects::GetNMType(int32_t updateClass) const {
  switch (updateClass) {
    case NMCCreate: return NetworkMessageCreateDestructionEffects::kType;
    // As with the collapse, -1 means that no damage update exists for this entity.
    case NMCUpdateDamage: return -1;
    default: return Entity::GetNMType(updateClass);
  }
}

int32_t DestructionEffects::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = Entity::TransferMsg(context);
  // The same conditions as in ObjectDestructed::TransferMsg: only an outgoing creation gets the
  // extra fields.
  if (result > 1 || context.MessageClass() != NMCCreate || !context.IsSending()) return result;
  if (auto* const message = AsRecord<NetworkMessageCreateDestructionEffects>(context.Record())) {
    // Objects travel as network ids, so a link that has become empty is sent as the empty
    // reference.
    message->object = effect_messages::ReferenceTo(object_.Get());
    message->owner = effect_messages::ReferenceTo(owner_.Get());
    message->intensity = factors_.intensity;
    message->interval = factors_.interval;
    message->fireIntensity = factors_.fireIntensity;
    message->fireInterval = factors_.fireInterval;
    message->lifeTime = factors_.lifeTime;
  }
  return result;
}

Ref<Entity> ApplyCreateDestructionEffects(NetworkMessageCreateDestructionEffects& message,
                                          NetworkMessageContext& context) {
  // Brace initialisation goes by position, so this order must follow the members of
  // DestructionFactors.
  const DestructionFactors factors{message.intensity, message.interval, message.fireIntensity, message.fireInterval,
                                   message.lifeTime};
  // One non-finite factor is enough to refuse the whole creation; nothing is made or linked by
  // then.
  if (!factors.IsFinite() || !IsFiniteState(message.position) || !IsFiniteState(message.orientation)) {
    effect_messages::CountDropped("not finite", NetworkMessageCreateDestructionEffects::kType);
    return Ref<Entity>();
  }
  Ref<Entity> made = message.CreateEntityWith(context, [](const RString&, const RString&) {
    return Ref<Entity>(new DestructionEffects(DestructionEffectsType()));
  });
  auto* const effects = dynamic_cast<DestructionEffects*>(made.Get());
  if (effects == nullptr) return Ref<Entity>();
  Object* const object = effect_messages::ResolvedObject(context, message.object);
  Object* const owner = effect_messages::ResolvedObject(context, message.owner);
  // The effect list is not part of the message. It is read from the type of the local object, so
  // the reference must resolve here for any items to appear.
  const auto* const type = object != nullptr ? dynamic_cast<const EntityType*>(object->GetType()) : nullptr;
  if (type != nullptr && type->HasDestructionEffects()) {
    const AutoArray<DestructionEffectInfo>& list = type->DestructionEffects();
    effects->Init(std::span<const DestructionEffectInfo>(list.Data(), static_cast<size_t>(list.Size())), owner,
                  object, factors, nullptr);
    // Attaching makes the effect reachable from its object, which is how FindDestructionExplosion
    // gets to it.
    object->AttachEffectEntity(*effects);
    // A house's effect goes off at once, as the server's did when it was
    // destroyed there.
    if (object->IsKindOf(NetworkObjectKind::Building)) {
      // The same earliest time the server side uses to start at once. Effects on other objects are
      // given no time here and wait for a later ExplodeAt.
      effects->ExplodeAt(Time(int64_t{std::numeric_limits<int32_t>::min()} + 1));
    }
  } else {
    // Without an object, or with a type that has no list, the entity is still made and keeps its
    // owner and factors, but has no items.
    effects->Init({}, owner, object, factors, nullptr);
  }
  return made;
}

// Handles the four effect types itself and passes the others to the entity factory. A null result
// means that nothing was created.
Ref<NetworkObject> EffectRemoteFactory::Create(int32_t type, NetworkMessage& message) {
  if (type != NetworkMessageCreateDestructionEffects::kType && type != NetworkMessageCreateObjectDestructed::kType &&
      type != NetworkMessageCreateCrater::kType && type != NetworkMessageCreateCraterOnVehicle::kType) {
    return EntityRemoteFactory::Create(type, message);
  }
  // Effects travel from the server to the players only, so a server counts and refuses such a
  // message before looking at its contents.
  if (onServer_) {
    effect_messages::CountDropped("only the server makes effects", type);
    return Ref<NetworkObject>();
  }
  if (type == NetworkMessageCreateCraterOnVehicle::kType) {
    auto* const creation = dynamic_cast<NetworkMessageCreateCraterOnVehicle*>(&message);
    // The type number alone does not prove the record's class; a mismatch ends here instead of in
    // a bad cast.
    if (creation == nullptr) return Ref<NetworkObject>();
    NetworkMessageContext context(creation, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
    // The temporary reference lives until the end of the full expression, so the new Ref takes its
    // hold before the old one lets go, and the entity survives the change of reference type.
    return Ref<NetworkObject>(CreateCraterOnVehicleFromMessage(*creation, context).Get());
  }
  if (type == NetworkMessageCreateCrater::kType) {
    auto* const creation = dynamic_cast<NetworkMessageCreateCrater*>(&message);
    if (creation == nullptr) return Ref<NetworkObject>();
    NetworkMessageContext context(creation, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
    return Ref<NetworkObject>(CreateCraterFromMessage(*creation, context).Get());
  }
  if (type == NetworkMessageCreateObjectDestructed::kType) {
    auto* const creation = dynamic_cast<NetworkMessageCreateObjectDestructed*>(&message);
    if (creation == nullptr) return Ref<NetworkObject>();
    NetworkMessageContext context(creation, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
    return Ref<NetworkObject>(ApplyCreateObjectDestructed(*creation, context).Get());
  }
  // No type test is needed any more: the three others have returned, which leaves the destruction
  // effects.
  auto* const creation = dynamic_cast<NetworkMessageCreateDestructionEffects*>(&message);
  if (creation == nullptr) return Ref<NetworkObject>();
  NetworkMessageContext context(creation, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
  return Ref<NetworkObject>(ApplyCreateDestructionEffects(*creation, context).Get());
}
