#pragma once
// The mission's start scripts as the World's mission start runs them. They
// belong to the missions layer above the World, which installs them; the
// stand-in runs none and says so once.

class WorldMissionScripts {
 public:
  virtual ~WorldMissionScripts() = default;
  // The function-library init script the configuration names.
  virtual void RunInitFunctionsScript();
  // The mission's own init scripts.
  virtual void RunMissionInitScripts();
};

// The installed scripts; never null.
WorldMissionScripts& TheWorldMissionScripts();
// Installs them (null: the stand-in again) and returns the previous.
WorldMissionScripts* InstallWorldMissionScripts(WorldMissionScripts* scripts);
