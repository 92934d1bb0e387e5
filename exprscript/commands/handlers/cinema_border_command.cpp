/*
 * Hands the argument's Bool to the cinema border and returns an empty value.
 */
#include "exprscript/commands/handlers/cinema_border_command.h"

#include "exprscript/commands/values/script_world_switches.h"

GameValue ShowCinemaBorder(GameState*, const GameValue& shown) {
  TheScriptCinemaBorder().SetShown(shown.GetBool());
  return GameValue();
}
