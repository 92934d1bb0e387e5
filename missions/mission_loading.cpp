/*
 * Loads one part of the selected mission and makes it the current mission. LoadMissionPart picks
 * the mission kind by the files present, installs it, exposes the parameters file as script
 * variables, and only then loads. The variables live in a context that is open for the length of
 * that call. ResetMission and UnloadMission put an empty mission in place instead.
 */
#include "missions/mission_loading.h"

#include <strings.h>

#include <memory>

#include "app/difficulty.h"
#include "banks/bank_registry.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "missions/mission_location.h"
#include "missions/arcade_template.h"
#include "missions/scripted_mission.h"
#include "world/world_mission.h"

namespace {

// Used without a log line when "viewDistance" is absent; the other fixed parameters log and become
// 0.
constexpr float kDefaultViewDistance = 900.0f;

void Declare(GameVarSpace& locals, const std::string& name, float value) {
  locals.VarLocal(name.c_str());
  locals.VarSet(name.c_str(), GameValue(value), false);
}

// A missing entry does not stop the load: it is logged and read as 0.
float RequiredNumber(const ParamFile& parameters, const char* key) {
  const ParamEntryPtr entry = parameters.FindEntry(key);
  if (!entry) {
    LstF("No entry '%s'.", parameters.GetContext(key).CStr());
    return 0.0f;
  }
  return entry->GetFloat();
}

// Pops the context it pushed whichever way the load ends.
class LoadingContext {
 public:
  LoadingContext() : handle_(GlobalGameState().BeginContext(&locals_)) {}
  ~LoadingContext() { GlobalGameState().EndContext(handle_); }
  LoadingContext(const LoadingContext&) = delete;
  LoadingContext& operator=(const LoadingContext&) = delete;
  GameVarSpace& Locals() { return locals_; }

 private:
  // Declared before the handle, so it is constructed before BeginContext takes its address. It
  // also outlives the EndContext call, as members are destroyed after the destructor's body.
  GameVarSpace locals_;
  const uint32_t handle_;
};

}  // namespace

// Each parameter becomes a local with an underscore before its name, so "fog" is read as _fog.
// Params are declared last, so a member there with the name of a fixed parameter sets that
// variable again.
void DeclareMissionParameters(const ParamFile& parameters, GameVarSpace& locals) {
  for (const char* key : {"weather", "weatherForecast", "fog", "fogForecast"}) {
    Declare(locals, std::string("_") + key, RequiredNumber(parameters, key));
  }
  const ParamEntryPtr viewDistance = parameters.FindEntry("viewDistance");
  Declare(locals, "_viewDistance", viewDistance ? viewDistance->GetFloat() : kDefaultViewDistance);
  for (const char* key : {"year", "month", "day", "hour", "minute"}) {
    const ParamEntryPtr entry = parameters.FindEntry(key);
    if (!entry) LstF("No entry '%s'.", parameters.GetContext(key).CStr());
    // Read as an integer first, so the date and time parts carry no fraction.
    Declare(locals, std::string("_") + key, entry ? static_cast<float>(entry->GetInt()) : 0.0f);
  }
  if (const ParamEntryPtr positions = parameters.FindEntry("Positions");
      positions && positions->IsClass()) {
    const int count = positions->GetEntryCount();
    if (count > kMaxParameterMembers) {
      LstF("%s: more than %d members, the rest are refused", positions->GetContext().CStr(),
           kMaxParameterMembers);
    }
    // The limit counts members looked at, including those skipped below.
    for (int i = 0; i < count && i < kMaxParameterMembers; ++i) {
      const ParamEntryPtr memberPtr = positions->GetEntryByIndex(i);
      const ParamEntry& member = *memberPtr;
      // A position needs three items and any further ones are ignored: P with 10, 20, 5 gives _X_P
      // = 10, _Y_P = 20 and _Z_P = 5.
      if (!member.IsArray() || member.GetSize() < 3) continue;
      const std::string name = member.GetName().CStr();
      Declare(locals, "_X_" + name, member.GetItem(0).GetFloat());
      Declare(locals, "_Y_" + name, member.GetItem(1).GetFloat());
      Declare(locals, "_Z_" + name, member.GetItem(2).GetFloat());
    }
  }
  if (const ParamEntryPtr params = parameters.FindEntry("Params"); params && params->IsClass()) {
    const int count = params->GetEntryCount();
    if (count > kMaxParameterMembers) {
      LstF("%s: more than %d members, the rest are refused", params->GetContext().CStr(),
           kMaxParameterMembers);
    }
    for (int i = 0; i < count && i < kMaxParameterMembers; ++i) {
      const ParamEntryPtr memberPtr = params->GetEntryByIndex(i);
      const ParamEntry& member = *memberPtr;
      // Only single values fit a numeric local, so classes and arrays are passed over.
      if (member.IsClass() || member.IsArray()) continue;
      Declare(locals, std::string("_") + member.GetName().CStr(), member.GetFloat());
    }
  }
}

bool LoadMissionPart(const char* partName) {
  const bool mainPart = strcasecmp(partName, "Mission") == 0;
  const std::string directory = GetMissionDirectory();
  const std::string scriptPath = directory + "mission.sqf";
  std::string missionFile;
  // When both files exist the script wins and mission.sqm is not loaded.
  if (FileExists(scriptPath.c_str())) {
    InstallCurrentMission(std::make_unique<ScriptedMission>());
    missionFile = scriptPath;
  } else {
    missionFile = directory + "mission.sqm";
    // Installed before loading, because Load below is called on whatever CurrentMission returns.
    InstallCurrentMission(std::make_unique<ArcadeTemplate>());
  }

  // Opened ahead of the parameters and closed on every return, so the locals are in place during
  // Load and ReadAddons.
  LoadingContext context;
  const std::string& parametersPath = GetMissionParametersFile();
  if (!parametersPath.empty()) {
    ParamFile parameters;
    const Ref<GameDataNamespace> space = new GameDataNamespace(nullptr, "");
    parameters.Parse(parametersPath.c_str(), nullptr, nullptr, space.Get());
    DeclareMissionParameters(parameters, context.Locals());
  }
  // On this failure the object installed above stays current; the addon failure below replaces it
  // with a DummyMission.
  if (!CurrentMission().Load(missionFile.c_str(), partName)) return false;
  // Addons are read only for the main part and only with a parameters file, so an intro never
  // fails on them.
  if (mainPart && !parametersPath.empty() &&
      !CurrentMission().ReadAddons(parametersPath.c_str(), AutoArray<RString>())) {
    InstallCurrentMission(std::make_unique<DummyMission>());
    return false;
  }
  return true;
}

bool LoadMainMission() {
  return LoadMissionPart("Mission");
}

bool LoadIntro() {
  return LoadMissionPart("Intro");
}

void ResetMission() {
  SetCurrentMission(false, std::string(), true);
  DifficultySettings& difficulties = TheDifficultySettings();
  // Unlike UnloadMission, a reset also returns the difficulty selection to its default.
  difficulties.SetSelectedIndex(difficulties.DefaultIndex());
  InstallCurrentMission(std::make_unique<DummyMission>());
}

void UnloadMission() {
  ClearMissionLocation();
  // A DummyMission takes the old one's place, so CurrentMission still has an object to refer to.
  InstallCurrentMission(std::make_unique<DummyMission>());
}
