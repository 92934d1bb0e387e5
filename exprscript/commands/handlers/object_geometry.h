#pragma once
// Geometric questions about world objects: points between model and world
// space, distances, the model's centre and whether an entity touches the
// ground.

#include "exprscript/game_state.h"

GameValue ObjectModelToWorld(GameState* state, const GameValue& object, const GameValue& point);
GameValue ObjectWorldToModel(GameState* state, const GameValue& object, const GameValue& point);
GameValue PositionDistance(GameState* state, const GameValue& left, const GameValue& right);
GameValue ObjectBoundingCenter(GameState* state, const GameValue& object);
GameValue ObjectIsTouchingGround(GameState* state, const GameValue& object);
