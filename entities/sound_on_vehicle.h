#pragma once
// A world entity that plays one sound of "CfgSounds" at, or attached to,
// an object ("#soundonvehicle"), with its titles and the speaker's lips.
// It leaves the world once its sound reports it is over (object gone,
// sound and titles done); a process whose sound engine installs nothing
// (tests, tools) has nothing to play, so the entity leaves at its first
// step instead of staying there: scripts may play sounds without end.
// The server's copies are created on the clients by their own creation
// message (53: the object and "soundName").

#include <cstdint>

#include "core/links/llink.h"
#include "core/strings/rstring.h"
#include "entities/entity.h"
#include "entities/entity_messages.h"
#include "objects/object_link.h"

// How the sound of one entity is to be played.
struct SoundOnVehicleStart {
  RString soundName;
  // Null: a sound of no object, heard everywhere.
  Object* object = nullptr;
  // The sound moves with its object.
  bool followsObject = true;
  // Titles show within this distance of the camera; 0: everywhere.
  float titleDistance = 100.0f;
  // Title durations are scaled by it; a negative scale leaves them.
  float titleScale = 1.0f;
  // The person it is said to; null for none.
  Object* target = nullptr;
  bool looped = false;
};

// The playing of one entity's sound; the sound engine's.
class SoundOnVehicleSound : public RemoveLLinks {
 public:
  // One step with the entity's object (null once it is gone, and for a
  // sound of none); false once the sound is over.
  virtual bool Simulate(Object* object, float deltaT) = 0;
  // The object speaks the sound when it is a person with a unit: the sound
  // waits until he has finished any other.
  virtual void SetSpeaker(Object* object) = 0;
  // The sound is the listener's own: heard as speech, never muffled.
  virtual void SetAccommodation(bool on) = 0;
};

// The sound engine's maker of sounds; the stand-in has none.
class SoundOnVehicleSounds {
 public:
  virtual ~SoundOnVehicleSounds() = default;
  // Null when there is no sound engine.
  virtual Ref<SoundOnVehicleSound> Make(const SoundOnVehicleStart& start);
};

SoundOnVehicleSounds& CurrentSoundOnVehicleSounds();
// Null puts the stand-in back.
void InstallSoundOnVehicleSounds(SoundOnVehicleSounds* sounds);

class SoundOnVehicle final : public Entity {
 public:
  explicit SoundOnVehicle(const SoundOnVehicleStart& start);
  // A sound of the script command's defaults (titles within 100 m, not
  // looped).
  SoundOnVehicle(const char* soundName, Object* vehicle);

  const RString& SoundName() const { return soundName_; }
  Object* Vehicle() const { return vehicle_.Get(); }
  const SoundOnVehicleSound* Sound() const { return sound_.Get(); }
  // Clear unless a script asked for it.
  bool Accommodation() const { return accommodation_; }
  void SetAccommodation(bool on);
  // The receiver's steps: the object the message named, and no sound at
  // all when that object is unknown here.
  void AttachTo(Object* object);
  void DropSound() { sound_ = nullptr; }
  size_t MemorySize() const override { return sizeof(SoundOnVehicle); }

  // The sound steps; the entity asks to be deleted once it is over.
  void Simulate(float deltaT, int32_t listIndex) override;

  // Creation 53, then the entity's general, damage, position and
  // backtracking messages.
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;

 private:
  RString soundName_;
  ObjectLink vehicle_;
  Ref<SoundOnVehicleSound> sound_;
  bool accommodation_ = false;
};

class NetworkMessageCreateSoundOnVehicle : public NetworkMessageCreateVehicle {
 public:
  static constexpr int32_t kType = 53;

  // The received sound, with the script command's defaults and the sent
  // name; placed and filed as any received entity.
  Ref<Entity> CreateSound(NetworkMessageContext& context);

  const char* GetClassName() const override { return "NetworkMessageCreateSoundOnVehicle"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateSoundOnVehicle; }

  NetworkRef object;
  RString soundName;
};

// The creation format of 53: an entity's creation, then "object" and
// "soundName".
NetworkMessageFormat& CreateSoundOnVehicleFormat(NetworkMessageFormat& format);
void RegisterSoundOnVehicleMessageFormats();
