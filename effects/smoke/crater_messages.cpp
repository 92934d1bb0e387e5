/*
 * Carries craters over the network as creation messages. The format functions declare the items
 * and their defaults, the scan functions tie item names to field numbers, and Field turns a number
 * into the address of a member, so names and numbers must agree across all three. When sending,
 * TransferMsg copies a crater into the message record. When receiving, the create functions check
 * the values, build a crater with placeholder settings and then apply the message to it.
 */
#include "effects/smoke/crater_messages.h"

#include <cmath>

#include "effects/effect_messages.h"
#include "effects/smoke/crater.h"
#include "entities/effect_variables.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object.h"

namespace crater_messages {
namespace {

// Past every field of the entity's creation record and of the other
// effect creations.
enum Field : int32_t {
  // The numbers run on from here, 130 for the time to live up to 137 for the direction. They must
  // not meet a number the base message handles, since Field looks at the crater's own numbers
  // first.
  kCraterTimeToLiveField = 130,
  kCraterSizeField,
  kCraterEffectsTypeField,
  kCraterEffectsTimeToLiveField,
  kCraterAlphaField,
  kCraterVehicleField,
  kCraterPosField,
  kCraterDirField,
};

// Stores the default by hand: the value needs its storage allocated before the write, and the cast
// holds because the item was added as a Float.
void AddCraterFloatItem(NetworkMessageFormat& format, const char* name, float value) {
  const int index = format.AddItem(name, NetworkDataType::Float, NetworkCompression::None, "", 0, 0.0f);
  NetworkFormatValue& stored = format.Item(index).value;
  stored.Allocate();
  *static_cast<float*>(stored.Storage()) = value;
}

// Follows the same order for a vector: add, allocate, then write through a cast that matches the
// item's Vector type.
void AddCraterVectorItem(NetworkMessageFormat& format, const char* name, const Vector3& value) {
  const int index = format.AddItem(name, NetworkDataType::Vector, NetworkCompression::None, "", 0, 0.0f);
  NetworkFormatValue& stored = format.Item(index).value;
  stored.Allocate();
  *static_cast<Vector3*>(stored.Storage()) = value;
}

// Only the creation has items of its own; other update classes use the entity's format unchanged.
NetworkMessageFormat& BuildCrater(int32_t updateClass, NetworkMessageFormat& format) {
  if (updateClass != NMCCreate) return Entity::CreateFormat(updateClass, format);
  return CreateCraterFormat(format);
}

NetworkMessageFormat& BuildCraterOnVehicle(int32_t updateClass, NetworkMessageFormat& format) {
  if (updateClass != NMCCreate) return Entity::CreateFormat(updateClass, format);
  return CreateCraterOnVehicleFormat(format);
}

// The names must match those added in CreateCraterFormat, because an item is looked up here by its
// name. The entity's items are bound first, then the crater's.
void ScanCrater(NetworkMessageFormat& format) {
  ScanEntityFormat(format, NMCCreate);
  format.SetItemOffset("timeToLive", kCraterTimeToLiveField);
  format.SetItemOffset("size", kCraterSizeField);
  format.SetItemOffset("effectsType", kCraterEffectsTypeField);
  format.SetItemOffset("effectsTimeToLive", kCraterEffectsTimeToLiveField);
  format.SetItemOffset("alpha", kCraterAlphaField);
}

void ScanCraterOnVehicle(NetworkMessageFormat& format) {
  ScanCrater(format);
  format.SetItemOffset("vehicle", kCraterVehicleField);
  format.SetItemOffset("pos", kCraterPosField);
  format.SetItemOffset("dir", kCraterDirField);
}

// One NaN or infinity among the numbers, the position or the orientation is enough to refuse the
// message. The vehicle's point and direction are not covered, so the on-vehicle path tests them
// itself.
bool CraterValuesFinite(const NetworkMessageCreateCrater& message) {
  return std::isfinite(message.timeToLive) && std::isfinite(message.size) && std::isfinite(message.effectsTimeToLive) &&
         std::isfinite(message.alpha) && IsFiniteState(message.position) && IsFiniteState(message.orientation);
}

// The crater's values from the message: its time left, its alpha and the
// rest through Init.
void ApplyCraterValues(Crater& crater, const NetworkMessageCreateCrater& message) {
  // Set here because Crater::Init uses the time only for the fade-out and the effects' owner keeps
  // its own remaining life.
  crater.SetTimeToLive(message.timeToLive);
  crater.SetAlpha(message.alpha);
  crater.SetAnimationSpeed(SmokeAnimationSpeed(message.timeToLive));
  EffectVariables variables(0, 0.0f);
  // The fade-out follows the time left: a message carrying 10 s gives 6 s. Init also stores the
  // size and the effects class, which the creating lambda left at 1 and empty.
  crater.Init(message.effectsType, variables, message.effectsTimeToLive, message.timeToLive, message.size);
}

// No vehicle becomes a default reference, the value ResolvedVehicle reads back as none.
NetworkRef CraterReferenceTo(const Object* object) {
  if (object == nullptr) return NetworkRef{};
  const NetworkId id = object->GetNetworkId();
  return NetworkRef{id.creator, id.id};
}

// Gives null for a default reference, an object that cannot be found or an object that is not an
// Entity. Callers take null as a crater without a vehicle.
Entity* ResolvedVehicle(NetworkMessageContext& context, const NetworkRef& reference) {
  if (reference == NetworkRef{}) return nullptr;
  Object* const object =
      NetworkObjectToObject(ResolveNetworkObject(context.Component(), NetworkId(reference.creator, reference.id)));
  return dynamic_cast<Entity*>(object);
}

}  // namespace
}  // namespace crater_messages

