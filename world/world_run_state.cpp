// The World's answers about its run state: whether it simulates, whether
// its user interface and input run, whether the close key may close the
// window, and whether the player is dead.

#include "app/app_flags.h"
#include "world/world.h"
#include "world/world_ai.h"
#include "world/world_network.h"
#include "world/world_script_host.h"

bool World::IsSimulationEnabled() const {
  if (ViewerModeFlag.load()) return true;
  if (mode_ != kModeNetware) {
    return modal_ == nullptr && simulationAllowed_ && !AppInactive.load() &&
           TheWorldScriptHost().IsGameClient();
  }
  // The networked game runs once the local client is in game.
  WorldNetwork& network = TheWorldNetwork();
  return network.GameState() == WorldNetwork::kGameRunning &&
         network.ClientState() == WorldNetwork::kClientInGame;
}

bool World::IsUIAllowed() const {
  if (ViewerModeFlag.load()) return true;
  if (uiOff_) return false;
  // A loading progress that shows itself would hide the interface; the
  // server shows none.
  return TheWorldScriptHost().IsGameClient();
}

bool World::IsUIEnabled() const {
  if (ViewerModeFlag.load()) return true;
  return modal_ == nullptr && IsUIAllowed() && display_ == nullptr;
}

bool World::IsSystemCloseAllowed() const {
  if (ViewerModeFlag.load()) return true;
  // No engine of this system claims the close key for itself, so the
  // answer is whether input is disabled.
  if (IsSimulationEnabled() && engine_ != nullptr) return inputDisableCount_ != 0;
  return true;
}

bool World::IsRealPlayerDead() const {
  if (realPlayer_ == nullptr) return true;
  return !TheWorldAI().HasLivingUnit(*realPlayer_);
}
