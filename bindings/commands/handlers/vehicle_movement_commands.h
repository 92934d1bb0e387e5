#pragma once
// Scripts on how an entity moves: whether its damage lets it move, the
// speed forced on the unit that drives it, an aircraft's flying height,
// landing and assigned airport, auto-hover, the sides of the world's
// airports, and the variable name scripts know the entity by.
//
// A wrong kind of object is never an error; a number that is not finite
// changes nothing.

#include "exprscript/game_state.h"

// Not destroyed and able to move by its damage (fuel aside).
GameValue CanMove(GameState* state, const GameValue& object);
GameValue ForceSpeed(GameState* state, const GameValue& object, const GameValue& speed);
GameValue FlyInHeight(GameState* state, const GameValue& object, const GameValue& height);
GameValue LandAt(GameState* state, const GameValue& object, const GameValue& airport);
GameValue AssignToAirport(GameState* state, const GameValue& object, const GameValue& airport);
GameValue IsAutoHoverOn(GameState* state, const GameValue& object);
// The side of the airport of that index; "UNKNOWN" outside the list.
GameValue AirportSide(GameState* state, const GameValue& airport);
GameValue SetAirportSide(GameState* state, const GameValue& airport, const GameValue& side);
// A name that is not a variable name (letters, digits and underscores, not
// starting with a digit; the empty name clears it) changes nothing and is
// named in the report log.
GameValue SetVehicleVarName(GameState* state, const GameValue& object, const GameValue& name);
