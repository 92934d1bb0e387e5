/*
 * Connects the world to the landscape, the engine's event broadcast and the global visibility
 * settings. Callers reach the current scene through a file-level pointer, with a plain default
 * scene standing in until one is installed. A separate factory pointer builds new scenes, and
 * building one does not install it.
 */
#include "world/world_scene.h"

#include <algorithm>

#include "entities/entity.h"
#include "game/events/game_events.h"
#include "landscape/landscape.h"
#include "src/system/engine.h"
#include "world/game_globals.h"
#include "world/world_inventory_actions.h"

namespace {

WorldScene* installedScene = nullptr;
WorldSceneFactory sceneFactory = nullptr;

// The fog never comes nearer than the visibility update allows beyond it.
constexpr float kFogMargin = 20.0f;

}  // namespace

void WorldScene::RecalculateLighting() {
  // The landscape computes its cover once after each mark of the frame
  // and answers what it has until the next.
  Landscape* const landscape = CurrentLandscape();
  // With no landscape the last cloudCover_ stays as it was.
  if (landscape == nullptr) return;
  // Without a main light nothing shines from above, so no cloud hides it.
  Vector3 fromLight;
  float intensity = 0.0f;
  const Vector3 towardsLight = MainLight(fromLight, intensity) ? -fromLight : Vector3();
  cloudCover_ = landscape->CloudCover(CameraPosition(), towardsLight);
}

void WorldScene::PostWorldCleanUp() {
  // Without an engine the event is dropped, not queued.
  if (zrn::Engine* const engine = zrn::GetEngine()) engine->BroadcastEvent(game::WorldCleaupEvent());
}

void WorldScene::PostChatChannelEvent(int32_t channel) {
  if (zrn::Engine* const engine = zrn::GetEngine()) {
    engine->BroadcastEvent(game::ChatChannelEvent(channel));
  }
}

void WorldScene::PostInventoryActionsEvent(const InventoryActionsRequest& request, zrn::Instance* actions) {
  if (zrn::Engine* const engine = zrn::GetEngine()) {
    engine->BroadcastEvent(game::InventoryActionsEvent(request.character, request.entity, request.second, actions));
  }
}

SceneViewSettings WorldScene::ViewSettings() {
  return settings_;
}

void WorldScene::UpdateVisibility() {
  VisibilitySettings& visibility = TheGameGlobals().visibility;
  // With fog at 900, a wanted distance of 1200 gives 920, while a wanted 500 stays 500.
  visibility.currentViewDistance =
      std::min(visibility.wantedViewDistance, ViewSettings().fogDistance + kFogMargin);
}

void WorldScene::SetPreferredObjectViewDistance(float distance) {
  // Capped by userViewDistance as it stands at this call: with 800 there, 1000 is stored as 800.
  settings_.preferredObjectViewDistance = std::min(distance, settings_.userViewDistance);
}

WorldScene& TheWorldScene() {
  // Built on the first call and kept, so settings made on it do not carry over to a scene
  // installed later.
  static WorldScene none;
  return installedScene != nullptr ? *installedScene : none;
}

// The pointer is not owned: the scene must outlive its installation. Null brings back the default
// one.
WorldScene* InstallWorldScene(WorldScene* scene) {
  WorldScene* const previous = installedScene;
  installedScene = scene;
  return previous;
}

WorldSceneFactory InstallWorldSceneFactory(WorldSceneFactory factory) {
  const WorldSceneFactory previous = sceneFactory;
  sceneFactory = factory;
  return previous;
}

std::unique_ptr<WorldScene> MakeWorldScene() {
  // Null when no factory is installed; otherwise the caller owns the result.
  return sceneFactory != nullptr ? sceneFactory() : nullptr;
}
