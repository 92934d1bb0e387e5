// The Scene's side of its ground caches: the rays that measure the
// terrain's shadow, the lattice of its landscape and what split copies are
// laid on.

#include <algorithm>

#include "engine/engine.h"
#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "models/surface_heights.h"
#include "scene/scene.h"
#include "world/game_globals.h"

namespace {

// The ray bends with the earth's curvature inside and beyond the grid.
constexpr float kCurvatureInside = 5.1020408e-5f;
constexpr float kCurvatureOutside = 6.25e-4f;

}  // namespace

float Scene::ShadowDepthAt(int32_t i, int32_t j, const Vector3& d) const {
  if (landscape_ == nullptr) return LandShadowSegment::kLit;
  const Scenery& scenery = landscape_->GetScenery();
  const float coarse = scenery._landGrid;
  const float back = 1.5f * scenery._terrainGrid;
  const float x = static_cast<float>(i) * coarse;
  const float z = static_cast<float>(j) * coarse;
  const float h = landscape_->SurfaceY(x, z);
  // Started a little behind and above the vertex, so that its own cell
  // does not shadow it.
  const Vector3 start(x - d.x * back, h + 0.5f - d.y * back, z - d.z * back);
  return landscape_->IntersectUnder(start, -d, TheGameGlobals().visibility.currentViewDistance,
                                    kCurvatureInside, kCurvatureOutside, nullptr);
}

float Scene::TerrainShadowFactor(const Vector3& point) {
  const float ground = landscape_ != nullptr ? landscape_->SurfaceY(point.x, point.z) : point.y;
  return land_shadow::Factor(*landShadowMapCache_, point, ground);
}

LandShadowGrid Scene::LandShadowView::Grid() const {
  LandShadowGrid grid;
  const Landscape* const landscape = scene_.landscape_;
  if (landscape == nullptr) return grid;
  const Scenery& scenery = landscape->GetScenery();
  grid.coarseGrid = scenery._landGrid;
  grid.fineGrid = scenery._terrainGrid;
  grid.shift = std::max(scenery._terrainRangeLog - scenery._landRangeLog, 0);
  grid.segmentSize = landscape->GetSegmentSize();
  grid.segmentOffsetZ = landscape->GetSegmentOffsetZ();
  return grid;
}

bool Scene::LandShadowView::CameraPosition(Vector3& position) const {
  position = scene_.camera_.Position();
  return true;
}

float Scene::LandShadowView::TimeOfDay() const {
  return TheGameGlobals().clock.TimeOfDay();
}

ShadowSplitGround Scene::ShadowSplitGroundNow() const {
  return {InstalledSurfaceHeights(), engine_ != nullptr ? engine_->GetSurfaceZBias() : 0.0f};
}
