/*
 * Passes the script's boolean to the shared cinema-border switch and returns an empty value.
 */
#include "bindings/commands/handlers/cinema_border_command.h"

#include "bindings/commands/values/script_world_switches.h"

GameValue ShowCinemaBorder(GameState*, const GameValue& shown) {
  TheScriptCinemaBorder().SetShown(shown.GetBool());
  return GameValue();
}
