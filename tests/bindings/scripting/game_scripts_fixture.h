#pragma once
// The game's five script projects over a temporary data folder: an engine
// object for the game object to register with, the engine's script context
// made as the engine makes it, small sources in the default folders, and
// the game's manager and host object.

#include <memory>
#include <string>
#include <vector>

#include "config/addons/addon_manager.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/script_projects.h"
#include "src/system/engine.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/host_fixture.h"

namespace game::test {

// The sources every fixture starts from: the parameter classes in GameLib,
// the native classes and a game that counts its calls in Game, and a
// mission that records its steps in Mission.
extern const char* const kCoreSource;
extern const char* const kGameLibSource;
extern const char* const kGameSource;
extern const char* const kWorldSource;
extern const char* const kMissionSource;
// A core source declaring the script "Serializer" with its "Read" and
// "Write", for the fixtures whose scripts read or write values.
extern const char* const kCoreWithSerializer;

// The game source with more declarations in its CGame class, and callers
// after it.
std::string GameWith(const char* declarations, const char* callers);

class GameScriptsTest : public zrn::test::HostFixture {
 protected:
  GameScriptsTest();
  ~GameScriptsTest() override;

  // Writes the five default folders' sources (an empty text leaves a folder
  // out).
  void WriteSources(const std::string& core, const std::string& gameLib, const std::string& game,
                    const std::string& world, const std::string& mission);
  void WriteDefaultSources();
  // The projects from these settings and addons, with the entry functions
  // of the sample ("CreateGame", "CreateMission") unless told otherwise.
  void SetupProjects(const std::vector<ScriptModuleSetting>& modules = {},
                     bool sampleEntries = true);
  // The Engine project, then the game scripts; the result of the latter.
  bool LoadGame();
  // Logged lines of the script channel at error level.
  static std::vector<std::string> Errors();
  static size_t CountLines(const std::string& text);
  // A global of the Game module.
  zrn::Variable* GameGlobal(const char* name) const;
  zrn::Variable* MissionGlobal(const char* name) const;

  std::unique_ptr<zrn::Engine> engine_ = std::make_unique<zrn::Engine>(nullptr, "", 1 << 16);
  std::unique_ptr<zrn::IStaticBuffer> strings_;
  std::unique_ptr<zrn::EngineScriptContext> host_;
  zrn::AddonManager addons_;
  std::unique_ptr<ScriptProjectManagerGame> manager_ = std::make_unique<ScriptProjectManagerGame>();
};

}  // namespace game::test
