// The World's drawing entry points. A process that does not draw (the
// server) runs only the steps that feed its simulation: the scene camera,
// the old interface step, the network's fast updates, the end of the
// engine's simulation, the lists' deferred clean-up and the sound pass,
// which runs inside the scene step because the server's engine offers no
// waiting time of its own.

#include <cfloat>
#include <cmath>

#include "core/profiler/profiler.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_network.h"
#include "world/world_scene.h"

namespace world_render {
namespace {

bool ValidCameraPosition(const Vector3& position) {
  return position.x > -1e30f && position.y > -1e30f && position.z > -1e30f;
}

void SoundSteps(EntityList& list, float deltaT) {
  for (int index = 0; index < list.Size(); ++index) {
    if (Entity* const entity = list[index]) entity->Sound(false, deltaT);
  }
}

void SoundSteps(EntitiesDistributed& lists, float deltaT) {
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) SoundSteps(lists[precision], deltaT);
}

}  // namespace
}  // namespace world_render

void World::RenderAll(bool draw, bool drawUI, float deltaT, bool simulating) {
  const ProfilerScope scope("rendr", "World::RenderAll");
  WorldNetwork& network = TheWorldNetwork();
  WorldScene& scene = TheWorldScene();
  // 1. The scene branch needs something to be seen through.
  const bool somethingSeen =
      !cameraEffect_.IsNull() || titles_.GetTitleEffect() != nullptr || cameraScript_.Get() != nullptr;
  const bool sceneBranch = draw && landscape_ != nullptr && IsUIEnabled() && somethingSeen;
  if (sceneBranch) {
    scene.PrepareSceneFrame(deltaT);
    CollectFrameLinks(scene.CameraPosition(), TheGameGlobals().visibility.currentViewDistance);
  } else {
    SetSceneCamera(deltaT, -1.0f);
  }
  // 2.
  {
    const ProfilerScope uiScope("simUI", "World::RenderAll");
    SimulateOldUI(deltaT);
  }
  // 3. and 4. Nothing is seen from inside: no entity holds the camera.
  // 5.
  network.FastUpdate();
  // 7.
  EndZrnSimulation(simulating);
  // 6. and 8.
  DrawScene(draw, false, deltaT, simulating);
  // 9.
  if (sceneBranch) ClearFrameLinks();
  // 10.
  network.FastUpdate();
  // 11.
  if (drawUI) scene.DrawUI();
  // 12.
  network.FastUpdate();
}

void World::DrawScene(bool draw, bool skipCleanup, float deltaT, bool simulating) {
  const ProfilerScope scope("wDraw", "World::DrawScene");
  WorldScene& scene = TheWorldScene();
  if (landscape_ == nullptr) {
    if (draw)
      scene.PrepareDraw();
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
  if (draw) {
    scene.PrepareDraw();
  } else {
    scene.ClearFrameLists();
  }
  UseWaitingTimeForAIAndSound(deltaT, simulating);
}

void World::UseWaitingTimeForAIAndSound(float deltaT, bool) {
  const ProfilerScope scope("sound", "UseWaitingTimeForAIAndSound::Sound");
  WorldScene& scene = TheWorldScene();
  bool performed = false;
  if (IsSimulationEnabled() && world_render::ValidCameraPosition(scene.CameraPosition())) {
    PerformSound(deltaT);
    performed = true;
  }
  // No camera object exists where nothing is drawn, and a server's
  // application is never inactive.
  scene.AdvanceSoundScene(deltaT, !performed, false, false);
  TheWorldNetwork().VoiceStep(deltaT, !performed, false);
}

void World::PerformSound(float deltaT) {
  const ProfilerScope scope("wPSnd", "World::PerformSound");
  WorldScene& scene = TheWorldScene();
  if (!scene.HasSoundScene()) return;
  scene.SetListenerFromCamera();
  world_render::SoundSteps(_vehicles, deltaT);
  world_render::SoundSteps(_animals, deltaT);
  world_render::SoundSteps(_slowVehicles, deltaT);
  world_render::SoundSteps(_verySlowVehicles, deltaT);
  world_render::SoundSteps(_fastVehicles, deltaT);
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
