// The World's drawing entry points. A process that does not draw (the
// server) runs only the steps that feed its simulation: the scene camera,
// the old interface step, the network's fast updates, the end of the
// engine's simulation, the lists' deferred clean-up and the sound pass,
// which runs inside the scene step because the server's engine offers no
// waiting time of its own. A process that draws prepares its draw lists
// around the scene camera and draws through the scene.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "core/math/grid_rect.h"
#include "core/profiler/profiler.h"
#include "engine/engine.h"
#include "entities/entity_ai.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "world/cell_use_window.h"
#include "world/draw_cell_walk.h"
#include "world/frame_camera.h"
#include "world/frame_draw_pass.h"
#include "world/game_globals.h"
#include "world/radio_stream_step.h"
#include "world/world.h"
#include "world/world_brains.h"
#include "world/world_network.h"
#include "world/world_scene.h"

namespace world_render {
namespace {

constexpr uint32_t kOpaqueBlack = 0xff000000u;
// The eye's adaptation the interface and the overlays are drawn with.
constexpr float kFixedEyeAccommodation = 3.0f;

bool ValidCameraPosition(const Vector3& position) {
  return position.x > -1e30f && position.y > -1e30f && position.z > -1e30f;
}

void SoundSteps(EntityList& list, const Entity* camera, float deltaT) {
  for (int index = 0; index < list.Size(); ++index) {
    if (Entity* const entity = list[index]) entity->Sound(entity == camera, deltaT);
  }
}

void SoundSteps(EntitiesDistributed& lists, const Entity* camera, float deltaT) {
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision)
    SoundSteps(lists[precision], camera, deltaT);
}

// The type shown while a transition runs: the new one past its middle.
WorldCameraType ShownType(WorldCameraType cur, WorldCameraType old, float blend) { return blend > 0.5f ? cur : old; }

// The opacity of the black that hides a cut: full at its middle.
float CutCoverOpacity(float progress) { return 1.0f - std::fabs(progress - 0.5f) * 2.0f; }

uint32_t WithOpacity(uint32_t color, float opacity) {
  const long alpha = std::clamp(std::lround(255.0f * opacity), 0L, 255L);
  return (color & 0x00ffffffu) | (static_cast<uint32_t>(alpha) << 24);
}

// The cells within `range` metres of the camera's cell (a range that is
// no number: the cell alone); none for a camera or cell size that is no
// usable number. Cell numbers are held far inside the int range.
GridRect AroundCell(const Vector3& camera, float cellSize, float range) {
  if (!(cellSize > 0.0f) || !std::isfinite(camera.x) || !std::isfinite(camera.z)) return {};
  const float reach = range > 0.0f && std::isfinite(range) ? range : 0.0f;
  static constexpr float kCellLimit = 1.0e9f;
  const auto cell = [cellSize](float metres) {
    return static_cast<int>(std::clamp(std::floor(metres / cellSize), -kCellLimit, kCellLimit));
  };
  return {cell(camera.x - reach), cell(camera.z - reach), cell(camera.x + reach) + 1, cell(camera.z + reach) + 1};
}

GridRect ClampToGrid(const GridRect& rect, int size) {
  return {std::clamp(rect.xBeg, 0, size), std::clamp(rect.zBeg, 0, size), std::clamp(rect.xEnd, 0, size),
          std::clamp(rect.zEnd, 0, size)};
}

}  // namespace
}  // namespace world_render

void World::RenderAll(bool draw, bool drawUI, float deltaT, bool simulating) {
  const ProfilerScope scope("rendr", "World::RenderAll");
  WorldNetwork& network = TheWorldNetwork();
  WorldScene& scene = TheWorldScene();
  // 3. The object seen from the inside, as the drawing needs it first.
  Entity* const inside = dynamic_cast<Entity*>(GetInternalCameraObject());
  // 1. The scene branch needs something to be seen through.
  const bool somethingSeen = GetCameraOn() != nullptr || !cameraEffect_.IsNull() ||
                             titles_.GetTitleEffect() != nullptr || cameraScript_.Get() != nullptr;
  const bool sceneBranch = draw && landscape_ != nullptr && IsUIEnabled() && somethingSeen;
  // The scene's pass lists, kept from frame to frame; a frame that draws
  // nothing fills none.
  FrameDrawPassRecord* passes = nullptr;
  if (sceneBranch) {
    if (!drawPasses_) drawPasses_ = scene.MakeDrawPasses();
    passes = drawPasses_.get();
    scene.PrepareSceneFrame(deltaT);
    SimulateCamera(deltaT);
    DebugCheckCamera(inside);
    const float underwater = SetSceneCamera(deltaT, -1.0f);
    DebugCheckCamera(inside);
    scene.RecalculateLighting();
    scene.PrepareSceneLights(underwater);
    PrepareDraw(inside, false, FLT_MAX);
    CollectFrameLinks(scene.CameraPosition(), TheGameGlobals().visibility.currentViewDistance);
    if (passes != nullptr) scene.PrepareLandscapeFrame(*passes);
  } else {
    SetSceneCamera(deltaT, -1.0f);
  }
  StoreEyeAccommodation();
  // 2.
  {
    const ProfilerScope uiScope("simUI", "World::RenderAll");
    SimulateOldUI(deltaT);
  }
  // 5.
  network.FastUpdate();
  // 7.
  EndZrnSimulation(simulating);
  // A frame that draws nothing still counts in the engine's frame times.
  if (!draw && engine_ != nullptr) engine_->NoDraw();
  // 6. and 8.
  DrawScene(draw, false, deltaT, simulating, sceneBranch ? passes : nullptr);
  if (!draw && engine_ != nullptr) engine_->RecordFrameTime();
  // 9.
  if (sceneBranch) ClearFrameLinks();
  // 10.
  network.FastUpdate();
  // 11.
  if (drawUI) DrawUI(true, true);
  // 12.
  network.FastUpdate();
}

