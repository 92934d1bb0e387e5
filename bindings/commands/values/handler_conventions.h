#pragma once
// What every game command handler shares: reading objects, team members,
// positions and vectors out of its operands, checking array sizes and
// types, the role test of commands that change shared state, integers from
// numbers, and building position and object results.
//
// Script positions are [x east, y north, height]; engine points are
// (x, up, north). Every conversion swaps the second and third component.
// Errors go through the interpreter's error routine (the first error of a
// statement wins) and the handler carries on with its neutral result.

#include <cstdint>

#include "core/math/vector3.h"
#include "bindings/commands/values/game_value_links.h"
#include "bindings/commands/values/script_object_classes.h"
#include "exprscript/game_state.h"

// The world object an OBJECT value refers to; null for the empty value, a
// nil, another type, the null object and an object that is gone. Never an
// error.
ScriptGameObject* GameValueToEntityAI(const GameValue& value);
// The AI team member behind a TEAM_MEMBER value; null as above.
ScriptTeamMember* GameValueToTeamMember(const GameValue& value);
// The network id of the object an OBJECT value refers to; the null id for
// any other value and an object that is gone.
ScriptNetworkId GameValueNetworkId(const GameValue& value);
// An OBJECT value referring to the object; the null object value for null.
GameValue GameValueFromObject(ScriptObject* object);

// A position over the surface: an object's visual position with the
// surface height under it taken off, or [x, y] or [x, y, height] (2: height
// 0). False when it is neither; the errors (TYPE for a non-array, DIM with
// the count and 3, TYPE for the first element that is no number) are
// reported only when a state is given.
bool GetPosFromValue(GameState* state, Vector3& point, const GameValue& value);
// The same, with the surface height added: a point above sea level (an
// object's own world position). The second form reports nothing.
bool GetWorldPosFromValue(GameState& state, Vector3& point, const GameValue& value);
bool GetWorldPosFromValue(Vector3& point, const GameValue& value);
// Exactly three numbers as they stand. A value that is no array gives false
// without an error even when a state is given; DIM and TYPE as above.
bool GetVector3FromValue(GameState* state, Vector3& point, const GameValue& value);

// DIM (actual, expected) when the array's count differs.
bool CheckArraySize(GameState& state, const GameArrayType& array, int expected);
// TYPE (expected, actual) unless the value's type equals the expected one
// (the empty value's type, ANY, equals no concrete type).
// Reports TYPE and gives false.
bool ReportTypeMismatch(GameState& state, const GameValue& value, const GameType& expected);
inline bool CheckType(GameState& state, const GameValue& value, const GameType& expected) {
  return value.GetType() == expected || ReportTypeMismatch(state, value, expected);
}

// The role test of commands that change shared state: true on the process
// that owns the game; elsewhere ACCESS with the text (as a rule the
// command's name) and false.
bool CheckServerRole(GameState& state, const char* text);

// A number used as an integer: the nearest one, ties to even.
int32_t RoundToInt(float value);

// The engine point of a script position, and back as a new ARRAY value.
constexpr Vector3 EnginePoint(float x, float north, float height) { return {x, height, north}; }
GameValue ScriptPosition(const Vector3& point);