// Numbers that are not the crater's go on to the base message, which keeps the entity's own fields
// reachable.
void* NetworkMessageCreateCrater::Field(int32_t index) {
  using namespace crater_messages;
  switch (index) {
    case kCraterTimeToLiveField: return &timeToLive;
    case kCraterSizeField: return &size;
    case kCraterEffectsTypeField: return &effectsType;
    case kCraterEffectsTimeToLiveField: return &effectsTimeToLive;
    case kCraterAlphaField: return &alpha;
    default: return NetworkMessageCreateVehicle::Field(index);
  }
}

// Tries the three attachment fields, then the crater's, then the entity's, so one lookup serves
// the whole inheritance chain.
void* NetworkMessageCreateCraterOnVehicle::Field(int32_t index) {
  using namespace crater_messages;
  switch (index) {
    case kCraterVehicleField: return &vehicle;
    case kCraterPosField: return &pos;
    case kCraterDirField: return &dir;
    default: return NetworkMessageCreateCrater::Field(index);
  }
}

// The entity's items come first and the crater's are appended. The order of the calls sets the
// order of the items, so both ends must build it alike.
NetworkMessageFormat& CreateCraterFormat(NetworkMessageFormat& format) {
  Entity::CreateFormat(NMCCreate, format);
  crater_messages::AddCraterFloatItem(format, "timeToLive", 20.0f);
  crater_messages::AddCraterFloatItem(format, "size", 1.0f);
  format.AddStringItem("effectsType", NetworkDataType::String, NetworkCompression::None, "", "");
  crater_messages::AddCraterFloatItem(format, "effectsTimeToLive", 0.0f);
  crater_messages::AddCraterFloatItem(format, "alpha", 1.0f);
  return format;
}

NetworkMessageFormat& CreateCraterOnVehicleFormat(NetworkMessageFormat& format) {
  CreateCraterFormat(format);
  const int index = format.AddItem("vehicle", NetworkDataType::Ref, NetworkCompression::None, "", 0, 0.0f);
  format.Item(index).value.Allocate();
  crater_messages::AddCraterVectorItem(format, "pos", Vector3(0, 0, 0));
  crater_messages::AddCraterVectorItem(format, "dir", Vector3(0, 1, 0));
  return format;
}

void RegisterCraterMessageFormats() {
  RegisterFormatBuilder(NetworkMessageCreateCrater::kType, &crater_messages::BuildCrater, &crater_messages::ScanCrater,
                        &NetworkMessageCreateCrater::Create);
  RegisterFormatBuilder(NetworkMessageCreateCraterOnVehicle::kType, &crater_messages::BuildCraterOnVehicle,
                        &crater_messages::ScanCraterOnVehicle, &NetworkMessageCreateCraterOnVehicle::Create);
}

// Generic and damage updates have no message type here and give -1; classes not listed are left to
// Entity.
int32_t Crater::GetNMType(int32_t updateClass) const {
  switch (updateClass) {
    case NMCCreate: return NetworkMessageCreateCrater::kType;
    case NMCUpdateGeneric:
    case NMCUpdateDamage: return -1;
    default: return Entity::GetNMType(updateClass);
  }
}

