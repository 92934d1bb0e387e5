/*
 * Tests the reading of the command line and option file into the startup options, launch settings
 * and engine settings. The fixture replaces the actions with outside effects by recorders, so a
 * test can compare both the resulting records and the order of the actions. A parse that must end
 * the start returns false after asking for an exit code, and since the exit is only recorded, the
 * test can go on to inspect the state. Separate tests cover the server's real actions, the option
 * splitter and the number conversion. Much of the touched state belongs to the process and is
 * saved and restored.
 */
#include "app/command_line.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/admin_log.h"
#include "app/cpu_performance.h"
#include "app/product_file.h"
#include "app/report_log.h"
#include "app/settings_file.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "banks/fileserver/file_functions.h"
#include "core/diagnostics.h"
#include "core/jobs/cpu_count.h"
#include "tests/app/scoped_current_folder.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScopedCurrentFolder;
using vorn::test::Slot;
using vorn::test::TempDir;

// Parses in a temporary current folder (where the default option file would
// be) with fresh records, recording every action in order.
class CommandLineTest : public ::testing::Test {
 protected:
  // With a profile folder name set, a parse asks for the documents folder "Krv"; several expected
  // event lists start with that entry.
  CommandLineTest() { TheProductValues().profilePathDefault = "Krv"; }
  ~CommandLineTest() override {
    SetLogsSilenced(logsSilenced_);
    SetAdminLogEnabled(adminLogEnabled_);
    TheProductValues() = product_;
  }

  CommandLineActions Recording() {
    CommandLineActions actions;
    actions.switchUserDataFolder = [this](const std::string& folder) {
      events.push_back("profiles " + folder);
    };
    actions.userDocumentsGameFolder = [this](const std::string& name) {
      events.push_back("documents " + name);
      // The parser builds the settings path from this answer, which gives "/docs/Krv/Vorn.cfg"
      // when no "-cfg" is present.
      return "/docs/" + name;
    };
    actions.exitProcess = [this](int code) { events.push_back("exit " + std::to_string(code)); };
    // Writes the size 1280x720 as if a settings file had been read, which is what the window
    // options start from. The reason is filled in on success too, so a test can tell that it is
    // reported only on failure.
    actions.loadEngineConfig = [this](std::string& reason) {
      reason = "File x, line 1: broken";
      events.push_back("settings " + launch.settingsFilePath);
      engine.width = 1280;
      engine.height = 720;
      return settingsReadable;
    };
    actions.setProcessorCount = [this](int count) {
      events.push_back("cpucount " + std::to_string(count));
    };
    // Adds no event, so the expected lists don't show when the lock is taken. Its failure text
    // turns up in the log line instead.
    actions.lockProfileFolder = [this](std::string& why) {
      why = "another server runs on this profile folder";
      return profileFree;
    };
    actions.enterGenerateShadersMode = [this] { events.push_back("generateshaders"); };
    return actions;
  }

  // A true result means the start may go on. The options, launch and engine records are the
  // fixture's own and keep their values between calls, so loops reset what they compare.
  bool Parse(const std::vector<std::string>& arguments) {
    return ParseCommandLine(CommandLineParams(arguments),
                            CommandLineTargets{options, launch, engine}, Recording());
  }
  // A plain option file, for "-par". The file is rewritten from case to
  // case, so its cached pages are dropped.
  std::string OptionFile(const std::string& lines) {
    const std::string path = dir_.Write("options.txt", lines).string();
    GFileServerFunctions->FlushReadHandle(path.c_str());
    return path;
  }

  TempDir dir_;
  // Built from dir_, so it must stay declared after it. Destruction runs the other way round: this
  // guard ends before the temporary folder does.
  ScopedCurrentFolder current_{dir_.Path()};
  RecordingFrameFunctions frames;
  StartupOptions options;
  LaunchSettings launch;
  EngineSettings engine;
  std::vector<std::string> events;
  bool settingsReadable = true;
  bool profileFree = true;

 private:
  // These initializers run before the constructor body, so product_ holds the values from before
  // the body writes "Krv" into them.
  const bool logsSilenced_ = LogsSilenced();
  const bool adminLogEnabled_ = IsAdminLogEnabled();
  const ProductValues product_ = TheProductValues();
};

