#pragma once
// The economy's view of the World as far as the missions and the loaded
// landscape can answer it: the current mission's and world's names, which
// name the folder of the economy's offline files and storage
// ("<mission>.<world>\"), the world's size from the landscape's terrain
// grid, and the World's vehicle creation, through which the economy's
// spawns make their entities. The other questions keep the stand-in's
// answers until the World answers them.

#include "economy/economy_world.h"

namespace missions {
class VehicleCreationWorld;
}

class MissionEconomyWorld : public IEconomyWorld {
 public:
  // Creates through the running World's creation.
  MissionEconomyWorld();
  explicit MissionEconomyWorld(missions::VehicleCreationWorld& creation);

  std::string MissionName() const override;
  std::string WorldName() const override;
  // The edge of the process's landscape; 0 while none is loaded.
  float TerrainWorldSize() const override;
  // Announced to the clients, at the position as given (the economy has
  // already found its ground height).
  Entity* CreateVehicle(const EconomyCreation& creation) override;
  // The entity leaves the World at its next clean-up.
  void DeleteObject(Entity& entity) override;

 private:
  missions::VehicleCreationWorld& creation_;
};

// Installs the process's one for the rest of its life.
void InstallMissionEconomyWorld();
