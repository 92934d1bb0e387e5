#pragma once
// Target categories and the distance limits between them: a unit's
// category by name, and how far observers of a category track the others.

#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_state.h"

// OBJECT "setTargetCategory" STRING: the AI entity's category becomes the
// name's (registered when new); nothing for anything else.
GameValue SetObjectTargetCategory(GameState* state, const GameValue& object, const GameValue& name);
// [OBSERVER, TARGET] "setTargetDistanceLimit" NUMBER: observers of the
// first category track targets of the second up to that distance. A pair
// that is not two texts is an error of the script.
GameValue SetTargetPairDistanceLimit(GameState* state, const GameValue& pair, const GameValue& limit);
// OBSERVER "setTargetDistanceLimit" NUMBER: observers of the category track
// every category up to that distance.
GameValue SetTargetDistanceLimitForAll(GameState* state, const GameValue& observer, const GameValue& limit);
