#pragma once
// A world entity that plays a dynamic sound effect (a "CfgSFX" class of
// several sounds with random pauses): the world's own sound sources, the
// sources scripts create, and the entity types of the "dynamicsound"
// simulation (those without an effect). The dedicated server plays no
// sound, so a source there keeps only its effect's name, which it saves
// and loads, and its place in the world.

#include "core/strings/rstring.h"
#include "entities/entity.h"

class DynSoundSource final : public Entity {
 public:
  // A source of the effect (empty: none) of the process's "#dynamicsound"
  // type.
  explicit DynSoundSource(const char* soundName);
  // A source without effect of the given type.
  explicit DynSoundSource(EntityType* type);

  const RString& SoundName() const { return soundName_; }
  // The entity's state and the effect's name under "name".
  LSError Serialize(ParamArchive& archive) override;
  size_t MemorySize() const override { return sizeof(DynSoundSource); }

 private:
  RString soundName_;
};

// The "#dynamicsound" type: an internal type without model, made once.
EntityType* DynamicSoundType();
// The "dynamicsound" simulation's factory: a source without effect.
Object* MakeDynSoundSource(EntityType& type, bool flag, const CreationRecord& record);
