#pragma once
// Choosing places: isFlatEmpty tests one place against the conditions a
// script gives (land or water, a shore near, flat enough, no building or
// obstacle near), selectBestPlaces scores random places of a circle with a
// simple expression over ten place variables and returns the best.

#include <vector>

#include "core/math/vector3.h"
#include "exprscript/game_state.h"
#include "world/environment_values.h"

// The place variables are the World's environment variables.
inline constexpr int kPlaceVariableCount = kEnvVariableCount;

// The most places one selectBestPlaces samples, whatever radius and
// precision a script asks for.
inline constexpr int kMaxPlaceAttempts = kMaxBestPlaceSamples;
// The circle isFlatEmpty looks for obstacles in.
inline constexpr float kFlatEmptyObstacleRadius = 50.0f;

// What the place variables read beyond the Landscape, and the random
// numbers of the place search: the World's environment sources.
using ScriptPlaceEnvironment = EnvironmentSources;
inline ScriptPlaceEnvironment& TheScriptPlaceEnvironment() { return TheEnvironmentSources(); }
// Installing null puts the stand-in back; returns the previous one.
inline ScriptPlaceEnvironment* InstallScriptPlaceEnvironment(ScriptPlaceEnvironment* environment) {
  return InstallEnvironmentSources(environment);
}

struct ScoredPlace {
  float x = 0.0f;
  float z = 0.0f;
  float value = 0.0f;
};

// The World's best places (world/environment_values.h) on a Landscape:
// false, with no places, without one or for what the World refuses.
bool CollectBestPlaces(const Vector3& centre, float radius, const char* expression, float precision,
                       std::vector<ScoredPlace>& places);

GameValue IsFlatEmpty(GameState* state, const GameValue& position, const GameValue& conditions);
GameValue SelectBestPlaces(GameState* state, const GameValue& operand);
