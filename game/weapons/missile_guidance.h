#pragma once
// A guided missile in flight takes the point its launcher's soldier aims
// at. The missiles' own guidance is the default; tests install their own.

#include "core/math/vector3.h"

class EntityAIFull;
class Object;
struct TurretContextEx;

// How far ahead along the weapon's direction the soldier's missile aims.
inline constexpr float kGuidedMissileReach = 1000.0f;

class MissileGuidance {
 public:
  virtual ~MissileGuidance() = default;
  // False when the projectile is no missile.
  virtual bool SetTargetPosition(Object& projectile, const Vector3& target);
};

// The installed guidance, or the one that steers missiles; never null.
MissileGuidance& CurrentMissileGuidance();
MissileGuidance* InstallMissileGuidance(MissileGuidance* guidance);

// While the local player's soldier has a missile weapon current, its last
// shot aims 1000 m along its weapon direction; true when a missile took it.
bool GuideLastMissile(EntityAIFull& soldier, const TurretContextEx& context);
