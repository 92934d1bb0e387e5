#pragma once
// What a crewed vehicle asks of the unit (the AI brain) of a person in it:
// whether it is a player's, its life and unit state, the cargo state, which
// vehicle it is in, and leaving or getting out. The unit layer answers it;
// until then the stand-in answers from the person itself (a person with a
// player id is a player's unit, the life state is the person's) and seats a
// leaving person out at once, saying so once in the report log.

#include <cstdint>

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
  // Whether the unit controls the vehicle it sits in; the stand-in's units
  // control none.
  virtual bool HasVehicleControl(const Person& person) { return false; }
  // The unit's state; the stand-in's units are always in state 0.
  virtual int32_t UnitState(const Person& person);
  virtual void SetCargoState(Person& person) {}
  virtual void ClearCargoState(Person& person) {}
  // Whether the unit rides as cargo; the stand-in answers whether the
  // person sits in one of the vehicle's cargo seats.
  virtual bool IsInCargoState(const Person& person, const Transport& vehicle);
  // The unit is in the vehicle, or (null) in none.
  virtual void SetInVehicle(Person& person, Transport* vehicle) {}
  // The unit leaves the vehicle, stepping off by the offset.
  virtual void LeaveVehicle(Person& person, Transport& vehicle, const Vector3& offset);
  // The unit gets out (ejected or not), stepping off by the offset.
  virtual void GetOutOfVehicle(Person& person, Transport& vehicle, bool eject, const Vector3& offset);

 protected:
  // One report line, the first time the stand-in answers.
  static void ReportStandIn();
};

// The installed answer, or the stand-in; never null.
CrewBrains& CurrentCrewBrains();
// Installs one (null: the stand-in again) and returns the previous.
CrewBrains* InstallCrewBrains(CrewBrains* brains);
