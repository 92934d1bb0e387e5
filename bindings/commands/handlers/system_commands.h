#pragma once
// The server's own commands that scripts may ask for.

#include "exprscript/game_state.h"

// "serverCommand" text: only a privileged script may ask (the running
// machine's or the evaluation's privileged flag), and the dedicated server
// carries out no command a script sends this way: false, nothing done.
GameValue ServerCommand(GameState* state, const GameValue& text);
