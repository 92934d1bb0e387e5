#pragma once
// What a crewed vehicle asks of the unit (the AI brain) of a person in it:
// whether it is a player's, its life and unit state, the cargo state, which
// vehicle it is in, and leaving or getting out. The AI units answer it
// (installed by the composition root); these plain answers, for a process
// without them, come from the person itself (a person with a player id is
// a player's unit, the life state is the person's) and seat a leaving
// person out at once.

#include <cstdint>
#include <optional>

#include "core/math/vector3.h"

class Person;
class Transport;

// Unit life states.
enum class UnitLifeState : int32_t { Alive = 0, Dead = 1, Asleep = 2, Unconscious = 3 };
// The agent state a unit riding as cargo is in.
inline constexpr int32_t kCargoAgentState = 6;

class CrewBrains {
 public:
  virtual ~CrewBrains() = default;
  virtual bool HasUnit(const Person& person);
  virtual bool IsAnyPlayer(const Person& person);
  virtual UnitLifeState LifeState(const Person& person);
  // Whether the unit controls the vehicle it sits in; the plain answer's units
  // control none.
  virtual bool HasVehicleControl(const Person& person) { return false; }
  // The unit's state; the plain answer's units are always in state 0.
  virtual int32_t UnitState(const Person& person);
  virtual void SetCargoState(Person& person) {}
  virtual void ClearCargoState(Person& person) {}
  // Whether the unit rides as cargo; the plain answer is whether the
  // person sits in one of the vehicle's cargo seats.
  virtual bool IsInCargoState(const Person& person, const Transport& vehicle);
  // The unit is in the vehicle, or (null) in none.
  virtual void SetInVehicle(Person& person, Transport* vehicle) {}
  // The unit leaves the vehicle, stepping off by the offset.
  virtual void LeaveVehicle(Person& person, Transport& vehicle, const Vector3& offset);
  // The unit gets out (ejected or not), stepping off by the offset.
  virtual void GetOutOfVehicle(Person& person, Transport& vehicle, bool eject, const Vector3& offset);
  // The world direction the unit watches, which a seated AI person's head
  // turns to; none while its tasks set none, and never for the plain
  // answer's units.
  virtual std::optional<Vector3> WatchDirection(const Person& person) { return std::nullopt; }
  // Where the unit's current task leads; none without a task that has a
  // destination, and never for the plain answer's units.
  virtual std::optional<Vector3> TaskDestination(const Person& person) { return std::nullopt; }
  // Whether the crew member's side is an enemy side of the asker's unit;
  // the plain answer's units have no sides and are nobody's enemies.
  virtual bool IsEnemyOf(const Person& asker, const Person& crew) { return false; }
};

// The installed answer, or the plain one; never null.
CrewBrains& CurrentCrewBrains();
// Installs one (null: the plain one again) and returns the previous.
CrewBrains* InstallCrewBrains(CrewBrains* brains);
