#pragma once
// The economy's view of the World as far as the missions and the loaded
// landscape can answer it: the current mission's and world's names, which
// name the folder of the economy's offline files and storage
// ("<mission>.<world>\"), and the world's size from the landscape's terrain
// grid. The other questions keep the stand-in's answers until the World
// answers them.

#include "economy/economy_world.h"

class MissionEconomyWorld : public IEconomyWorld {
 public:
  std::string MissionName() const override;
  std::string WorldName() const override;
  // The edge of the process's landscape; 0 while none is loaded.
  float TerrainWorldSize() const override;
};

// Installs the process's one for the rest of its life.
void InstallMissionEconomyWorld();
