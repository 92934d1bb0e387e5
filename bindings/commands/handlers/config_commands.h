#pragma once
// The commands through which scripts read the game's configuration and the
// mission's description: roots, walks by member name or index, kind tests
// and value readers over CONFIG values. None changes a tree. Every command
// answers false, 0, "", [] or the null config for the null config, without
// an error.

#include "exprscript/game_state.h"

// "configFile", "missionConfigFile": the roots.
GameValue ConfigFileRoot(GameState* state);
GameValue MissionConfigFileRoot(GameState* state);

// CONFIG ">>" STRING and CONFIG "/" STRING: the member of that name among
// the entry's own members and then its base classes; the null config for
// an empty name or no member. On an entry that is no class the tree reports
// "'%s' is not a class ('%s' accessed)".
GameValue ConfigMember(GameState* state, const GameValue& config, const GameValue& name);
// CONFIG "select" SCALAR: a class's own member at the rounded index; GEN
// and the null config for an index outside the members. An entry that is
// no class gives the null config.
GameValue ConfigSelect(GameState* state, const GameValue& config, const GameValue& index);
// CONFIG "==" / "!=" CONFIG: the same entry, whatever its owner.
GameValue ConfigEqual(GameState* state, const GameValue& left, const GameValue& right);
GameValue ConfigNotEqual(GameState* state, const GameValue& left, const GameValue& right);

GameValue ConfigCount(GameState* state, const GameValue& config);
GameValue ConfigName(GameState* state, const GameValue& config);
GameValue ConfigInheritsFrom(GameState* state, const GameValue& config);
GameValue ConfigIsClass(GameState* state, const GameValue& config);
GameValue ConfigIsArray(GameState* state, const GameValue& config);
// A float or 32-bit integer entry; a 64-bit one is no number here.
GameValue ConfigIsNumber(GameState* state, const GameValue& config);
// A plain or expression text.
GameValue ConfigIsText(GameState* state, const GameValue& config);
// The entry as the tree converts it to a number (a text is read or
// evaluated; a class reports "'%s' is not a value" and gives 0).
GameValue ConfigGetNumber(GameState* state, const GameValue& config);
// A text entry's text, localised or evaluated; "" for any other entry.
GameValue ConfigGetText(GameState* state, const GameValue& config);
// An array entry as a script array, nested arrays converted alike; items of
// other kinds (64-bit integers, expressions) and arrays nested deeper than
// kMaxConfigArrayNesting are nil.
GameValue ConfigGetArray(GameState* state, const GameValue& config);

constexpr int kMaxConfigArrayNesting = 64;
