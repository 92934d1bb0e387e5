/*
 * Compares a level's resolution with two fixed lists of special resolutions, one for each question
 * the header asks, through one shared test.
 */
#include "models/binarized/level_residency.h"

#include <cstddef>

#include "models/resolutions.h"

namespace {

using namespace resolution_codes;

constexpr float kPermanent[] = {kGeometry,     kMemory,           kLandContact,          kRoadway,
                                kPaths,        kHitpoints,        kViewGeometry,         kFireGeometry,
                                kViewCargoGeometry, kViewPilotGeometry, kViewGunnerGeometry, kUnnamedKept,
                                kWreck};
// Each value here is also in kPermanent, so KeepsVertexPointMaps is true only where
// IsPermanentResolution is.
constexpr float kKeepsMaps[] = {kGeometry,          kPaths,             kViewGeometry,      kFireGeometry,
                                kViewCargoGeometry, kViewPilotGeometry, kViewGunnerGeometry};

template <size_t N>
bool MatchesAny(float resolution, const float (&values)[N]) {
  // The negated comparison turns away graphical levels and NaN alike before any value is compared.
  if (!(resolution > kLastVisual)) return false;
  for (const float value : values) {
    if (ResolutionMatches(resolution, value)) return true;
  }
  return false;
}

}  // namespace

bool IsPermanentResolution(float resolution) { return MatchesAny(resolution, kPermanent); }

bool KeepsVertexPointMaps(float resolution) { return MatchesAny(resolution, kKeepsMaps); }
