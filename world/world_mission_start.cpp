// Starting a mission on the loaded world and the World's mission resets:
// the intel applied, the client's game preparation, the entities script,
// the mission's end, the game settings and the reaction to a time skip.

#include <algorithm>
#include <cmath>

#include "app/frame_functions.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "entities/entity.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"
#include "landscape/landscape.h"
#include "src/system/engine_log.h"
#include "src/system/log_print.h"
#include "world/clock.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_mission.h"
#include "world/world_mission_entities.h"
#include "world/world_mission_scripts.h"
#include "world/world_progress.h"
#include "world/world_scene.h"
#include "world/world_script_host.h"
#include "world/world_setup_services.h"

namespace {

// A message of this level or above makes a mission start fail.
constexpr int kErrorMessageLevel = 3;
constexpr int32_t kVehicleInitReserve = 128;
// 24 * 365. The clocks take the time of day as a fraction of a 365-day year, so 08:00 is 8 / 8760.
constexpr float kHoursPerYear = 8760.0f;
constexpr float kDaysPerYear = 365.0f;
// Time skips beyond these (seconds, either way) cut the eye's adaptation
// and drop the shadow cache.
constexpr float kEyeAdaptationSkip = 1800.0f;
constexpr float kShadowCacheSkip = 120.0f;
constexpr int32_t kDefaultAIFeatures = 3;

// StartMission calls this between its steps, as it does not return to the caller until the whole
// start is done.
void RefreshProgress() { TheWorldProgress().Refresh(); }

}  // namespace

// mode_ must be set before the call, because the view distance, the entities created and the
// choice to run the mission's init scripts depend on it; WorldMissionHost::StartMission does so
// through SetMode. A false result means that a message of level 3 or above was recorded. Nothing
// is rolled back then: all steps have run.
bool World::StartMission(IMission& mission) {
  WorldMissionScripts& missionScripts = TheWorldMissionScripts();
  WorldSetupServices& services = TheWorldSetupServices();
  // 1.
  LoadEntitiesScript((missionScripts.MissionDirectory() + "mission.c").c_str());
  // 2.
  cameraFlag0_ = false;
  cameraFlag1_ = false;
  cameraValue_ = 0.0f;
  // 3.
  endMode_ = 0;
  endMissionCheated_ = false;
  // 4.
  autoSaveRequest_ = false;
  loadAutoSaveRequest_ = false;
  noSavingAfter_ = false;
  savingEnabled_ = true;
  artilleryEnabled_ = true;
  enableItemsDropping_ = true;
  // 5.
  moveMinBorders_ = Vector3();
  moveMaxBorders_ = Vector3();
  movePositionHUD_ = Vector3();
  targetHUD_ = ObjectLink();
  // 6.
  simulatingThisFrame_ = false;
  ClearTurretPostEffects();
  // 7. The server's engine takes no notice.
  // 8.
  ResetCustomChannels();
  // 9.
  enableRadio_ = true;
  enableSentences_ = true;
  viewDistHard_ = 0.0f;
  // 10.
  SetTerrainGrid(0.0f, false);
  // 11.
  const ArcadeIntel intel = mission.GetIntel();
  viewDistMin_ = intel.viewDistance;
  // 12.
  ApplyViewDistance(mode_);
  RefreshProgress();
  ClearMissionMarkers();
  RefreshProgress();
  // 13.
  if (const std::optional<bool> dropping = missionScripts.DescriptionItemsDropping()) {
    enableItemsDropping_ = *dropping;
  }
  initScriptsStarted_ = false;
  // 14.
  missionScripts.RunInitFunctionsScript();
  RefreshProgress();
  // 15.
  AutoArray<VehicleInit> inits;
  inits.Reserve(kVehicleInitReserve, kVehicleInitReserve);
  // The init statements are collected here and run in step 17, so a statement can refer to
  // entities created after its own.
  mission.CreateVehicles(inits, mode_);
  RefreshProgress();
  // 16.
  EvalPostponedEvents();
  CleanUpAllLists();
  particleSources_.clear();
  // 17.
  for (const VehicleInit& init : inits) {
    // The links are resolved again in each loop, because the clean-up or an earlier init statement
    // may have removed an entity. Its link then reads null, dynamic_cast passes the null on and
    // the record is skipped.
    Entity* const entity = dynamic_cast<Entity*>(init.entity.Get());
    if (entity != nullptr && !init.statement.IsEmpty()) RunInitStatement(*entity, init.statement);
  }
  // 18.
  if (mode_ == kModeArcade) missionScripts.RunMissionInitScripts();
  // 19.
  WorldMissionEntities& entities = TheWorldMissionEntities();
  // A loop of its own, so that the first mission-start hook runs after the last init statement.
  for (const VehicleInit& init : inits) {
    if (Entity* const entity = dynamic_cast<Entity*>(init.entity.Get())) entities.OnMissionStart(*entity);
  }
  // 20.
  CleanUpAllLists();
  CallFrameListeners();
  // Applied a second time, now that the scripts and init statements have run.
  ApplyViewDistance(mode_);
  if (landscape_ != nullptr) landscape_->UpdateTerrainLod();
  // 21.
  RefreshProgress();
  services.ClearHumanMovesTypes();
  GVehicleTypeBank().ReleaseCache();
  // Unused resources are dropped after the entities exist; earlier, what the new mission needs
  // could still count as unused.
  services.ReleaseUnusedTexturesAndShapes();
  services.ClearEnvironmentSoundOverride();
  services.NotifyLoadFinished();
  RefreshProgress();
  // 22.
  return GetMaxWarningLevel() < kErrorMessageLevel;
}

