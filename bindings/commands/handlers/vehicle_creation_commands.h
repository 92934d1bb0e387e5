#pragma once
// Scripts putting new entities into the world: `createVehicle` by type and
// position, and by a placement record [type, position, markers, radius,
// special] that may pick one of the mission's markers and scatter the
// point inside a disc. Both run only on the server, refuse types with an
// AI brain (one report line, the null object, no error) and go through the
// shared creation by type name. `createVehicleLocal` makes an entity the
// network never hears of, on any machine; `createAgent` (server only) a
// person, finished by the command; `createMine` the shot of a vehicle
// class's "ammo"; `setVehiclePosition` moves an entity by a placement
// record; `deleteVehicle` removes one (a network object only on the
// server).
//
// A point that is not finite, or a scatter radius that is not, makes no
// entity (GEN); a point is held inside the world as every script position
// is, since the new entity is announced to every client.

#include "core/math/vector3.h"
#include "exprscript/game_state.h"

namespace missions {
class VehicleCreationWorld;
}

// The kinds and operations the creation commands create through: the
// running World's until another is installed.
missions::VehicleCreationWorld& TheScriptVehicleCreation();
// Installs the creation (null: the running World's again); returns the
// previous one.
missions::VehicleCreationWorld* InstallScriptVehicleCreation(
    missions::VehicleCreationWorld* creation);

// The point of a placement record's position, markers and radius: the
// position, or a marker of the list drawn at random (the last one twice as
// often; a name not in the mission's list keeps the position), moved by a
// uniform draw inside the radius with its height kept over the surface.
// False, with the error reported, when an element does not read.
bool PlacementFromRecord(GameState& state, const GameValue& position, const GameValue& markers,
                         const GameValue& radius, Vector3& point);

GameValue CreateVehicleAt(GameState* state, const GameValue& type, const GameValue& position);
GameValue CreateVehicleFromRecord(GameState* state, const GameValue& record);
GameValue CreateVehicleLocal(GameState* state, const GameValue& type, const GameValue& position);
GameValue CreateAgent(GameState* state, const GameValue& record);
GameValue CreateMine(GameState* state, const GameValue& record);
GameValue SetVehiclePosition(GameState* state, const GameValue& object, const GameValue& record);
GameValue DeleteVehicle(GameState* state, const GameValue& object);
