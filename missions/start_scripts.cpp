/*
 * Finds a mission's start scripts and hands each to the runner for its language. A ".sqf" file
 * becomes a scheduled script in the World or, for the function library, runs at once; a ".sqs"
 * file goes to the installed line-script runner; others are compiled as a module whose "main" is
 * called. PlayCutscene first picks, selects and loads an intro mission, then starts it and, when
 * asked, its scripts. The mission has to be selected before the init functions are called, because
 * they take its folder from the current mission.
 */
#include "missions/start_scripts.h"

#include <cmath>
#include <strings.h>

#include "app/startup_options.h"
#include "banks/bank_registry.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "exprscript/script_vm.h"
#include "missions/mission_loading.h"
#include "missions/mission_location.h"
#include "missions/scripted_mission.h"
#include "src/script/host/parse_error_handler.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/vm/script_path_rule.h"
#include "src/system/engine.h"
#include "world/missing_step.h"
#include "world/world.h"
#include "world/world_mission.h"
#include "world/world_mission_scripts.h"
#include "world/world_script_host.h"
#include "platform/path_resolver.h"

namespace {

constexpr const char* kPlayerQueuedScript = "VX\\modulesVorn\\scripts\\player_queued.sqf";
constexpr const char* kPlayerQueuedLineScript = "VX\\modulesVorn\\scripts\\player_queued.sqs";

MissingStepNotice lineScriptNotice("Run the mission's line scripts (\".sqs\")");

// Null until a runner is installed. The pointer is not owned, so a runner has to stay alive for as
// long as it is installed.
MissionLineScripts* gLineScripts = nullptr;

// "Init.SQF" gives "sqf". A name without a dot gives an empty text, which RunInitFunctionsScript
// treats as not being a ".sqf" file.
std::string LowerExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

GameDataNamespace* MissionNamespace() {
  World* const world = GetWorld();
  return world != nullptr ? world->MissionNamespace() : nullptr;
}

// Given to the compiler as a callback, so the paths it asks about meet the same rule as the
// script's own file.
bool IsReadableInclude(const char* path) {
  return zrn::IsScriptPathAllowed(path, zrn::kScriptFileRead);
}

// The newer language's file system separates with "/".
std::string ScriptFilePath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// A module of the file inside the World's script module; its "main" is
// called (threaded: started as a script thread that may wait) when the
// file compiles. The module is released either way; a started thread keeps
// what it needs.
void RunScriptModule(const std::string& file, bool threaded) {
  zrn::QuillonScriptContext* const context = zrn::QuillonScriptContext::Global();
  zrn::ScriptModule* const parent = TheWorldScriptHost().ScriptModule();
  if (context == nullptr || parent == nullptr) {
    LstF("Script %s not started: no script module to run it in", file.c_str());
    return;
  }
  // The path rule, the module and the compiler all get the form with "/", while the log keeps the
  // name as it was passed in.
  const std::string path = ScriptFilePath(file);
  if (!zrn::IsScriptPathAllowed(path.c_str(), zrn::kScriptFileRead)) {
    LstF("Script %s not started: the path is refused", platform::DisplayPath(file).c_str());
    return;
  }
  zrn::ScriptModule* const module =
      context->CreateModule(path.c_str(), parent, kStartScriptModulePool);
  if (module == nullptr) return;
  LstF("Mission script %s started", platform::DisplayPath(file).c_str());
  zrn::EParseErrorHandler errors;
  if (context->CompileFileModule(path.c_str(), *module, false, &errors, &IsReadableInclude)) {
    // A threaded "main" may wait and go on later; otherwise the call is made directly, as the
    // function library's script needs to be finished before the mission goes on.
    if (threaded) {
      module->CallTFunction("main");
    } else {
      module->CallFunction("main");
    }
  }
  module->ReleaseRef();
}

// A scheduled script of the file in the mission namespace, run once now.
void StartScheduledScript(const std::string& file, const GameValue* argument) {
  // Without a World there is nothing to add the script to, so it is neither made nor logged.
  World* const world = GetWorld();
  if (world == nullptr) return;
  LstF("Mission script %s started", platform::DisplayPath(file).c_str());
  GameState& state = GlobalGameState();
  // The argument goes to a constructor of its own, so a script started without one is not given an
  // empty value instead.
  Ref<ScriptVM> script = argument != nullptr
                             ? new ScriptVM(state, file.c_str(), *argument,
                                            world->MissionNamespace(), false)
                             : new ScriptVM(state, file.c_str(), world->MissionNamespace(), false);
  world->AddScriptVM(std::move(script), true);
}

// Only the presence of the parameter counts, not its value.
bool SeparateDataMode() {
  const zrn::Engine* const engine = zrn::GetEngine();
  return engine != nullptr && engine->Parameters().Get("sepdata") != nullptr;
}

// The mission's folder below "MPMissions\" as the newer file system names it.
std::string SeparateDataFolder() {
  // A mission "patrol" on the world "island" gives "MPMissions\patrol.island\", with the closing
  // separator, so file names can be appended directly.
  const MissionLocationRecord& record = CurrentMissionLocation();
  return "MPMissions\\" + record.missionName + "." + record.worldName + "\\";
}

}  // namespace