struct OptionCase {
  const char* what;
  std::vector<std::string> arguments;
  // Lines of an option file, named by "-par" when not null.
  const char* optionFile;
  // Turns the fields a case cares about into one text, so that cases about quite different fields
  // fit in one table.
  std::function<std::string(const StartupOptions&, const LaunchSettings&)> result;
  std::string expected;
};

// Shows both ports, since a given port must reach the configured and the actual one alike.
std::string Port(const StartupOptions&, const LaunchSettings& launch) {
  return std::to_string(launch.configuredPort) + "/" + std::to_string(launch.actualPort);
}
std::string Name(const StartupOptions&, const LaunchSettings& launch) {
  return launch.playerName + (launch.playerNameFromCommandLine ? " (given)" : "");
}

TEST_F(CommandLineTest, OptionsByTable) {
  const std::vector<OptionCase> cases = {
      {"value as next argument", {"-port", "2400"}, nullptr, Port, "2400/2400"},
      {"value after '='", {"-port=2400"}, nullptr, Port, "2400/2400"},
      {"'+' starts an option too", {"+port=2401"}, nullptr, Port, "2401/2401"},
      {"no option keeps the default", {}, nullptr, Port, "2302/2302"},
      {"a value that looks like an option is the next option",
       {"-name", "-cfg=x.cfg"},
       nullptr,
       [](const StartupOptions&, const LaunchSettings& l) {
         // "-cfg" starts with a dash, so it isn't taken as the value of "-name". The name ends up
         // empty and "-cfg" still works as an option.
         return "[" + l.playerName + "] " + l.settingsFilePath;
       },
       "[] x.cfg"},
      {"last occurrence wins on the command line", {"-name=A", "-name=B"}, nullptr, Name,
       "B (given)"},
      {"first entry wins in the option file", {}, "-name=A\n-name=B\n", Name, "A (given)"},
      {"the command line beats the option file", {"-name=C"}, "-name=A\n", Name, "C (given)"},
      {"names in any case", {"-NaMe=D", "-PORT=2403"}, nullptr,
       [](const StartupOptions& o, const LaunchSettings& l) {
         return Name(o, l) + " " + Port(o, l);
       },
       "D (given) 2403/2403"},
      {"option-file names in any case", {}, "-NAME=E\n", Name, "E (given)"},
      {"unknown options and stray arguments are ignored",
       {"stray", "-bogus=1", "-port=2404", "alone"},
       nullptr, Port, "2404/2404"},
      {"option file values may start with '/'", {}, "/port=2405\n", Port, "2405/2405"},
      {"mods add to the product's list",
       {"-mod=@C"},
       nullptr,
       [](const StartupOptions&, const LaunchSettings& l) {
         // The loop sets the list to "@A;@B" before each parse, so "@C" is joined to it and
         // doesn't replace it.
         return l.modSearchList + (l.modsFromCommandLine ? " (given)" : "");
       },
       "@A;@B;@C (given)"},
      {"beta folders are appended", {"-beta=b1;b2"}, nullptr,
       [](const StartupOptions& o, const LaunchSettings&) {
         // The text is kept as one entry: "b1;b2" isn't split at the semicolon here.
         return o.betaFolders.size() == 1 ? o.betaFolders[0] : "?";
       },
       "b1;b2"},
      {"checkSignaturesFull alone asks for the full check", {"-checkSignaturesFull"}, nullptr,
       [](const StartupOptions& o, const LaunchSettings&) {
         // The digits are the plain check and the full check. Asking for the full one switches on
         // both, "11", while the plain option alone gives "10".
         return std::to_string(o.checkSignatures) + std::to_string(o.checkSignaturesFull);
       },
       "11"},
      {"checkSignatures alone", {"-checkSignatures"}, nullptr,
       [](const StartupOptions& o, const LaunchSettings&) {
         return std::to_string(o.checkSignatures) + std::to_string(o.checkSignaturesFull);
       },
       "10"},
      {"interpolation 0", {"-interpolation=0"}, nullptr,
       [](const StartupOptions&, const LaunchSettings& l) { return std::to_string(l.interpolation); },
       "7"},
      {"interpolation other text keeps the value", {"-interpolation=x"}, nullptr,
       [](const StartupOptions&, const LaunchSettings& l) { return std::to_string(l.interpolation); },
       "2"},
      {"window size follows the settings file", {"-y=900"}, nullptr,
       [](const StartupOptions&, const LaunchSettings& l) {
         // Only the height was given. The width 1280 comes from the recorded settings action,
         // which shows that the options are applied on top of the settings file.
         return std::to_string(l.windowWidth) + "x" + std::to_string(l.windowHeight);
       },
       "1280x900"},
      {"bandwidthAlg 2", {"-bandwidthAlg=2"}, nullptr,
       [](const StartupOptions&, const LaunchSettings& l) {
         return std::to_string(l.alternativeBandwidthAlgorithm);
       },
       "1"},
      {"ip", {"-ip=127.0.0.2"}, nullptr,
       [](const StartupOptions&, const LaunchSettings& l) {
         return std::to_string(ntohl(l.bindAddress));
       },
       std::to_string(0x7f000002)},
      {"switches",
       {"-nonavmesh", "-no_preload_vehicles", "-noFilePatching", "-window", "-noTexHeaders",
        "-showscripterrors", "-nosplash", "-autoUpdate"},
       nullptr,
       [](const StartupOptions& o, const LaunchSettings& l) {
         // The nine digits follow the order of the fields here, not that of the arguments.
         // "-window" accounts for two of the ones, windowed and windowForced; the zeros are the
         // features that "-no..." options turn off.
         return std::to_string(o.navMesh) + std::to_string(o.preloadVehicles) +
                std::to_string(l.filePatchingAllowed) + std::to_string(l.windowed) +
                std::to_string(l.windowForced) + std::to_string(l.textureHeadersEnabled) +
                std::to_string(o.showScriptErrors) + std::to_string(o.noSplash) +
                std::to_string(l.autoUpdaterActive);
       },
       "000110111"},
      {"texts",
       {"-world=W", "-init=hint 1", "-instance=I", "-config=server.cfg", "-pid=p.pid",
        "-gamertag=G", "-connect=a@b:1", "-runOther=-x", "-command=pipe"},
       nullptr,
       [](const StartupOptions& o, const LaunchSettings& l) {
         // Values are kept whole, whatever they contain: "a@b:1" isn't taken apart, and "-x" after
         // the equals sign is a value and not another option.
         return l.worldName + "|" + o.initScript + "|" + l.instanceName + "|" +
                l.serverConfigFile + "|" + l.pidFileName + "|" + o.gamertag + "|" +
                l.serverAddress + "|" + o.otherInstanceArguments + "|" + l.commandPipeName;
       },
       "W|hint 1|I|server.cfg|p.pid|G|a@b:1|-x|pipe"},
  };
  // A "-config" that names no existing file ends the start, so the file has to be there before the
  // "texts" case runs.
  dir_.Write("server.cfg", "");
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh records for each case; otherwise a name or port from the case before would pass for a
    // default.
    options = StartupOptions();
    launch = LaunchSettings();
    launch.modSearchList = "@A;@B";
    std::vector<std::string> arguments = c.arguments;
    // "-par" is added last, yet in the case with "-name=C" the command line still wins. What
    // counts is the source of an option and not its position.
    if (c.optionFile != nullptr) arguments.push_back("-par=" + OptionFile(c.optionFile));
    EXPECT_TRUE(Parse(arguments));
    EXPECT_EQ(c.result(options, launch), c.expected);
  }
  EXPECT_TRUE(frames.Texts(Slot::ErrorMessage).empty());
}

