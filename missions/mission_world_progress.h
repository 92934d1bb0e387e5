#pragma once
// The missions layer's side of the World's progress seam: the warning state
// the World resets at every clean-up is the frame functions' one.

#include "world/world_progress.h"

class MissionWorldProgress : public WorldProgress {
 public:
  void ResetWarningMessages() override;
};

// Installs the process's one object as the World's progress.
void InstallMissionWorldProgress();
