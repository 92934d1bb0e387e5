// The missions layer's part in a World save: the running mission's files
// are what a save writes, a load selects that mission again and loads it,
// and a saved parameters file must stay inside the data.

#include "missions/mission_world_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "missions/arcade_template.h"
#include "missions/mission_loading.h"
#include "missions/mission_location.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "world/world_mission.h"

namespace mission_world_save_test {
namespace {

using vorn::test::TempDir;

// Mission paths are relative to the data root, which each test's own
// folder stands for.
class MissionWorldSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    UnloadMission();
    SetCurrentMission(false, "", false);
  }
  void TearDown() override {
    UnloadMission();
    std::filesystem::current_path(previous_);
  }

  static SavedMissionFiles Files(const char* mission, const char* parameters = "") {
    SavedMissionFiles files;
    files.subdirectory = kMultiplayerMissionsDirectory;
    files.mission = mission;
    files.missionParameters = parameters;
    files.missionDisplayName = "Convoy";
    return files;
  }

  const ReportLinesWhileSilenced reported_;
  TempDir dir_;
  std::filesystem::path previous_;
  MissionWorldSaveServices services_;
};

TEST_F(MissionWorldSaveTest, ALoadSelectsTheSavedMissionAndASaveWritesItBack) {
  dir_.Write("mpmissions/convoy.w/description.ext", "onLoadName = \"Convoy run\";\n");
  dir_.Write("mpmissions/convoy.w/mission.sqm", "class Mission { randomSeed = 7; };\n");
  InstallCurrentMission(std::make_unique<DummyMission>());

  services_.LoadMission(Files("convoy"), "w", false);
  EXPECT_EQ(GetMissionDirectory(), "mpmissions\\convoy.w\\");
  const ParamEntryPtr title = CurrentMissionDescription().FindEntry("onLoadName");
  ASSERT_TRUE(title);
  EXPECT_STREQ(title->GetValueText().CStr(), "Convoy run");
  EXPECT_NE(dynamic_cast<ArcadeTemplate*>(&CurrentMission()), nullptr) << "the main part is loaded";

  const SavedMissionFiles saved = services_.MissionFiles();
  EXPECT_FALSE(saved.userMission);
  EXPECT_STREQ(saved.directory.CStr(), "");
  EXPECT_STREQ(saved.subdirectory.CStr(), kMultiplayerMissionsDirectory);
  EXPECT_STREQ(saved.mission.CStr(), "convoy");
  EXPECT_STREQ(saved.missionDisplayName.CStr(), "Convoy");
}

// A save of no mission leaves the load's placeholder in place: no mission
// file is looked for.
TEST_F(MissionWorldSaveTest, ASaveOfNoMissionKeepsThePlaceholder) {
  InstallCurrentMission(std::make_unique<DummyMission>());
  services_.LoadMission(Files(""), "w", false);
  EXPECT_NE(dynamic_cast<DummyMission*>(&CurrentMission()), nullptr);
  EXPECT_EQ(GetMissionDirectory(), "");
}

// A saved game is outside input: its parameters file is opened as a path,
// so one that would leave the data is dropped with a line naming it.
TEST_F(MissionWorldSaveTest, ASavedParametersFileMustStayInsideTheData) {
  struct Case {
    const char* path;
    bool kept;
  };
  const Case cases[] = {
      {"params.hpp", true},
      {"campaign\\params.hpp", true},
      {"a..b.hpp", true},
      {"..\\server.cfg", false},
      {"campaign\\..\\..\\server.cfg", false},
      {"a/../../b", false},
      {"\\etc\\passwd", false},
      {"/etc/passwd", false},
      {"C:\\params.hpp", false},
      {"c:params.hpp", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeSavedParametersPath(c.path), c.kept) << c.path;
    const vorn::test::RecordingFrameFunctions recorded;
    services_.LoadMission(Files("elsewhere", c.path), "w", false);
    EXPECT_EQ(GetMissionParametersFile(), c.kept ? c.path : "") << c.path;
    EXPECT_EQ(recorded.Contains(vorn::test::Slot::LstF, "Saved mission parameters refused"), !c.kept) << c.path;
  }
}

}  // namespace
}  // namespace mission_world_save_test