namespace {

class MissionStartScripts final : public WorldMissionScripts {
 public:
  // The leading "::" picks the free function. Without it the method would call itself without end.
  void RunInitFunctionsScript() override { ::RunInitFunctionsScript(); }
  void RunMissionInitScripts() override { ::RunMissionInitScripts(); }
  std::string MissionDirectory() override { return GetMissionDirectory(); }
  std::optional<bool> DescriptionItemsDropping() override {
    const ParamEntryPtr entry = CurrentMissionDescription().FindEntry("enableItemsDropping");
    // An absent entry stays distinct from one set to 0, which gives false, so the caller can apply
    // its own default.
    if (!entry) return std::nullopt;
    return entry->GetInt() != 0;
  }
};

}  // namespace

void InstallMissionStartScripts() {
  // Static, so the pointer given to the World stays valid after this function returns.
  static MissionStartScripts scripts;
  InstallWorldMissionScripts(&scripts);
}

void MissionLineScripts::Start(const char*, const GameValue&, int32_t) {
  lineScriptNotice.Report();
}

MissionLineScripts& TheMissionLineScripts() {
  static MissionLineScripts standIn;
  return gLineScripts != nullptr ? *gLineScripts : standIn;
}

MissionLineScripts* InstallMissionLineScripts(MissionLineScripts* scripts) {
  MissionLineScripts* const previous = gLineScripts;
  gLineScripts = scripts;
  return previous;
}

void RunInitFunctionsScript() {
  // Stays empty when the class or its "init" entry is missing. Both cases are logged and then end
  // at the check below.
  std::string name;
  const ParamEntryPtr functions = GlobalConfig().FindEntry("CfgFunctions");
  if (functions && functions->IsClass()) {
    if (const ParamEntryPtr init = functions->FindEntry("init")) {
      name = init->GetValueText().CStr();
    } else {
      LstF("No entry '%s'.", functions->GetContext("init").CStr());
    }
  } else {
    LstF("No entry '%s'.", GlobalConfig().GetContext("CfgFunctions").CStr());
  }
  if (name.empty() || !FileExists(name.c_str())) return;
  LstF("Function library init script %s run", platform::DisplayPath(name).c_str());
  // Other extensions, and a name without one, go to the newer language. The call is not threaded.
  if (LowerExtension(name) != "sqf") {
    RunScriptModule(name, false);
    return;
  }
  GameDataNamespace* const space = MissionNamespace();
  if (space == nullptr) return;
  if (!RunScriptFileNow(name.c_str(), *space)) {
    LstF("RunInitFunctionsScript file %s preprocessor error!", platform::DisplayPath(name).c_str());
  }
}

void RunMissionInitScripts() {
  World* const world = GetWorld();
  // The layer-0 cut effect would be replaced here: the server draws none.
  if (SeparateDataMode()) {
    // This branch builds both paths and passes them on without asking FileExists first, unlike the
    // mission folder's branch.
    const std::string folder = SeparateDataFolder();
    StartScheduledScript(folder + "init.sqf", nullptr);
    RunScriptModule(folder + "init.c", true);
  } else if (const std::string directory = GetMissionDirectory(); !directory.empty()) {
    if (FileExists((directory + "init.sqf").c_str())) {
      StartScheduledScript(directory + "init.sqf", nullptr);
    }
    if (FileExists((directory + "init.sqs").c_str())) {
      LstF("Mission script %sinit.sqs started", platform::DisplayPath(directory).c_str());
      // The runner gets the bare name, not the path that was just checked, because it looks for
      // the file itself.
      TheMissionLineScripts().Start("init.sqs", GameValue(), kInitLineScriptLimit);
    }
    if (FileExists((directory + "init.c").c_str())) RunScriptModule(directory + "init.c", true);
  }
  // Set even when no script was found or the mission has no folder, so code that waits for this
  // mark is not held up by a mission without scripts.
  if (world != nullptr) world->SetInitScriptsStarted(true);
}