TEST_F(CommandLineTest, TheDefaultOptionFileIsVornParAsConfigurationText) {
  // The default file is configuration text: the option is the string value of an entry in class
  // Arg. A file named by "-par" can also be plain lines.
  dir_.Write("Vorn.par", "class Arg { port = \"-port=2410\"; };\n");
  ASSERT_TRUE(Parse({}));
  EXPECT_EQ(options.optionFile, "Vorn.par");
  EXPECT_EQ(launch.configuredPort, 2410);
}

TEST_F(CommandLineTest, APlainOptionFileWithCommentsGivesItsOptions) {
  // Starts from an empty list, so the result "@A" also shows that no separator is put in front of
  // the first mod.
  launch.modSearchList.clear();
  // The comment line and the empty line give no option, and the blanks around "-port=2305" are cut
  // off before it is read.
  ASSERT_TRUE(Parse({"-par", OptionFile("# my server\n-mod=@A\n\n  -port=2305  \n")}));
  EXPECT_EQ(launch.modSearchList, "@A");
  EXPECT_EQ(launch.configuredPort, 2305);
}

TEST_F(CommandLineTest, ActionsHappenInTheirOrder) {
  ASSERT_TRUE(Parse({"-cpucount=4", "-profiles=/srv/profiles"}));
  // The order is fixed by the parser: "-cpucount" comes first on the command line but acts last.
  // The profile folder is switched before the documents folder is asked for, because the settings
  // path depends on it.
  EXPECT_EQ(events, (std::vector<std::string>{"profiles /srv/profiles", "documents Krv",
                                              "settings /docs/Krv/Vorn.cfg", "cpucount 4"}));
}

