#pragma once
// showCinemaBorder: sets the World's cinema-border switch.

#include "exprscript/game_state.h"

GameValue ShowCinemaBorder(GameState* state, const GameValue& shown);
