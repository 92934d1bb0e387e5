// The Scene's frame light selection over its camera, main light and fog.

#include <algorithm>

#include "core/profiler/profiler.h"
#include "engine/engine.h"
#include "entities/lights/light_ordering.h"
#include "landscape/landscape.h"
#include "objects/object.h"
#include "scene/scene.h"
#include "world/game_globals.h"

// Reads the camera, main light and screen width as they stand, so these have to be current for the
// frame. The candidates are modified in place, since the selection writes their daylight boost.
void Scene::SelectActiveLights(std::span<LightCandidate> candidates) {
  const Color& diffuse = mainLight_.DiffuseColor();
  LightSelectionView view;
  view.camera = camera_.Position();
  // Rec. 601 luma weights, which sum to 1: a diffuse colour of (1, 0.5, 0) gives 0.299 + 0.2935 =
  // 0.5925.
  view.mainLuminance = 0.299f * diffuse.r + 0.587f * diffuse.g + 0.114f * diffuse.b;
  view.viewDistance = TheGameGlobals().visibility.currentViewDistance;
  // A width of 1920 and a left tangent of 0.8 give 960 / 0.8 = 1200. Without a positive tangent
  // the result is 0, every projected size becomes 0, and the default threshold then lets no light
  // through.
  view.pixelsPerTangent = camera_.Left() > 0.0f ? 0.5f * screenWidth_ / camera_.Left() : 0.0f;
  // Set ahead of the grid, whose cell lists are cut to this number as they are built.
  lightSelection_.maxPerObject = engine_ != nullptr ? engine_->GetMaxLights() : 31;
  lightSelection_.SelectActive(candidates, view);
}

void Scene::SelectLightsIntoGrid(bool near) {
  const ProfilerScope scope("selLi", "Scene::SelectLightsIntoGrid");
  const Landscape* const landscape = landscape_;
  // The height callback runs only during this call, so capturing the plain landscape pointer is
  // enough.
  lightSelection_.SelectIntoGrid(fogMaxRange_, TheGameGlobals().visibility.objectViewDistances[0],
                                 near, [landscape](float x, float z) {
                                   return landscape != nullptr ? landscape->SurfaceYOrSeaLevel(x, z)
                                                               : 0.0f;
                                 });
}

void Scene::SelectActiveLights() {
  lightCandidates_.clear();
  lightsSecondary_.ForEachAlive([this](Light& light) {
    LightCandidate candidate;
    if (MakeLightCandidate(light, candidate)) lightCandidates_.push_back(candidate);
  });
  SelectActiveLights(lightCandidates_);
}

// Draws on lights_, whereas the active selection draws on lightsSecondary_. The result holds plain
// pointers, valid only while those lights live.
void Scene::SelectFlareLights() {
  flareLights_.clear();
  const Vector3 camera = camera_.Position();
  const float range = TheGameGlobals().visibility.currentViewDistance;
  lights_.ForEachAlive([&](Light& light) {
    LightSelectionFacts facts;
    if (!light.SelectionFacts(facts) || !facts.on) return;
    if ((facts.position - camera).SquaredSize() > range * range) return;
    // Runs for every lit light in range, before the sort and the cut, so the limit of 32 bounds
    // flareLights_ but not the shapes the lights add through lightShapeDrawing_.
    light.PrepareDraw(lightShapeDrawing_, false);
    flareLights_.push_back(&light);
  });
  std::stable_sort(
      flareLights_.begin(), flareLights_.end(),
      [&camera](const Light* a, const Light* b) { return CompareLights(*a, *b, camera) > 0; });
  if (flareLights_.size() > LightSelection::kMaxActive)
    flareLights_.resize(LightSelection::kMaxActive);
}

// Callers must use the returned reference and not out, which is filled only for dynamically lit
// objects. The other results are lists owned by the selection, and they change when it is rebuilt.
const LightIndexList& Scene::LightsForObject(const Vector3& point, const Object& object,
                                             int32_t level, LightIndexList& out) const {
  constexpr int32_t kNoLights = 0x40;
  const int32_t mode = object.LightMode(level);
  // Has to precede the bit test: a negative mode such as -1 also has 0x40 set and would otherwise
  // get no lights. This list is neither ordered for the object nor cut to maxPerObject.
  if (mode < 0) return lightSelection_.AllActive();
  // Tested ahead of the no-lights bit, so a dynamically lit object is given lights even when its
  // mode carries that bit.
  if (object.IsLitDynamically()) {
    out.clear();
    lightSelection_.LightsAtPoint(point, LightSelection::kCellRadius, out);
    return out;
  }
  if ((mode & kNoLights) != 0) return lightSelection_.NoLights();
  return lightSelection_.GridLightsAt(point.x, point.z);
}
