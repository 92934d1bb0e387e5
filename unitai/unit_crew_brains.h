#pragma once
// The crewed vehicles' questions about the unit of a person in them,
// answered by the person's AI unit: whether it is a player's, its life
// and unit state, the cargo state, the vehicle it is in, and leaving or
// getting out (with a parachute when the vehicle ejects it). A person
// without a unit has none of these: it is no player's unit, dead, and
// is not seated out by its unit.

#include "vehicles/crew_brains.h"

class AIBrain;

class UnitCrewBrains final : public CrewBrains {
 public:
  bool HasUnit(const Person& person) override;
  bool IsAnyPlayer(const Person& person) override;
  UnitLifeState LifeState(const Person& person) override;
  bool HasVehicleControl(const Person& person) override;
  int32_t UnitState(const Person& person) override;
  void SetCargoState(Person& person) override;
  void ClearCargoState(Person& person) override;
  bool IsInCargoState(const Person& person, const Transport& vehicle) override;
  void SetInVehicle(Person& person, Transport* vehicle) override;
  void LeaveVehicle(Person& person, Transport& vehicle, const Vector3& offset) override;
  void GetOutOfVehicle(Person& person, Transport& vehicle, bool eject, const Vector3& offset) override;
  // The unit's head watch direction, else its body's; none while both
  // are zero or either is no number.
  std::optional<Vector3> WatchDirection(const Person& person) override;
  // The destination of the current task of the person's identity, when it
  // has one.
  std::optional<Vector3> TaskDestination(const Person& person) override;
  // A person without a unit has no side and is nobody's enemy.
  bool IsEnemyOf(const Person& asker, const Person& crew) override;
};

// The unit of the person; null for a person without one.
AIBrain* UnitOfPerson(const Person& person);
