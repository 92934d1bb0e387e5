#pragma once
// A world entity that plays a dynamic sound effect (a "CfgSFX" class of
// several sounds with random pauses): the world's own sound sources, the
// sources scripts create, and the entity types of the "dynamicsound"
// simulation (those without an effect). It saves its effect's name, is
// created on the clients by its own creation message (99, the effect's
// name as "soundName") and sends only positions afterwards. What plays the
// effect is the sound engine's; the dedicated server installs none, so a
// source there keeps only its name and its place in the world.

#include <cstdint>
#include <memory>

#include "core/strings/rstring.h"
#include "entities/entity.h"
#include "entities/entity_messages.h"

// The playing of one source's effect.
class DynSoundObject {
 public:
  virtual ~DynSoundObject() = default;
  // One step at the source's place; with an importance of 3 or more the
  // sound playing only plays out.
  virtual void Simulate(Entity& source, float deltaT, int32_t importance) = 0;
};

// The sound engine's maker of effects; the stand-in has none.
class DynSoundObjects {
 public:
  virtual ~DynSoundObjects() = default;
  // The effect of the name; null when there is no sound engine.
  virtual std::unique_ptr<DynSoundObject> Make(const RString& soundName);
};

DynSoundObjects& CurrentDynSoundObjects();
// Null puts the stand-in back.
void InstallDynSoundObjects(DynSoundObjects* objects);

class DynSoundSource final : public Entity {
 public:
  // A source of the effect (empty: none) of the process's "#dynamicsound"
  // type.
  explicit DynSoundSource(const char* soundName);
  // A source without effect of the given type.
  explicit DynSoundSource(EntityType* type);

  const RString& SoundName() const { return soundName_; }
  const DynSoundObject* SoundObject() const { return soundObject_.get(); }
  // The entity's state and the effect's name under "name"; a load makes
  // the effect again.
  LSError Serialize(ParamArchive& archive) override;
  bool FinishLoadWithoutArchive() override { return false; }
  size_t MemorySize() const override { return sizeof(DynSoundSource); }

  // Only the effect steps.
  void Simulate(float deltaT, int32_t listIndex) override;

  // Creation 99; no general or damage update; the entity's position and
  // backtracking messages.
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;

 private:
  void MakeSoundObject();

  RString soundName_;
  std::unique_ptr<DynSoundObject> soundObject_;
};

class NetworkMessageCreateDynSoundSource : public NetworkMessageCreateVehicle {
 public:
  static constexpr int32_t kType = 99;

  // The received source: the effect of the sent name, placed and filed as
  // any received entity.
  Ref<Entity> CreateSource(NetworkMessageContext& context);

  const char* GetClassName() const override { return "NetworkMessageCreateDynSoundSource"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateDynSoundSource; }

  RString soundName;
};

// The creation format of 99: an entity's creation, then "soundName".
NetworkMessageFormat& CreateDynSoundSourceFormat(NetworkMessageFormat& format);
void RegisterDynSoundSourceMessageFormats();

// The "#dynamicsound" type: an internal type without model, made once.
EntityType* DynamicSoundType();
// The "dynamicsound" simulation's factory: a source without effect.
Object* MakeDynSoundSource(EntityType& type, bool flag, const CreationRecord& record);
