#pragma once
// The two handlers of the commands that only concern a client's screen,
// sky, map or panels: scripts that call them run unchanged on the server
// and get nothing, or false. Neither reads its operands or touches any
// state, and neither reports anything.

#include "exprscript/game_state.h"

GameValue EmptyValue(GameState* state, const GameValue& left, const GameValue& right);
GameValue EmptyValue(GameState* state, const GameValue& operand);
GameValue EmptyValue(GameState* state);

GameValue FalseValue(GameState* state, const GameValue& left, const GameValue& right);
GameValue FalseValue(GameState* state, const GameValue& operand);
GameValue FalseValue(GameState* state);
