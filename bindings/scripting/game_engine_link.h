#pragma once
// The engine link with the game's script layer: the engine's content, the
// game's script project manager, the host object of the game's scripts and
// the script projects compiled at the init script; the game's own engine
// events broadcast for the layers below.

#include <memory>

#include "src/system/engine_link/engine_link.h"

class BankModList;

namespace game {

// Gives the current animation system the skeleton definitions of the first
// mod, in list order, whose file loads, else the game's own; whether one
// loaded.
bool LoadSkeletonDefinitions(BankModList& mods);

class ScriptProjectManagerGame;

class GameEngineLink final : public ServerEngineLink {
 public:
  using ServerEngineLink::ServerEngineLink;
  ~GameEngineLink() override;

  // The engine's content, then the game scripts: the Engine project and,
  // when it compiled, GameLib, Game and the game object.
  int LoadInitScript(const StartupRecord& record) override;
  void Destroy() override;
  void BroadcastStartupEvent() override;
  bool BroadcastNetworkState(NetworkStateKind kind, int32_t state) override;

 private:
  void CreateScriptProjectManager() override;

  std::unique_ptr<ScriptProjectManagerGame> projects_;
};

// Installs one process-wide GameEngineLink as the application's engine link.
void InstallGameEngineLink();

}  // namespace game
