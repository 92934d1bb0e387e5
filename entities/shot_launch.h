#pragma once
// What a launcher is handed for one shot, and the recoil an armed entity
// runs after it: the records the entity level passes through to the
// weapons layer, which knows the weapon, ammunition and projectile types.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/recoil_function.h"

class Object;

// The three launchers, picked by the ammunition's simulation kind.
enum class LauncherKind : uint8_t {
  kBullet,   // bullets and spread shot
  kShell,    // shells, flares and smoke shells
  kMissile,  // missiles and rockets
};

// One shot as a launcher takes it: the muzzle in the shooter's model
// space, the world direction, for missiles the launch velocity in model
// space and the target. `announce` registers the projectile with the
// network; `forced` makes it even where the shooter is not controlled
// (the replay of a shot another machine announced, or the server's own
// shot of a checked request).
struct ShotLaunch {
  Vector3 muzzle{0.0f, 0.0f, 0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
  Vector3 launchVelocity{0.0f, 0.0f, 0.0f};
  Object* target = nullptr;
  bool announce = false;
  bool forced = false;
};

// The recoil that runs on an entity after its last shot: the curve (null
// when none runs), the seconds since it started, its strength, a counter
// the character simulation steps and the per-axis scale.
struct EntityRecoil {
  Ref<RecoilFunction> curve;
  float time = 0.0f;
  float strength = 0.0f;
  int32_t counter = 0;
  Vector3 axis{0.0f, 0.0f, 0.0f};
};

// The weapon keys of one input step, as the character reads them.
struct WeaponInputKeys {
  bool toggleWeapons = false;
  bool opticsMode = false;
};
