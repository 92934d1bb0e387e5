#pragma once
// The bookkeeping of one shot (fire time, after-shot processing, barrel
// wear, the announcement of a local player's shot, the reload time of the
// next shot, burst counting, chambering and the cartridge), the loads that
// reloading starts, the reload services scripts reach for vehicles, and
// the ballistic flight time of a shot.

#include <cstdint>

#include "entities/shot_launch.h"
#include "entities/turret_context.h"

class AmmoType;
class EntityAI;
class EntityAIFull;
class Object;
class Person;
class WeaponModePtr;
struct Cartridge;
struct Vector3;

// At most this many 0.2 s steps (600 s) of flight are simulated.
inline constexpr int32_t kMaxBallisticSteps = 3000;
inline constexpr float kBallisticStep = 0.2f;

bool ProcessFiredShot(EntityAIFull& shooter, const TurretContextEx& context, const WeaponModePtr& mode,
                      Object* target, const ShotLaunch& shot);
// The wear one cartridge gives the barrel.
float BarrelWear(const Cartridge& cartridge, const AmmoType& ammo);
bool RequestLoadOfMuzzle(const WeaponModePtr& mode, EntityAI& item, bool chamber);
float ReloadNeedOf(EntityAIFull& entity);
void ReloadEveryWeapon(EntityAIFull& entity);
bool SetReloadingTime(EntityAIFull& entity, Person* gunner, const char* muzzleName, float phase);
// Seconds until a shot from `start` reaches `aim`, with the drop at the
// aim point in `drop`; the float maximum (drop unchanged) when it never
// reaches it.
float BallisticFlightTime(const Vector3& aim, const Vector3& start, const AmmoType& ammo, float& drop);
