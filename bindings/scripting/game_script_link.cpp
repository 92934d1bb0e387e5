/*
 * Wraps the installed script link so that releasing the game scripts unloads the game before its
 * script interface is destroyed.
 */
#include "bindings/scripting/game_script_link.h"

#include "bindings/scripting/quillon_api.h"

namespace game {

void GameScriptLink::ReleaseGameScripts() {
  if (CQuillonAPI* const api = GetQuillonAPI()) api->UnloadGame();
  CQuillonAPI::Destroy();
}

void InstallGameScriptLink() {
  AppLinks links = Links();
  static GameScriptLink link(*links.scripts);
  links.scripts = &link;
  InstallLinks(links);
}

}  // namespace game
