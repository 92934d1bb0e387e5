// The Scene's frame light selection over its camera, main light and fog.

#include "core/profiler/profiler.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "scene/scene.h"
#include "world/game_globals.h"

void Scene::SelectActiveLights(std::span<LightCandidate> candidates) {
  const Color& diffuse = mainLight_.DiffuseColor();
  LightSelectionView view;
  view.camera = camera_.Position();
  view.mainLuminance = 0.299f * diffuse.r + 0.587f * diffuse.g + 0.114f * diffuse.b;
  view.viewDistance = TheGameGlobals().visibility.currentViewDistance;
  view.pixelsPerTangent = camera_.Left() > 0.0f ? 0.5f * screenWidth_ / camera_.Left() : 0.0f;
  lightSelection_.maxPerObject = engine_ != nullptr ? engine_->GetMaxLights() : 31;
  lightSelection_.SelectActive(candidates, view);
}

void Scene::SelectLightsIntoGrid(bool near) {
  const ProfilerScope scope("selLi", "Scene::SelectLightsIntoGrid");
  const Landscape* const landscape = landscape_;
  lightSelection_.SelectIntoGrid(fogMaxRange_, TheGameGlobals().visibility.objectViewDistances[0],
                                 near, [landscape](float x, float z) {
                                   return landscape != nullptr ? landscape->SurfaceYOrSeaLevel(x, z)
                                                               : 0.0f;
                                 });
}
