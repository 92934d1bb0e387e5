#pragma once
// Choosing places: isFlatEmpty tests one place against the conditions a
// script gives (land or water, a shore near, flat enough, no building or
// obstacle near), selectBestPlaces scores random places of a circle with a
// simple expression over ten place variables and returns the best.

#include <vector>

#include "core/math/vector3.h"
#include "exprscript/game_state.h"

// The place variables, in the order the expressions name them.
inline constexpr int kPlaceVariableCount = 10;
extern const char* const kPlaceVariableNames[kPlaceVariableCount];

// The most places one selectBestPlaces samples, whatever radius and
// precision a script asks for.
inline constexpr int kMaxPlaceAttempts = 100000;
// The circle isFlatEmpty looks for obstacles in.
inline constexpr float kFlatEmptyObstacleRadius = 50.0f;

// What the place variables read beyond the Landscape, and the random
// numbers of the place search. The stand-in: night 0 (the sun and moon
// have no state yet) and the program-wide random generator.
class ScriptPlaceEnvironment {
 public:
  virtual ~ScriptPlaceEnvironment() = default;
  virtual float Night();
  // A number in [0, 1).
  virtual float Random();
};
ScriptPlaceEnvironment& TheScriptPlaceEnvironment();
// Installing null puts the stand-in back; returns the previous one.
ScriptPlaceEnvironment* InstallScriptPlaceEnvironment(ScriptPlaceEnvironment* environment);

struct ScoredPlace {
  float x = 0.0f;
  float z = 0.0f;
  float value = 0.0f;
};

// Samples rint((2 radius / precision)^2) places (at most kMaxPlaceAttempts)
// uniformly in the square around the centre, keeps those inside the
// circle, scores each with the expression over the place variables and
// sorts them best first. False, with no places, for a radius or precision
// that is not above 0 or not finite, a centre that is not finite, or an
// expression that does not compile.
bool CollectBestPlaces(const Vector3& centre, float radius, const char* expression, float precision,
                       std::vector<ScoredPlace>& places);

GameValue IsFlatEmpty(GameState* state, const GameValue& position, const GameValue& conditions);
GameValue SelectBestPlaces(GameState* state, const GameValue& operand);
