#pragma once
// What a crewed vehicle asks of the person taking or leaving a seat: the
// seat's move, the animated get-in with its door, the get-out move, and
// the person's own steps on entering (its animation layer reset, told of
// the vehicle) and after getting in, and its step while it rides. The
// human character answers it (the composition root installs that answer);
// without it the stand-in lets the person take its seat at once and play
// no move, saying so once in the report log.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"

class Object;
class Person;
class Texture;
class Transport;

class CrewPerson {
 public:
  virtual ~CrewPerson() = default;
  // The person takes the seat's move at once.
  virtual void SwitchAction(Person& person, const RString& action);
  // The person plays the get-in move, then takes the seat's move; the door
  // (-1 none) closes behind it.
  virtual void PlayGetInAction(Person& person, Transport& vehicle, const RString& getInAction,
                               const RString& seatAction, int32_t door);
  // The person's move on leaving; an empty name gives its default move.
  virtual void SwitchMove(Person& person, const RString& move);
  // Whether the person's moves know the move; the stand-in knows them
  // all.
  virtual bool KnowsMove(const Person& person, const RString& move) const { return true; }
  // Whether the person plays a precise get-in or get-out move.
  virtual bool IsPlayingGetInOut(const Person& person) const { return false; }
  // The person's steps on entering the vehicle.
  virtual void OnVehicleEntered(Person& person, Transport& vehicle);
  virtual void AfterGetIn(Person& person, Transport& vehicle) {}
  // The person starts getting out of its position (ejecting or not); the
  // stand-in takes it out at once at its get-out point.
  virtual void StartGetOut(Person& person, Transport& vehicle, bool eject);
  // The step of a person riding in a vehicle (its states, AI, moves, the
  // animation advanced by deltaT times animSpeed); the stand-in steps
  // nothing.
  virtual void SimulateAsCrew(Person& person, float deltaT, int32_t importance, float animSpeed);
  // The person's body answers the vehicle's acceleration (model space).
  virtual void ApplyVehicleAcceleration(Person& person, const Vector3& acceleration, float deltaT) {}
  // The person takes its share of a hit on the vehicle, from the source
  // (null for none); the stand-in applies it at once to the person's whole
  // body, with the person's own destruction when it dies of it.
  virtual void ApplyCrewHit(Person& person, Object* source, float amount, const RString& ammo);
  // The flag the person carries; none here: no one carries a flag until
  // the game's flag rules hand them out.
  virtual Texture* CarriedFlagTexture(const Person& person) const { return nullptr; }
  // The person was killed by the source while riding; the stand-in has
  // nothing more to do (the destruction has run).
  virtual void KilledInVehicle(Person& person, Object* source) {}

 protected:
  static void ReportStandIn();
};

// The installed answer, or the stand-in; never null.
CrewPerson& CurrentCrewPerson();
// Installs one (null: the stand-in again) and returns the previous.
CrewPerson* InstallCrewPerson(CrewPerson* person);
