#include "world/world_link/world_mission_host.h"

#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "world/ai_stats.h"
#include "world/world.h"
#include "world/world_mission.h"

bool WorldMissionHost::WorldLoadingDone() {
  const World* const world = GetWorld();
  return world != nullptr ? world->LoadingDone() : inner_.WorldLoadingDone();
}

void WorldMissionHost::SwitchWorld(const std::string& worldName) {
  // The inner host keeps the world's name for its own lookups.
  inner_.SwitchWorld(worldName);
  if (World* const world = GetWorld()) world->SwitchLandscape(worldName.c_str());
}

void WorldMissionHost::SetScriptParameters(float param1, float param2,
                                           const std::vector<float>& paramsArray) {
  // The mission's scripts resolve their global names in the World's
  // mission namespace; the process's default one serves without a World.
  World* const world = GetWorld();
  GameDataNamespace* const missionNamespace = world != nullptr ? world->MissionNamespace() : nullptr;
  GameDataNamespace& global = missionNamespace != nullptr ? *missionNamespace : DefaultNamespace();
  global.VarSet("param1", GameValue(param1), false);
  global.VarSet("param2", GameValue(param2), false);
  GameArrayType values;
  for (const float value : paramsArray) values.Add(GameValue(value));
  global.VarSet("paramsarray", GameValue(values), false);
}

bool WorldMissionHost::LoadDescription(const std::string& world, const std::string& name,
                                       const std::string& currentName) {
  if (World* const current = GetWorld()) current->ClearMission();
  return inner_.LoadDescription(world, name, currentName);
}

bool WorldMissionHost::StartMission() {
  if (!inner_.StartMission()) return false;
  World* const world = GetWorld();
  if (world == nullptr) return true;
  IMission& mission = CurrentMission();
  // The server's game is the networked one, whatever the mission's intel says.
  mission.SetMode(World::kModeNetware);
  // The mission statistics note when the launch happened.
  TheAIStats().StampCalendarStart();
  return world->StartMission(mission);
}

bool WorldMissionHost::MissionEnded() {
  const World* const world = GetWorld();
  return world != nullptr ? world->MissionEnded() : inner_.MissionEnded();
}

void WorldMissionHost::SetDate(const ServerStartTime& date) {
  inner_.SetDate(date);
  if (World* const world = GetWorld()) world->SetDate(date.year, date.month, date.day, date.hour, date.minute);
}

ServerStartTime WorldMissionHost::Date() const {
  if (GetWorld() == nullptr) return inner_.Date();
  ServerStartTime date;
  GetGameDateTime(date.year, date.month, date.day, date.hour, date.minute);
  return date;
}
