#pragma once
// The World's seats of persons answered from the crewed vehicles: the
// vehicle whose driver or cargo seat holds the person. A person in no
// such seat (a gunner, who has no crew place) is answered as before.

#include "world/person_seats.h"

class VehiclePersonSeats final : public PersonSeats {
 public:
  Entity* VehicleOf(const Entity& person) const override;
};

// Installs the vehicles' answer as the World's seats of persons (one for
// the program) and returns the previous one.
const PersonSeats* InstallVehiclePersonSeats();
