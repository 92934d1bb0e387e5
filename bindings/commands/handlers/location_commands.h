/*
 * Plain functions over script values: the interpreter state comes first, then no, one or two
 * operands in the order the command takes them. Commands needing more than two inputs pack them
 * into one array operand, whose size and main element types are checked at the call. Bad operands
 * do not throw here; they lead to a null location, an empty value, false or a similar neutral
 * result.
 */
#pragma once
// The location commands of mission scripts: making, deleting and finding
// locations, reading them, and the setters, which change only the locations
// scripts made (the configured ones take a side and nothing else).

#include "exprscript/game_state.h"

GameValue LocationNull(GameState* state);

GameValue CreateLocation(GameState* state, const GameValue& operand);
GameValue DeleteLocation(GameState* state, const GameValue& location);
// Takes [position, type names, distance] and optionally a second position to sort by; gives an
// array, nearest first.
GameValue NearestLocations(GameState* state, const GameValue& operand);
// Takes [position, type name]; gives one location, or the null one when none is found.
GameValue NearestLocation(GameState* state, const GameValue& operand);
GameValue NearestLocationWithDubbing(GameState* state, const GameValue& operand);
// This one and LocationPosition give the height above the surface, and [0, 0, 0] for a null
// location.
GameValue LocationStoredPosition(GameState* state, const GameValue& location);
GameValue LocationPosition(GameState* state, const GameValue& location);
GameValue LocationDirection(GameState* state, const GameValue& location);
GameValue LocationSize(GameState* state, const GameValue& location);
GameValue LocationTypeName(GameState* state, const GameValue& location);
GameValue LocationImportance(GameState* state, const GameValue& location);
GameValue LocationVariableName(GameState* state, const GameValue& location);
GameValue LocationClassName(GameState* state, const GameValue& location);
GameValue LocationText(GameState* state, const GameValue& location);
GameValue LocationRectangular(GameState* state, const GameValue& location);
GameValue LocationAttachedObject(GameState* state, const GameValue& location);
GameValue LocationSide(GameState* state, const GameValue& location);
// The reliable test for a null location, since LocationEqual is false whenever its left side is
// null.
GameValue LocationIsNull(GameState* state, const GameValue& location);

GameValue LocationSetPosition(GameState* state, const GameValue& location, const GameValue& position);
GameValue LocationSetDirection(GameState* state, const GameValue& location, const GameValue& degrees);
GameValue LocationSetSize(GameState* state, const GameValue& location, const GameValue& size);
GameValue LocationSetType(GameState* state, const GameValue& location, const GameValue& typeName);
GameValue LocationSetImportance(GameState* state, const GameValue& location, const GameValue& importance);
GameValue LocationSetName(GameState* state, const GameValue& location, const GameValue& name);
GameValue LocationSetText(GameState* state, const GameValue& location, const GameValue& text);
GameValue LocationSetRectangular(GameState* state, const GameValue& location, const GameValue& rectangular);
GameValue LocationAttachObject(GameState* state, const GameValue& location, const GameValue& object);
// A value that is not a side sets the unknown side.
GameValue LocationSetSide(GameState* state, const GameValue& location, const GameValue& side);
GameValue LocationSetVariable(GameState* state, const GameValue& location, const GameValue& pair);
// Names match in any case, as LocationSetVariable folds them the same way.
GameValue LocationGetVariable(GameState* state, const GameValue& location, const GameValue& name);
// The position comes first here, while in the other location commands with two operands the
// location usually leads.
GameValue PositionInLocation(GameState* state, const GameValue& position, const GameValue& location);
// Either operand a location or a position.
GameValue LocationDistance(GameState* state, const GameValue& left, const GameValue& right);
GameValue LocationEqual(GameState* state, const GameValue& left, const GameValue& right);
GameValue LocationNotEqual(GameState* state, const GameValue& left, const GameValue& right);

// Lets loading locations find their attached objects through the World.
void InstallLocationObjectFinder();
