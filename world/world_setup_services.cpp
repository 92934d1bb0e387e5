/*
 * Gives the set-up services their default behaviour and holds the process-wide pointers that
 * choose who answers. Weather calls pass through to the landscape's own weather and ragdoll calls
 * to the physics manager, while the action-type and fade steps only report a notice. The services
 * and the cursor sink share one pattern: an installed pointer is used when set, a static default
 * otherwise.
 */
#include "world/world_setup_services.h"

#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "src/physics/physics_manager.h"
#include "world/missing_step.h"

namespace {

WorldSetupServices* installedServices = nullptr;
MissingStepNotice actionTypesNotice("Read the action types");
MissingStepNotice fadeNotice("Load the post-process fade materials");

}  // namespace

void WorldSetupServices::ResetWeather(Landscape& landscape) { landscape.GetWeather().ResetRainAndWind(); }

void WorldSetupServices::InitWeatherFromWorldClass(Landscape& landscape, const ParamEntry& worldClass) {
  landscape.GetWeather().InitFromConfig(worldClass);
}

void WorldSetupServices::InitWeatherFromIntel(Landscape& landscape, const ArcadeIntel& intel) {
  Weather& weather = landscape.GetWeather();
  // The reset has to come first: run after the intel, it would wipe the wind the intel sets.
  weather.ResetRainAndWind();
  weather.InitFromIntel(intel);
}

void WorldSetupServices::LoadActionTypes(const ParamEntry*) { actionTypesNotice.Report(); }

void WorldSetupServices::LoadFadeMaterial(int32_t, const char*, PostProcessSlot&) {
  fadeNotice.Report();
}

bool WorldSetupServices::HasRagdollLoader() { return zrn::GetPhysicsManager() != nullptr; }

bool WorldSetupServices::LoadRagdolls(const char* fileName) {
  // The manager is fetched and tested again here, so a caller that skipped HasRagdollLoader gets
  // false, the same answer as a failed load.
  zrn::PhysicsManager* const manager = zrn::GetPhysicsManager();
  return manager != nullptr && manager->LoadRagdolls(fileName);
}

std::unique_ptr<AbstractUI> WorldSetupServices::MakeInGameUI() {
  return std::make_unique<AbstractUI>();
}

namespace {
UICursorSink gNoCursorSink;
UICursorSink* gCursorSink = nullptr;
}  // namespace

// The sink is not owned: it must outlive its installation. Passing the returned pointer back
// restores the previous sink, and null selects gNoCursorSink.
UICursorSink* InstallUICursorSink(UICursorSink* sink) {
  UICursorSink* const previous = gCursorSink;
  gCursorSink = sink;
  return previous;
}

void AbstractUI::ShowCursor(bool shown) {
  cursorShown_ = shown;
  (gCursorSink != nullptr ? *gCursorSink : gNoCursorSink).ShowCursor(shown);
}

WorldSetupServices& TheWorldSetupServices() {
  static WorldSetupServices none;
  return installedServices != nullptr ? *installedServices : none;
}

WorldSetupServices* InstallWorldSetupServices(WorldSetupServices* services) {
  WorldSetupServices* const previous = installedServices;
  installedServices = services;
  return previous;
}
