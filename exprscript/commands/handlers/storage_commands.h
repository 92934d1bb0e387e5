#pragma once
// The storage back end's script commands that the server's start-up scripts
// call before the economy starts.

#include "exprscript/game_state.h"

// "dbSelectShard" text: the text becomes the economy settings' shard id by
// the one shard id rule (a refused text leaves it empty), and the request
// is written to the report log.
GameValue SelectShard(GameState* state, const GameValue& text);
