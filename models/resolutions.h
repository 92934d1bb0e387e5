#pragma once
// The resolution of a level is a code: values up to 900 are visual levels
// of detail, larger values name special levels (collision geometry, memory
// points, roadway, shadow volumes, ...). A resolution matches a special
// value v when |r - v| < v / 1000.

#include <cstdint>

namespace resolution_codes {
inline constexpr float kLastVisual = 900.0f;
inline constexpr float kViewGunner = 1000.0f;
inline constexpr float kViewPilot = 1100.0f;
inline constexpr float kViewCargo = 1200.0f;
inline constexpr float kGeometry = 1e13f;
inline constexpr float kMemory = 1e15f;
inline constexpr float kLandContact = 2e15f;
inline constexpr float kRoadway = 3e15f;
inline constexpr float kPaths = 4e15f;
inline constexpr float kHitpoints = 5e15f;
inline constexpr float kViewGeometry = 6e15f;
inline constexpr float kFireGeometry = 7e15f;
inline constexpr float kViewCargoGeometry = 8e15f;
inline constexpr float kViewPilotGeometry = 1.3e16f;
inline constexpr float kViewGunnerGeometry = 1.5e16f;
inline constexpr float kUnnamedKept = 1.7e16f;
inline constexpr float kExtraShadowVolumes[3] = {1.8e16f, 1.9e16f, 2e16f};
inline constexpr float kWreck = 2.1e16f;
}  // namespace resolution_codes

// What a level keeps, by its resolution.
enum class LevelKind : int32_t { Visual = 0, ShadowBuffer = 1, ShadowVolume = 2, Geometry = 3 };

bool ResolutionMatches(float resolution, float value);
bool InShadowVolumeRange(float resolution);
bool InShadowBufferRange(float resolution);
bool IsShadowVolumeResolution(float resolution);
LevelKind ClassifyResolution(float resolution);
// The level's name for log lines; the formatted forms live in one static
// buffer that the next call overwrites.
const char* ResolutionName(float resolution);
