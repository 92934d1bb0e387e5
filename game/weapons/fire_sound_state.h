#pragma once
// A muzzle's fire sounds: the shot (a sound set driven by environment
// values, or the classic sound lists, looped for continuous fire), the
// tail sounds that follow a series of shots, the empty click and the
// prepare sound, each followed as the muzzle moves and freed once it ends.
// The sound scene may start nothing (the dedicated server's hears
// nothing); the counts, times and environment values are kept either way.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "game/weapons/muzzle.h"
#include "objects/object_link.h"
#include "objects/sound_scene.h"

class EntityAIFull;
class Object;
class SoundPars;
class WeaponModePtr;
class WeaponModeType;
struct TurretContextEx;

// What the environment values of a place are read from: the landscape's
// by default.
class SoundEnvironment {
 public:
  virtual ~SoundEnvironment() = default;
  // The landscape's value of the kind (0 sea, 1 forest, 2 meadow, 3 houses).
  virtual float Value(const Vector3& position, int32_t kind) const;
  virtual float Trees(const Vector3& position) const;
  virtual float SurfaceY(float x, float z) const;
  // The highest roadway face at x, z, or the terrain.
  virtual float RoadY(float x, float z) const;
};

class FireSoundState final : public MuzzleFireSound {
 public:
  static constexpr int32_t kMaxTails = 10;
  static constexpr float kTailDelay = 0.5f;
  static constexpr int32_t kEnvironmentCount = 6;
  // The names the environment values are handed to a sound set under.
  static const std::array<const char*, kEnvironmentCount> kEnvironmentNames;

  // The tails of the series, then each sound follows the muzzle or is
  // freed once it ended.
  void Update(const TurretContextEx& context, const WeaponModePtr& mode, const Vector3& muzzlePosition,
              const Vector3& speed) override;
  // Every wave and builder is let go. (Not named Release: that would hide
  // the reference count's own, and a Ref of this class would never free it.)
  void ReleaseSounds() override;

  // A shot of the series; the first sets when its tails begin.
  void CountShot(Time now);
  // One tail sound when its time has come (`tail` may be none: nothing
  // plays, the count still falls).
  void PlayTail(Time now, const SoundPars* tail, const Object* owner, float random) {
    PlayTailAt(now, tail, owner, random, position);
  }
  void PlayTailAt(Time now, const SoundPars* tail, const Object* owner, float random, const Vector3& at);
  // The tail of the outermost armed entity above the slot's gunner (its
  // weapon sound); without one nothing plays and the count still falls.
  // It sounds from the road or ground under the muzzle's last place.
  void PlayTailOf(Time now, const TurretContextEx& context, const WeaponModePtr& mode, float random,
                  const SoundEnvironment& environment = SoundEnvironment());
  // The empty click at the entity's weapon, played again from its start
  // when it played before; the local player's click is told to the other
  // machines.
  void PlayOnState(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode,
                   const SoundPars& pars);
  // The muzzle type's loaded prepare sound when the mode could fire now,
  // else its dry one; the one before is stopped.
  void PlayPrepare(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode, float random);
  // Whether the shooter's shots are heard as indoors: the vehicle the
  // camera sits inside, or a character standing indoors.
  static bool IsInside(const EntityAIFull& shooter);
  // The shot sound of a weapon mode's record for the suppressor variant.
  void PlayShot(const Object& shooter, const WeaponModeType& record, int32_t variant, const Vector3& at,
                const Vector3& velocity, Time now, float random);
  void ReleaseShot() { shotWave.reset(); }
  void StopPrepare();
  // The six environment values of the place, unless it moved by no more
  // than 0.32 m (squared 0.1) since they were read.
  void UpdateEnvironment(const Vector3& at, const SoundEnvironment& environment, float interior);

  std::unique_ptr<PlayingSound> shotWave;
  std::unique_ptr<PlayingSound> tailWave;
  std::unique_ptr<PlayingSound> dryWave;
  std::unique_ptr<PlayingSound> prepareWave;
  Vector3 position{0.0f, 0.0f, 0.0f};
  int32_t tailCount = 0;
  Time tailStart;
  Time nextTail;
  float reloadTime = 0.0f;
  std::vector<float> envValues;
  Vector3 envPosition{0.0f, 0.0f, 0.0f};
  // The sound set each builder was made for.
  std::vector<RString> builders;
  ObjectLink source;
};

// The muzzle's fire-sound state of the mode; null where none is kept.
FireSoundState* FireSoundOf(const WeaponModePtr& mode);

// A one-off sound of the mode (a reload's), detuned by 0.95 to 1.05 by
// `random`, at the entity's weapon (without an entity at the weapon); the
// slot's weapons state keeps it as its second sound.
void PlayWeaponModeSound(const WeaponModePtr& mode, EntityAIFull* entity, const TurretContextEx& context,
                         const SoundPars& pars, float random);

// The shot sound of the mode on its muzzle's state, from the shooter's
// weapon position.
void PlayFireSound(FireSoundState& state, EntityAIFull& shooter, const TurretContextEx& context,
                   const WeaponModePtr& mode, int32_t variant);
