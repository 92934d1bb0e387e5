#pragma once
// Where the World's camera person sits in a vehicle: the driver's seat, a
// turret (with its state in the current visual state) or, for anybody
// else, a cargo seat or nowhere. The camera operations of the vehicle each
// start from it.

#include "vehicles/crew_functor_interfaces.h"

class Person;
class Transport;

struct CameraSeat {
  const Person* person = nullptr;
  bool driver = false;
  TurretContextV turret;

  bool InTurret() const { return turret.turret != nullptr && turret.turretType != nullptr; }
  // The turret's hidden value; 0 outside a turret.
  float TurretHidden() const;
};

// The camera person's seat in the vehicle; no person without one.
CameraSeat CameraSeatIn(const Transport& vehicle);
