/*
 * Maps a level's resolution number to a kind and to a printable name. Both use ResolutionMatches
 * for the special values and fixed ranges for shadow levels, so a resolution need not equal its
 * constant exactly.
 */
#include "models/resolutions.h"

#include <cmath>
#include <cstdio>

namespace {

struct NamedResolution {
  float value;
  const char* name;
};

// In the order the names are tested.
constexpr NamedResolution kNamedResolutions[] = {
    {resolution_codes::kGeometry, "geometry"},
    {resolution_codes::kMemory, "memory"},
    {resolution_codes::kLandContact, "landContact"},
    {resolution_codes::kRoadway, "roadway"},
    {resolution_codes::kPaths, "paths"},
    {resolution_codes::kHitpoints, "hitpoints"},
    {resolution_codes::kViewGeometry, "geometryView"},
    {resolution_codes::kFireGeometry, "geometryFire"},
    {resolution_codes::kViewPilotGeometry, "geometryViewPilot"},
    {resolution_codes::kViewGunnerGeometry, "geometryViewGunner"},
    {resolution_codes::kViewCargoGeometry, "geometryViewCargo"},
    {resolution_codes::kViewGunner, "VIEW_GUNNER"},
    {resolution_codes::kViewPilot, "VIEW_PILOT"},
    {resolution_codes::kViewCargo, "VIEW_CARGO"},
    {resolution_codes::kWreck, "wreck"},
};

constexpr float kGeometryKinds[] = {
    resolution_codes::kGeometry,          resolution_codes::kViewGeometry,       resolution_codes::kFireGeometry,
    resolution_codes::kViewPilotGeometry, resolution_codes::kViewCargoGeometry, resolution_codes::kViewGunnerGeometry,
    resolution_codes::kMemory,            resolution_codes::kLandContact,        resolution_codes::kRoadway,
    resolution_codes::kPaths,             resolution_codes::kHitpoints,
};

// Overwritten by each call that formats a name, so such a result must be copied to be kept.
char gResolutionNameBuffer[256];

}  // namespace

// The tolerance is a thousandth of the value: against 1000, 999.5 matches and 998 does not. A zero
// or negative value matches nothing.
bool ResolutionMatches(float resolution, float value) { return std::fabs(resolution - value) < value / 1000.0f; }

// The margins of 0.001 take in 10000 and 10999 themselves despite small rounding errors.
bool InShadowVolumeRange(float resolution) { return resolution > 9999.999f && resolution < 10999.001f; }

bool InShadowBufferRange(float resolution) { return resolution > 10999.999f && resolution < 11999.001f; }

bool IsShadowVolumeResolution(float resolution) {
  if (InShadowVolumeRange(resolution)) return true;
  for (const float value : resolution_codes::kExtraShadowVolumes) {
    if (ResolutionMatches(resolution, value)) return true;
  }
  return false;
}

// The order decides: the visual limit comes first, then the geometry kinds, then shadow volumes
// before shadow buffers. What none of them claims counts as visual.
LevelKind ClassifyResolution(float resolution) {
  if (resolution <= resolution_codes::kLastVisual) return LevelKind::Visual;
  for (const float value : kGeometryKinds) {
    if (ResolutionMatches(resolution, value)) return LevelKind::Geometry;
  }
  if (IsShadowVolumeResolution(resolution)) return LevelKind::ShadowVolume;
  if (InShadowBufferRange(resolution)) return LevelKind::ShadowBuffer;
  return LevelKind::Visual;
}

const char* ResolutionName(float resolution) {
  for (const NamedResolution& named : kNamedResolutions) {
    if (ResolutionMatches(resolution, named.value)) return named.name;
  }
  // One span covers both shadow ranges, and the number shown is counted from 10000: 10500 gives
  // "shadow(500)" and 11250 gives "shadow(1250)".
  if (resolution > 9999.999f && resolution < 11999.001f) {
    std::snprintf(gResolutionNameBuffer, sizeof gResolutionNameBuffer, "shadow(%g)",
                  static_cast<double>(resolution - 10000.0f));
  } else {
    std::snprintf(gResolutionNameBuffer, sizeof gResolutionNameBuffer, "%g", static_cast<double>(resolution));
  }
  return gResolutionNameBuffer;
}
