#pragma once
// The spawn areas new characters start in: each area holds the points the
// generator kept on the terrain, in ascending order of their scores, with
// the scores' root mean square and the last position scored below it. A
// set is what one file holds, with the spawn parameters it was made with.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/math/vector3.h"

// Minimum and maximum distance to infected, to players and to structures,
// then the weights of the three distances' scores.
using PlayerSpawnParams = std::array<float, 9>;
inline constexpr PlayerSpawnParams kDefaultPlayerSpawnParams{30.0f, 70.0f, 25.0f, 70.0f, 0.5f,
                                                             2.0f,  2.0f,  2.0f,  1.0f};

struct PlayerSpawnArea {
  std::vector<Vector3> points;  // y is the terrain height at x, z
  std::vector<float> scores;    // one per point, ascending
  float scoreRms = 0.0f;
  int32_t thresholdIndex = 0;
};

struct PlayerSpawnSet {
  std::vector<PlayerSpawnArea> areas;
  // The file the set was loaded from; empty for the mission's own set.
  std::string fileName;
  PlayerSpawnParams spawnParams = kDefaultPlayerSpawnParams;
};

// What the generator reads of the terrain: sampling, the limits of
// distance to water and structures, and of the slope (radians).
struct SpawnGeneratorParams {
  float gridDensity = 0.2f;
  float gridWidth = 30.0f;
  float gridHeight = 30.0f;
  float minWaterDistance = 1.0f;
  float maxWaterDistance = 40.0f;
  float minStructureDistance = 3.0f;
  float maxStructureDistance = 10.0f;
  float minSteepness = -0.785398f;
  float maxSteepness = 0.785398f;
};

// The most points one generated area holds.
inline constexpr int kMaxSpawnAreaPoints = 4096;

// The ramp of a value between a minimum and a maximum: 0 below, 1 above,
// linear between.
float SpawnRamp(float value, float minimum, float maximum);