// Covers the World's entity lists in one call. Three of them go through CleanUpDistributed and the
// others through CleanUpList, so the helper has to match the kind of list.
void World::CleanUpAllLists() {
  CleanUpList(_fastVehicles);
  CleanUpDistributed(_vehicles);
  CleanUpDistributed(_animals);
  CleanUpDistributed(_slowVehicles);
  CleanUpList(_verySlowVehicles);
  CleanUpList(_sleepingItemsMovingOut);
}

void World::RunInitStatement(Entity& entity, const RString& statement) {
  GameState& state = GlobalGameState();
  GameVarSpace variables(state.GetLocalVariables());
  // run keeps a pointer to variables, so it is declared after it and destroyed before it.
  const ReportedRun run(state, std::string("the init statement of ") + entity.GetDebugName(),
                        &variables);
  // Declared local first, so that the assignment lands in this run's own variables.
  variables.VarLocal("this");
  variables.VarSet("this", TheWorldMissionEntities().ObjectValue(&entity), true);
  state.Execute(statement.CStr(), nullptr, missionNamespace_.Get());
}

void World::InitFromIntel(const ArcadeIntel& intel) {
  // 1.
  lastVisibleRedistribution_ = Time();
  lastInvisibleRedistribution_ = Time();
  cameraFlag0_ = false;
  cameraFlag1_ = false;
  cameraValue_ = 0.0f;
  eyeAccom_ = 1.0f;
  customEyeAccom_ = -1.0f;
  CutEyeAccom();
  // 2. A month past December adds no more than the whole year.
  int32_t dayIndex = intel.day - 1;
  const int32_t monthsBefore = std::clamp(intel.month - 1, 0, 12);
  // The intel counts days and months from 1, while dayIndex and DaysInMonth count from 0. For 1
  // March 1985 the sum is 0 + 31 + 28 = 59, and the date below becomes 59 / 365, about 0.1616.
  for (int month = 0; month < monthsBefore; ++month) dayIndex += Clock::DaysInMonth(intel.year, month);
  // For 06:30 this is 6 / 8760 + 30 / 525600, the same as 6.5 / 8760.
  const float timeOfDay = static_cast<float>(intel.hour) / kHoursPerYear +
                          static_cast<float>(intel.minute) / (kHoursPerYear * 60.0f);
  const float date = static_cast<float>(dayIndex) / kDaysPerYear;
  GameGlobals& globals = TheGameGlobals();
  // Both clocks get the mission's moment before the weather, sun and lighting steps, which would
  // otherwise work with the old date.
  globals.clock.SetTime(timeOfDay, date, intel.year);
  globals.dateClock.SetTime(timeOfDay, date, intel.year);
  // 3.
  WorldSetupServices& services = TheWorldSetupServices();
  WorldScene& scene = TheWorldScene();
  if (landscape_ != nullptr) {
    services.InitWeatherFromIntel(*landscape_, intel);
    scene.ResetShadowCache(0);
  }
  // 4.
  scene.UpdateSunMoon();
  scene.RecalculateLighting();
  scene.UpdateSunMoon();
  // The mission's weather for the sky.
  HandWeatherStateToSky();
  // 5.
  if (const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds")) {
    const ParamEntryPtr worldClass = worlds->FindEntry(globals.worldName.CStr());
    // If CfgWorlds, the world's class or its Ambient entry is missing, ambLife_ is not loaded and
    // keeps what it had.
    const ParamEntryPtr ambient = worldClass && worldClass->IsClass() ? worldClass->FindEntry("Ambient")
                                                                       : ParamEntryPtr();
    if (ambient) ambLife_.Load(*ambient);
  }
  // 6.
  ClearMissionEventHandlers();
}

