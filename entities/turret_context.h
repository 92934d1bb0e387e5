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

// The frame a crew position is turned by: a value, or the frame an entity
// holds, read only when asked. A person's own position refers to its body's
// frame, because the per-frame weapon step walks that position for every
// armed person and seldom looks at the frame; copying it there touched the
// body's state for nothing. A referring frame lives as long as the walk that
// made it, like the rest of the context. It is found through its owner
// only when asked: even where the body keeps its state is a line of the
// person the weapon step need not touch.
class SlotOrientation {
 public:
  using Reader = const Matrix3& (*)(const void* owner);
  SlotOrientation() = default;
  SlotOrientation(const Matrix3& value) : value_(value) {}  // NOLINT(google-explicit-constructor): a plain frame
  // Made in place: a copy of a context just built stalls on its stores.
  SlotOrientation(Reader read, const void* owner) : read_(read), owner_(owner) {}
  SlotOrientation& operator=(const Matrix3& value) {
    value_ = value;
    read_ = nullptr;
    return *this;
  }
  const Matrix3& Get() const { return read_ != nullptr ? read_(owner_) : value_; }
  operator const Matrix3&() const { return Get(); }  // NOLINT(google-explicit-constructor): read as a frame

 private:
  Matrix3 value_{};
  Reader read_ = nullptr;
  const void* owner_ = nullptr;
};

struct TurretContextEx {
  Turret* turret = nullptr;
  const TurretType* turretType = nullptr;
  Person* gunner = nullptr;
  WeaponsState* weapons = nullptr;
  TurretVisualState* turretState = nullptr;
  SlotOrientation orientation{};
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
