#pragma once
// The conversation operators over targets: speaker targetsQuery
// [receiver, side, unit, place, time] lists what the speaker knows that
// matches (nothing is listed yet: it answers the empty array once its
// operands are right), and [speaker, side, unit, place, time]
// targetsAggregate candidates groups candidates into reports whose values
// feed conversation sentences.

#include "exprscript/game_state.h"

GameValue TargetsQuery(GameState* state, const GameValue& speaker, const GameValue& query);
GameValue TargetsAggregate(GameState* state, const GameValue& query, const GameValue& candidates);
