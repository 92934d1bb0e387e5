/*
 * Carries the World's script requests to the game's script interface, its game object or its
 * script module. Each request looks its target up anew and keeps no pointer between calls, so one
 * that finds nothing does no work or answers with no exit code, false or whatever module is left.
 */
#include "bindings/scripting/game_script_host.h"

#include "bindings/scripting/game_object.h"
#include "bindings/scripting/quillon_api.h"

namespace game {

void GameWorldScriptHost::UpdateGame(bool simulating, float deltaT) {
  if (CQuillonAPI* const api = GetQuillonAPI()) {
    api->UpdateUI(deltaT);
    api->UpdateGame(simulating, deltaT);
  }
}

int32_t GameWorldScriptHost::ExitCode() {
  const CGame* const game = GetGame();
  return game != nullptr ? game->ExitCode() : kNoExitCode;
}

void GameWorldScriptHost::ProcessThreads(float milliseconds) {
  zrn::ScriptModule* const module = GetGameScriptModule();
  if (module != nullptr && module->Context() != nullptr)
    module->Context()->ProcessThreads(milliseconds, nullptr);
}

bool GameWorldScriptHost::CreateChildContext() {
  CQuillonAPI* const api = GetQuillonAPI();
  return api != nullptr && api->CompileWorldScripts() != nullptr;
}

void GameWorldScriptHost::CreateMission(const char* path) {
  CGame* const game = GetGame();
  if (game != nullptr && path != nullptr && path[0] != '\0') game->CreateMission(path);
}

void GameWorldScriptHost::DestroyMission() {
  if (CGame* const game = GetGame()) game->DestroyMission();
}

zrn::ScriptModule* GameWorldScriptHost::ScriptModule() {
  const CGame* const game = GetGame();
  // While a mission has a module, that module wins; otherwise the Game module answers, which may
  // be null.
  if (game != nullptr && game->MissionModule() != nullptr) return game->MissionModule();
  return GetGameScriptModule();
}

void InstallGameWorldScriptHost() {
  // Static, because the World is given the host's address and uses it after this function returns.
  static GameWorldScriptHost host;
  InstallWorldScriptHost(&host);
}

}  // namespace game
