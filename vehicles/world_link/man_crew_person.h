#pragma once
// A seated person's side of a crewed vehicle answered by the human
// character: his seat and get-in moves, his door closed behind him, the
// get-out through the vehicle's get-out activity, his step while he rides
// and the hits he takes with the vehicle, through his own damage.
// Any other person keeps the vehicles' stand-in answers.

#include "vehicles/crew_person.h"

class ManCrewPerson final : public CrewPerson {
 public:
  void SwitchAction(Person& person, const RString& action) override;
  // A get-in move his moves do not know seats him at once.
  void PlayGetInAction(Person& person, Transport& vehicle, const RString& getInAction,
                       const RString& seatAction, int32_t door) override;
  void SwitchMove(Person& person, const RString& move) override;
  // A move of his moves, or an action his current moves play.
  bool KnowsMove(const Person& person, const RString& move) const override;
  bool IsPlayingGetInOut(const Person& person) const override;
  // His gestures stop and his weapon's light and laser go out.
  void OnVehicleEntered(Person& person, Transport& vehicle) override;
  // He brings no walking or turning into the seat.
  void AfterGetIn(Person& person, Transport& vehicle) override;
  // The vehicle's get-out activity takes him out once it lets him go; a
  // person who holds no seat of the vehicle asks for nothing.
  void StartGetOut(Person& person, Transport& vehicle, bool eject) override;
  void SimulateAsCrew(Person& person, float deltaT, int32_t importance, float animSpeed) override;
  void ApplyVehicleAcceleration(Person& person, const Vector3& acceleration, float deltaT) override;
  // The share lands whole at his common damage point.
  void ApplyCrewHit(Person& person, Object* source, float amount, const RString& ammo) override;
  void KilledInVehicle(Person& person, Object* source) override;
};
