#pragma once
// The game's AI gameplay module as the AI world steps it: once per AI
// frame before the groups, at each world load with the world's spawner
// class, at a mission's start and when the script restarts the mission.

class ParamEntry;

namespace zrn {

class AIGameplayModuleBase {
 public:
  virtual ~AIGameplayModuleBase() = default;
  virtual void Simulate(float) {}
  virtual void ConfigureSpawner(const ParamEntry&) {}
  virtual void OnMissionStart() {}
  virtual void ResetForMissionRestart() {}
};

}  // namespace zrn
