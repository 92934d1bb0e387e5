#pragma once
// The World's seats of persons answered from the crewed vehicles: the
// vehicle whose driver or cargo seat holds the person. A person in no
// such seat (a gunner, who has no crew place) is answered as before; the
// vehicles find a gunner's vehicle, when one gets in elsewhere, by a walk
// over the World's lists.

#include "world/person_seats.h"

class Person;
class Transport;
class World;

class VehiclePersonSeats final : public PersonSeats {
 public:
  Entity* VehicleOf(const Entity& person) const override;
};

// Installs the vehicles' answer as the World's seats of persons (one for
// the program) and returns the previous one.
const PersonSeats* InstallVehiclePersonSeats();

// A vehicle of the World's lists, other than `except`, whose crew holds
// the person; null for none.
Transport* FindOtherVehicleHolding(const World& world, const Person& person, const Transport& except);
