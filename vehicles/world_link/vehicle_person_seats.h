#pragma once
// The World's seats of persons answered from the crewed vehicles: the
// vehicle whose crew holds the person (driver, gunner or cargo); any other
// entity, and a person on foot, sits in nothing. A vehicle a person gets
// into also asks the World's lists which other vehicle still holds it.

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
