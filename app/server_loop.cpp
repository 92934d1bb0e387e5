/*
 * Runs the dedicated server from its first pass to process exit. DedicatedServerLoop calls
 * WatchedServerLoop, which repeats timed passes until AppQuit is set; each pass takes a time step,
 * handles input and network messages and simulates the world. The same thread then tears
 * everything down in a fixed order, AppCleanup before AppDone, and last stops the console and the
 * helper threads. The phases share the application flags, the links to the other subsystems and
 * the freeze check.
 */
#include "app/server_loop.h"

#include <cstdlib>
#include <utility>

#include "app/admin_log.h"
#include "app/app_flags.h"
#include "app/app_links.h"
#include "app/console.h"
#include "app/frame_statistics.h"
#include "app/game_config_tables.h"
#include "app/report_log.h"
#include "app/freeze_watchdog.h"
#include "app/startup_config.h"
#include "app/updater/auto_updater.h"
#include "app/updater/auto_updater_client.h"
#include "banks/fileserver/file_server.h"
#include "banks/fileserver/file_server_start.h"
#include "core/clock.h"
#include "core/dyn_enum.h"
#include "core/global_alive.h"
#include "core/jobs/job_manager.h"
#include "core/profiler/profiler.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

// Without a world nothing paces the passes; this keeps an idle server from
// spinning a core.
constexpr uint32_t kIdlePassMs = 10;

// Null means no watch. The pointer is only borrowed: nothing here deletes it, so it must stay
// valid while installed.
ServerFrameWatch* gFrameWatch = nullptr;

uint32_t TicksSinceStart() {
  return static_cast<uint32_t>(platform::TickCount64() - ClockStartTickCount());
}

}  // namespace

ServerFrameTimer::ServerFrameTimer()
    : ServerFrameTimer(Clock{[] { return GetPerformanceTime(1000); }, &TicksSinceStart}) {}

ServerFrameTimer::ServerFrameTimer(Clock clock) : clock_(std::move(clock)) {}

ServerFrameTimer::Step ServerFrameTimer::Next() {
  Step step;
  // Going through int64_t makes a large clock value wrap to 32 bits; converting such a double
  // straight to uint32_t would be undefined.
  const uint32_t now = static_cast<uint32_t>(static_cast<int64_t>(clock_.performanceMs()));
  // Unsigned subtraction stays right across the wrap: from 4294967290 to 5 gives 11 ms.
  const uint32_t delta = now - lastFrameMs_;
  lastFrameMs_ = now;
  step.timeStep = static_cast<float>(delta) * 0.001f;
  // A long stall is simulated as one capped step. The tick delta below is not capped.
  if (step.timeStep >= kMaxFrameTimeStep) step.timeStep = kMaxFrameTimeStep;

  step.tick = clock_.tickMs();
  step.tickDelta = step.tick - lastTick_;
  lastTick_ = step.tick;
  return step;
}

// Answers true when the pass ended early because the application is not ready, false after a full
// pass. The timer advances either way, so waiting time does not pile up into the first step.
bool AppServerLoop(ServerFrameTimer& timer) {
  ProfilerScope scope("sLoop", "AppServerLoop");
  const ServerFrameTimer::Step step = timer.Next();
  if (AppActive.load()) Links().input->Update(step.tick, step.tickDelta);
  if (!AppReady.load()) return true;
  Links().input->ClearKeyState();
  Links().network->ReceiveSystemMessages();
  AppSimulateFrame(step.timeStep, false, false);
  return false;
}

void AppSimulateFrame(float deltaT, bool enableDraw, bool enableSceneDraw) {
  // Comes before the world check, so an exit request is passed on even without a world.
  if (AppExitRequested.load()) RunQuit.store(true);
  WorldLink& world = *Links().world;
  if (!world.Exists()) return;
  world.PreSimulate();
  // Renewed before each simulation, so the limit covers one frame and not the whole run.
  TheFreezeCheck().SetTimeout(kFrameWatchdogMs);
  world.Simulate(deltaT, enableDraw, enableSceneDraw);
  Links().statistics->Simulate();
  if (gFrameWatch != nullptr && gFrameWatch->AfterFrame()) RequestServerStop();
}