void World::StoreEyeAccommodation() {
  if (customEyeAccom_ > 0.0f) {
    eyeAccom_ = customEyeAccom_;
    return;
  }
  const Entity* const camera = GetCameraOn();
  Vector3 view(0, 0, 1);
  if (camera != nullptr) {
    const Vector3 direction = camera->GetViewDirection();
    if (direction.SquaredSize() > 0.0f && std::isfinite(direction.SquaredSize())) view = direction.Normalized();
  }
  eyeAccom_ = TheWorldScene().AutomaticEyeAccommodation(view);
}

void World::DrawScene(bool draw, bool skipCleanup, float deltaT, bool simulating, FrameDrawPassRecord* passes) {
  const ProfilerScope scope("wDraw", "World::DrawScene");
  WorldScene& scene = TheWorldScene();
  if (landscape_ == nullptr) {
    if (draw)
      scene.DrawSceneObjects(false, passes);
    else
      scene.ClearFrameLists();
    return;
  }
  if (!skipCleanup) {
    CleanUpDistributed(_vehicles);
    CleanUpDistributed(_animals);
    CleanUpList(_fastVehicles);
    CleanUpDistributed(_slowVehicles);
    CleanUpList(_sleepingItemsMovingOut);
    CleanUpList(_verySlowVehicles);
  }
  if (!draw || !IsUIEnabled()) {
    scene.ClearFrameLists();
    UseWaitingTimeForAIAndSound(deltaT, simulating);
    return;
  }
  PrepareR2TSources(GetInternalCameraObject(), deltaT);
  const WorldCameraType shown = world_render::ShownType(camTypeCur_, camTypeOld_, camTypeBlend_);
  scene.DrawSceneObjects(IsInsideCameraType(shown), passes);
  if (passes != nullptr) passes->Clear();
  UseWaitingTimeForAIAndSound(deltaT, simulating);
  scene.SetEyeAccommodation(world_render::kFixedEyeAccommodation, true);
  if (!cameraEffect_.IsNull()) cameraEffect_->DrawOverlay();
  if (camTypeProgress_ < 1.0f) {
    scene.CoverScreen(world_render::WithOpacity(world_render::kOpaqueBlack,
                                                world_render::CutCoverOpacity(camTypeProgress_)));
  }
}

void World::DrawUI(bool personOverlay, bool) {
  if (modal_ != nullptr) {
    modal_->Draw();
    return;
  }
  const ProfilerScope scope("hudDr", "World::DrawUI");
  WorldScene& scene = TheWorldScene();
  Entity* const camera = GetCameraOn();
  AIBrain* const brain = GetBrain(camera);
  auto* const person = dynamic_cast<EntityAI*>(brain != nullptr ? TheWorldBrains().BrainPerson(*brain) : nullptr);
  if (scene.HasInGameUI()) {
    const int32_t shown = static_cast<int32_t>(world_render::ShownType(camTypeCur_, camTypeOld_, camTypeBlend_));
    if (cameraEffect_.IsNull() && camera != nullptr) {
      auto* const vehicle = dynamic_cast<EntityAI*>(camera);
      scene.SetEyeAccommodation(eyeAccom_, customEyeAccom_ > 0.0f);
      scene.RecalculateLighting();
      if (vehicle != nullptr) {
        if (IsInsideCameraType(GetCamTypeInternalFirst())) vehicle->DrawCameraOverlay();
        if (personOverlay && person != nullptr) person->DrawViewOverlay();
        vehicle->DrawHUD();
      }
      scene.SetEyeAccommodation(world_render::kFixedEyeAccommodation, true);
      scene.RecalculateLighting();
      if (IsSimulationEnabled()) scene.DrawInGameUI(shown, false);
    } else if (!cameraEffect_.IsNull() && cameraEffect_->ShowsUI() && camera != nullptr) {
      if (IsSimulationEnabled()) scene.DrawInGameUI(shown, true);
    }
  }
  if (person == nullptr || !person->HasChatDisplayOpen()) scene.DrawChatList();
}