// Leaves eyeAccom_ itself alone. A caller that wants another value sets it first: InitFromIntel
// uses 1, OnTimeSkipped 0.
void World::CutEyeAccom() {
  eyeAccomCut_ = true;
  TheWorldSetupServices().CutEyeAccommodation();
}

// Repeats some of StartMission's resets but creates no entities and runs no init statements.
void World::PrepareClientGame() {
  endMode_ = 0;
  endMissionCheated_ = false;
  enableRadio_ = true;
  enableSentences_ = true;
  ClearTransmitterLists();
  ClearMissionMarkers();
  cameraFlag0_ = false;
  cameraFlag1_ = false;
  cameraValue_ = 0.0f;
  TheWorldSetupServices().ClearEnvironmentSoundOverride();
  if (landscape_ != nullptr) landscape_->UpdateTerrainLod();
  LoadEntitiesScript((TheWorldMissionScripts().MissionDirectory() + "mission.c").c_str());
}

void World::QueueStartupMission(RString, RString) {
  // Only a game client with a player name starts a mission this way; the
  // dedicated server never is one, so the names are let go.
}

void World::ClearTransmitterLists() {
  TheWorldSetupServices().ClearTransmitterLists();
  // The change flags go together with the lists, so no change stays pending for lists that are now
  // empty.
  transmitterSubscriptionChanged_ = false;
  publicAddressChanged_ = false;
}

void World::LoadEntitiesScript(const char* path) {
  WorldScriptHost& host = TheWorldScriptHost();
  // The child context is created once and reused by later calls; after a failure the next call
  // tries again.
  if (!hasEntitiesScript_) hasEntitiesScript_ = host.CreateChildContext();
  if (!hasEntitiesScript_) {
    zrn::EngineLog(zrn::kLogError, zrn::kLogChannelScript, "Failed to load entities script!");
    // ShowWarning does nothing unless this is a game client, so on a server the log line is the
    // one trace. The mission start goes on without the script.
    ShowWarning("Failed to load entities script!");
    return;
  }
  // An empty or null path stops after the context is made, with no script mission created.
  if (path != nullptr && path[0] != '\0') host.CreateMission(path);
}

void World::ClearMission() {
  // 1.
  TheWorldScriptHost().DestroyMission();
  // 2.
  PrepareShutdown();
  // 3.
  scripts_.Clear();
  cameraScript_ = nullptr;
  // Drops disables that were not matched by an enable, so the next mission does not start with its
  // input blocked.
  inputDisableCount_ = 0;
  nextFSMId_ = 1;
  // 4. Without brains a player's unit is its person, which the player
  // links below already name.
  // 5. A mission cleared without a World reset after it (an abort, a
  // description loaded anew) must not keep the camera on its entity.
  SwitchCameraTo(nullptr, camType_, false);
  // Cleared so that nothing reaches the ended mission's player through these links.
  playerOn_ = nullptr;
  realPlayer_ = nullptr;
  playerPerson_ = nullptr;
}

void World::ResetGameSettings(bool resetAmbientLife) {
  TheGameGlobals().aiFeatures = kDefaultAIFeatures;
  CutEyeAccom();
  WorldSetupServices& services = TheWorldSetupServices();
  services.ClearCameraShakes();
  if (resetAmbientLife) InitAmbientLife();
}

void World::OnTimeSkipped(float seconds) {
  // The sign is dropped, so a skip back counts like a skip forward. 600 seconds resets the shadow
  // cache alone, 3600 also cuts the eye's adaptation, and exactly 120 does neither.
  const float skipped = std::fabs(seconds);
  if (skipped > kEyeAdaptationSkip) {
    eyeAccom_ = 0.0f;
    CutEyeAccom();
  }
  if (skipped > kShadowCacheSkip) TheWorldScene().ResetShadowCache(0);
}
