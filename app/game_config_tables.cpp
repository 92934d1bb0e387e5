/*
 * Forwards loading and clearing to one installed object, held as a plain pointer and not owned
 * here, so it must stay alive until another object or null is installed.
 */
#include "app/game_config_tables.h"

namespace game_config_tables {
namespace {
GameConfigTables* installed = nullptr;
}  // namespace
}  // namespace game_config_tables

GameConfigTables* InstallGameConfigTables(GameConfigTables* tables) {
  GameConfigTables* const previous = game_config_tables::installed;
  game_config_tables::installed = tables;
  return previous;
}

void LoadGameConfigTables(const ParamFile& global) {
  if (game_config_tables::installed != nullptr) game_config_tables::installed->Load(global);
}

void ClearGameConfigTables() {
  if (game_config_tables::installed != nullptr) game_config_tables::installed->Clear();
}
