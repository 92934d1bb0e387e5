// The game scripts at start-up: GameLib and Game below the Engine module,
// the game object from the Game module's entry function, and each failure
// on that road.

#include <gtest/gtest.h>

#include "bindings/scripting/game_object.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/script_projects.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

TEST_F(GameScriptsTest, WithoutModulesOrAddonsTheDefaultFoldersCompileAndNoEntryIsFound) {
  WriteDefaultSources();
  SetupProjects({}, false);
  const char* const folders[] = {"scripts/Core", "scripts/GameLib", "scripts/Game",
                                 "scripts/World", "scripts/Mission"};
  // Listed from the root down, since the loop expects each project's parent to be the one before
  // it and the first to have none.
  const zrn::ScriptProject* const projects[] = {
      ScriptProjectEngine::Instance(), ScriptProjectGameLib::Instance(),
      ScriptProjectGame::Instance(), ScriptProjectWorld::Instance(),
      ScriptProjectMission::Instance()};
  const zrn::ScriptProject* parent = nullptr;
  for (size_t n = 0; n < 5; ++n) {
    ASSERT_NE(projects[n], nullptr) << n;
    EXPECT_EQ(projects[n]->GetFilePath(0), folders[n]);
    EXPECT_EQ(projects[n]->Files().size(), 1u) << folders[n];
    EXPECT_EQ(projects[n]->EntryPoint(), "") << folders[n];
    EXPECT_EQ(projects[n]->Parent(), parent) << folders[n];
    parent = projects[n];
  }
  // Loading fails only at the entry function, after compilation, so the Game module exists
  // although no game object does. The quotes in the logged line are empty because no setting named
  // a function.
  EXPECT_FALSE(LoadGame());
  EXPECT_NE(GetGameScriptModule(), nullptr) << PrintToString(Errors());
  EXPECT_EQ(CountLines("Game script module entry function \"\" not found!"), 1u);
  EXPECT_EQ(GetGame(), nullptr);
}

TEST_F(GameScriptsTest, TheGameObjectIsCreatedOnceRegisteredAndToldItWasCreated) {
  WriteDefaultSources();
  SetupProjects();
  ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  CGame* const game = GetGame();
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->IsRegistered());
  EXPECT_EQ(engine_->FindModule(CGame::kTypeInfo), static_cast<zrn::Module*>(game));
  // CreateGame's TestGame adds one in OnAfterCreate, so 0 would mean the call was missed and 2
  // that it was made twice.
  EXPECT_EQ(GameGlobal("g_Created")->value.i, 1);
  EXPECT_NE(GetQuillonAPI()->FindClassEntry("CGame"), nullptr);
  EXPECT_NE(GetQuillonAPI()->FindClassEntry("Mission"), nullptr);
  EXPECT_EQ(GetQuillonAPI()->FindClassEntry("Weapon"), nullptr) << "no such class in the scripts";
  EXPECT_EQ(GetGameLibScriptModule()->Parent(), GetQuillonAPI()->EngineModule());
  EXPECT_EQ(GetGameScriptModule()->Parent(), GetGameLibScriptModule());

  // From here the local game pointer must not be used; the checks ask GetGame and the engine again
  // instead.
  GetQuillonAPI()->UnloadGame();
  EXPECT_EQ(GetGame(), nullptr);
  EXPECT_EQ(engine_->FindModule(CGame::kTypeInfo), nullptr) << "the game left the engine";
}

// A project that fails to compile ends the road with its own line, and
// nothing after it is compiled or created.
TEST_F(GameScriptsTest, EachFailingStepNamesItselfAndLeavesNoGame) {
  // The parameter list is never closed, so the text cannot compile in whichever project it is
  // placed.
  const char* const broken = "int broken(\n";
  const struct {
    const char* what;
    std::string gameLib;
    std::string game;
    const char* line;
    bool gameModule;
  } cases[] = {
      {"GameLib does not compile", broken, kGameSource, "Failed to load gameLib scripts!", false},
      {"Game does not compile", kGameLibSource, broken, "Failed to load game scripts!", false},
      {"the entry function makes no game", kGameLibSource,
       std::string(kGameSource) + "CGame NoGame() { return NULL; }\n",
       "Game script module entry function \"NoGame\" returned no game object!", true},
  };
  // Only core is needed to compile the Engine project, which is done once and shared by the cases.
  // The loop passes an empty core text, so this file stays in place.
  WriteSources(kCoreSource, "", "", "", "");
  SetupProjects();
  CQuillonAPI& api = CQuillonAPI::Create();
  ASSERT_TRUE(api.CompileEngineScripts()) << PrintToString(Errors());
  for (const auto& c : cases) {
    ClearLogs();
    WriteSources("", c.gameLib, c.game, kWorldSource, kMissionSource);
    // Every case gets a new manager, set up after its sources are written, so no project carries
    // over settings from the case before.
    manager_ = std::make_unique<ScriptProjectManagerGame>();
    // Comes after the sample setting for "game" and replaces CreateGame with NoGame. The first two
    // cases stop at compilation and never reach it; the third compiles, calls it and gets NULL.
    SetupProjects({{true, "game", "scripts/Game", "NoGame"}});
    EXPECT_FALSE(api.LoadGameScripts()) << c.what;
    EXPECT_EQ(CountLines(c.line), 1u) << c.what << PrintToString(Errors());
    // Tells a compile failure, which leaves no Game module, from an entry function failure, which
    // leaves the module loaded without a game.
    EXPECT_EQ(GetGameScriptModule() != nullptr, c.gameModule) << c.what;
    EXPECT_EQ(GetGame(), nullptr) << c.what;
    // Drops what this case loaded, so that the module and game checks of the next one cannot see
    // it.
    api.UnloadGame();
  }
}

// Calls the engine stage directly, where LoadGame would also stop, and checks that neither an
// Engine nor a GameLib module is left behind.
TEST_F(GameScriptsTest, AnEngineProjectThatFailsLoadsNoGameScripts) {
  WriteSources("int broken(\n", kGameLibSource, kGameSource, kWorldSource, kMissionSource);
  SetupProjects();
  CQuillonAPI& api = CQuillonAPI::Create();
  EXPECT_FALSE(api.CompileEngineScripts());
  EXPECT_EQ(api.EngineModule(), nullptr);
  EXPECT_EQ(GetGameLibScriptModule(), nullptr);
}

// World is not part of LoadGame, so a broken World source still lets the game start. The error
// shows only when CompileWorldScripts is called, which returns null and logs one line.
TEST_F(GameScriptsTest, AWorldProjectThatFailsIsTheEntitiesScriptsFailure) {
  WriteSources(kCoreSource, kGameLibSource, kGameSource, "int broken(\n", kMissionSource);
  SetupProjects();
  ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  EXPECT_EQ(GetQuillonAPI()->CompileWorldScripts(), nullptr);
  EXPECT_EQ(CountLines("Failed to load entities script!"), 1u);
}

}  // namespace
}  // namespace game::test
