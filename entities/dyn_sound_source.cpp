/*
 * Ties a world entity to a playable effect through the effect's name. The name arrives by
 * constructor, by a load or by the creation message, and MakeSoundObject turns it into an effect
 * using whichever maker is installed at that moment. Simulate then passes each step on to that
 * effect. For the network, the name is added as one more item and field to the ordinary entity
 * creation, so the format, the scan and the record's Field have to agree on it.
 */
#include "entities/dyn_sound_source.h"

#include "config/param_archive.h"
#include "entities/entity_type_classes.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"

namespace dyn_sound_source {

constexpr const char* kNameKey = "name";
// Past every field of the entity's creation record.
constexpr int32_t kSoundNameField = 100;

DynSoundObjects& StandIn() {
  static DynSoundObjects none;
  return none;
}

DynSoundObjects* installed = nullptr;

// Only creation has a format of its own here; every other update class gets the plain entity's.
NetworkMessageFormat& Build(int32_t updateClass, NetworkMessageFormat& format) {
  if (updateClass != NMCCreate) return Entity::CreateFormat(updateClass, format);
  return CreateDynSoundSourceFormat(format);
}

void Scan(NetworkMessageFormat& format) {
  ScanEntityFormat(format, NMCCreate);
  // The offset is a field number, not a byte position: Field answers this same number with the
  // address of soundName. The item name must match the one added in CreateDynSoundSourceFormat.
  format.SetItemOffset("soundName", kSoundNameField);
}

}  // namespace dyn_sound_source

std::unique_ptr<DynSoundObject> DynSoundObjects::Make(const RString&) { return nullptr; }

DynSoundObjects& CurrentDynSoundObjects() {
  return dyn_sound_source::installed != nullptr ? *dyn_sound_source::installed : dyn_sound_source::StandIn();
}

void InstallDynSoundObjects(DynSoundObjects* objects) { dyn_sound_source::installed = objects; }

EntityType* DynamicSoundType() {
  // Kept for the process: a named internal type's last release would hand
  // it to the type bank's cache.
  static EntityType* const type = [] {
    auto* made = new EntityInternalType();
    made->AddRef();
    made->InitInternal(RString("#dynamicsound"), RString());
    return made;
  }();
  return type;
}

Object* MakeDynSoundSource(EntityType& type, bool, const CreationRecord&) { return new DynSoundSource(&type); }

// The effect is made right here, so a maker has to be installed beforehand; installing one later
// does not reach sources that already exist, until a load makes their effect again.
DynSoundSource::DynSoundSource(const char* soundName)
    : Entity(nullptr, DynamicSoundType(), CreationRecord{}), soundName_(soundName != nullptr ? soundName : "") {
  MakeSoundObject();
}

DynSoundSource::DynSoundSource(EntityType* type) : Entity(nullptr, type, CreationRecord{}) {}

void DynSoundSource::MakeSoundObject() {
  // An empty name drops any present effect without asking the maker. A maker may also answer null,
  // which leaves a named source that is silent.
  soundObject_ = soundName_.IsEmpty() ? nullptr : CurrentDynSoundObjects().Make(soundName_);
}

LSError DynSoundSource::Serialize(ParamArchive& archive) {
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  // A save without the key (a source made before it was kept) loads as a
  // source without effect.
  if (!archive.IsSaving() && !archive.Exists(dyn_sound_source::kNameKey)) {
    // Both are cleared, so that loading over a source that already plays does not leave its old
    // effect running.
    soundName_ = RString();
    soundObject_.reset();
    return LSOK;
  }
  const RString before = soundName_;
  if (const LSError error = archive.SerializeString(dyn_sound_source::kNameKey, soundName_, 1); error != LSOK) {
    return error;
  }
  // Each pass reads the same name: the effect is made again only for
  // another one.
  if (!archive.IsSaving() && (soundName_ != before || soundObject_ == nullptr)) MakeSoundObject();
  return LSOK;
}

void DynSoundSource::Simulate(float deltaT, int32_t listIndex) {
  // The list index goes on as the effect's importance.
  if (soundObject_) soundObject_->Simulate(*this, deltaT, listIndex);
}

int32_t DynSoundSource::GetNMType(int32_t updateClass) const {
  switch (updateClass) {
    case NMCCreate: return NetworkMessageCreateDynSoundSource::kType;
    case NMCUpdateGeneric:
    case NMCUpdateDamage: return -1;
    default: return Entity::GetNMType(updateClass);
  }
}

int32_t DynSoundSource::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = Entity::TransferMsg(context);
  // The name is written only when a creation is being sent; on the receiving side CreateSource
  // reads it from the record.
  if (result > 1 || context.MessageClass() != NMCCreate || !context.IsSending()) return result;
  if (auto* const message = AsRecord<NetworkMessageCreateDynSoundSource>(context.Record())) {
    message->soundName = soundName_;
  }
  return result;
}

void* NetworkMessageCreateDynSoundSource::Field(int32_t index) {
  if (index == dyn_sound_source::kSoundNameField) return &soundName;
  return NetworkMessageCreateVehicle::Field(index);
}

Ref<Entity> NetworkMessageCreateDynSoundSource::CreateSource(NetworkMessageContext& context) {
  // The two strings offered to the callback are not used: the source is built from the received
  // name alone, always with the "#dynamicsound" type.
  return CreateEntityWith(context, [this](const RString&, const RString&) {
    return Ref<Entity>(new DynSoundSource(soundName.CStr()));
  });
}

NetworkMessageFormat& CreateDynSoundSourceFormat(NetworkMessageFormat& format) {
  // The entity's items must come first, since the sound name is appended to a format that is
  // already filled.
  Entity::CreateFormat(NMCCreate, format);
  format.AddStringItem("soundName", NetworkDataType::String, NetworkCompression::None, "", "");
  return format;
}

void RegisterDynSoundSourceMessageFormats() {
  RegisterFormatBuilder(NetworkMessageCreateDynSoundSource::kType, &dyn_sound_source::Build, &dyn_sound_source::Scan,
                        &NetworkMessageCreateDynSoundSource::Create);
}
