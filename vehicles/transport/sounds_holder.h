#pragma once
// What a vehicle keeps of its playing sounds: one holder per group of the
// type's continuous sounds, each with a submix and one wave slot per entry
// of its group, and one holder of the engine start and stop sound. Waves
// go through the sound scene; a scene that gives no submix (a process
// without sound output) leaves the holders without slots, silent.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "objects/sound_scene.h"
#include "vehicles/transport/vehicle_sound_pars.h"

class Transport;

class AbstractSoundsHolder : public RefCount {
 public:
  // One empty wave slot per entry when the scene gives a submix.
  explicit AbstractSoundsHolder(int32_t entryCount);

  bool HasSubmix() const { return hasSubmix_; }
  float frequencyFactor = 1.0f;
  std::vector<std::unique_ptr<PlayingSound>>& Waves() { return waves_; }
  const std::vector<std::unique_ptr<PlayingSound>>& Waves() const { return waves_; }

 private:
  // The sound scene has no submixes to hand out; holders stay silent.
  bool hasSubmix_ = false;
  std::vector<std::unique_ptr<PlayingSound>> waves_;
};

class SoundsHolder : public AbstractSoundsHolder {
 public:
  SoundsHolder(const AutoArray<SoundParsEx>& group, const Transport& vehicle);

  float engineOnValue = 0.0f;
  int32_t nextUpdateTime = 0;
  // The farthest any entry of the group carries.
  float maxDistance = 0.0f;
};

class StartStopHolder : public RefCount {
 public:
  StartStopHolder() = default;

  std::unique_ptr<PlayingSound> wave;
  bool engineOffSeen = false;
  bool cameraInsideSeen = false;
  bool flagsSet = false;
};
