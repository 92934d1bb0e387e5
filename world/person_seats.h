#pragma once
// Which vehicle a person sits in, for the replay of its player's input:
// the vehicle it controls and whose actions it is offered. The crew layer
// answers once vehicles have seats; until then the stand-in takes the
// parent a person is attached to as an occupant for its vehicle (a person
// carried by another entity sits in nothing).

class Entity;

class PersonSeats {
 public:
  virtual ~PersonSeats() = default;
  // The vehicle the person sits in; null on foot.
  virtual Entity* VehicleOf(const Entity& person) const;
};

const PersonSeats& ThePersonSeats();
// Installs one (null: the stand-in) and returns the previous.
const PersonSeats* InstallPersonSeats(const PersonSeats* seats);
