// The game's vocabulary as the application's start-up registers it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_driver.h"
#include "app/console.h"
#include "app/freeze_watchdog.h"
#include "app/server_loop.h"
#include "app/user_folders.h"
#include "app/vorn_app.h"
#include "config/param_file.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "exprscript/game_state.h"
#include "exprscript/script_link/script_link.h"
#include "tests/support/shared_folder.h"
#include "tests/support/source_tree.h"

namespace {

using vorn::test::SharedFolder;

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What the child does: start the application with the real script link and
// registry, then write what the interpreter holds.
void StartAndWriteWhatWasSeen(const SharedFolder& dir, const std::filesystem::path& out,
                              const std::string& sampleConfig) {
  std::filesystem::create_directory(dir.File("bin"));
  dir.Write("bin/config.cpp", "class CfgWorlds {};\n");
  std::filesystem::current_path(dir.Path());
  FreezeCheck watchdog({false, true, false});
  InstallFreezeCheck(&watchdog);
  SetUserDataFolder(dir.File("profile").string());
  SetConsoleOutput(::open("/dev/null", O_WRONLY));
  const std::array<const char*, 1> argv{"vorn"};
  InstallScriptLink(1, argv.data());
  InstallScriptCommandRegistry();

  VornApp app;
  std::ofstream lines(out);
  lines << (app.Init(MakeStartupRecord(1, argv.data())) ? "init true" : "init false")
        << '\n';
  for (const char* step : ScriptCommandStepsRun()) lines << "step " << step << '\n';
  GameState& state = GlobalGameState();
  lines << "default namespace " << state.UsesDefaultNamespace() << '\n';
  const GameValue types = state.EvaluateExpression("supportInfo \"t:*\"", nullptr,
                                                   &DefaultNamespace(), "test", "test");
  for (const GameValue& type : types.GetArray()) lines << type.GetString().CStr() << '\n';
  // One key, three handlers: the object's, the task's and the location's;
  // an operand of none of their types gives a nil.
  const GameValue nulls = state.EvaluateExpression(
      "[isNull objNull, isNull taskNull, isNull locationNull, isNil {isNull nil}]",
      nullptr, &DefaultNamespace(), "test", "test");
  lines << "isNull " << nulls.GetText().CStr() << '\n';

  // Configuration read from now on still evaluates its expressions.
  ParamFile file;
  const LSError parsed = file.Parse(sampleConfig.c_str());
  const ParamEntryPtr settings = file.FindEntry("Settings");
  lines << "parsed " << parsed << ' '
        << (settings ? settings->GetEntry("maxPlayers")->GetInt() : -1) << ' '
        << (settings ? settings->GetEntry("label")->GetValueRaw().CStr() : "") << '\n';
  lines.close();
  AppCleanup();
  AppDone();
  std::_Exit(0);
}

// The start-up touches process-wide state everywhere, so it runs in a child
// process that writes what it saw into a file, one entry per line.
TEST(ScriptCommandStartUp, TheApplicationsInitRegistersTheGameInOrder) {
  SharedFolder dir;
  const std::filesystem::path out = dir.File("seen.txt");
  const std::string sampleConfig = (vorn::test::SourceTree() / "data/sample/config_expressions.cpp").string();
  EXPECT_EXIT(StartAndWriteWhatWasSeen(dir, out, sampleConfig), ::testing::ExitedWithCode(0), "");

  const std::vector<std::string> expected = {
      "init true",
      "step simple-expression interpreter",
      "step target-query commands",
      "step post-process commands",
      "step game commands",
      "step task commands",
      "step location commands",
      "step parsing namespace",
      "default namespace 0",
      "t:INT32", "t:INT64", "t:SCALAR", "t:BOOL", "t:ARRAY", "t:STRING", "t:NOTHING", "t:ANY",
      "t:NAMESPACE", "t:IF", "t:WHILE", "t:FOR", "t:SWITCH", "t:EXCEPTION", "t:WITH", "t:CODE",
      "t:OBJECT", "t:VECTOR", "t:TRANS", "t:ORIENT", "t:SIDE", "t:SCRIPT", "t:TARGET",
      "t:CONFIG", "t:TEAM_MEMBER", "t:TASK", "t:DIARY_RECORD", "t:LOCATION",
      "isNull [true,true,true,true]",
      "parsed 0 60 Outpost 40",
  };
  EXPECT_EQ(ReadLines(out), expected);
}

}  // namespace
