// The game scripts of the sample data in the running server: compiled at
// the init script, once the report log and the banks exist; the sample
// game object made once, its heartbeat from the World's frame and a line
// for each change of the server's state; the sample layout's frame laid
// out by the widget module.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(GameScriptsProcess, TheSampleGameStartsWithTheEngineAndRunsInTheWorldFrame) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60)))
      << server.Output();
  // Ten seconds of the World's time steps give a heartbeat.
  WaitForFileText(
      report,
      [](const std::string& text) { return text.find("Sample game: heartbeat") != std::string::npos; },
      std::chrono::seconds(30));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);

  const size_t opened = text.find("== ");
  const size_t banks = text.find("FileSystem: Adding package 'addons/core.pbo'");
  const size_t created = text.find("Sample game: created");
  const size_t engine = text.find("Marrowin engine successfully created");
  ASSERT_NE(engine, std::string::npos) << text;
  EXPECT_LT(opened, engine) << "the engine starts once the report log is open";
  EXPECT_LT(banks, created) << "the engine's file system holds the sample banks";
  EXPECT_LT(created, engine);
  EXPECT_EQ(Count(text, "Sample game: created"), 1u) << text;
  EXPECT_EQ(Count(text, "Sample game: the physics is present"), 1u) << "the engine's physics manager";
  EXPECT_EQ(Count(text, "Sample game: built for the server"), 1u) << text;
  EXPECT_EQ(text.find("Sample game: built for the editor"), std::string::npos) << text;
  EXPECT_EQ(Count(text, "Sample game: CCN 18, UAN 327, IS_COUNT 18"), 1u) << text;
  EXPECT_EQ(Count(text, "Sample game: the island starts on 10/06/2026"), 1u)
      << "the game reads the configuration by path";
  // The widget module exists on the server: the sample layout's frame is
  // laid out on its 1280 x 720 screen, (0.25, 0.5, 0.5, 0.25) of it.
  EXPECT_EQ(Count(text, "Sample game: frame SampleFrame at 320 360 size 640 180"), 1u) << text;
  EXPECT_EQ(text.find("Cannot open layout"), std::string::npos) << text;
  // Its button and check box are made through their registered classes.
  EXPECT_EQ(Count(text,
                  "Sample game: SampleButton is a ButtonWidget, SampleSound is a "
                  "CheckBoxWidget"),
            1u)
      << text;
  // A game script class extending the engine's handler class takes the
  // button's events.
  EXPECT_EQ(Count(text, "Sample game: SampleButton's events go to its SampleButtonHandler"), 1u)
      << text;
  // A game script fills the layout's text listbox, which counts its rows.
  EXPECT_EQ(Count(text, "Sample game: SampleList holds 3 rows"), 1u) << text;
  // The layout's world view is made through its class and takes the game's
  // world; the server has no camera for it, and it renders nothing.
  EXPECT_EQ(Count(text, "Sample game: SampleView is a RenderTargetWidget on camera 0"), 1u) << text;
  // The material system is a module and every class row of its table is
  // built, so it names none as not present. Every effect the World binds
  // to camera 0 finds its effect and its material. A clean stop leaves no
  // material behind.
  EXPECT_EQ(text.find("Material system not present"), std::string::npos) << text;
  EXPECT_EQ(text.find("Material classes not present"), std::string::npos) << text;
  EXPECT_EQ(text.find("Cannot set PP effect"), std::string::npos) << text;
  EXPECT_EQ(text.find("Cannot find PP effect"), std::string::npos) << text;
  EXPECT_EQ(text.find("==== Material leaks ===="), std::string::npos) << text;
  // The game finds the crate's material through the world, read from its
  // file, and sets one of its class's parameters.
  EXPECT_EQ(Count(text, "Sample game: crate material SpecularPow set: 1"), 1u) << text;
  // Every native the sample's scripts declare has its handler.
  EXPECT_EQ(text.find("Linking non-existing fuction"), std::string::npos) << text;
  EXPECT_GE(Count(text, "Sample game: heartbeat"), 1u) << text;
  // The sample sets up, assigns, sends and plays: each change one line.
  EXPECT_GE(Count(text, "Sample game: the server's state changed"), 3u) << text;
  EXPECT_EQ(text.find("Failed to load"), std::string::npos) << text;
  EXPECT_EQ(text.find("entry function"), std::string::npos) << text;
  EXPECT_EQ(text.find("Can't load init script"), std::string::npos) << text;
  // The sample game project mounts its directories.
  EXPECT_NE(text.find("Game project directory \"engine/loose\" mounted as \"loose\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Game project directory \"engine/engine_data.pac\" mounted as \"engine\""),
            std::string::npos);
  EXPECT_EQ(text.find("Can't find game project file"), std::string::npos);
  EXPECT_EQ(text.find("container reader"), std::string::npos);
  EXPECT_EQ(TempDir::Read(dir.File("profile") / "error.log"), "");
}

