// The special levels of a model and the lookups of a level by resolution.

#include <cmath>

#include "models/lod_shape.h"
#include "models/resolutions.h"

namespace {

constexpr uint32_t kSkippedLevelHints = 0x1000 | 0x2000;

}  // namespace

// Sorts each level above kLastVisual into a role by its resolution. The loop counts up and tests
// for unset indices, so a second run depends on the clearing at the start. Where two levels match
// one named role the later wins, while the shadow ranges keep their first level and a count.
void LODShape::FindSpecialLevels() {
  ClearSpecialLevels();
  // Equal to levelCount means "no special level"; the loop lowers it to the first one found.
  firstSpecialLevel = static_cast<int8_t>(levelCount);
  using namespace resolution_codes;
  struct Role {
    float value;
    int8_t* index;
  };
  const Role firstRoles[] = {{kGeometry, &geometryLevel}, {kMemory, &memoryLevel},   {kLandContact, &landContactLevel},
                             {kRoadway, &roadwayLevel},   {kPaths, &pathsLevel},     {kHitpoints, &hitpointsLevel}};
  // Tried only after the shadow ranges, so a resolution inside one of those counts as a shadow
  // level and never reaches these roles.
  const Role laterRoles[] = {{kViewGeometry, &viewGeometryLevel},         {kFireGeometry, &fireGeometryLevel},
                             {kViewPilotGeometry, &viewPilotGeometryLevel}, {kViewGunnerGeometry, &viewGunnerGeometryLevel},
                             {kViewCargoGeometry, &viewCargoGeometryLevel}, {kWreck, &wreckLevel}};
  for (int32_t i = 0; i < levelCount; ++i) {
    const float r = resolutions[i];
    if (!(r > kLastVisual)) continue;
    if (firstSpecialLevel > i) firstSpecialLevel = static_cast<int8_t>(i);
    const auto matchRole = [&](const Role* roles, int count) {
      for (int k = 0; k < count; ++k) {
        if (ResolutionMatches(r, roles[k].value)) {
          *roles[k].index = static_cast<int8_t>(i);
          return true;
        }
      }
      return false;
    };
    if (matchRole(firstRoles, 6)) continue;
    // IsShadowVolumeLevel reads the first index and the count as one unbroken run, so these levels
    // must lie side by side.
    if (InShadowVolumeRange(r)) {
      if (firstShadowVolumeLevel < 0) firstShadowVolumeLevel = static_cast<int8_t>(i);
      ++shadowVolumeLevelCount;
      continue;
    }
    if (InShadowBufferRange(r)) {
      if (firstShadowBufferLevel < 0) firstShadowBufferLevel = static_cast<int8_t>(i);
      ++shadowBufferLevelCount;
      continue;
    }
    if (matchRole(laterRoles, 6)) continue;
    if (r >= 10000.0f) {
      // The slot follows the place in kExtraShadowVolumes, not the order of the levels.
      for (int k = 0; k < 3; ++k) {
        if (ResolutionMatches(r, kExtraShadowVolumes[k])) {
          extraSpecialLevels[k] = static_cast<int8_t>(i);
          break;
        }
      }
    }
  }
}

const char* LODShape::GetLevelName(const Shape* level) const {
  for (int32_t i = 0; i < levelCount; ++i) {
    // The null test is needed because LevelShape may be null for a level too, and a null argument
    // would then match it.
    if (level != nullptr && LevelShape(i) == level) return ResolutionName(resolutions[i]);
  }
  return "Error";
}

bool LODShape::IsExcludedLevel(int32_t index) const {
  if (index < 0 || index >= levelCount) return false;
  const double r = resolutions[static_cast<size_t>(index)];
  for (const double excluded : {1.8e16, 1.9e16, 2e16}) {
    // A float this large cannot hold every whole number, so the match allows 0.1 percent: 1.8e13
    // around 1.8e16, far less than the 1e15 between the values.
    if (std::fabs(r - excluded) <= excluded * 0.001) return true;
  }
  return false;
}

// Both limits are exclusive: 100 accepts levels between 99 and 101, and a resolution of 0 matches
// nothing.
bool LODShape::LevelMatches(int32_t index, float resolution) const {
  if (index < 0 || index >= levelCount) return false;
  return 0.99f * resolution < resolutions[index] && resolutions[index] < 1.01f * resolution;
}

// Special resolutions get the closest level, the lower index on a tie. Visual ones get the last
// level that is not above the request: with levels 1, 2 and 4, a request for 3.9 gives the level
// of 2, not of 4. Level 0 is the answer even if its own resolution is higher.
int32_t LODShape::FindNearestLevel(float resolution, bool skipFlagged) const {
  int32_t n = -1;
  if (resolution >= resolution_codes::kLastVisual) {
    float best = 1e20f;
    for (int32_t i = 0; i < levelCount; ++i) {
      const float distance = std::fabs(resolutions[i] - resolution);
      if (distance < best) {
        best = distance;
        n = i;
      }
    }
  } else {
    int32_t i = 1;
    while (i < levelCount && resolutions[i] <= resolution && resolutions[i] < resolution_codes::kLastVisual) ++i;
    n = i - 1;
  }
  if (skipFlagged) {
    // Steps back to lower levels while the present one has either hint bit. It stops at level 0,
    // at a level without a Shape, or when the level before has no entry.
    while (n > 0 && levels[n - 1]) {
      const Shape* const level = LevelShape(n);
      if (level == nullptr || (level->AndHints() & kSkippedLevelHints) == 0) break;
      --n;
    }
  }
  return n;
}

int32_t LODShape::LevelByResolution(float resolution) const {
  const int32_t index = FindNearestLevel(resolution, false);
  // FindNearestLevel also answers 0 or -1 for a model without levels; LevelMatches checks the
  // index and turns both into -1.
  return LevelMatches(index, resolution) ? index : -1;
}

// Gives the first match and the number of matches, not a list, so a caller that walks on from the
// first needs the levels sorted by resolution. With no match the count is still written, as 0.
int32_t LODShape::FindLevelsInRange(float low, float high, uint8_t& count) const {
  int32_t first = -1;
  int32_t found = 0;
  for (int32_t i = 0; i < levelCount; ++i) {
    if (low - 0.001f < resolutions[i] && resolutions[i] < high + 0.001f) {
      if (first < 0) first = i;
      ++found;
    }
  }
  count = static_cast<uint8_t>(found);
  return first;
}

bool LODShape::IsShadowVolumeLevel(int32_t index) const {
  if (index < 0 || index >= levelCount) return false;
  // A first level of 7 and a count of 2 cover 7 and 8; a count of 0 covers nothing. The extra
  // shadow volumes lie outside this run and are matched by value below.
  if (index >= firstShadowVolumeLevel && index < firstShadowVolumeLevel + shadowVolumeLevelCount) return true;
  if (index < firstSpecialLevel) return false;
  for (const float value : resolution_codes::kExtraShadowVolumes) {
    if (ResolutionMatches(resolutions[index], value)) return true;
  }
  return false;
}

bool LODShape::IsViewLevel(int32_t index) const {
  if (index == 127 || index < firstSpecialLevel || index >= levelCount) return false;
  const float r = resolutions[index];
  return ResolutionMatches(r, resolution_codes::kViewGunner) || ResolutionMatches(r, resolution_codes::kViewPilot) ||
         ResolutionMatches(r, resolution_codes::kViewCargo);
}
