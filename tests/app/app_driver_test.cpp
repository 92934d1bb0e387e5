/*
 * Checks the driver's process-level helpers: building the startup record from argv, restarting the
 * program, reporting steps that have nothing behind them, and the preload and release hooks for
 * vehicle types. A recorder of frame functions captures the log lines, which the tests compare as
 * text. The reported steps and the installed hooks outlive a single test, so the tests that use
 * them reset them before and after.
 */
#include "app/app_driver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

struct RecordCase {
  const char* name;
  std::vector<const char*> argv;
  std::vector<std::string> arguments;
  std::string commandLine;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class StartupRecordFromArguments : public ::testing::TestWithParam<RecordCase> {};

// The program name in argv[0] goes into neither form. The argument list keeps the texts as given,
// while the joined line puts quotes around an argument with a blank and writes an empty one as "",
// so that it isn't lost.
TEST_P(StartupRecordFromArguments, KeepsArgumentsWholeAndQuotesBlanksInTheLine) {
  const RecordCase& c = GetParam();
  const StartupRecord record = MakeStartupRecord(static_cast<int>(c.argv.size()), c.argv.data());
  EXPECT_EQ(record.arguments, c.arguments);
  EXPECT_EQ(record.commandLine, c.commandLine);
  EXPECT_TRUE(record.openAddonBanks);
  EXPECT_FALSE(record.skipGameScripts);
  EXPECT_TRUE(record.loadAddons);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupRecordFromArguments,
    ::testing::Values(RecordCase{"programOnly", {"vorn_server"}, {}, ""},
                      RecordCase{"options",
                                 {"vorn_server", "-port=2400", "-adminlog"},
                                 {"-port=2400", "-adminlog"},
                                 "-port=2400 -adminlog"},
                      RecordCase{"blanksAndEmpty",
                                 {"vorn_server", "-profiles=my profiles", ""},
                                 {"-profiles=my profiles", ""},
                                 "\"-profiles=my profiles\" \"\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The new instance gets the arguments as an array: nothing in them is read
// by a shell.
TEST(RestartSelf, StartsThisProgramWithTheSameArguments) {
  RecordingFrameFunctions recorder;
  ReportLinesWhileSilenced logged;
  StartupRecord record;
  // The restarted program is this test binary. Listing tests makes the child exit with 0 without
  // running any, and the part after the semicolon would create a file if a shell ever saw it.
  record.arguments = {"--gtest_filter=NoSuchTest;touch should-not-exist", "--gtest_list_tests"};
  record.commandLine = "\"--gtest_filter=NoSuchTest;touch should-not-exist\" --gtest_list_tests";
  ASSERT_TRUE(RestartSelf(record));
  int status = 0;
  // Collects the child before the file check, so the check looks at what the finished child left
  // behind.
  ASSERT_GT(::wait(&status), 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists("should-not-exist"));
  const std::vector<std::string> lines = recorder.Texts(Slot::LstF);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Restarting myself ("), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("): successfully restarted"), std::string::npos) << lines[0];
}

TEST(MissingSteps, EachStepIsReportedOnce) {
  RecordingFrameFunctions recorder;
  ReportLinesWhileSilenced logged;
  // The set of reported steps lasts for the whole process. Without this, a step reported by an
  // earlier test would stay quiet here.
  ForgetReportedMissingSteps();
  ReportMissingStep("Create the world");
  ReportMissingStep("Create the world");
  ReportMissingStep("Close the network manager");
  EXPECT_EQ(recorder.Texts(Slot::LstF),
            (std::vector<std::string>{"Create the world: nothing behind this step yet",
                                      "Close the network manager: nothing behind this step yet"}));
  ForgetReportedMissingSteps();
}

// The hooks below are lambdas without captures, so their counts have to live outside the test.
int gPreloads = 0;
int gReleases = 0;

TEST(VehicleTypesLifetime, TheWorldStepPreloadsAndTheShutdownReleasesWhatIsInstalled) {
  RecordingFrameFunctions recorder;
  ReportLinesWhileSilenced logged;
  ForgetReportedMissingSteps();
  gPreloads = gReleases = 0;
  InstallVehicleTypesLifetime([] { ++gPreloads; }, [] { ++gReleases; });
  WorldLink world;
  world.IndexVehicleClasses();
  ReleaseVehicleTypes();
  EXPECT_EQ(gPreloads, 1);
  EXPECT_EQ(gReleases, 1);
  EXPECT_TRUE(recorder.Texts(Slot::LstF).empty());

  // With null hooks the counts stay at 1. The indexing step now reports that nothing is behind it,
  // while the release stays quiet, which leaves exactly one line.
  InstallVehicleTypesLifetime(nullptr, nullptr);
  world.IndexVehicleClasses();
  ReleaseVehicleTypes();
  EXPECT_EQ(gPreloads, 1);
  EXPECT_EQ(gReleases, 1);
  EXPECT_EQ(recorder.Texts(Slot::LstF),
            (std::vector<std::string>{"Index the vehicle classes: nothing behind this step yet"}));
  ForgetReportedMissingSteps();
}

}  // namespace
