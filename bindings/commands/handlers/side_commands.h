#pragma once
// Sides, the factions of the AI layer: the nulars that name them, the side
// of an object, and their comparisons.

#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_state.h"

class ScriptEntityAI;

// "east" 0, "west" 1, "resistance" 2, "civilian" 3, "sideUnknown" 4,
// "sideEnemy" 5, "sideFriendly" 6, "sideLogic" 7: a new SIDE value each.
template <TargetSide Side>
GameValue SideNular(GameState*) {
  return GameValueExt(Side);
}

// The side an entity answers: that of the person whose brain commands it
// (a vehicle's commander), civilian for a captive brain, else its own.
int32_t EntitySide(const ScriptEntityAI& entity);

// "side" OBJECT: sideUnknown for an object that is no AI entity (the null
// object too), civilian for one whose destroyed flag is set, else its side.
GameValue ObjectSide(GameState* state, const GameValue& object);

// SIDE "==" / "!=" SIDE; an operand that is no side counts as sideUnknown.
GameValue SideEqual(GameState* state, const GameValue& left, const GameValue& right);
GameValue SideNotEqual(GameState* state, const GameValue& left, const GameValue& right);
