// One World frame: everything that changes with time runs from here, in a
// fixed order.

#include <algorithm>
#include <cmath>

#include "app/app_flags.h"
#include "app/app_links.h"
#include "core/clock.h"
#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"
#include "landscape/landscape.h"
#include "modelanim/skeletal/animation_cache.h"
#include "models/frame_duration_predictor.h"
#include "resources/resource_manager.h"
#include "src/base_world/particles/particle_system.h"
#include "src/render/debug_shapes.h"
#include "world/world.h"
#include "world/world_ai.h"
#include "world/world_economy.h"
#include "world/world_frame_globals.h"
#include "world/world_frame_handler.h"
#include "world/world_network.h"
#include "world/world_preload_checks.h"
#include "world/world_scene.h"
#include "world/world_script_host.h"

namespace {

constexpr const char* kFrameName = "World::Simulate";

uint32_t TickMs() {
  return static_cast<uint32_t>(GetPerformanceTime(1000.0));
}

}  // namespace

void World::Simulate(float deltaT, bool& enableDraw, bool& enableSceneDraw) {
  const ProfilerScope frameScope("wSimu", kFrameName);
  WorldNetwork& network = TheWorldNetwork();
  WorldScene& scene = TheWorldScene();
  WorldAI& ai = TheWorldAI();
  WorldFrameGlobals& globals = TheWorldFrameGlobals();

  // 1.
  {
    const ProfilerScope scope("FreeOnDemand", kFrameName);
    FreeOnDemandGarbageCollectMain();
  }
  // 2. Nothing is drawn on the server, so the frame is expected to take
  // its full length.
  {
    const ProfilerScope scope("FrameDurationPrediction", kFrameName);
    FrameDurationPredictor& prediction = GetFrameDurationPredictor();
    float expected = kExpectedFrame;
    if (enableDraw || enableSceneDraw) {
      expected = std::max(kExpectedFrame - (prediction.Elapsed() - prediction.SpentTotal()),
                          kMinExpectedFrame);
    }
    prediction.Reset(expected);
    globals.frameStatistic = 0.0f;
  }
  // 3. Entities and scripts get at most 0.1 s; the clocks follow the
  // frame time itself.
  const float frameTime = deltaT;
  bool simulating = false;
  {
    const ProfilerScope scope("Input", kFrameName);
    deltaT = std::min(deltaT, kMaxInputStep);
    simulating = IsSimulationEnabled();
    simulatingThisFrame_ = simulating;
  }
  // 4.
  {
    const ProfilerScope scope("FreeOnDemand", kFrameName);
    FreeOnDemandFrame();
  }
  // 5.
  network.FastUpdate();
  const bool clientPresent = network.HasClient();
  const bool authority = network.IsServer();
  // 6.
  if (clientPresent) {
    const ProfilerScope scope("netwT", kFrameName);
    network.OnSimulate();
    EvalPostponedEvents();
  }
  // 7.
  EvalCameraPosition();
  // 8.
  if (simulating) {
    if (authority && ai.HasAIWorld()) ai.SimulateAIWorld(deltaT);
    if (ai.HasTracking()) ai.SimulateTracking(deltaT);
  }
  // 9.
  if (ai.HasPathGraph()) ai.SimulatePathGraph(deltaT);
  // 10. The watchdog stays armed: a peer that stalls the poll is a frozen
  // main thread like any other.
  if (simulating && ai.HasRemoteLink()) ai.PollRemoteLink();
  // 11. The step of the player's own entity comes with the entities.
  SimulateWithoutPlayer(deltaT, simulating);
  // 12.
  ApplyExitCode();
  // 13.
  scene.EndAnimationFrame();
  // 14.
  if (clientPresent) network.OnSimulateDone(deltaT);
  // 15.
  network.FastUpdate();
  // 16.
  AdvanceClocks(frameTime, deltaT, clientPresent, simulating);
  // 17.
  const float budget = modal_ != nullptr ? kModalScriptBudget : globals.scriptBudget;
  // 18 to 23.
  SimulateLockedSteps(deltaT, budget);
  // 24. The turret post effect belongs to a process with a display.
  if (!TheClientPreloadServices().IsDedicatedServer()) SimulateTurretPostEffect(IsUIEnabled() && !cameraFlag1_);
  // 25.
  {
    const ProfilerScope scope("wsSet", kFrameName);
    CallFrameListeners();
    SimulateLandscape(deltaT);
    SimulateTemperature(deltaT, cameraFlag1_);
  }
  // 26.
  if (simulating) {
    const ProfilerScope scope("simAm", kFrameName);
    SimulateAmbientLife(deltaT);
  }
  // 27. The camera entity's lighting and weather step serves a player's
  // own view: never where a server runs.
  // 28.
  if (landscape_ != nullptr) landscape_->MarkCloudCoverStale();
  scene.RecalculateLighting();
  // 29. The drawing entry point runs the sound pass on the server's
  // engine, which cannot use waiting time. The particle updates of the
  // newer engine's simulation start without a render context.
  zrn::ParticleSystem* const particles = zrn::CurrentParticleSystem();
  if (particles != nullptr) particles->SetRenderContext(nullptr);
  if (scene.HasEngine()) {
    const ProfilerScope scope("MarrowinSimulationStart", "StartZrnSimulation");
    scene.StartEngineSimulation(simulating, deltaT);
    StepSkyWeather();
  }
  // Resources the loader thread has read are finished here, engine or
  // not, within 15 ms a frame.
  if (zrn::IResourceManager* const resources = zrn::CurrentResourceManager())
    resources->Update(GetPerformanceTicks(), 15.0);
  // 30. The animations used since the last frame load their phases.
  PerformAnimationRTLoading();
  // 31. Without a drawing engine nothing can be drawn.
  if ((enableDraw || enableSceneDraw) && engine_ == nullptr) {
    enableDraw = false;
    enableSceneDraw = false;
  }
  // The one-frame debug shapes AI, navigation, physics and scripts made go.
  if (landscape_ != nullptr && landscape_->Shapes() != nullptr)
    landscape_->Shapes()->FlushShapes(zrn::kShapeFlushMask);
  // 32.
  PauseVideoBuffers(!simulating);
  // 33.
  scene.RecalculateLighting();
  SimulateCamera(deltaT);
  // 34.
  globals.lastDrawScene = enableSceneDraw;
  RenderAll(enableDraw, enableSceneDraw, deltaT, simulating);
  // The particle update jobs started this frame are joined before the
  // next one touches their instances.
  if (particles != nullptr && particles->UpdatesStarted()) {
    const ProfilerScope scope("ParticleSimulationEnd", "EndZrnSimulation");
    particles->FlushUpdates();
  }
  // 35.
  bankChecks_.Step(network);
  // 36.
  {
    const ProfilerScope scope("postprocessUpdate", kFrameName);
    UpdatePostProcessFades();
  }
  // 37.
  globals.lastFrameStep = deltaT;
}

