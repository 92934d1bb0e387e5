#pragma once
// The two-operand "selectPlayer" (client id, person): on the server the
// person becomes the character of the client's player.

#include "exprscript/game_state.h"

// With a server half: the right operand must be a player's body (a person
// with a brain, or a survivor that keeps its own character record);
// otherwise, or when no identity has the client id (rounded to the nearest
// integer), nothing happens. Else the person takes the player's id (the
// person the player had before, when another one, gives it back), the
// network server records the selection and tells the player. Without a
// server half and without a client the unary form applies (nothing, until
// brains exist); with only a client: access error "id selectPlayer obj".
GameValue SelectPlayerOfClient(GameState* state, const GameValue& clientId, const GameValue& person);
