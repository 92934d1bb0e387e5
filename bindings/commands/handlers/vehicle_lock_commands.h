#pragma once
// Scripts locking a crewed vehicle and its positions: the vehicle's lock
// state (`lock` true 2, false 1, a number as given, `setVehicleLock` by
// name: "UNLOCKED" 0, "DEFAULT" 1, "LOCKED" 2, "LOCKEDPLAYER" 3, any case),
// the driver's seat, the cargo seats (all, or one by index) and a turret
// named by its path, and their readers. The driver and cargo locks are
// sent to the clients; a name outside the table, a seat outside the
// vehicle and anything that is no crewed vehicle change nothing.

#include "exprscript/game_state.h"

GameValue LockByFlag(GameState* state, const GameValue& vehicle, const GameValue& locked);
GameValue LockByNumber(GameState* state, const GameValue& vehicle, const GameValue& lock);
GameValue SetVehicleLock(GameState* state, const GameValue& vehicle, const GameValue& name);
// A crewed vehicle's lock state; -1 for anything else.
GameValue LockedState(GameState* state, const GameValue& vehicle);
GameValue LockDriver(GameState* state, const GameValue& vehicle, const GameValue& locked);
GameValue LockedDriver(GameState* state, const GameValue& vehicle);
GameValue LockAllCargo(GameState* state, const GameValue& vehicle, const GameValue& locked);
// [seat index, locked].
GameValue LockCargoSeat(GameState* state, const GameValue& vehicle, const GameValue& record);
GameValue LockedCargo(GameState* state, const GameValue& vehicle, const GameValue& seat);
// [turret path, locked].
GameValue LockTurret(GameState* state, const GameValue& vehicle, const GameValue& record);
GameValue LockedTurret(GameState* state, const GameValue& vehicle, const GameValue& path);
