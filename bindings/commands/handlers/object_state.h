#pragma once
// The state of a world object other than its place: damage and life, the
// allow-damage switch, its type and class inheritance, its name, the
// script variables stored on it, its replaceable textures and materials,
// its animations, and the identity operators on objects. Texture names
// come from scripts: absolute names and ".." are refused with one line.

#include "exprscript/game_state.h"

GameValue ObjectAlive(GameState* state, const GameValue& object);
GameValue ObjectDamageValue(GameState* state, const GameValue& object);
GameValue ObjectSetDamage(GameState* state, const GameValue& object, const GameValue& damage);
GameValue ObjectAllowDamage(GameState* state, const GameValue& object, const GameValue& allow);
GameValue ObjectGetHitPointDamage(GameState* state, const GameValue& object, const GameValue& name);
GameValue ObjectSetHitPointDamage(GameState* state, const GameValue& object, const GameValue& pair);

GameValue ObjectTypeOf(GameState* state, const GameValue& object);
GameValue ObjectIsKindOf(GameState* state, const GameValue& object, const GameValue& className);
GameValue ClassIsKindOf(GameState* state, const GameValue& className, const GameValue& baseName);
GameValue ObjectIsNull(GameState* state, const GameValue& object);
GameValue ObjectNull(GameState* state);
GameValue ObjectEqual(GameState* state, const GameValue& left, const GameValue& right);
GameValue ObjectNotEqual(GameState* state, const GameValue& left, const GameValue& right);
GameValue ObjectName(GameState* state, const GameValue& object);

GameValue ObjectGetVariable(GameState* state, const GameValue& object, const GameValue& name);
GameValue TeamMemberGetVariable(GameState* state, const GameValue& member, const GameValue& name);

GameValue ObjectSetHit(GameState* state, const GameValue& object, const GameValue& pair);
GameValue ObjectSetTexture(GameState* state, const GameValue& object, const GameValue& pair);
// Texture names a script gives stay inside the data: a leading "\" means
// the data root, "#" a procedural texture; absolute names and ".." are
// refused.
bool IsScriptTextureName(const RString& name);
GameValue ObjectSetMaterial(GameState* state, const GameValue& object, const GameValue& pair);
GameValue ObjectAnimate(GameState* state, const GameValue& object, const GameValue& pair);
GameValue ObjectAnimationPhase(GameState* state, const GameValue& object, const GameValue& name);
GameValue ObjectRemoveAllItems(GameState* state, const GameValue& object);
GameValue ObjectReloadEnabled(GameState* state, const GameValue& object);
GameValue ObjectDisplayName(GameState* state, const GameValue& object);

GameValue ObjectPreload(GameState* state, const GameValue& distance, const GameValue& object);
GameValue ObjectDisableCollisionWith(GameState* state, const GameValue& object, const GameValue& other);
GameValue ObjectEnableCollisionWith(GameState* state, const GameValue& object, const GameValue& other);
