/*
 * Defines the two-type unions that command rows name as an operand or result when either type will
 * do.
 */
#include "bindings/commands/registry/game_type_sets.h"

#include "bindings/commands/values/game_types.h"

// The local static is built on the first call, and later calls return a reference to that same
// object.
#define VORN_GAME_TYPE_SET(Name, a, b) \
  const GameType& Name() {             \
    static const GameType set = (a) | (b); \
    return set;                        \
  }

// Expands to a function returning GameArray | GameObject.
VORN_GAME_TYPE_SET(GameArrayOrObject, GameArray, GameObject)
VORN_GAME_TYPE_SET(GameCodeOrStringCommand, GameCode, GameString)
VORN_GAME_TYPE_SET(GameNothingOrScalar, GameNothing, GameScalar)
VORN_GAME_TYPE_SET(GameArrayOrString, GameArray, GameString)
VORN_GAME_TYPE_SET(GameArrayOrScalar, GameArray, GameScalar)
VORN_GAME_TYPE_SET(GameArrayOrNothing, GameArray, GameNothing)
VORN_GAME_TYPE_SET(GameBoolOrScalar, GameBool, GameScalar)
VORN_GAME_TYPE_SET(GameObjectOrString, GameObject, GameString)
VORN_GAME_TYPE_SET(GameArrayOrBool, GameArray, GameBool)
VORN_GAME_TYPE_SET(GameObjectOrScalar, GameObject, GameScalar)

#undef VORN_GAME_TYPE_SET