TEST_F(CommandLineTest, GenerateShadersEntersItsModeFromEitherSource) {
  struct Case {
    std::vector<std::string> arguments;
    bool entered;
  };
  // The name must match in full, so "generateshadersnow" doesn't count, and a bare word without a
  // leading sign isn't an option.
  const Case cases[] = {
      {{"-generateshaders"}, true},
      {{"+GenerateShaders"}, true},
      {{"-par", OptionFile("-generateshaders\n")}, true},
      {{"-generateshadersnow"}, false},
      {{"generateshaders"}, false},
  };
  for (const Case& c : cases) {
    events.clear();
    // generateShaders would otherwise stay true from the cases before and hide a wrong result in
    // the last two.
    options = StartupOptions{};
    ASSERT_TRUE(Parse(c.arguments));
    const bool entered = std::find(events.begin(), events.end(), "generateshaders") != events.end();
    EXPECT_EQ(entered, c.entered) << c.arguments.back();
    EXPECT_EQ(options.generateShaders, c.entered) << c.arguments.back();
  }
}

TEST_F(CommandLineTest, CfgReplacesThePlacedSettingsPath) {
  ASSERT_TRUE(Parse({"-cfg=own/settings.cfg"}));
  // The documents folder is still asked for, but its answer is overridden before the settings file
  // is read.
  EXPECT_EQ(events, (std::vector<std::string>{"documents Krv", "settings own/settings.cfg"}));
}

TEST_F(CommandLineTest, WithoutAProfileFolderNameTheSettingsPathStaysAsItIs) {
  TheProductValues().profilePathDefault.clear();
  ASSERT_TRUE(Parse({}));
  // An empty folder name skips the documents folder altogether, and the default "Vorn.cfg" stays
  // relative to the current folder.
  EXPECT_EQ(events, (std::vector<std::string>{"settings Vorn.cfg"}));
}

TEST_F(CommandLineTest, DoNothingExitsWithZeroBeforeTheSettingsFileIsRead) {
  EXPECT_FALSE(Parse({"-donothing", "-port=2400"}));
  // No "settings" entry follows, and the port keeps its default 2302 although "-port=2400" was
  // given: the parse stops before that option is applied.
  EXPECT_EQ(events, (std::vector<std::string>{"documents Krv", "exit 0"}));
  EXPECT_EQ(launch.configuredPort, 2302);
}

TEST_F(CommandLineTest, DoLogsWinsOverNoLogs) {
  // Starts out silenced, so the first check can pass only if "-dologs" really lifts it. The second
  // parse then shows that "-nologs" works when it stands alone.
  SetLogsSilenced(true);
  ASSERT_TRUE(Parse({"-nologs", "-dologs"}));
  EXPECT_FALSE(LogsSilenced());
  ASSERT_TRUE(Parse({"-nologs"}));
  EXPECT_TRUE(LogsSilenced());
}

TEST_F(CommandLineTest, AdminLogOptionEnablesTheAdminLog) {
  SetAdminLogEnabled(false);
  ASSERT_TRUE(Parse({"-adminlog"}));
  EXPECT_TRUE(IsAdminLogEnabled());
}

TEST_F(CommandLineTest, AnUnusablePortOrAddressEndsTheStartWithCodeOne) {
  // A port must be a whole number from 1 to 65535: 65536 is one too many, and "24x" is refused for
  // its tail. The split "-port", "-cfg=x" leaves the port without a value. An address must be
  // numeric, so "localhost" fails like 999.1.1.1.
  const std::vector<std::vector<std::string>> cases = {
      {"-port=abc"},     {"-port=0"},     {"-port=65536"},   {"-port=24x"},
      {"-port", "-cfg=x"}, {"-port=-1"},  {"-ip=999.1.1.1"}, {"-ip=localhost"},
      {"-ip"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments[0]);
    launch = LaunchSettings();
    events.clear();
    frames.Clear();
    EXPECT_FALSE(Parse(arguments));
    // Guards the next check, since back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "exit 1");
    ASSERT_EQ(frames.Texts(Slot::ErrorMessage).size(), 1u);
    EXPECT_NE(frames.Texts(Slot::ErrorMessage)[0].find("Invalid"), std::string::npos);
    // A refused value leaves the defaults in place: port 2302 and no bind address.
    EXPECT_EQ(launch.configuredPort, 2302);
    EXPECT_EQ(launch.bindAddress, 0u);
  }
}

