/*
 * Implements an entity that carries one sound, and the message that recreates it on other
 * machines. The constructor asks the installed maker for the sound; each Simulate steps it and
 * marks the entity deleted when there is none or it has ended. On sending, TransferMsg writes the
 * object and name into the creation record; on receipt, CreateSound builds the entity from the
 * name first and links the object afterwards. Build, Scan and Field must agree on the two extra
 * items' names and numbers.
 */
#include "entities/sound_on_vehicle.h"

#include "entities/entity_type_classes.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"

namespace sound_on_vehicle {
namespace {

// Past every field of the entity's creation record.
enum Field : int32_t { kObjectField = 100, kSoundNameField };

EntityType* SoundOnVehicleType() {
  // Kept for the process: a named internal type's last release would hand
  // it to the type bank's cache.
  static EntityType* const type = [] {
    auto* made = new EntityInternalType();
    made->AddRef();
    made->InitInternal(RString("#soundonvehicle"), RString());
    return made;
  }();
  return type;
}

SoundOnVehicleSounds& StandIn() {
  static SoundOnVehicleSounds none;
  return none;
}

// Not owned: an installed maker must stay alive until another, or null, is installed.
SoundOnVehicleSounds* installed = nullptr;

SoundOnVehicleStart ScriptDefaults(const char* soundName, Object* vehicle) {
  SoundOnVehicleStart start;
  // A null name is replaced before it reaches the RString; fields not set here keep the defaults
  // of the struct.
  start.soundName = soundName != nullptr ? soundName : "";
  start.object = vehicle;
  return start;
}

NetworkRef ReferenceTo(const Object* object) {
  // The default reference stands for no object; CreateSound compares with the same value to
  // recognise it.
  if (object == nullptr) return NetworkRef{};
  const NetworkId id = object->GetNetworkId();
  return NetworkRef{id.creator, id.id};
}

NetworkMessageFormat& Build(int32_t updateClass, NetworkMessageFormat& format) {
  // Only creation has a format of its own; the other update classes use the entity's formats
  // unchanged.
  if (updateClass != NMCCreate) return Entity::CreateFormat(updateClass, format);
  return CreateSoundOnVehicleFormat(format);
}

void Scan(NetworkMessageFormat& format) {
  ScanEntityFormat(format, NMCCreate);
  // The item names must match those added in CreateSoundOnVehicleFormat, and the numbers the cases
  // in Field, or the values would not reach the record's members.
  format.SetItemOffset("object", kObjectField);
  format.SetItemOffset("soundName", kSoundNameField);
}

}  // namespace
}  // namespace sound_on_vehicle

Ref<SoundOnVehicleSound> SoundOnVehicleSounds::Make(const SoundOnVehicleStart&) {
  return nullptr;
}

SoundOnVehicleSounds& CurrentSoundOnVehicleSounds() {
  return sound_on_vehicle::installed != nullptr ? *sound_on_vehicle::installed
                                                : sound_on_vehicle::StandIn();
}

void InstallSoundOnVehicleSounds(SoundOnVehicleSounds* sounds) {
  sound_on_vehicle::installed = sounds;
}

// The maker is asked once, here, so installing another later does not change this entity's sound.
// Only the name and object are kept; distances, scale, target and looping reach nothing but Make.
SoundOnVehicle::SoundOnVehicle(const SoundOnVehicleStart& start)
    : Entity(nullptr, sound_on_vehicle::SoundOnVehicleType(), CreationRecord{}),
      soundName_(start.soundName),
      vehicle_(start.object),
      sound_(CurrentSoundOnVehicleSounds().Make(start)) {}

SoundOnVehicle::SoundOnVehicle(const char* soundName, Object* vehicle)
    : SoundOnVehicle(sound_on_vehicle::ScriptDefaults(soundName, vehicle)) {}

void SoundOnVehicle::SetAccommodation(bool on) {
  // The flag is kept even without a sound, so Accommodation() still answers what was set.
  accommodation_ = on;
  if (sound_ != nullptr) sound_->SetAccommodation(on);
}

void SoundOnVehicle::AttachTo(Object* object) {
  vehicle_ = ObjectLink(object);
  if (sound_ != nullptr) sound_->SetSpeaker(object);
}

void SoundOnVehicle::Simulate(float deltaT, int32_t) {
  if (IsMarkedDeleted()) return;
  // Without a sound the call is short-circuited and the entity ends at once. Dropping the
  // reference here lets go of the sound before the entity itself is destroyed.
  if (sound_ == nullptr || !sound_->Simulate(vehicle_.Get(), deltaT)) {
    sound_ = nullptr;
    SetDelete();
  }
}

int32_t SoundOnVehicle::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCCreate) return NetworkMessageCreateSoundOnVehicle::kType;
  return Entity::GetNMType(updateClass);
}

int32_t SoundOnVehicle::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = Entity::TransferMsg(context);
  // The extra items are filled only when a creation message is sent; the receiving side reads them
  // in CreateSound. A base result above 1 is passed on with nothing added.
  if (result > 1 || context.MessageClass() != NMCCreate || !context.IsSending()) return result;
  if (auto* const message = AsRecord<NetworkMessageCreateSoundOnVehicle>(context.Record())) {
    message->object = sound_on_vehicle::ReferenceTo(vehicle_.Get());
    message->soundName = soundName_;
  }
  return result;
}

void* NetworkMessageCreateSoundOnVehicle::Field(int32_t index) {
  switch (index) {
    case sound_on_vehicle::kObjectField:
      return &object;
    case sound_on_vehicle::kSoundNameField:
      return &soundName;
    default:
      return NetworkMessageCreateVehicle::Field(index);
  }
}

Ref<Entity> NetworkMessageCreateSoundOnVehicle::CreateSound(NetworkMessageContext& context) {
  // The entity is made without an object, because the reference is resolved only after the entity
  // exists.
  Ref<Entity> made = CreateEntityWith(context, [this](const RString&, const RString&) {
    return Ref<Entity>(new SoundOnVehicle(soundName.CStr(), nullptr));
  });
  // The downcast relies on CreateEntityWith handing back what the lambda made; a null result is
  // returned as it is.
  auto* const sound = static_cast<SoundOnVehicle*>(made.Get());
  if (sound == nullptr || object == NetworkRef{}) return made;
  Object* const linked = NetworkObjectToObject(
      ResolveNetworkObject(context.Component(), NetworkId(object.creator, object.id)));
  // A sound of an object this machine does not know has nothing to sound
  // at: it ends on its first step.
  if (linked == nullptr) {
    sound->DropSound();
  } else {
    sound->AttachTo(linked);
  }
  return made;
}

NetworkMessageFormat& CreateSoundOnVehicleFormat(NetworkMessageFormat& format) {
  // The entity's items come first and the two extra ones follow.
  Entity::CreateFormat(NMCCreate, format);
  const int index =
      format.AddItem("object", NetworkDataType::Ref, NetworkCompression::None, "", 0, 0.0f);
  format.Item(index).value.Allocate();
  format.AddStringItem("soundName", NetworkDataType::String, NetworkCompression::None, "", "");
  return format;
}

void RegisterSoundOnVehicleMessageFormats() {
  RegisterFormatBuilder(NetworkMessageCreateSoundOnVehicle::kType, &sound_on_vehicle::Build,
                        &sound_on_vehicle::Scan, &NetworkMessageCreateSoundOnVehicle::Create);
}
