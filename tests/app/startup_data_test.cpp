// The server's user profile file and the player name it may give.

#include "app/startup_data.h"

#include <gtest/gtest.h>

#include "app/startup_options.h"
#include "app/user_folders.h"
#include "tests/app/data_folder.h"

namespace {

using vorn::test::DataFolder;

class UserProfileTest : public ::testing::Test {
 protected:
  UserProfileTest() : previousFolder_(UserDataFolder()), previousLaunch_(TheLaunchSettings()) {
    SetUserDataFolder(folder_.DiskPath("user"));
  }
  ~UserProfileTest() override {
    TheLaunchSettings() = previousLaunch_;
    SetUserDataFolder(previousFolder_);
  }

  DataFolder folder_;
  std::string previousFolder_;
  LaunchSettings previousLaunch_;
};

TEST_F(UserProfileTest, PathFollowsTheCommandLinesPlayer) {
  const std::string own = UserProfilePath();
  EXPECT_EQ(own.rfind(folder_.DiskPath("user") + "/Users/", 0), 0u) << own;
  EXPECT_EQ(own.substr(own.size() - 8), ".vorncfg") << own;

  TheLaunchSettings().playerName = "Sam Fisher";
  EXPECT_EQ(UserProfilePath(), own) << "a name from the profile does not move the file";
  TheLaunchSettings().playerNameFromCommandLine = true;
  const std::string named = UserProfilePath();
  EXPECT_NE(named.find("/Sam%20Fisher.vorncfg"), std::string::npos) << named;
}

TEST_F(UserProfileTest, PlayerNameTakenFromTheProfileUnlessEmptyOrGiven) {
  struct Case {
    const char* profile;
    bool fromCommandLine;
    const char* expected;
  };
  const Case cases[] = {
      {"playerName = \"Warden\";\n", false, "Warden"},
      {"playerName = \"\";\n", false, ""},
      {"other = 1;\n", false, ""},
      {"playerName = \"Warden\";\n", true, "Given"},
  };
  int file = 0;
  for (const Case& c : cases) {
    TheLaunchSettings().playerName = c.fromCommandLine ? "Given" : "";
    TheLaunchSettings().playerNameFromCommandLine = c.fromCommandLine;
    // Each case writes a file of its own: the file server keeps what it read.
    SetUserDataFolder(folder_.DiskPath("user" + std::to_string(++file)));
    const std::string path = UserProfilePath();
    folder_.Write(path.substr(folder_.DiskPath("").size()), c.profile);
    LoadPlayerNameFromProfile();
    EXPECT_EQ(TheLaunchSettings().playerName, c.expected) << c.profile;
  }
}

}  // namespace