TEST_F(CommandLineTest, APasswordOnTheCommandLineIsTakenWithAWarning) {
  // The warning reaches the report log also without "-dologs".
  SetLogsSilenced(true);
  ASSERT_TRUE(Parse({"-password=hunter2"}));
  EXPECT_EQ(launch.sessionPassword, "hunter2");
  ASSERT_EQ(frames.Texts(Slot::LstF).size(), 1u);
  const std::string warning = frames.Texts(Slot::LstF)[0];
  EXPECT_NE(warning.find("command line"), std::string::npos);
  // The warning names the practice and must not repeat the password, because the log outlives the
  // command line.
  EXPECT_EQ(warning.find("hunter2"), std::string::npos);

  frames.Clear();
  ASSERT_TRUE(Parse({"-par", OptionFile("-password=fromfile\n")}));
  EXPECT_EQ(launch.sessionPassword, "fromfile");
  // The same option from a file is taken without a warning.
  EXPECT_TRUE(frames.Texts(Slot::LstF).empty());
}

TEST_F(CommandLineTest, AnUnknownOptionGetsOneWarningNamingIt) {
  SetLogsSilenced(true);
  // Only "-prot" is unknown. "-PORT" matches in any case, "-profiler" is accepted quietly, and
  // "10" belongs to "-x" as its value, so a single line is expected.
  ASSERT_TRUE(Parse({"-prot=2400", "-PORT=2401", "-dologs", "-profiler", "-x", "10"}));
  EXPECT_EQ(frames.Texts(Slot::LstF),
            std::vector<std::string>{"Warning: unknown command-line option \"-prot\" ignored."});
  EXPECT_EQ(launch.configuredPort, 2401);
}

