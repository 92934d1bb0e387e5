#pragma once
// The World's script host over the game's scripts: the game object's
// per-frame update, its exit code, the game's script threads, the World
// module and the missions the game object makes.

#include "world/world_script_host.h"

namespace game {

class GameWorldScriptHost final : public WorldScriptHost {
 public:
  void UpdateGame(bool simulating, float deltaT) override;
  int32_t ExitCode() override;
  void ProcessThreads(float milliseconds) override;
  bool CreateChildContext() override;
  void CreateMission(const char* path) override;
  void DestroyMission() override;
  zrn::ScriptModule* ScriptModule() override;
};

// Installs one process-wide host for the World.
void InstallGameWorldScriptHost();

}  // namespace game
