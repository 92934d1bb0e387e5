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
#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "objects/sound_scene.h"
#include "vehicles/transport/vehicle_sound_pars.h"

class Transport;

// What a vehicle's continuous sounds are played from in one sound step:
// its controller values, whether the listener is inside, how much walls
// muffle it (1 none), where it sounds from and how it moves, and the clock.
struct VehicleSoundInputs {
  const float* controllers = nullptr;
  bool inside = false;
  float obstruction = 1.0f;
  float occlusion = 1.0f;
  Vector3 position;
  Vector3 speed;
  Matrix3 orientation = kIdentityMatrix3;
  // The listener sits in this vehicle.
  bool listenersVehicle = false;
  float deltaT = 0.0f;
  int32_t nowMs = 0;
};

class AbstractSoundsHolder : public RefCount {
 public:
  // One empty wave slot per entry when the scene gives a submix.
  explicit AbstractSoundsHolder(int32_t entryCount);

  bool HasSubmix() const { return submix_ != nullptr; }
  float frequencyFactor = 1.0f;
  std::vector<std::unique_ptr<PlayingSound>>& Waves() { return waves_; }
  const std::vector<std::unique_ptr<PlayingSound>>& Waves() const { return waves_; }
  SoundSubmix* Submix() const { return submix_.get(); }

 private:
  // A stereo submix at 44.1 kHz from the scene; none from a scene without
  // output, and then no slots: the holder stays silent. The waves go
  // before their submix.
  std::unique_ptr<SoundSubmix> submix_;
  std::vector<std::unique_ptr<PlayingSound>> waves_;
};

class SoundsHolder : public AbstractSoundsHolder {
 public:
  SoundsHolder(const AutoArray<SoundParsEx>& group, const Transport& vehicle);

  // Keeps the group's waves playing in the submix, at most every 50 ms
  // while the engine runs and every 2 s while it does not (a random share
  // of that, so that vehicles do not all update at once), and at once when
  // the engine switches: an entry heard at the position that its
  // expressions make loud enough plays, looped, at their volume and
  // frequency; any other's wave is let go. Then the submix is placed at the
  // sound with the cone of its first coned entry.
  void UpdateSubmixWaves(const AutoArray<SoundParsEx>& group, const Transport& vehicle,
                         const VehicleSoundInputs& inputs, float random);

  float engineOnValue = 0.0f;
  int32_t nextUpdateTime = 0;
  // The farthest any entry of the group carries.
  float maxDistance = 0.0f;
};

// The engine's start and stop sound: played when the engine is switched,
// a stop cutting a start beginning where the start had yet to play, and
// played on from the same point when the listener moves in or out.
class StartStopHolder : public RefCount {
 public:
  StartStopHolder() = default;

  // The first call notes the engine and the listener; later ones play the
  // sound of a switch (none while the engine is broken, except in a plane)
  // and of a change of view while one plays.
  void Update(Transport& vehicle);
  // Starts the sound in place of the playing one; whether one started.
  bool Play(Transport& vehicle, const SoundPars& pars, bool inside, bool engineChanged);

  std::unique_ptr<PlayingSound> wave;
  bool lastEngineOff = false;
  bool lastInside = false;
  bool initialized = false;
  bool playing = false;
  bool finished = false;
};
