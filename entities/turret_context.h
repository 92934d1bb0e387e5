#pragma once
// What the walks over a crewed vehicle's crew positions hand their
// functors: the position's turret and turret type (both null for the
// driver position), the person sitting there and the position's weapons
// state; the extended form adds the turret's visual state and the frame
// the position is turned by. The weapons layer walks the same contexts.

#include "core/math/matrix3.h"

class EntityAIFull;
class Person;
class Transport;
class Turret;
class TurretType;
class TurretVisualState;
class WeaponsState;

struct TurretContext {
  Turret* turret = nullptr;
  const TurretType* turretType = nullptr;
  Person* gunner = nullptr;
  WeaponsState* weapons = nullptr;
};

struct TurretContextEx {
  Turret* turret = nullptr;
  const TurretType* turretType = nullptr;
  Person* gunner = nullptr;
  WeaponsState* weapons = nullptr;
  TurretVisualState* turretState = nullptr;
  Matrix3 orientation{};
};

// Each answers true to stop the walk.
class ITurretFunc {
 public:
  virtual ~ITurretFunc() = default;
  virtual bool operator()(EntityAIFull& entity, const TurretContext& context) = 0;
};

class ITurretFuncEx {
 public:
  virtual ~ITurretFuncEx() = default;
  virtual bool operator()(EntityAIFull& entity, const TurretContextEx& context) = 0;
};