void RunIntroInitScripts() {
  const std::string directory = GetMissionDirectory();
  if (directory.empty()) return;
  if (FileExists((directory + "initintro.sqf").c_str())) {
    StartScheduledScript(directory + "initintro.sqf", nullptr);
  }
  if (FileExists((directory + "initintro.sqs").c_str())) {
    TheMissionLineScripts().Start("initintro.sqs", GameValue(), kInitLineScriptLimit);
  }
}

// The mission folder serves only as a sign that a mission is selected; the two scripts have fixed
// paths outside it.
void RunPlayerQueuedScript(bool waiting, int32_t position) {
  if (GetMissionDirectory().empty()) return;
  GameArrayType values;
  // The order is part of what the script expects: position 3 while waiting arrives as [3, true].
  values.Add(GameValue(static_cast<float>(position)));
  values.Add(GameValue(waiting));
  const GameValue argument(values);
  if (FileExists(kPlayerQueuedScript)) StartScheduledScript(kPlayerQueuedScript, &argument);
  if (FileExists(kPlayerQueuedLineScript)) {
    TheMissionLineScripts().Start("player_queued.sqs", argument, kInitLineScriptLimit);
  }
}

int32_t CutsceneIndex(float r, int32_t count) {
  if (count <= 0) return -1;
  // rint keeps the default rounding: halves go to the even neighbour.
  const auto index = static_cast<int32_t>(std::rint(r * static_cast<float>(count) - 0.5f));
  return index < 0 ? 0 : (index >= count ? count - 1 : index);
}

void PlayCutscene(const std::string& worldName, bool runIntroScripts) {
  if (worldName.empty() || TheLaunchSettings().skipIntro) {
    UnloadMission();
    return;
  }
  const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
  // Each lookup passes an empty pointer on when the level above is missing or of the wrong kind,
  // so every gap in the configuration ends as a count of 0.
  const ParamEntryPtr worldClass =
      worlds && worlds->IsClass() ? worlds->FindEntry(worldName.c_str()) : ParamEntryPtr();
  const ParamEntryPtr cutscenes =
      worldClass && worldClass->IsClass() ? worldClass->FindEntry("cutscenes") : ParamEntryPtr();
  const int count = cutscenes && cutscenes->IsArray() ? cutscenes->GetSize() : 0;
  if (count == 0) {
    UnloadMission();
    return;
  }
  // The count is above 0 here, so CutsceneIndex cannot answer -1.
  const std::string cutscene = cutscenes->GetItem(CutsceneIndex(RandomFloat(), count)).GetValue().CStr();
  SetCurrentMission(false, std::string(), true);
  const ParamEntryPtr missions = GlobalConfig().FindEntry("CfgMissions");
  const ParamEntryPtr configured =
      missions && missions->IsClass() ? missions->FindEntry("Cutscenes") : ParamEntryPtr();
  const ParamEntryPtr cutsceneClass = configured && configured->IsClass()
                                          ? configured->FindEntry(cutscene.c_str())
                                          : ParamEntryPtr();
  // A class in the configuration's own list wins over the cutscene missions folder. If that class
  // cannot be selected the mission is unloaded, and the folder is not tried.
  if (cutsceneClass && cutsceneClass->IsClass()) {
    if (!SelectConfigMission(*cutsceneClass)) {
      UnloadMission();
      return;
    }
  } else {
    SelectMission(worldName, cutscene, kCutsceneMissionsDirectory, true);
  }
  LoadIntro();
  World* const world = GetWorld();
  // The landscape is switched before the mission is checked, so the chosen world is in place even
  // when the intro turns out to be empty.
  if (world != nullptr) world->SwitchLandscape(worldName.c_str());
  IMission& mission = CurrentMission();
  if (mission.IsEmpty() || world == nullptr) return;
  // Addons and mode are set before StartMission, so the mission starts with both in place.
  mission.PreloadAddons(worldName.c_str());
  mission.SetMode(World::kModeIntro);
  world->StartMission(mission);
  if (runIntroScripts) RunIntroInitScripts();
}