void RunServerLoopUntilQuit(ServerFrameTimer& timer) {
  LoopPhase.store(1);
  ReportFile& report = TheReportFile();
  report.GatherLinesBetweenPasses(true);
  for (;;) {
    ProfilerService(TheProfiler());
    const double passStart = GetPerformanceTime(1000.0);
    AppServerLoop(timer);
    // Inside the measured span, so the time spent writing the report counts towards the pass.
    report.EndPass();
    TheFrameStatistics().RecordMilliseconds(GetPerformanceTime(1000.0) - passStart);
    GlobalAlive();
    // Tested only after a whole pass, so the last pass is simulated, logged and recorded like the
    // others.
    if (AppQuit.load()) break;
    if (!Links().world->Exists()) platform::SleepMs(kIdlePassMs);
  }
  // From here on lines go straight to the file, so the shutdown below is logged as it happens.
  report.GatherLinesBetweenPasses(false);
  Links().sound->StopRadio();
  AppCleanup();
  AppDone();
}

void DedicatedServerLoop() {
  WatchedServerLoop();
  platform::SleepMs(kExitPauseMs);
  // Does not return. Exit handlers still run, among them the one that writes out gathered report
  // lines.
  std::exit(AppExitCode.load());
}

void InstallServerFrameWatch(ServerFrameWatch* watch) {
  gFrameWatch = watch;
}

ServerFrameWatch* InstalledServerFrameWatch() {
  return gFrameWatch;
}

void WatchedServerLoop() {
  ServerFrameTimer timer;
  RunServerLoopUntilQuit(timer);
  StopServerConsole();
  StopProcessThreads();
}

void AppCleanup() {
  AdminLogFlush();
  // No passes renew the timeout any more, so a slow teardown would otherwise count as a freeze.
  TheFreezeCheck().Disable();
  const AppLinks& links = Links();
  links.network->Close();
  static bool socketsCleaned = false;
  if (!socketsCleaned) {
    links.network->CleanupSockets();
    socketsCleaned = true;
  }
  // The economy's last save walks the World's entities: it runs while they
  // are still there, and nothing saves over it afterwards.
  links.world->DestroyEconomy();
  if (links.world->Exists()) links.world->Destroy();
  DestroyWorldLandscape();
  links.drawing->ReleaseTextures();
  links.sound->DeleteSoundSystem();
  links.input->Release();
  TheStartupConfig().WriteBackWindowed();
}

// Does nothing when initialization never started. Several steps repeat those of AppCleanup; the
// world is destroyed only if it still exists.
void AppDone() {
  if (!InitStarted.load()) return;
  const AppLinks& links = Links();
  TheFreezeCheck().Disable();
  AppReady.store(false);
  links.network->ClearPendingTable();
  links.network->CloseLog();
  links.network->Close();
  TheJobManager().StopThreads();
  // Joined before the tables, the world and the entity types go, so no job is running while they
  // are released.
  TheJobManager().JoinThreads();
  links.scripts->StopDebuggerLink();
  links.world->ReleaseGameTables();
  ClearGameConfigTables();
  TheGlobalDynEnum().Clear();
  links.scripts->ReleaseCallStackKinds();
  links.world->DestroyEconomy();
  if (links.world->Exists()) links.world->Destroy();
  DestroyWorldLandscape();
  // The entity types outlive every object made of them.
  ReleaseVehicleTypes();
  links.sound->DeleteSoundSystem();
  links.scripts->ReleaseGameScripts();
  links.drawing->ReleaseTextures();
  links.drawing->DeleteEngine();
  links.engine->Destroy();
  // The dedicated server sends no collected statistics.
  links.statistics->Destroy();
  links.input->Release();
  GlobalConfig().Clear();
  MissionConfig().Clear();
  GFileServerStop();
  TheFileServer().Shutdown();
  TheStartupConfig().DeletePidFile();
}

void StopProcessThreads() {
  AutoUpdaterClient().StopPollThread();
  TheFreezeCheck().Stop();
}