// A number option given no number keeps what it had and says so, naming
// the option and the value.
TEST_F(CommandLineTest, ANumberOptionWithoutANumberIsIgnoredWithAWarning) {
  SetLogsSilenced(true);
  struct Case {
    std::vector<std::string> arguments;
    const char* optionFile;
    int width;
    std::vector<std::string> lines;
  };
  // Blanks around a number are allowed, so "-x= 800 " gives 800. An empty value, a word and a
  // number too large for an int are refused, and the width stays at the 1280 the settings action
  // wrote. The last case shows that the bad file value is reported even though the command line's
  // 640 decides.
  const Case cases[] = {
      {{"-x=1024"}, nullptr, 1024, {}},
      {{"-x= 800 "}, nullptr, 800, {}},
      {{"-x="}, nullptr, 1280,
       {"Warning: the option -x expects a number, not \"\"; the value is ignored."}},
      {{"-x=wide"}, nullptr, 1280,
       {"Warning: the option -x expects a number, not \"wide\"; the value is ignored."}},
      {{"-x=99999999999"}, nullptr, 1280,
       {"Warning: the option -x expects a number, not \"99999999999\"; the value is ignored."}},
      // The option file's bad value is ignored too; the command line's good
      // one stands.
      {{"-x=640"}, "-x=wide\n", 640,
       {"Warning: the option -x expects a number, not \"wide\"; the value is ignored."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    frames.Clear();
    launch = LaunchSettings();
    std::vector<std::string> arguments = c.arguments;
    if (c.optionFile != nullptr) arguments.push_back("-par=" + OptionFile(c.optionFile));
    ASSERT_TRUE(Parse(arguments));
    EXPECT_EQ(launch.windowWidth, c.width);
    EXPECT_EQ(frames.Texts(Slot::LstF), c.lines);
  }
}

TEST_F(CommandLineTest, UnusableFilesEndTheStartWithOneLineAndCodeOne) {
  // Used as the profile folder and as the parent of one; neither can become a folder because a
  // plain file is in the way.
  const std::string regularFile = dir_.Write("profile.txt", "x").string();
  struct Case {
    std::vector<std::string> arguments;
    bool settingsReadable;
    // The pointer from dir_.Path() stays valid as long as the fixture's folder object does, which
    // covers the loop.
    const char* named;  // what the line must name
  };
  const Case cases[] = {
      {{"-profiles=" + regularFile}, true, "profile.txt"},
      {{"-profiles=" + regularFile + "/sub"}, true, "profile.txt/sub"},
      {{"-config=missing.cfg"}, true, "missing.cfg"},
      {{"-config=" + dir_.Path().string()}, true, dir_.Path().c_str()},
      {{"-cfg=broken.cfg"}, false, "broken.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    events.clear();
    frames.Clear();
    settingsReadable = c.settingsReadable;
    EXPECT_FALSE(Parse(c.arguments));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "exit 1");
    const std::vector<std::string> lines = frames.Texts(Slot::LstF);
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(lines[0].rfind("Error: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
  }
  // A profile folder another server holds.
  events.clear();
  frames.Clear();
  settingsReadable = true;
  profileFree = false;
  EXPECT_FALSE(Parse({"-port=2400"}));
  // There is no "settings" entry: the profile folder is locked before the settings file is read,
  // so a second server stops without touching it.
  EXPECT_EQ(events, (std::vector<std::string>{"documents Krv", "exit 1"}));
  EXPECT_EQ(frames.Texts(Slot::LstF),
            std::vector<std::string>{"Error: another server runs on this profile folder."});
  profileFree = true;

  // The checks pass for what exists.
  dir_.Write("server.cfg", "hostname = \"x\";\n");
  EXPECT_TRUE(Parse({"-profiles=" + (dir_.Path() / "new").string(), "-config=server.cfg"}));
  // The recorded folder action creates nothing, so it is the parse itself that made the missing
  // profile folder.
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "new"));
}

TEST_F(CommandLineTest, CpuCountByTable) {
  struct Case {
    std::string argument;
    std::optional<int> processors;
  };
  // A usable count is clamped to 1 through 31: 32 and 64 become 31, -1 and -40 become 1. Zero, a
  // word or a number too large for an int leaves the processor count alone, so the action isn't
  // called.
  const std::vector<Case> cases = {
      {"", std::nullopt},           {"-cpucount=0", std::nullopt}, {"-cpucount=abc", std::nullopt},
      {"-cpucount=1", 1},           {"-cpucount=4", 4},            {"-cpucount=31", 31},
      {"-cpucount=32", 31},         {"-cpucount=64", 31},          {"-cpucount=-1", 1},
      {"-cpucount=-40", 1},         {"-cpucount=99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    events.clear();
    std::vector<std::string> arguments;
    if (!c.argument.empty()) arguments.push_back(c.argument);
    ASSERT_TRUE(Parse(arguments));
    std::optional<int> seen;
    for (const std::string& event : events) {
      // The number starts after the nine characters of "cpucount ". If the action ran more than
      // once, the last count would be the one compared.
      if (event.rfind("cpucount ", 0) == 0) seen = std::stoi(event.substr(9));
    }
    EXPECT_EQ(seen, c.processors);
  }
}

TEST(CpuCountActionTest, TheServerActionSetsTheJobCountAndTheThreadSettings) {
  // The server's action writes settings shared by the whole process, so both are saved first and
  // put back at the end; other tests would otherwise run with three processors.
  const int previousOverride = CpuCountOverride();
  const ProcessorSettings previousSettings = TheProcessorSettings();
  CommandLineActions::Server().setProcessorCount(3);
  EXPECT_EQ(CpuCountOverride(), 3);
  EXPECT_EQ(GetCpuCount(), 3);
  EXPECT_EQ(TheProcessorSettings().workerMode, 2);
  SetCpuCountOverride(previousOverride);
  TheProcessorSettings() = previousSettings;
}

TEST(ProcessorSettingsTest, WorkerModeAndParallelDrawingFollowTheCount) {
  ProcessorSettings one;
  ApplyProcessorCount(one, 1);
  EXPECT_EQ(one.workerMode, 1);
  EXPECT_TRUE(one.parallelDrawing);
  ProcessorSettings chosen;
  // Set before the count is applied. With this mark and 8 processors, parallelDrawing comes out
  // false, while the single-processor record above has it true.
  chosen.explicitMark = true;
  ApplyProcessorCount(chosen, 8);
  EXPECT_EQ(chosen.workerMode, 2);
  EXPECT_FALSE(chosen.parallelDrawing);
}

// The server's own folder action: the report file and the settings file
// move to the profiles folder.
TEST(CommandLineServerActionsTest, ProfilesMovesTheReportFileAndTheSettingsFile) {
  TempDir dir;
  ScopedCurrentFolder current(dir.Path());
  const std::string previousUserFolder = UserDataFolder();
  const std::string previousReportPath = TheReportFile().Path();
  const bool logsSilenced = LogsSilenced();
  const ProductValues product = TheProductValues();
  TheProductValues().profilePathDefault = "Krv";

  StartupOptions options;
  LaunchSettings launch;
  EngineSettings engine;
  std::string settingsPathWhenRead;
  CommandLineActions actions = CommandLineActions::Server();
  // Replaces only the settings reader, so no real file is needed; the other actions stay the
  // server's own. The path is copied at the moment of the call, which shows that it had moved
  // before the read.
  actions.loadEngineConfig = [&](std::string&) {
    settingsPathWhenRead = launch.settingsFilePath;
    return true;
  };
  const std::string profiles = (dir.Path() / "prof").string();
  ASSERT_TRUE(ParseCommandLine(CommandLineParams({"-profiles=" + profiles}),
                               CommandLineTargets{options, launch, engine}, actions));

  // The slash in the compared prefix makes sure the report file lies inside the folder and not
  // beside it under a longer name such as "prof2".
  EXPECT_EQ(TheReportFile().Path().rfind(profiles + "/", 0), 0u) << TheReportFile().Path();
  // The player name goes through the file-name encoding before it becomes a folder, so the test
  // has to encode it in the same way.
  EXPECT_EQ(settingsPathWhenRead,
            profiles + "/Users/" + EncodeFileName(GetDefaultPlayerName()) + "/Vorn.cfg");

  // Later tests share the user folder and the report file, and the temporary folder goes away when
  // this test ends, so both must point elsewhere by then.
  SetUserDataFolder(previousUserFolder);
  TheReportFile().SetPath(previousReportPath);
  SetLogsSilenced(logsSilenced);
  TheProductValues() = product;
}

TEST(CommandLineParamsTest, KeepsEveryOptionInOrderAndFindsTheLast) {
  const CommandLineParams params({"-a=1", "x", "-b", "2", "-A=3", "-c"});
  // "x" follows an option that already has its value, so it is dropped, while "2" becomes the
  // value of "-b". Both spellings of "a" are kept, which makes four.
  ASSERT_EQ(params.Options().size(), 4u);
  EXPECT_EQ(params.Options()[1].name, "b");
  EXPECT_EQ(params.Options()[1].value, "2");
  ASSERT_NE(params.Find("a"), nullptr);
  // The lookup ignores case and takes the last match, "-A=3". An option without a value gives an
  // empty string; null is left for a name that wasn't given, such as the stray "x".
  EXPECT_EQ(*params.Find("a"), "3");
  ASSERT_NE(params.Find("C"), nullptr);
  EXPECT_EQ(*params.Find("C"), "");
  EXPECT_EQ(params.Find("x"), nullptr);
}

// An argument holds blanks or quotes as the system delivered it.
TEST(CommandLineParamsTest, ArgumentsAreTakenAsTheyAre) {
  // Quotes and blanks inside an argument are plain characters here, so nothing is stripped or
  // split a second time.
  const CommandLineParams params({"-name=Big \"Bob\" Smith", "-init", "a = 1; b = \"2\""});
  EXPECT_EQ(*params.Find("name"), "Big \"Bob\" Smith");
  EXPECT_EQ(*params.Find("init"), "a = 1; b = \"2\"");
}

TEST(ConvertOptionIntTest, LeadingDigitsWithFallbackOutOfRange) {
  // Reads as far as the digits go, and text without digits gives 0, not the fallback. The fallback
  // 7 is used only when the number doesn't fit, as with 99999999999.
  EXPECT_EQ(ConvertOptionInt("42abc", 7), 42);
  EXPECT_EQ(ConvertOptionInt("", 7), 0);
  EXPECT_EQ(ConvertOptionInt("abc", 7), 0);
  EXPECT_EQ(ConvertOptionInt(" -12", 7), -12);
  EXPECT_EQ(ConvertOptionInt("99999999999", 7), 7);
}

}  // namespace
