#include "world/world_setup_services.h"

#include "src/physics/physics_manager.h"
#include "world/missing_step.h"

namespace {

WorldSetupServices* installedServices = nullptr;
MissingStepNotice weatherNotice("Reset the weather for the world");
MissingStepNotice actionTypesNotice("Read the action types");
MissingStepNotice fadeNotice("Load the post-process fade materials");
MissingStepNotice intelWeatherNotice("Set the weather from the mission's intel");

}  // namespace

void WorldSetupServices::ResetWeather() { weatherNotice.Report(); }

void WorldSetupServices::InitWeatherFromIntel(const ArcadeIntel&) { intelWeatherNotice.Report(); }

void WorldSetupServices::LoadActionTypes(const ParamEntry*) { actionTypesNotice.Report(); }

void WorldSetupServices::LoadFadeMaterial(int32_t, const char*) { fadeNotice.Report(); }

bool WorldSetupServices::HasRagdollLoader() { return zrn::GetPhysicsManager() != nullptr; }

bool WorldSetupServices::LoadRagdolls(const char* fileName) {
  zrn::PhysicsManager* const manager = zrn::GetPhysicsManager();
  return manager != nullptr && manager->LoadRagdolls(fileName);
}

std::unique_ptr<InGameUI> WorldSetupServices::MakeInGameUI() { return std::make_unique<InGameUI>(); }

WorldSetupServices& TheWorldSetupServices() {
  static WorldSetupServices none;
  return installedServices != nullptr ? *installedServices : none;
}

WorldSetupServices* InstallWorldSetupServices(WorldSetupServices* services) {
  WorldSetupServices* const previous = installedServices;
  installedServices = services;
  return previous;
}
