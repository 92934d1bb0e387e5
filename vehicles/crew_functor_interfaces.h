#pragma once
// The functors the crew walks of the vehicle layer hand their positions
// to, beside the plain and extended ones of the entity layer: the context
// with the turret's visual state, a person on its own, and a turret type
// with its path. Each answers true to stop the walk; a functor lives on
// the caller's stack for one walk and owns nothing.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "entities/turret_context.h"

class TransportType;

struct TurretContextV {
  Turret* turret = nullptr;
  const TurretType* turretType = nullptr;
  Person* gunner = nullptr;
  WeaponsState* weapons = nullptr;
  TurretVisualState* turretState = nullptr;
};

class ITurretFuncV {
 public:
  virtual ~ITurretFuncV() = default;
  virtual bool operator()(Transport& vehicle, const TurretContextV& context) = 0;
};

class ICrewFunc {
 public:
  virtual ~ICrewFunc() = default;
  virtual bool operator()(Person& person) = 0;
};

// `path` holds the indexes from the vehicle type down to the turret type.
class ITurretTypeFunc {
 public:
  virtual ~ITurretTypeFunc() = default;
  virtual bool operator()(const TransportType& vehicleType, const TurretType& turretType,
                          const AutoArray<int32_t>& path) = 0;
};
