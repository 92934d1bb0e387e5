#pragma once
// The game's value types, registered with the game's tables after the core
// ones: their records and the simple types that name them.

#include "exprscript/game_type.h"

// The nine records in the order the game registers them.
constexpr int kGameTypeCount = 9;
const GameTypeInfo& GameTypeInfoAt(int index);

extern const GameType GameObject;
extern const GameType GameVector;
extern const GameType GameTrans;
extern const GameType GameOrient;
extern const GameType GameSide;
extern const GameType GameScript;
extern const GameType GameTarget;
extern const GameType GameConfig;
extern const GameType GameTeamMember;
