#pragma once
// The script commands of spawn points: a table of spawn areas generated
// for a script and a dead character's new place.

#include "exprscript/game_state.h"

// "generateSpawnPoints" [areas, [file name, nine generator parameters]]:
// each area is [x, north, any] (the rectangle of the grid's width and
// height from there) or four positions, the corners in order. The table is
// written into the mission folder under the name, which may hold only
// letters, digits, "_", "." and "-". Another parameter count raises the
// size error and takes the defaults and "spawnpoints.table". Nothing is
// returned.
GameValue GenerateSpawnPoints(GameState* state, const GameValue& argument);
// "respawnDeadNPC" [death position, thirteen parameters]: the nine of the
// generator, then the minimum and maximum infected and player distance.
// The chosen place as [x, north, 0], or the death position when none is
// found; nothing for a wrong argument.
GameValue RespawnDeadNPC(GameState* state, const GameValue& argument);
