#pragma once
// Scripts reading and setting a vehicle's state: the fuel as a share of
// the tank (refuelled on the server only, clamped to the tank), the engine
// switched on and off, whether copilots are allowed, whether the crew may
// stay in an immobile vehicle (server only), the lowest armour an object
// is left with, an entity's variable name and speed limit, and its
// simulation switched on or off.
//
// A wrong kind of object is never an error; a number that is not finite
// changes nothing.

#include "exprscript/game_state.h"

// Fuel ÷ capacity for any entity (1 without a tank); 0 for no entity.
GameValue FuelOf(GameState* state, const GameValue& object);
GameValue SetFuel(GameState* state, const GameValue& object, const GameValue& share);
GameValue EngineOnOrOff(GameState* state, const GameValue& object, const GameValue& on);
// A vehicle's engine state; true for an entity without an engine, false
// for no entity.
GameValue IsEngineOn(GameState* state, const GameValue& object);
GameValue IsCopilotEnabled(GameState* state, const GameValue& object);
GameValue AllowCrewInImmobile(GameState* state, const GameValue& object, const GameValue& allow);
// The object's damage becomes 1 - max(armour, 0.03).
GameValue SetVehicleArmor(GameState* state, const GameValue& object, const GameValue& armour);
GameValue VehicleVarName(GameState* state, const GameValue& object);
// The entity's speed limit, given in km/h.
GameValue LimitSpeed(GameState* state, const GameValue& object, const GameValue& kilometresPerHour);
GameValue EnableSimulation(GameState* state, const GameValue& object, const GameValue& on);
// False only for an entity whose simulation is switched off.
GameValue SimulationEnabled(GameState* state, const GameValue& object);
