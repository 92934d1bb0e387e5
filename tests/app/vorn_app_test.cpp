/*
 * Runs the application's start-up in child processes, with recording doubles behind it, and judges
 * it from the parent. ChildProcess prepares the doubles, working folder and profile; the child
 * then runs Init, InitGame or RunApplication, writes the recorded steps and calls to run.txt and
 * leaves through std::_Exit. The parent reads the file with ReadLines, cuts it with SliceBetween
 * and does the comparing, because a failed check inside the child would not reach the test's
 * result. Exit code 0 therefore mainly says that the child got to its end.
 */
#include "app/vorn_app.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>

#include "app/app_driver.h"
#include "app/app_flags.h"
#include "app/console.h"
#include "app/freeze_watchdog.h"
#include "app/server_loop.h"
#include "app/settings_file.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "core/diagnostics.h"
#include "tests/app/app_test_links.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/shared_folder.h"

namespace {

using vorn::test::RecordingApp;
using vorn::test::SharedFolder;
using vorn::test::Trace;

// The start-up touches process-wide state everywhere (file server, job
// threads, signals, floating-point modes), so each run happens in a child
// process that writes what it saw into a file, one entry per line.
void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  // The stream closes, and so flushes, when the function returns. The children leave through
  // std::_Exit, which would drop anything still buffered. An entry holding a newline would be read
  // back as two.
  std::ofstream out(file);
  for (const std::string& line : lines) out << line << '\n';
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  // A missing file gives an empty list, not an error, so a child that died before writing shows up
  // as a difference from the expected lines.
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Everything the child needs: doubles, its own watchdog, a quiet console, a
// profile folder of its own and, unless the test leaves it out, a core
// configuration in its working folder.
struct ChildProcess {
  // Comes first in a child, before settings change or a VornApp is built. Nothing in this struct
  // puts the working folder or the console output back, so it belongs only in a process about to
  // end.
  explicit ChildProcess(const SharedFolder& dir, bool coreConfig = true)
      : watchdog({false, true, false}) {
    if (coreConfig) {
      std::filesystem::create_directory(dir.File("bin"));
      dir.Write("bin/config.cpp", "class CfgWorlds {};\n");
    }
    std::filesystem::current_path(dir.Path());
    // Takes the address of a member, so this object must outlive all use of the watchdog; in the
    // tests it stays in scope until std::_Exit.
    InstallFreezeCheck(&watchdog);
    SetUserDataFolder(dir.File("profile").string());
    SetConsoleOutput(::open("/dev/null", O_WRONLY));
  }
  RecordingApp app;
  FreezeCheck watchdog;
};

// Gives the entries strictly between two markers: {"steps:", "a", "b", "trace:"} cut from "steps:"
// to "trace:" gives {"a", "b"}. The markers must differ, because the search for the end starts at
// the begin marker itself.
std::vector<std::string> SliceBetween(const std::vector<std::string>& lines,
                                      const std::string& begin, const std::string& end) {
  const auto first = std::find(lines.begin(), lines.end(), begin);
  const auto last = std::find(first, lines.end(), end);
  // Without the begin marker the result is empty, and first + 1 is never formed past the end.
  // Without the end marker it runs to the last line.
  return first == lines.end() ? std::vector<std::string>{}
                              : std::vector<std::string>(first + 1, last);
}

// Takes one successful start through Init, InitGame and CustomInitialize. The test's own entries
// (watchdog, init, ready, phase) go into the same trace as the doubles' calls, so their place in
// the list shows when each value held.
TEST(VornAppInit, RunsItsStepsInOrder) {
  SharedFolder dir;
  const std::filesystem::path out = dir.File("run.txt");
  const std::string serverConfig = dir.Write("server.cfg", "hostname = \"test\";\n").string();
  EXPECT_EXIT(
      {
        ChildProcess child(dir);
        child.app.engine.onCreate = [&] {
          // Runs inside the engine double's create call and samples the count at that moment: the
          // entry lands right behind engine.Create and reads -1, while the reading after
          // CustomInitialize gives 0.
          child.app.trace.push_back("watchdog " + std::to_string(child.watchdog.EnableCount()));
        };
        TheLaunchSettings().serverConfigFile = serverConfig;
        VornApp app;
        const bool initialised =
            app.Init(MakeStartupRecord(2, std::array<const char*, 2>{"vorn", "-x"}.data()));
        child.app.trace.push_back(initialised ? "init true" : "init false");
        app.InitGame();
        child.app.trace.push_back("ready " + std::to_string(AppReady.load()));
        child.app.trace.push_back("phase " + std::to_string(LoopPhase.load()));
        app.CustomInitialize();
        child.app.trace.push_back("watchdog " + std::to_string(child.watchdog.EnableCount()));
        std::vector<std::string> lines{"steps:"};
        lines.insert(lines.end(), app.InitSteps().begin(), app.InitSteps().end());
        lines.push_back("trace:");
        lines.insert(lines.end(), child.app.trace.begin(), child.app.trace.end());
        lines.push_back("end");
        WriteLines(out, lines);
        AppCleanup();
        AppDone();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");

  const std::vector<std::string> lines = ReadLines(out);
  // The match is exact, so a step added to Init, dropped or moved must be changed here too. The
  // tests of a stopped start also compare step names, so a renamed step can affect them as well.
  EXPECT_EQ(SliceBetween(lines, "steps:", "trace:"),
            (std::vector<std::string>{"Publish the start-up record",
                                      "Mark the initialisation started",
                                      "Create the engine object",
                                      "Open the init profiler scope",
                                      "Start the file server",
                                      "Open the report log",
                                      "Read the product file",
                                      "Parse the command line",
                                      "Set the floating-point modes",
                                      "Reserve the string bank",
                                      "Report progress 1",
                                      "Open and close the AI profiler scopes",
                                      "Run the other instance",
                                      "Set the language",
                                      "Search the data banks first",
                                      "Load the user profile",
                                      "Set the floating-point modes again",
                                      "Build the mod list",
                                      "Load the mods' string tables",
                                      "Run the start-up init functions",
                                      "Load the core configuration",
                                      "Read the input and video configuration",
                                      "Report progress 8",
                                      "Load the difficulty settings",
                                      "Open the admin log",
                                      "Check the auto-updater",
                                      "Copy the show-script-errors switch",
                                      "Initialise the statistics",
                                      "Start the job threads",
                                      "Create the internet radio",
                                      "Clear the no-landscape option",
                                      "Load the addon banks",
                                      "Check the data signatures",
                                      "Store the start time stamp",
                                      "Report progress 9",
                                      "Read the mods' information",
                                      "Hash the banks and name the mods",
                                      "Close the start-up progress",
                                      "Apply the display settings",
                                      "Fill the console settings",
                                      "Start the server console",
                                      "Load the init script"}));
  // What the subsystems saw, in order. The watchdog is held off before the
  // engine object exists and raised again by CustomInitialize.
  EXPECT_EQ(SliceBetween(lines, "trace:", "end"),
            (std::vector<std::string>{"engine.Create Marrowin game engine 8388608",
                                      "watchdog -1",
                                      "config.LoadProductConfig",
                                      "config.ParseCommandLine",
                                      "config.RunOtherInstance",
                                      "config.InitLanguage",
                                      "scripts.CompactInterpreterTables",
                                      "scripts.SetShowScriptErrors",
                                      "statistics.Init fileAccess=0",
                                      "statistics.SetEnabled 1",
                                      "sound.CreateRadio",
                                      "config.ClearNoLandscape",
                                      "world.StampStartTime",
                                      "config.LoadDisplaySettings",
                                      "drawing.CreateNullEngine",
                                      "sound.CreateSoundSystem noOutput=1",
                                      "engine.LoadInitScript",
                                      "init true",
                                      "world.Create",
                                      "world.LoadPhysics",
                                      "scripts.StartDebuggerLink phase=2",
                                      "drawing.SetScreenSize 800x600",
                                      "engine.BroadcastStartupEvent",
                                      "world.CreateProgress STR_CREATE_SERVER",
                                      "world.InitMissionState preloadVehicles=1 navMesh=1",
                                      "world.SetupOnLandscape",
                                      "world.StampStartTime",
                                      "ready 1",
                                      "phase 0",
                                      "network.CreateServer " + serverConfig,
                                      "watchdog 0"}));
}

// The world's start with an "init" text and a mission named on the command
// line: the steps reach the links in their order, the text runs once, and
// what has no layer behind it yet writes one report line each.
TEST(VornAppStartWorld, TakesItsStepsInOrderAndRunsTheInitTextOnce) {
  SharedFolder dir;
  const std::filesystem::path out = dir.File("run.txt");
  EXPECT_EXIT(
      {
        ChildProcess child(dir);
        child.app.config.fillOptions = [](StartupOptions& options) {
          // Both options differ from the first test's run, and the trace shows it:
          // world.InitMissionState reads navMesh=0 in place of 1, and a world.RunInitText entry
          // appears that is absent there.
          options.initScript = "startedBy = 1";
          options.navMesh = false;
        };
        TheLaunchSettings().playerName = "Admin";
        // A window forced on the command line is the flag the shutdown
        // writes back.
        TheLaunchSettings().windowForced = true;
        TheLaunchSettings().windowed = true;
        VornApp app;
        app.Init(MakeStartupRecord(
            3, std::array<const char*, 3>{"vorn", "-mission=Empty.SampleIsland", "-x"}.data()));
        vorn::test::RecordingFrameFunctions recorder;
        const ReportLinesWhileSilenced logged;
        ForgetReportedMissingSteps();
        child.app.trace.clear();
        app.InitGame();
        child.app.trace.push_back("ready " + std::to_string(AppReady.load()));
        child.app.trace.push_back("phase " + std::to_string(LoopPhase.load()));
        child.app.trace.push_back("windowed " + std::to_string(TheDisplaySettings().windowed));
        std::vector<std::string> lines{"trace:"};
        lines.insert(lines.end(), child.app.trace.begin(), child.app.trace.end());
        lines.push_back("report:");
        for (const std::string& line : recorder.Texts(vorn::test::Slot::LstF)) {
          lines.push_back(line);
        }
        lines.push_back("end");
        WriteLines(out, lines);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");

  const std::vector<std::string> lines = ReadLines(out);
  // The child clears the trace between Init and InitGame, so the list begins at the world's
  // creation. The init text has to run after the mission state is set up and before the mission is
  // opened. The windowed entry is read from the display settings after InitGame and must agree
  // with the forced window.
  EXPECT_EQ(SliceBetween(lines, "trace:", "report:"),
            (std::vector<std::string>{"world.Create",
                                      "world.LoadPhysics",
                                      "scripts.StartDebuggerLink phase=2",
                                      "drawing.SetScreenSize 800x600",
                                      "engine.BroadcastStartupEvent",
                                      "world.CreateProgress STR_CREATE_SERVER",
                                      "world.InitMissionState preloadVehicles=1 navMesh=0",
                                      "world.RunInitText startedBy = 1",
                                      "world.OpenMission Empty.SampleIsland",
                                      "world.SetupOnLandscape",
                                      "world.StampStartTime",
                                      "ready 1",
                                      "phase 0",
                                      "windowed 1"}));
  const std::vector<std::string> report = SliceBetween(lines, "report:", "end");
  for (const char* step : {"Load the chat list layout", "Load the user profile settings",
                           "Index the vehicle classes", "Load the object and surface actions",
                           "Load the crafting recipes"}) {
    const std::string line = std::string(step) + ": nothing behind this step yet";
    // A count of 1 rules out both a step that stayed silent and one that reported twice; other
    // report lines are ignored.
    EXPECT_EQ(std::count(report.begin(), report.end(), line), 1) << line;
  }
}

// The switch is off here, yet the host and the key still have to reach the statistics. The empty
// start-up record leaves the server configuration as their source.
TEST(VornAppInit, StatisticsFollowTheServerConfiguration) {
  SharedFolder dir;
  const std::filesystem::path config =
      dir.Write("server.cfg",
                "hostname = \"test\";\nstatisticsEnabled = 0;\nstatisticsHost = \"stats.example:8443\";\n"
                "statisticsWriteKey = \"1234/0123456789abcdef0123456789abcdef01234567\";\n");
  const std::filesystem::path out = dir.File("run.txt");
  EXPECT_EXIT(
      {
        ChildProcess child(dir);
        TheLaunchSettings().serverConfigFile = config.string();
        VornApp app;
        app.Init(MakeStartupRecord(0, nullptr));
        WriteLines(out, child.app.Calls("statistics."));
        AppDone();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The double adds host and key to the entry only when they are given: the first test, whose
  // configuration has neither, expects the bare "statistics.Init fileAccess=0".
  EXPECT_EQ(ReadLines(out),
            (std::vector<std::string>{"statistics.Init fileAccess=0 host=stats.example:8443 "
                                      "key=1234/0123456789abcdef0123456789abcdef01234567",
                                      "statistics.SetEnabled 0"}));
}

// The switch as an operator writes it: a number or the word true or false.
struct StatisticsSwitchCase {
  // Placed under the hostname in server.cfg; an empty text leaves the switch out altogether.
  const char* line;
  const char* enabled;
};

class StatisticsSwitchTable : public ::testing::TestWithParam<StatisticsSwitchCase> {};

TEST_P(StatisticsSwitchTable, TheSwitchIsReadAsWritten) {
  SharedFolder dir;
  const std::filesystem::path config =
      dir.Write("server.cfg", std::string("hostname = \"test\";\n") + GetParam().line + "\n");
  const std::filesystem::path out = dir.File("run.txt");
  EXPECT_EXIT(
      {
        ChildProcess child(dir);
        TheLaunchSettings().serverConfigFile = config.string();
        VornApp app;
        app.Init(MakeStartupRecord(0, nullptr));
        WriteLines(out, child.app.Calls("statistics.SetEnabled"));
        AppDone();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The list holds exactly one entry, so setting the switch twice during the start would fail too.
  EXPECT_EQ(ReadLines(out), (std::vector<std::string>{std::string("statistics.SetEnabled ") + GetParam().enabled}));
}

// Only 0 and false, in either spelling, turn the statistics off in this table. The number 2 counts
// as on, and so do a word that is neither true nor false and a file without the switch: on is the
// fallback.
INSTANTIATE_TEST_SUITE_P(Switches, StatisticsSwitchTable,
                         ::testing::Values(StatisticsSwitchCase{"statisticsEnabled = false;", "0"},
                                           StatisticsSwitchCase{"statisticsEnabled = False;", "0"},
                                           StatisticsSwitchCase{"statisticsEnabled = true;", "1"},
                                           StatisticsSwitchCase{"statisticsEnabled = 0;", "0"},
                                           StatisticsSwitchCase{"statisticsEnabled = 2;", "1"},
                                           StatisticsSwitchCase{"statisticsEnabled = \"maybe\";", "1"},
                                           StatisticsSwitchCase{"", "1"}));

// Runs Init in a child over the folder, with the server configuration when
// one is given; answers whether Init succeeded, its exit code and the last
// step, and checks the standard error for the pattern.
std::vector<std::string> StoppedStart(const SharedFolder& dir, bool coreConfig,
                                      const std::filesystem::path& serverConfig,
                                      const char* errorPattern) {
  const std::filesystem::path out = dir.File("run.txt");
  // The child leaves with 0 even though Init failed, because the failure travels in the lines it
  // writes. The pattern is a regular expression searched for in the child's standard error, so
  // part of the message is enough.
  EXPECT_EXIT(
      {
        ChildProcess child(dir, coreConfig);
        if (!serverConfig.empty()) TheLaunchSettings().serverConfigFile = serverConfig.string();
        VornApp app;
        const bool initialised = app.Init(MakeStartupRecord(0, nullptr));
        WriteLines(out, {initialised ? "init true" : "init false", std::to_string(app.ExitCode()),
                         app.InitSteps().back()});
        AppDone();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), errorPattern);
  // Three lines come back, such as "init false", "1" and "Initialise the statistics". The step
  // that stopped the start is the last one listed, so a failing step is recorded too.
  return ReadLines(out);
}

// Running on part of a damaged server configuration would drop settings
// silently: the start stops with code 1 at the statistics step.
TEST(VornAppInit, AnUnreadableServerConfigurationStopsTheStart) {
  SharedFolder dir;
  const std::filesystem::path config =
      dir.Write("server.cfg", "hostname = \"test\";\nstatisticsEnabled = ;;{\n");
  // The core configuration is present here, so the start gets past that earlier step and it is the
  // damaged server configuration that stops it.
  EXPECT_EQ(StoppedStart(dir, true, config, "cannot be read"),
            (std::vector<std::string>{"init false", "1", "Initialise the statistics"}));
}

// Without a core configuration there is nothing to run on: the start stops
// with code 1 and one line, before the server could admit anyone.
TEST(VornAppInit, WithoutACoreConfigurationTheStartStops) {
  SharedFolder dir;
  // The empty path leaves the server configuration setting alone. In the full order this step
  // stands before the job threads and the server console, so neither has been started when Init
  // gives up.
  EXPECT_EQ(StoppedStart(dir, false, {},
                         "Error: no core configuration was found: the core data bank "
                         "\"dta/bin.pbo\" is missing"),
            (std::vector<std::string>{"init false", "1", "Load the core configuration"}));
}

// One way for RunApplication to fail: the flags choose the double that refuses, one per case, and
// the other fields say what must be seen.
struct FailedStartCase {
  // Becomes part of the test's name, so it must be unique in the suite and made of letters, digits
  // or underscores.
  const char* name;
  bool engineFails;
  bool consoleFails;
  bool networkFails;
  // What RunApplication must return: -1 when the engine object is not created, 1 in the other two
  // cases.
  int exitCode;
  // The last step that ran.
  const char* lastCall;
};

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the struct's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FailedStartCase& c, std::ostream* out) {
  *out << c.name;
}

class FailedStart : public ::testing::TestWithParam<FailedStartCase> {};

// A failed start answers its exit code at once and stops every thread it
// started (the child would hang on exit otherwise).
TEST_P(FailedStart, AnswersItsExitCodeAtOnce) {
  const FailedStartCase& c = GetParam();
  SharedFolder dir;
  const std::filesystem::path out = dir.File("run.txt");
  // The code is compared inside the child, because an exit status keeps only eight bits and -1
  // would reach the parent as 255; a wrong code leaves with 2. The value added to the global
  // enumeration beforehand gives it something to lose, so the sizes recorded later can show that
  // it was emptied.
  EXPECT_EXIT(
      {
        ChildProcess child(dir);
        child.app.engine.createSucceeds = !c.engineFails;
        child.app.sound.soundSystemSucceeds = !c.consoleFails;
        child.app.network.createSucceeds = !c.networkFails;
        TheGlobalDynEnum().AddValue("someName");
        const int code = RunApplication(MakeStartupRecord(0, nullptr));
        child.app.trace.push_back("quit " + std::to_string(AppQuit.load()));
        child.app.trace.push_back("dynEnum " + std::to_string(TheGlobalDynEnum().Size()));
        WriteLines(out, child.app.trace);
        std::_Exit(code == c.exitCode ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  const std::vector<std::string> trace = ReadLines(out);
  const auto last = std::find(trace.begin(), trace.end(), c.lastCall);
  // Has to be fatal: the loop below starts at last + 1, which would lie past the end if the call
  // was not found.
  ASSERT_NE(last, trace.end());
  // The shutdown and the driver both empty the global enumeration.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "scripts.ReleaseCallStackKinds dynEnum=0"),
            trace.end());
  // A release made while the added value was still there would read dynEnum=1, so the enumeration
  // must be emptied before the release.
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "scripts.ReleaseCallStackKinds dynEnum=1"),
            trace.end());
  // Written by the child after RunApplication returned, so this is the state the driver leaves
  // behind.
  EXPECT_EQ(trace.back(), "dynEnum 0");
  // Nothing of a running server follows: no world, no network server, no loop.
  for (auto entry = last + 1; entry != trace.end(); ++entry) {
    // With position 0, rfind only tests whether the entry starts with the text, which lets entries
    // carry arguments. The scan begins behind the failed call: in the network case
    // engine.LoadInitScript comes earlier and rightly does not count.
    EXPECT_NE(entry->rfind("engine.LoadInitScript", 0), 0u) << *entry;
    EXPECT_NE(entry->rfind("network.CreateServer", 0), 0u) << *entry;
    EXPECT_NE(entry->rfind("sound.StopRadio", 0), 0u) << *entry;
  }
}

// Each last call is matched as a whole entry. These runs set no server configuration, so the path
// behind network.CreateServer is empty and the trailing space has to stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedStart,
    ::testing::Values(FailedStartCase{"engineNotCreated", true, false, false, -1,
                                      "engine.Create Marrowin game engine 8388608"},
                      FailedStartCase{"consoleNotStarted", false, true, false, 1,
                                      "sound.CreateSoundSystem noOutput=1"},
                      FailedStartCase{"networkServerNotCreated", false, false, true, 1,
                                      "network.CreateServer "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
