#pragma once
// The economy's view of the World as far as the missions can answer it: the
// current mission's and world's names, which name the folder of the
// economy's offline files and storage ("<mission>.<world>\"). The other
// questions keep the stand-in's answers until the World answers them.

#include "economy/economy_world.h"

class MissionEconomyWorld : public IEconomyWorld {
 public:
  std::string MissionName() const override;
  std::string WorldName() const override;
};

// Installs the process's one for the rest of its life.
void InstallMissionEconomyWorld();
