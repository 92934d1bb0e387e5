/*
 * Sets up the five script projects as a chain, each the child of the one before, and registers
 * defines and natives around their compilation. SetupProjects reads the module settings from the
 * game project, lays them over the defaults in the row table, creates the projects in row order
 * and then adds what the addons supply. Paths from settings and addons pass IsMountedScriptPath
 * before use. The compile hooks of the Game and World projects register their natives once
 * compilation is over.
 */
#include "bindings/scripting/script_projects.h"

#include <strings.h>

#include <cstring>

#include "config/addons/addon_manager.h"
#include "bindings/scripting/game_defines.h"
#include "bindings/scripting/game_natives.h"
#include "src/system/engine.h"
#include "src/system/game_project.h"
#include "src/system/engine_log.h"

namespace game {

// The order matters twice: SetupProjects makes each row the parent of the next, and
// CreateProjectByPath picks the project class by row index. A moved row needs the matching change
// there.
const ScriptProjectRow kScriptProjectRows[kScriptProjectCount] = {
    {"scripts/editor/projects/Engine.sproj", "core", "scripts/Core", "engineScriptModule",
     zrn::ScriptProject::kDefaultMemorySize},
    {"scripts/editor/projects/GameLib.sproj", "gameLib", "scripts/GameLib", "gameLibScriptModule",
     0x200000},
    {"scripts/editor/projects/Game.sproj", "game", "scripts/Game", "gameScriptModule", 0x200000},
    {"scripts/editor/projects/World.sproj", "world", "scripts/World", "worldScriptModule",
     0x200000},
    {"scripts/editor/projects/Mission.sproj", "mission", "scripts/Mission", "missionScriptModule",
     0x200000},
};

namespace {

// Null until set. It is read when the World project finishes compiling, so a later registration
// has no effect on that compile.
NativesRegistration worldNatives = nullptr;

// The part must be exactly two dots: in "a/../b" the range 2 to 4 matches, while a folder named
// "..b" does not.
bool IsParentStep(const std::string& path, size_t begin, size_t end) {
  return end - begin == 2 && path.compare(begin, 2, "..") == 0;
}

}  // namespace

std::vector<ScriptModuleSetting> ReadScriptModules(const zrn::BaseContainer* configuration) {
  std::vector<ScriptModuleSetting> settings;
  if (configuration == nullptr) return settings;
  const zrn::GameProjectIndexes& indexes = zrn::GameProjectPropertyIndexes();
  const zrn::PropertyArray* const modules = configuration->GetObjectArray(indexes.scriptModules);
  if (modules == nullptr) return settings;
  // The element type passed to PropertyArrayElement is the array code plus the object code, for an
  // array of objects.
  constexpr int32_t kCode = zrn::kPropertyArray + zrn::kPropertyObject;
  for (uint32_t i = 0; i < modules->count; ++i) {
    const zrn::Item* const item =
        *static_cast<const zrn::Item* const*>(zrn::PropertyArrayElement(*modules, kCode, i));
    const auto* const module = static_cast<const zrn::BaseContainer*>(item);
    // Null elements are skipped, so positions in the returned list can differ from those in the
    // configuration.
    if (module == nullptr) continue;
    ScriptModuleSetting setting;
    // Whether a name was set is kept apart from its text; SetupProjects ignores modules without
    // one.
    setting.hasName = module->HasProperty(indexes.moduleName);
    setting.name = module->GetString(indexes.moduleName);
    setting.path = module->GetString(indexes.modulePath);
    setting.entryPoint = module->GetString(indexes.moduleEntryPoint);
    settings.push_back(std::move(setting));
  }
  return settings;
}

// Accepts a relative path, optionally behind a "$name:" root, that has no parent step anywhere.
// Empty paths, leading slashes of either kind and drive letters are refused.
bool IsMountedScriptPath(const std::string& path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return false;
  // A drive letter.
  if (path.size() >= 2 && path[1] == ':') return false;
  size_t begin = 0;
  if (path[0] == '$') {
    const size_t colon = path.find(':');
    // A root needs its colon and at least one character of name, so "$:" and "$abc" both fail.
    if (colon == std::string::npos || colon == 1) return false;
    begin = colon + 1;
    if (begin < path.size() && (path[begin] == '/' || path[begin] == '\\')) return false;
  }
  // Walks the parts between slashes of either kind. For "$m:a/../b" begin is 3, the part 3 to 4 is
  // "a", and the part 5 to 7 is "..", so the path is refused. An end without a slash becomes the
  // path's size, which lets the last part be tested before begin passes the size and ends the
  // loop.
  while (begin <= path.size()) {
    size_t end = path.find_first_of("/\\", begin);
    if (end == std::string::npos) end = path.size();
    if (IsParentStep(path, begin, end)) return false;
    begin = end + 1;
  }
  return true;
}

// Defines go in before compilation because the sources are compiled against them.
void ScriptProjectGame::OnBeforeCompile(zrn::ScriptModule& module, zrn::ScriptContext& context) {
  RegisterGameDefines(module, context);
}

void ScriptProjectGame::OnAfterCompile(zrn::ScriptModule& module, zrn::ScriptContext& context,
                                       int32_t flag) {
  // Natives are bound only for a nonzero flag; with 0 nothing is registered.
  if (flag != 0) RegisterGameNatives(module, context);
}

void ScriptProjectWorld::OnAfterCompile(zrn::ScriptModule& module, zrn::ScriptContext& context,
                                        int32_t flag) {
  if (flag == 0) return;
  RegisterWorldNatives(module, context);
  // The extra registration runs after the built-in World natives, so it can count on those having
  // been registered.
  if (worldNatives != nullptr) worldNatives(module, context);
}

void SetWorldNativesRegistration(NativesRegistration registration) {
  worldNatives = registration;
}

// Without an engine, project or configuration the settings list is empty and the default folders
// are used; without an addon manager no addon paths are added.
void ScriptProjectManagerGame::SetupProjects() {
  const zrn::AddonManager* addons = nullptr;
  const zrn::BaseContainer* configuration = nullptr;
  if (zrn::Engine* const engine = zrn::GetEngine()) {
    addons = static_cast<const zrn::AddonManager*>(engine->FindModule(zrn::AddonManager::kTypeInfo));
    if (const zrn::GameProjectManager* const project = engine->GameProject();
        project != nullptr && project->Project() != nullptr) {
      configuration = project->Project()->CurrentConfiguration();
    }
  }
  SetupProjects(ReadScriptModules(configuration), addons);
}

void ScriptProjectManagerGame::SetupProjects(const std::vector<ScriptModuleSetting>& modules,
                                             const zrn::AddonManager* addons) {
  std::string folders[kScriptProjectCount];
  std::string entries[kScriptProjectCount];
  for (size_t n = 0; n < kScriptProjectCount; ++n) folders[n] = kScriptProjectRows[n].defaultFolder;
  // When two settings name the same module, the later usable one wins.
  for (const ScriptModuleSetting& module : modules) {
    if (!module.hasName) continue;
    for (size_t n = 0; n < kScriptProjectCount; ++n) {
      if (module.name != kScriptProjectRows[n].moduleKey) continue;
      if (!IsMountedScriptPath(module.path)) {
        zrn::EngineLog(zrn::kLogWarning, zrn::kLogChannelScript,
                      "Script module \"%s\" of the game project: the path \"%s\" is outside the "
                      "mounted roots and is not used",
                      module.name.c_str(), module.path.c_str());
        // Leaves only the inner loop. The refused setting's entry point is dropped with its path,
        // so the folder and entry point stay as they were, and the next setting is still examined.
        break;
      }
      folders[n] = module.path;
      entries[n] = module.entryPoint;
    }
  }
  // The first project has no parent. Each one is then kept as the parent of the next, so core is
  // at the root and mission at the end.
  zrn::ScriptProject* parent = nullptr;
  for (size_t n = 0; n < kScriptProjectCount; ++n) {
    const ScriptProjectRow& row = kScriptProjectRows[n];
    zrn::ScriptProject* const project =
        AddProject(CreateProject(row.identifier, folders[n].c_str(), entries[n].c_str(),
                                 row.textBufferBytes),
                   parent);
    // Addon scripts come after the project has its configured entry point, so an addon can replace
    // it.
    if (addons != nullptr) AddAddonScriptPaths(*addons, *project, row.addonKey);
    parent = project;
  }
}

// Identifiers are compared without regard to case. A null path counts as an empty name, and a path
// matching no row gets the base manager's plain project.
std::unique_ptr<zrn::ScriptProject> ScriptProjectManagerGame::CreateProjectByPath(
    const char* path) {
  const char* const name = path != nullptr ? path : "";
  const auto is = [name](size_t n) {
    return strcasecmp(name, kScriptProjectRows[n].identifier) == 0;
  };
  if (is(0)) return std::make_unique<ScriptProjectEngine>(name);
  if (is(1)) return std::make_unique<ScriptProjectGameLib>(name);
  if (is(2)) return std::make_unique<ScriptProjectGame>(name);
  if (is(3)) return std::make_unique<ScriptProjectWorld>(name);
  if (is(4)) return std::make_unique<ScriptProjectMission>(name);
  return zrn::ScriptProjectManager::NewProject(name);
}

void ScriptProjectManagerGame::AddAddonScriptPaths(const zrn::AddonManager& addons,
                                                   zrn::ScriptProject& project,
                                                   const char* addonKey) {
  for (const std::unique_ptr<zrn::CAddon>& addon : addons.Addons()) {
    const zrn::AddonDef* const def = addon->FindDef(addonKey);
    if (def == nullptr) continue;
    // An empty value keeps the current entry point. When several addons give one, the last in the
    // list wins.
    if (!def->value.IsNull() && def->value.Chars()[0] != '\0')
      project.SetEntryPoint(def->value.Chars());
    for (const zrn::ShortString& file : def->files) {
      const char* const path = file.IsNull() ? "" : file.Chars();
      // An unset file name is read as empty and refused like an outside path; the addon's
      // remaining files are still added.
      if (!IsMountedScriptPath(path)) {
        zrn::EngineLog(zrn::kLogWarning, zrn::kLogChannelScript,
                      "Addon \"%s\": the script path \"%s\" of \"%s\" is outside the mounted "
                      "roots and is not used",
                      addon->id.IsNull() ? "" : addon->id.Chars(), path, addonKey);
        continue;
      }
      project.AddFile(path);
    }
  }
}

}  // namespace game
