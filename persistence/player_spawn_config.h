#pragma once
// The mission's spawn-point configuration, "cfgPlayerSpawnPoints.xml": the
// spawn parameters ("spawn_params"), the generator's ("generator_params")
// and the origins of the areas ("generator_posbubbles" > "pos" x, z). A
// missing element or value keeps its default.

#include <string>
#include <string_view>
#include <vector>

#include "economy/quad_grid_sampling.h"
#include "persistence/player_spawn_set.h"

inline constexpr const char* kPlayerSpawnConfigFile = "cfgPlayerSpawnPoints.xml";

// Reads the file at the engine path into the set's spawn parameters, the
// generator parameters and the origins (appended in document order). False,
// with a line, when the file cannot be read, holds a value that is no
// finite number, or names no origin.
bool LoadPlayerSpawnConfig(std::string_view path, PlayerSpawnSet& set,
                           SpawnGeneratorParams& generator, std::vector<GroundCorner>& origins);
// The same for the file's text; path only names it in the lines.
bool ParsePlayerSpawnConfig(const std::string& text, std::string_view path, PlayerSpawnSet& set,
                            SpawnGeneratorParams& generator, std::vector<GroundCorner>& origins);
