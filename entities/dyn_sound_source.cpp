#include "entities/dyn_sound_source.h"

#include "config/param_archive.h"
#include "entities/entity_type_classes.h"

namespace dyn_sound_source {

constexpr const char* kNameKey = "name";

}  // namespace dyn_sound_source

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

DynSoundSource::DynSoundSource(const char* soundName)
    : Entity(nullptr, DynamicSoundType(), CreationRecord{}), soundName_(soundName != nullptr ? soundName : "") {}

DynSoundSource::DynSoundSource(EntityType* type) : Entity(nullptr, type, CreationRecord{}) {}

LSError DynSoundSource::Serialize(ParamArchive& archive) {
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  // A save without the key (a source made before it was kept) loads as a
  // source without effect.
  if (!archive.IsSaving() && !archive.Exists(dyn_sound_source::kNameKey)) {
    soundName_ = RString();
    return LSOK;
  }
  return archive.SerializeString(dyn_sound_source::kNameKey, soundName_, 1);
}
