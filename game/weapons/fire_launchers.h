#pragma once
// The three launchers that turn a weapon mode's next cartridge into a
// flying projectile, and what follows one fired cartridge: fire
// visibility, recoil, the "Fired" and "FiredNear" events, the camera-shake
// notice and the shot's noise for the AI.

#include "entities/shot_launch.h"
#include "entities/turret_context.h"

class AmmoType;
class EntityAIFull;
class Object;
class WeaponModePtr;
struct Vector3;

// How far "FiredNear" is heard: the object-grid cells covering this
// circle around the shooter.
inline constexpr float kFiredNearRange = 50.0f;

// Whether this machine makes the projectile of the slot's shot.
bool ControlsShot(EntityAIFull& shooter, const TurretContextEx& context, const WeaponModePtr& mode);
bool LaunchShot(EntityAIFull& shooter, const TurretContextEx& context, const WeaponModePtr& mode, LauncherKind kind,
                const ShotLaunch& shot);
// The launcher the ammunition's simulation kind picks; false for a kind
// no launcher flies.
bool LaunchByAmmo(EntityAIFull& shooter, const TurretContextEx& context, const WeaponModePtr& mode,
                  const AmmoType& ammo, const ShotLaunch& shot);
bool ShotFired(EntityAIFull& shooter, const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo,
               Object* target, const ShotLaunch* remote);
// The dispersed offsets (aside, up) of a shot from four pairs of uniform
// draws in [0, 1); `scale` is the mode's dispersion.
void DispersionOffsets(float scale, float (*draw)(), float& x, float& y);
// The AI's scale of the offsets: k = (a - 1) x 0.25 with the inverse
// ability a held to 1..1000.
float AIDispersionFactor(float inverseAbility, float coefficient);

// What the camera-shake service hears of a shot; the dedicated server has
// no camera to shake, so nothing is recorded.
class CameraShakeEvents {
 public:
  virtual ~CameraShakeEvents() = default;
  virtual void AddFireEvent(const Vector3& position, const AmmoType* ammo) {}
};
CameraShakeEvents& TheCameraShakeEvents();
// Installing null goes back to the one that records nothing.
CameraShakeEvents* InstallCameraShakeEvents(CameraShakeEvents* events);
