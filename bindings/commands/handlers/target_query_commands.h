#pragma once
// The conversation operators over targets: speaker targetsQuery
// [receiver, side, unit, place, time] lists the live targets the
// speaker's unit knows that match the side, the type and the age (seen at
// most `time` seconds ago), best first: fresher, and nearer the place when
// one is given, counts as more accurate; and [speaker, side, unit, place, time]
// targetsAggregate candidates groups candidates into reports whose values
// feed conversation sentences.

#include "exprscript/game_state.h"

GameValue TargetsQuery(GameState* state, const GameValue& speaker, const GameValue& query);
GameValue TargetsAggregate(GameState* state, const GameValue& query, const GameValue& candidates);
