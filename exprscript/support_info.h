#pragma once
// "supportInfo": the lines that describe an interpreter's registered types
// and commands, chosen by a mask such as "b:select*" (every overload of
// select), "u:count array" (one exact line) or "" (everything).

#include "exprscript/game_value.h"

class GameState;

// Appends the lines the mask selects, in the order types, binary, unary,
// nular, each kind in the order of the interpreter's tables. False, with
// nothing appended, when the mask is malformed (not empty, and shorter than
// three characters or without ':' second).
bool CollectSupportInfo(const GameState& state, const char* mask, GameArrayType& lines);

// The command's handler: a malformed mask records FOREIGN "Bad mask format"
// and gives an empty array.
GameValue SupportInfo(GameState* state, const GameValue& mask);
