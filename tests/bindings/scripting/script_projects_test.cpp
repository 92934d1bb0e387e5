// The five projects as the game project's "ScriptModules" and the addons'
// script module definitions shape them.

#include "bindings/scripting/script_projects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/addons/addon_manager.h"
#include "tests/src/script/support/host_fixture.h"

namespace game {
namespace {

std::vector<std::string> Paths(const zrn::ScriptProject& project) {
  std::vector<std::string> paths;
  // Keeps the project's own order and any repeats, so comparing the result with a literal vector
  // checks precedence and the dropping of duplicates as well as membership.
  for (size_t n = 0; n < project.Files().size(); ++n) paths.push_back(project.GetFilePath(n));
  return paths;
}

// Builds an addon with a single def and moves it into the manager, which owns it from then on. A
// null value leaves the def's value as constructed, while "" stores an empty one, so a test can
// tell an addon that names no entry from one that names an empty entry.
zrn::CAddon& AddAddon(zrn::AddonManager& addons, const char* id, const char* key,
                      const char* value, std::vector<const char*> files) {
  auto addon = std::make_unique<zrn::CAddon>();
  addon->id = id;
  auto def = std::make_unique<zrn::AddonDef>();
  def->name = key;
  if (value != nullptr) def->value = zrn::ShortString::FromChars(value, -1);
  for (const char* file : files) def->files.push_back(zrn::ShortString::FromChars(file, -1));
  addon->defs.push_back(std::move(def));
  return addons.AddAddon(std::move(addon));
}

class ProjectSetup : public zrn::test::HostFixture {
 protected:
  ScriptProjectManagerGame manager_;
  zrn::AddonManager addons_;
};

TEST_F(ProjectSetup, ModuleKeysAreByteWiseAndTheLaterElementWins) {
  // Of the two "game" elements the later one replaces path and entry together; "mods/First" does
  // not stay in the list beside "mods/Game".
  manager_.SetupProjects({{true, "Game", "mods/Wrong", "Wrong"},
                          {true, "game", "mods/First", "First"},
                          {false, "", "mods/Nameless", "Nameless"},
                          {true, "game", "mods/Game", "CreateGame"},
                          {true, "gamelib", "mods/Lib", "Lib"},
                          {true, "core", "mods/Core", ""}},
                         nullptr);
  EXPECT_EQ(Paths(*ScriptProjectGame::Instance()), std::vector<std::string>{"mods/Game"});
  EXPECT_EQ(ScriptProjectGame::Instance()->EntryPoint(), "CreateGame");
  EXPECT_EQ(Paths(*ScriptProjectGameLib::Instance()), std::vector<std::string>{"scripts/GameLib"})
      << "\"gamelib\" is not \"gameLib\"";
  // The engine project takes its path from the key "core", not from a key spelled like its class.
  EXPECT_EQ(Paths(*ScriptProjectEngine::Instance()), std::vector<std::string>{"mods/Core"});
}

TEST_F(ProjectSetup, AddonsAddTheirFilesInOrderAndTheLastValueIsTheEntry) {
  AddAddon(addons_, "First", "gameScriptModule", "FirstEntry", {"first/Game", "scripts/Game"});
  AddAddon(addons_, "NoValue", "gameScriptModule", nullptr, {"novalue/Game"});
  AddAddon(addons_, "Second", "gameScriptModule", "SecondEntry", {"second/Game", "first/Game"});
  AddAddon(addons_, "Empty", "gameScriptModule", "", {});
  AddAddon(addons_, "OtherCase", "GameScriptModule", "Wrong", {"wrong/Game"});
  AddAddon(addons_, "World", "worldScriptModule", "", {"world/Extra"});
  // With no elements the default "scripts/Game" stays first. "First" adds "first/Game", and its
  // repeat of "scripts/Game" is dropped; "NoValue" adds a path and leaves the entry alone;
  // "Second" adds "second/Game" and sets "SecondEntry", which the "" of "Empty" does not clear.
  manager_.SetupProjects({}, &addons_);
  EXPECT_EQ(Paths(*ScriptProjectGame::Instance()),
            (std::vector<std::string>{"scripts/Game", "first/Game", "novalue/Game", "second/Game"}));
  EXPECT_EQ(ScriptProjectGame::Instance()->EntryPoint(), "SecondEntry");
  EXPECT_EQ(Paths(*ScriptProjectWorld::Instance()),
            (std::vector<std::string>{"scripts/World", "world/Extra"}));
  EXPECT_EQ(ScriptProjectWorld::Instance()->EntryPoint(), "");
}

TEST_F(ProjectSetup, PathsOutsideTheMountedRootsAreRefusedNamingTheAddon) {
  AddAddon(addons_, "Sneaky", "gameScriptModule", nullptr,
           {"/etc/scripts", "..\\outside", "mods/../../up", "C:\\Game", "$profile:/abs", "ok/Game",
            "$saves:mods/Game", "dots..fine/Game"});
  manager_.SetupProjects({{true, "mission", "../Mission", "Create"}}, &addons_);
  // Two dots inside a name, as in "dots..fine", are not a step to the parent directory, and a
  // "$saves:" prefix is accepted as long as a relative path follows it.
  EXPECT_EQ(Paths(*ScriptProjectGame::Instance()),
            (std::vector<std::string>{"scripts/Game", "ok/Game", "$saves:mods/Game",
                                      "dots..fine/Game"}));
  // A path from the config elements is held to the same rule: "../Mission" is dropped and the
  // default stays. It belongs to no addon, so it is not among the five lines counted below.
  EXPECT_EQ(Paths(*ScriptProjectMission::Instance()), std::vector<std::string>{"scripts/Mission"});
  size_t refused = 0;
  for (const zrn::test::LoggedLine& line : Logged()) {
    if (line.text.find("Addon \"Sneaky\"") != std::string::npos) ++refused;
  }
  EXPECT_EQ(refused, 5u);
}

TEST_F(ProjectSetup, IdentifiersGiveTheirClassesIgnoringCaseAndSlotsFollowTheProjects) {
  {
    ScriptProjectManagerGame manager;
    const auto engine = manager.CreateProjectByPath("SCRIPTS/editor/projects/engine.SPROJ");
    EXPECT_NE(dynamic_cast<ScriptProjectEngine*>(engine.get()), nullptr);
    EXPECT_EQ(ScriptProjectEngine::Instance(), engine.get());
    const auto other = manager.CreateProjectByPath("scripts/editor/projects/Other.sproj");
    // typeid compares the exact dynamic type, so a project of a derived class would fail here
    // where a dynamic_cast to the base would pass.
    EXPECT_EQ(typeid(*other), typeid(zrn::ScriptProject));
  }
  EXPECT_EQ(ScriptProjectEngine::Instance(), nullptr) << "the slot went with its project";
}

}  // namespace
}  // namespace game
