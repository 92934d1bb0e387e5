#pragma once
// The mission's start scripts as the World's mission start runs them, with
// the mission's folder and description. They belong to the missions layer
// above the World, which installs them; the stand-in runs none and says so
// once, knows no folder and reads no description.

#include <optional>
#include <string>

class WorldMissionScripts {
 public:
  virtual ~WorldMissionScripts() = default;
  // The function-library init script the configuration names.
  virtual void RunInitFunctionsScript();
  // The mission's own init scripts.
  virtual void RunMissionInitScripts();
  // The current mission's folder with its trailing backslash.
  virtual std::string MissionDirectory() { return {}; }
  // The description's "enableItemsDropping" when it has one.
  virtual std::optional<bool> DescriptionItemsDropping() { return std::nullopt; }
};

// The installed scripts; never null.
WorldMissionScripts& TheWorldMissionScripts();
// Installs them (null: the stand-in again) and returns the previous.
WorldMissionScripts* InstallWorldMissionScripts(WorldMissionScripts* scripts);
