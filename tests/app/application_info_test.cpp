/*
 * Checks what the application answers about itself: version and build numbers, the crash text
 * written to a file descriptor, and the names of the report kinds. The answers come from a
 * replaceable object, with a base version that gives zeros when nothing else is installed.
 */
#include "app/application_info.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using vorn::test::TempDir;

TEST(ApplicationInfo, TheServerAnswersItsVersionAndTheBaseKnowsNothing) {
  ApplicationInfoFunctions base;
  EXPECT_EQ(base.VersionNumber(), 0);
  EXPECT_STREQ(base.VersionText(), "0.00");
  EXPECT_EQ(base.BuildNumber(), 0);
  ZklApplicationInfoFunctions server;
  EXPECT_EQ(server.VersionNumber(), 62);
  EXPECT_STREQ(server.VersionText(), "0.62");
  EXPECT_EQ(server.BuildNumber(), 142963);
}

TEST(ApplicationInfo, InstallingNullPutsTheBaseBack) {
  ZklApplicationInfoFunctions server;
  // The installed object is shared by the process, and installing returns the one it replaces.
  // Keeping that pointer lets the test put it back at the end, before the local server object goes
  // away.
  ApplicationInfoFunctions* const previous = InstallApplicationInfo(&server);
  EXPECT_EQ(ApplicationInfo().VersionNumber(), 62);
  InstallApplicationInfo(nullptr);
  EXPECT_EQ(ApplicationInfo().VersionNumber(), 0);
  InstallApplicationInfo(previous);
}

TEST(ApplicationInfo, CrashInformationShowsTheDisplaySettings) {
  TempDir dir;
  const std::filesystem::path file = dir.File("crash.txt");
  // The writer takes an open descriptor and not a path, so the test opens the file itself and
  // reads it back by name afterwards.
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(descriptor, 0);
  ZklApplicationInfoFunctions server;
  server.SetDisplay(1024, 768, 32);
  EXPECT_TRUE(server.WriteCrashInfo(descriptor));
  ::close(descriptor);
  EXPECT_NE(TempDir::Read(file).find("resolution:  1024x768x32\r\n"), std::string::npos) << TempDir::Read(file);
}

TEST(ReportKinds, NamesMapToTheirValuesAndSevenHasNoRow) {
  struct Case {
    const char* name;
    int32_t value;
  };
  for (const Case c : {Case{"NONE", 0}, Case{"topography", 1}, Case{"ENDMISSION", 2}, Case{"SAVEGAME", 3},
                       Case{"CRASH", 4}, Case{"Freeze", 5}, Case{"ERROR", 6}, Case{"FPS", 8}, Case{"MISSIONS", 9},
                       Case{"GETALLGEAR", 10}, Case{"HOST", 11}, Case{"SEVEN", EnumNameTable::kNotFound}}) {
    EXPECT_EQ(EnumNameTable::GetValue(ReportKindNames(), c.name), c.value) << c.name;
  }
  // The table ends at the row with an empty name. Walking the rows checks that value 7 is missing
  // under any name, which the lookup of "SEVEN" alone would not show.
  for (const EnumName* row = ReportKindNames(); !row->name.IsEmpty(); ++row) EXPECT_NE(row->value, 7);
  EXPECT_STREQ(ErrorEnumName().CStr(), "ERROR");
}

}  // namespace
