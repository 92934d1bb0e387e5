#pragma once
// The game's five script projects and their manager. The projects compile
// into a chain of modules, each seeing everything of its parent: Engine (the
// engine's script context itself), GameLib, Game, World and Mission. Their
// source folders and entry functions come from defaults, the game project's
// "ScriptModules" and the addons' script module definitions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/script/projects/script_project_manager.h"

namespace zrn {
class AddonManager;
class BaseContainer;
}  // namespace zrn

namespace game {

// One project of the table: its identifier, its key in the game project,
// its default folder, its key among the addons' definitions and the size of
// its text buffer.
struct ScriptProjectRow {
  const char* identifier;
  const char* moduleKey;
  const char* defaultFolder;
  const char* addonKey;
  uint32_t textBufferBytes;
};
inline constexpr size_t kScriptProjectCount = 5;
// Engine, GameLib, Game, World, Mission.
extern const ScriptProjectRow kScriptProjectRows[kScriptProjectCount];

// One element of the game project's "ScriptModules".
struct ScriptModuleSetting {
  bool hasName = false;
  std::string name;
  std::string path;
  std::string entryPoint;
};
// The elements of the configuration's "ScriptModules"; none when it has no
// such array.
std::vector<ScriptModuleSetting> ReadScriptModules(const zrn::BaseContainer* configuration);

// Whether a source path of a project stays inside the engine's mounted
// roots: relative, or below a named root ("$name:..."), and without "..".
bool IsMountedScriptPath(const std::string& path);

// Each project class keeps the one instance of its kind in a global slot
// while it lives; the rest of the game reaches the project only there.
template <typename Project>
class SlottedScriptProject : public zrn::ScriptProject {
 public:
  explicit SlottedScriptProject(std::string path) : zrn::ScriptProject(std::move(path)) {
    slot_ = this;
  }
  ~SlottedScriptProject() override {
    if (slot_ == this) slot_ = nullptr;
  }
  static Project* Instance() { return static_cast<Project*>(slot_); }

 private:
  static inline SlottedScriptProject* slot_ = nullptr;
};

class ScriptProjectEngine final : public SlottedScriptProject<ScriptProjectEngine> {
 public:
  using SlottedScriptProject::SlottedScriptProject;
};

class ScriptProjectGameLib final : public SlottedScriptProject<ScriptProjectGameLib> {
 public:
  using SlottedScriptProject::SlottedScriptProject;
};

// Before its sources compile the Game project registers the game's defines;
// after, the game's native classes and natives.
class ScriptProjectGame final : public SlottedScriptProject<ScriptProjectGame> {
 public:
  using SlottedScriptProject::SlottedScriptProject;
  void OnBeforeCompile(zrn::ScriptModule& module, zrn::ScriptContext& context) override;
  void OnAfterCompile(zrn::ScriptModule& module, zrn::ScriptContext& context,
                      int32_t flag) override;
};

// After its sources compile the World project registers the World's natives
// (through the registration the World's script layer installs).
class ScriptProjectWorld final : public SlottedScriptProject<ScriptProjectWorld> {
 public:
  using SlottedScriptProject::SlottedScriptProject;
  void OnAfterCompile(zrn::ScriptModule& module, zrn::ScriptContext& context,
                      int32_t flag) override;
};

class ScriptProjectMission final : public SlottedScriptProject<ScriptProjectMission> {
 public:
  using SlottedScriptProject::SlottedScriptProject;
};

using NativesRegistration = void (*)(zrn::ScriptModule& module, zrn::ScriptContext& context);
// Natives of the World's other layers, bound after the game's own World
// registration; null: none.
void SetWorldNativesRegistration(NativesRegistration registration);

class ScriptProjectManagerGame final : public zrn::ScriptProjectManager {
 public:
  // Builds the projects from the game project of the global engine and its
  // addon manager.
  void SetupProjects() override;
  // The same from given settings and addons (null: no addon manager).
  void SetupProjects(const std::vector<ScriptModuleSetting>& modules,
                     const zrn::AddonManager* addons);
  std::unique_ptr<zrn::ScriptProject> NewProject(const char* path) override {
    return CreateProjectByPath(path);
  }
  // The project class of one of the five identifiers (ASCII case ignored),
  // else a plain project.
  std::unique_ptr<zrn::ScriptProject> CreateProjectByPath(const char* path);
  // Every addon's definition named by the key, in the addons' order: a
  // non-empty value becomes the entry function, the files join the sources.
  // A path outside the mounted roots is refused with a line naming the
  // addon.
  void AddAddonScriptPaths(const zrn::AddonManager& addons, zrn::ScriptProject& project,
                           const char* addonKey);
};

}  // namespace game