// Receiving a creation copies nothing here, as CreateCraterFromMessage applies the values after
// the crater is made.
int32_t Crater::TransferMsg(NetworkMessageContext& context) {
  if (context.MessageClass() != NMCCreate) return Entity::TransferMsg(context);
  if (!context.IsSending()) return 0;
  const int32_t result = Entity::TransferMsg(context);
  // Results of 0 and 1 carry on; anything higher ends the transfer before the crater's fields are
  // written.
  if (result > 1) return result;
  // The record is used only if it really is a crater message. The on-vehicle message derives from
  // it, so this also fills the common part for that class.
  if (auto* const message = AsRecord<NetworkMessageCreateCrater>(context.Record())) {
    message->timeToLive = TimeToLive();
    message->size = Size();
    message->effectsType = EffectsType();
    message->effectsTimeToLive = EffectsTimeToLive();
    message->alpha = Alpha();
  }
  return result;
}

int32_t CraterOnVehicle::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCCreate) return NetworkMessageCreateCraterOnVehicle::kType;
  return Crater::GetNMType(updateClass);
}

// Works both ways, unlike the base. Sending fills the crater's part first and then the attachment;
// receiving skips the base and takes only the point and direction.
int32_t CraterOnVehicle::TransferMsg(NetworkMessageContext& context) {
  if (context.MessageClass() != NMCCreate) return Crater::TransferMsg(context);
  int32_t result = 0;
  if (context.IsSending()) {
    result = Crater::TransferMsg(context);
    if (result > 1) return result;
  }
  auto* const message = AsRecord<NetworkMessageCreateCraterOnVehicle>(context.Record());
  if (message == nullptr) return result;
  if (context.IsSending()) {
    message->vehicle = crater_messages::CraterReferenceTo(Vehicle());
    message->pos = ModelPosition();
    message->dir = ModelDirection();
  } else {
    // The vehicle is bound when the crater is made from the message.
    SetModelPlacement(message->pos, message->dir);
  }
  return result;
}

// The check comes before anything is made, so a refused message is counted and leaves no entity
// behind. The lambda passes init as false because ApplyCraterValues calls Init with the real
// values.
Ref<Entity> CreateCraterFromMessage(NetworkMessageCreateCrater& message, NetworkMessageContext& context) {
  if (!crater_messages::CraterValuesFinite(message)) {
    CountDroppedEffectCreation("not finite", message.GetNMType());
    return Ref<Entity>();
  }
  // Whatever type the message names, it makes a crater.
  Ref<Entity> made = message.CreateEntityWith(context, [](const RString&, const RString&) {
    EffectVariables variables(0, 0.0f);
    return Ref<Entity>(
        new Crater(kIdentityMatrix4, nullptr, CraterType(), RString(), variables, 0.1f, 20.0f, 1.0f, false));
  });
  // A null result stays null through the cast, so this one test covers both nothing made and an
  // entity of another type.
  auto* const crater = dynamic_cast<Crater*>(made.Get());
  if (crater == nullptr) return Ref<Entity>();
  crater_messages::ApplyCraterValues(*crater, message);
  return made;
}

Ref<Entity> CreateCraterOnVehicleFromMessage(NetworkMessageCreateCraterOnVehicle& message,
                                             NetworkMessageContext& context) {
  if (!crater_messages::CraterValuesFinite(message) || !message.pos.IsFinite() || !message.dir.IsFinite()) {
    CountDroppedEffectCreation("not finite", message.GetNMType());
    return Ref<Entity>();
  }
  // The vehicle is looked up first because the constructor needs it to place the crater. A failed
  // lookup does not refuse the message; the crater is then made unattached.
  Entity* const vehicle = crater_messages::ResolvedVehicle(context, message.vehicle);
  const Vector3 position = message.pos;
  const Vector3 direction = message.dir;
  Ref<Entity> made = message.CreateEntityWith(context, [vehicle, position, direction](const RString&, const RString&) {
    EffectVariables variables(0, 0.0f);
    return Ref<Entity>(new CraterOnVehicle(nullptr, CraterOnVehicleType(), RString(), variables, 0.1f, 20.0f, 1.0f,
                                           vehicle, position, direction));
  });
  auto* const crater = dynamic_cast<CraterOnVehicle*>(made.Get());
  if (crater == nullptr) return Ref<Entity>();
  crater_messages::ApplyCraterValues(*crater, message);
  // Stores the message's point and direction in the attachment. A result above 1 drops the crater.
  if (crater->TransferMsg(context) > 1) return Ref<Entity>();
  // Comes last, when the size, the effects and the placement from the message are all in; the
  // constructor had placed the crater at size 1.
  crater->OnFrame();
  return made;
}