TEST(GameScriptsProcess, ARestartTheGameAsksForEndsTheServerWithItsCode) {
  TempDir dir;
  CopySample(dir);
  // A copy of the sample game that asks for the restart at its first
  // heartbeat.
  const fs::path game = dir.File("scripts") / "Game" / "sample_game.c";
  std::string source = TempDir::Read(game);
  const std::string heartbeat = "Print(\"Sample game: heartbeat\");";
  const size_t at = source.find(heartbeat);
  ASSERT_NE(at, std::string::npos);
  source.insert(at + heartbeat.size(), " GetGame().RequestRestart(3);");
  {
    std::ofstream out(game, std::ios::binary | std::ios::trunc);
    out << source;
  }
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(120));
  ASSERT_TRUE(status.has_value()) << server.Output();
  ASSERT_TRUE(WIFEXITED(*status)) << "the server ends by its own shutdown, not a signal";
  EXPECT_EQ(WEXITSTATUS(*status), 3);
  const std::string text = TempDir::Read(ReportLog(dir));
  EXPECT_EQ(Count(text, "Sample game: heartbeat"), 1u) << text;
}

// Writes source back over the copied sample's file.
void Rewrite(const fs::path& file, const std::string& source) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << source;
}

TEST(GameScriptsProcess, AGameScriptAskingForTheUIManagerGetsTheServersErrorAndNull) {
  TempDir dir;
  CopySample(dir);
  // A copy of the sample game that asks once, at its first heartbeat, for
  // the user interface the server does not have.
  const fs::path object = dir.File("scripts") / "Game" / "game_object.c";
  std::string declarations = TempDir::Read(object);
  const std::string game = "class CGame\n{\n";
  const size_t at = declarations.find(game);
  ASSERT_NE(at, std::string::npos) << declarations;
  declarations.insert(at + game.size(), "\tproto native UIManager GetUIManager();\n");
  declarations.insert(at, "class UIManager {}\n\n");
  Rewrite(object, declarations);
  const fs::path sample = dir.File("scripts") / "Game" / "sample_game.c";
  std::string source = TempDir::Read(sample);
  const std::string heartbeat = "Print(\"Sample game: heartbeat\");";
  const size_t beat = source.find(heartbeat);
  ASSERT_NE(beat, std::string::npos);
  source.insert(beat + heartbeat.size(),
                " if (!g_UIManagerAsked) { g_UIManagerAsked = true;"
                " if (GetGame().GetUIManager()) Print(\"UI manager test: a manager\");"
                " else Print(\"UI manager test: none\"); }");
  source.insert(0, "bool g_UIManagerAsked;\n");
  Rewrite(sample, source);

  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  ASSERT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) { return text.find("UI manager test: ") != std::string::npos; },
      std::chrono::seconds(90)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(Count(text, "UI manager test: none"), 1u) << text;
  EXPECT_EQ(text.find("UI manager test: a manager"), std::string::npos) << text;
  EXPECT_NE(text.find("Calling CGame::GetUIManager (using UI in general) on server is illegal"),
            std::string::npos)
      << text;
  // The server makes no manager, so no menu loads a layout.
  EXPECT_EQ(text.find("Cannot load layout"), std::string::npos) << text;
}

}  // namespace
