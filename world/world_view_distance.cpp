// The distance the world is shown and simulated to, the terrain grid, and
// the distances the game globals derive from the view distance.

#include <algorithm>

#include "landscape/landscape.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace {

// GetViewDistance clamps to these two limits last, so they bind even a hard-set distance.
constexpr float kNearestViewDistance = 200.0f;
constexpr float kFarthestViewDistance = 40'000.0f;
// The band over which the near-object and object distances move from
// their near to their far values.
constexpr float kBandStart = 700.0f;
constexpr float kBandEnd = 28'000.0f;
constexpr float kFarObjectDistance = 13'000.0f;
constexpr float kNearObjectAtStart = 500.0f;
constexpr float kNearObjectAtEnd = 1'350.0f;
constexpr float kBelowBandRatio = 1.4f;
constexpr float kNearDistanceFactor = 0.95f;

// Maps the band to 0 at 700 and 1 at 28000; 14350 gives 13650 / 27300 = 0.5. Callers handle
// distances outside the band themselves, as nothing is clamped here.
float BandPosition(float distance) {
  return (distance - kBandStart) / (kBandEnd - kBandStart);
}

// The pieces meet at the band's start: 700 / 1.4 is 500, the value the blend begins with. Halfway,
// at 14350, the result is 925, and beyond 28000 it stays at 1350.
float NearObjectDistance(float viewDistance) {
  float distance = 0.0f;
  if (viewDistance <= kBandStart) {
    distance = viewDistance / kBelowBandRatio;
  } else if (viewDistance > kBandEnd) {
    distance = kNearObjectAtEnd;
  } else {
    const float t = BandPosition(viewDistance);
    distance = kNearObjectAtStart * (1.0f - t) + kNearObjectAtEnd * t;
  }
  return std::min(viewDistance, distance);
}

// Up to 700 objects are shown as far as the view itself; from there the blend climbs more slowly
// than the view distance. For example, 14350 gives 350 + 6500 = 6850.
float DerivedObjectDistance(float userViewDistance) {
  float distance = 0.0f;
  if (userViewDistance <= kBandStart) {
    distance = userViewDistance;
  } else if (userViewDistance > kBandEnd) {
    distance = kFarObjectDistance;
  } else {
    const float t = BandPosition(userViewDistance);
    distance = kBandStart * (1.0f - t) + kFarObjectDistance * t;
  }
  return std::min(distance, userViewDistance);
}

}  // namespace

// Later steps override earlier ones: the mode's settings, the minimum, the hard values, then the
// clamp. With a default visibility of 1600, the quarter option gives 400; a hard distance of 100
// would replace that and be raised to 200. The networked mode ignores the quarter option.
void World::GetViewDistance(float& viewDistance, float& terrainGrid, int32_t mode, bool quarter) const {
  const SceneViewSettings settings = TheWorldScene().ViewSettings();
  // 1. The networked game shows what the server's configuration gives.
  if (mode != kModeNetware) {
    terrainGrid = settings.userTerrainGrid;
    viewDistance = quarter ? settings.defaultVisibility * 0.25f : settings.userViewDistance;
  } else {
    terrainGrid = settings.defaultTerrainGrid;
    viewDistance = settings.defaultVisibility;
  }
  // 2.
  viewDistance = std::max(viewDistance, viewDistMin_);
  // A hard distance replaces the minimum too, so it may lie below viewDistMin_. Zero or less means
  // no hard value.
  if (viewDistHard_ > 0.0f) viewDistance = viewDistHard_;
  if (terrainGridHard_ > 0.0f) terrainGrid = terrainGridHard_;
  // 3.
  viewDistance = std::clamp(viewDistance, kNearestViewDistance, kFarthestViewDistance);
}

bool World::IsTerrainGridFine() const {
  constexpr float kFineGridLimit = 49.0f;
  float grid = terrainGridHard_;
  if (!(grid > 0.0f)) {
    const SceneViewSettings settings = TheWorldScene().ViewSettings();
    grid = mode_ != kModeNetware ? settings.userTerrainGrid : settings.defaultTerrainGrid;
  }
  // The comparison is strict: a grid of exactly 49 is not fine.
  return grid < kFineGridLimit;
}

void World::ApplyViewDistance(int32_t mode) {
  float viewDistance = 0.0f;
  float terrainGrid = 0.0f;
  GetViewDistance(viewDistance, terrainGrid, mode, false);
  VisibilitySettings& visibility = TheGameGlobals().visibility;
  visibility.wantedViewDistance = viewDistance;
  // Setting the current distance along with the wanted one makes the change immediate. It must
  // precede UpdateVisibilityDistances, which derives the near-object distance from it.
  visibility.currentViewDistance = viewDistance;
  UpdateVisibilityDistances();
  if (landscape_ != nullptr) {
    landscape_->MarkCloudCoverStale();
    // A step of zero seconds runs the weather pass without advancing its time.
    landscape_->SimulateWeather(0.0f);
  }
}

void World::UpdateVisibilityDistances() {
  WorldScene& scene = TheWorldScene();
  // 1.
  scene.UpdateVisibility();
  VisibilitySettings& visibility = TheGameGlobals().visibility;
  const SceneViewSettings settings = scene.ViewSettings();
  // 2.
  visibility.nearObjectDistance = NearObjectDistance(visibility.currentViewDistance);
  // 3.
  float objects = settings.preferredObjectViewDistance;
  // A negative preference means none was chosen. The derived value follows the user's view
  // distance, not the current one, and is handed back to the scene as the preference.
  if (objects < 0.0f) {
    objects = DerivedObjectDistance(settings.userViewDistance);
    scene.SetPreferredObjectViewDistance(objects);
  }
  visibility.objectViewDistances.fill(objects);
  // 4.
  visibility.nearDistance =
      std::min(settings.shadowDistance, kNearDistanceFactor * settings.fogDistance);
  // The floor applies to the divisor only; nearDistance itself keeps its smaller value.
  visibility.inverseNearDistance = 1.0f / std::max(visibility.nearDistance, kSmallestNearDistance);
}

void World::SetTerrainGrid(float grid, bool preload) {
  // Zero or less lifts the override, and the grid then comes from the settings again.
  terrainGridHard_ = grid;
  ApplyViewDistance(mode_);
  if (landscape_ == nullptr) return;
  landscape_->UpdateTerrainLod();
  if (preload) landscape_->PreloadObjectsAround(TheWorldScene().CameraPosition());
}

void World::SetViewDistance(float distance) {
  float before = 0.0f;
  float grid = 0.0f;
  GetViewDistance(before, grid, mode_, false);
  viewDistHard_ = distance;
  ApplyViewDistance(mode_);
  float after = 0.0f;
  GetViewDistance(after, grid, mode_, false);
  // Both distances are effective ones, after clamping, so raising a hard 40000 to 50000 compares
  // 40000 with 40000 and preloads nothing.
  if (after > before && landscape_ != nullptr) landscape_->PreloadObjectsAround(TheWorldScene().CameraPosition());
}
