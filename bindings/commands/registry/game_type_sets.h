#pragma once
// The unions of value types that the game's command signatures name. Each
// is built once, on first use: the tables that name them are built on first
// use as well, after every type record exists.

#include "exprscript/game_type.h"

const GameType& GameArrayOrObject();
const GameType& GameCodeOrStringCommand();
const GameType& GameNothingOrScalar();
const GameType& GameArrayOrString();
const GameType& GameArrayOrScalar();
const GameType& GameArrayOrNothing();
const GameType& GameBoolOrScalar();
const GameType& GameObjectOrString();
const GameType& GameArrayOrBool();
// Built with the others; no command names it.
const GameType& GameObjectOrScalar();
