#pragma once
// Scripts asking who sits where in a crewed vehicle and seating units at
// once: the driver, the gunner of the primary gunner turret, the commander
// (the primary observer turret's gunner), the effective commander, the
// vehicle a unit is in, the whole crew, a unit's cargo seat, free
// positions and the gunner of a turret named by its path; `moveInDriver`,
// `moveInGunner`, `moveInCommander`, `moveInTurret` and `moveInCargo` put a
// person with a brain straight into a position (on the server only), and
// `moveOut` takes it out.
//
// A wrong kind of object is never an error: each query answers the operand
// itself, the null object, [], -1 or 0, and each move does nothing.

#include "exprscript/game_state.h"

class Person;
class Transport;
class Turret;

// The vehicle an OBJECT value stands for, when it is a crewed one; null for
// anything else.
Transport* GameValueToTransport(const GameValue& value);
// The turret a path [index, sub-index, ...] names on the vehicle: each
// number rounded, the first in the vehicle's turret list, each next one in
// the sub-turrets of the one reached. Null for an empty path or an index
// outside its list; a value that is no array, or an element that is no
// number, is a type error and names nothing.
Turret* TurretOnPath(GameState& state, Transport& vehicle, const GameValue& path);

GameValue DriverOf(GameState* state, const GameValue& object);
GameValue GunnerOf(GameState* state, const GameValue& object);
GameValue CommanderOf(GameState* state, const GameValue& object);
GameValue EffectiveCommanderOf(GameState* state, const GameValue& object);
GameValue VehicleOf(GameState* state, const GameValue& object);
GameValue IsIn(GameState* state, const GameValue& unit, const GameValue& vehicle);
GameValue CrewOf(GameState* state, const GameValue& object);
GameValue CargoIndexOf(GameState* state, const GameValue& object);
GameValue EmptyPositions(GameState* state, const GameValue& object, const GameValue& position);
GameValue TurretUnit(GameState* state, const GameValue& object, const GameValue& path);

GameValue MoveInDriver(GameState* state, const GameValue& unit, const GameValue& vehicle);
GameValue MoveInGunner(GameState* state, const GameValue& unit, const GameValue& vehicle);
GameValue MoveInCommander(GameState* state, const GameValue& unit, const GameValue& vehicle);
// [vehicle, turret path].
GameValue MoveInTurret(GameState* state, const GameValue& unit, const GameValue& record);
// A vehicle (any free cargo seat) or [vehicle, seat index] (-1: any).
GameValue MoveInCargo(GameState* state, const GameValue& unit, const GameValue& vehicleOrRecord);
GameValue MoveOut(GameState* state, const GameValue& unit);