void World::SimulateWithoutPlayer(float deltaT, bool simulating) {
  WorldScene& scene = TheWorldScene();
  if (scene.HasEngine()) scene.UpdateEngineInput();
  Links().input->Update(TickMs(), 1);
  {
    const ProfilerScope scope("SimulateDisplays", kFrameName);
    SimulateDisplays(deltaT);
  }
  {
    const ProfilerScope scope("ZrnUi", kFrameName);
    // While the local client loads, the game's scripts run their loading
    // screens as if it simulated.
    WorldNetwork& network = TheWorldNetwork();
    const bool loading = network.GameState() == WorldNetwork::kGameRunning &&
                         network.ClientState() == WorldNetwork::kClientLoading;
    if (WorldUserInterface* const ui = TheClientPreloadServices().UserInterface())
      ui->Simulate(deltaT);
    TheWorldScriptHost().UpdateGame(loading || simulating, deltaT);
  }
  {
    const ProfilerScope scope("SimulateOldUI", kFrameName);
    SimulateOldUI(deltaT);
  }
  if (simulating) {
    SimulateAllVehicles(deltaT);
  } else {
    EvalPostponedEvents();
  }
}

void World::ApplyExitCode() {
  const int32_t code = TheWorldScriptHost().ExitCode();
  if (code == WorldScriptHost::kPersistentExitCode) AppExitRequested.store(true);
}

