#pragma once
// Scripts reading and setting a land vehicle's fluids and electrics: brake
// fluid, oil and coolant as shares of their capacities, the battery's
// charge as a share of its capacity, the capacity itself and the
// alternator. The setters give the change actually made, which is 0 off
// the server; a destroyed vehicle, anything that is no land vehicle and a
// number that is not finite change nothing (the getters give 0 for
// anything that is no land vehicle).

#include "exprscript/game_state.h"

GameValue BrakeFluidOf(GameState* state, const GameValue& object);
GameValue OilOf(GameState* state, const GameValue& object);
GameValue CoolantOf(GameState* state, const GameValue& object);
GameValue SetBrakeFluid(GameState* state, const GameValue& object, const GameValue& share);
GameValue SetOil(GameState* state, const GameValue& object, const GameValue& share);
GameValue SetCoolant(GameState* state, const GameValue& object, const GameValue& share);
GameValue ElectricCapacityOf(GameState* state, const GameValue& object);
GameValue SetElectricCapacity(GameState* state, const GameValue& object, const GameValue& capacity);
// The charge's share of a positive capacity; 1 for a negative one, 0 for
// none.
GameValue ElectricPowerOf(GameState* state, const GameValue& object);
GameValue SetElectricPower(GameState* state, const GameValue& object, const GameValue& share);
GameValue AlternatorEngaged(GameState* state, const GameValue& object);
// Server only.
GameValue EngageAlternator(GameState* state, const GameValue& object, const GameValue& engaged);