void World::PrepareDraw(Entity* inside, bool cameraCellOnly, float range) {
  const ProfilerScope scope("wPrep", "World::PrepareDraw");
  WorldScene& scene = TheWorldScene();
  scene.SynchronizeTreeWind();
  scene.PrepareSceneOverlays();
  const VisibilitySettings& visibility = TheGameGlobals().visibility;
  const float distance = DrawVisibleDistance(scene.FarDistance(), visibility.objectViewDistances[0],
                                             scene.DetailLevel(), visibility.nearDistance);
  GridRect rect;
  if (landscape_ != nullptr && scene.VisibleGridRect(distance, rect)) {
    LandscapeCellGrid grid(*landscape_);
    if (cameraCellOnly)
      rect = world_render::AroundCell(scene.CameraPosition(), landscape_->GetScenery()._landGrid, range);
    rect = world_render::ClampToGrid(rect, grid.Size());
    cellWindow_.SetWindow(grid, rect);
    cellWindow_.Step(grid);
    if (DrawWalkScene* const drawing = scene.CellDrawing()) {
      LandscapeDrawGrid cells(*landscape_);
      DrawCellWalk walk(*drawing, cells, TheOccluderList());
      const DrawWalkLimits limits{
          .visibleDistance = distance,
          .shadowRange = DrawShadowRange(scene.DetailLevel(), visibility.nearDistance),
          .objectViewDistance = visibility.objectViewDistances[0]};
      walk.Run(rect, limits, {inside, cameraRelative_, static_cast<int32_t>(GetCamTypeInternalFirst())});
    }
  }
  {
    const ProfilerScope cloudletScope("clPrp", "World::PrepareDraw");
    TrimCloudlets(cloudlets_, cloudletLimits_,
                  [&scene](Entity& cloudlet, float factor) { scene.FadeCloudlet(cloudlet, factor); });
    for (const Ref<Entity>& cloudlet : cloudlets_) scene.AddObjectToDraw(*cloudlet);
  }
}

void World::UseWaitingTimeForAIAndSound(float deltaT, bool) {
  const ProfilerScope scope("sound", "UseWaitingTimeForAIAndSound::Sound");
  // The dedicated server's engine simulates no sound: the pass never runs
  // there and no wave or fade advances.
  bool performed = false;
  if (TheWorldSounds().IsSoundSimulated() && IsSimulationEnabled() &&
      world_render::ValidCameraPosition(TheWorldScene().CameraPosition())) {
    PerformSound(deltaT);
    performed = true;
  }
  RunRadioStreamStep(performed);
  TheWorldNetwork().VoiceStep(deltaT, !performed, false);
}

void World::PerformSound(float deltaT) {
  const ProfilerScope scope("wPSnd", "World::PerformSound");
  const Entity* const camera = GetCameraOn();
  world_render::SoundSteps(_vehicles, camera, deltaT);
  world_render::SoundSteps(_animals, camera, deltaT);
  world_render::SoundSteps(_slowVehicles, camera, deltaT);
  world_render::SoundSteps(_verySlowVehicles, camera, deltaT);
  world_render::SoundSteps(_fastVehicles, camera, deltaT);
  TheWorldSounds().PerformSoundPass(*this, deltaT);
}
void World::CollectFrameLinks(const Vector3& cameraPosition, float distance) {
  frameLinks_.entities.clear();
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
    for (const Ref<Entity>& entity : _vehicles[precision]) {
      if (entity->IsInRange(cameraPosition, distance)) frameLinks_.entities.emplace_back(entity.Get());
    }
  }
  const Vector3 wind = landscape_ != nullptr ? landscape_->GetWeather().Controls().wind : Vector3{};
  const float squared = wind.SquaredSize();
  frameLinks_.windSpeed = squared > FLT_MIN ? std::sqrt(squared) : 0.0f;
}

void World::ClearFrameLinks() { std::vector<ObjectLink>().swap(frameLinks_.entities); }

void World::EndZrnSimulation(bool finishParticles) {
  WorldScene& scene = TheWorldScene();
  if (!scene.HasEngine()) return;
  const ProfilerScope scope("ParticleSimulationEnd", "EndZrnSimulation");
  scene.EndEngineSimulation(finishParticles);
}
