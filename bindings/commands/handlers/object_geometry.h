#pragma once
// Geometric questions about world objects: points between model and world
// space, distances, the model's box and centre, the named points and
// proxies of its levels, whether an entity touches the ground and whether a
// box meets any object; and a physical push of an entity.

#include "exprscript/game_state.h"

GameValue ObjectModelToWorld(GameState* state, const GameValue& object, const GameValue& point);
GameValue ObjectWorldToModel(GameState* state, const GameValue& object, const GameValue& point);
GameValue PositionDistance(GameState* state, const GameValue& left, const GameValue& right);
GameValue ObjectBoundingCenter(GameState* state, const GameValue& object);
GameValue ObjectIsTouchingGround(GameState* state, const GameValue& object);
GameValue ObjectBoundingBox(GameState* state, const GameValue& object);
GameValue ObjectSelectionPosition(GameState* state, const GameValue& object, const GameValue& name);
GameValue ObjectSelectionProxy(GameState* state, const GameValue& object, const GameValue& name);
GameValue BoxCollides(GameState* state, const GameValue& box);
GameValue ObjectApplyImpulse(GameState* state, const GameValue& object, const GameValue& impulse);

// The most proxies a selection lists and the most objects a box test
// leaves out.
inline constexpr int kMaxSelectionProxies = 4096;
inline constexpr int kMaxCollisionExclusions = 4096;
