#pragma once
// A world entity that plays one named sound once, of a vehicle or of none
// ("#soundonvehicle"), with its sound's accommodation flag. The sound
// engine plays it; a process without one (the dedicated server) has
// nothing to play, so the entity leaves the world at its first step
// instead of staying there: scripts may play sounds without end.

#include "core/strings/rstring.h"
#include "entities/entity.h"
#include "objects/object_link.h"

class SoundOnVehicle final : public Entity {
 public:
  SoundOnVehicle(const char* soundName, Object* vehicle);

  const RString& SoundName() const { return soundName_; }
  Object* Vehicle() const { return vehicle_.Get(); }
  // Clear unless a script asked for it.
  bool Accommodation() const { return accommodation_; }
  void SetAccommodation(bool on) { accommodation_ = on; }
  size_t MemorySize() const override { return sizeof(SoundOnVehicle); }

  // Nothing plays here: the entity asks to be deleted.
  void Simulate(float deltaT, int32_t listIndex) override;

 private:
  RString soundName_;
  ObjectLink vehicle_;
  bool accommodation_ = false;
};