void World::AdvanceClocks(float frameTime, float clampedStep, bool clientPresent, bool simulating) {
  WorldFrameGlobals& globals = TheWorldFrameGlobals();
  globals.realTime.AddRounded(frameTime);
  globals.frameDurations.Add(frameTime * 1000.0f);
  ++globals.frameCounter;
  GlobalGameTime += clientPresent ? frameTime : clampedStep;
  if (simulating && landscape_ != nullptr) {
    landscape_->Step(std::min(frameTime, kMaxInputStep), static_cast<double>(globals.realTime.Milliseconds()) * 0.001);
  }
}

void World::SimulateLockedSteps(float deltaT, float budget) {
  WorldNetwork& network = TheWorldNetwork();
  // 18. The storage queue's lock, while the process owns the game; released
  // on every way out of these steps.
  const StorageFrameHold hold(network);
  // 19.
  SimulateScripts(deltaT, budget);
  TheWorldScriptHost().ProcessThreads(deltaT * 1000.0f);
  AISimulationLODScheduler(deltaT);
  PlayerCorpseScheduler();
  // A stop asked for meanwhile ends the frame's work for the world here:
  // the loop ends after this pass and the shutdown follows.
  if (AppQuit.load()) return;
  // 20.
  {
    const ProfilerScope scope("WorldResScheduler", kFrameName);
    WorldResScheduler(deltaT);
  }
  // 21. No camera effect runs on the server.
  // 22.
  AutoSaveStep();
  // 23.
  SelectCameraType(deltaT);
  if (TheWorldNetwork().HasServer() || !simulatingThisFrame_ || !IsUIEnabled() || uiOff_) {
    cameraFlag0_ = false;
    cameraFlag1_ = false;
  }
}

void World::WorldResScheduler(float) {
  // A clock set back by more than 10 s starts the ticks again from now
  // instead of pausing the economy until it catches up.
  if (nextResourceTick_ > GlobalGameTime.AddSeconds(10.0f)) nextResourceTick_ = GlobalGameTime;
  if (GlobalGameTime < nextResourceTick_) return;
  nextResourceTick_ = GlobalGameTime.AddSeconds(kResourceTickPeriod);
  TheWorldEconomy().Tick(GlobalGameTime);
}

void World::AutoSaveStep() {
  {
    const ProfilerScope scope("autoSaveRequest", kFrameName);
    if (autoSaveRequest_) {
      if (IsAutoSaveAllowed() && noSavingAfter_) savingEnabled_ = false;
      autoSaveRequest_ = false;
      noSavingAfter_ = false;
    }
  }
  const ProfilerScope scope("loadAutoSaveRequest", kFrameName);
  loadAutoSaveRequest_ = false;
}

void World::SimulateScripts(float deltaT, float budgetSeconds) {
  if (scriptsRunning_) return;
  const ProfilerScope scope("WorldSimulateScripts", "World::SimulateScripts");
  scriptsRunning_ = true;
  {
    const ProfilerScope handlerScope("siFEH", "World::SimulateScripts");
    if (TheWorldNetwork().IsServer()) RunMissionFrameHandler(missionNamespace_.Get());
  }
  scripts_.Simulate(deltaT, budgetSeconds);
  scriptsRunning_ = false;
}
