#include "missions/mission_world_progress.h"

#include "app/frame_functions.h"

void MissionWorldProgress::ResetWarningMessages() {
  ResetWarnings();
}

void InstallMissionWorldProgress() {
  static MissionWorldProgress progress;
  InstallWorldProgress(&progress);
}
