// The server's user profile file and the player name it may give.

#include "app/startup_data.h"

#include <gtest/gtest.h>

#include "app/startup_options.h"
#include "app/user_folders.h"
#include "tests/app/data_folder.h"

namespace {

using vorn::test::DataFolder;

// The user data folder and the launch settings are shared by the whole process, so the fixture
// saves both and puts them back. The restore happens in the destructor's body, before folder_ is
// destroyed.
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

TEST_F(UserProfileTest, TheProfileFileLiesInTheProfilesUserFolderUnderTheServersName) {
  const std::string users = folder_.DiskPath("user") + "/Users/";
  struct Case {
    const char* profileName;
    std::string expected;
  };
  // The name becomes a single folder name with unsuitable characters written as %xx: the space
  // turns into %20, and ".." into %2e%2e, which can no longer climb to the parent folder. An empty
  // name gives no path at all.
  const Case cases[] = {
      {"A B", users + "A%20B/Server.cfg.062"},
      {"Server", users + "Server/Server.cfg.062"},
      {"..", users + "%2e%2e/Server.cfg.062"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetProfileFilePath(c.profileName), c.expected) << c.profileName;
  // Without a profiles folder the server keeps no profile.
  SetUserDataFolder("");
  EXPECT_EQ(GetProfileFilePath("Server"), "");
  EXPECT_EQ(UserProfilePath(), "");
}

TEST_F(UserProfileTest, TheCurrentProfileFollowsOnlyTheCommandLinesPlayer) {
  const std::string own = UserProfilePath();
  EXPECT_EQ(own, GetProfileFilePath("Server"));
  // Setting the name alone is not enough: the path depends on playerNameFromCommandLine.
  // Otherwise, loading a name from the profile would change where that profile is looked for.
  TheLaunchSettings().playerName = "Sam Fisher";
  EXPECT_EQ(UserProfilePath(), own) << "a name from the profile does not move the file";
  TheLaunchSettings().playerNameFromCommandLine = true;
  EXPECT_EQ(CurrentProfileName(), "Sam Fisher");
  EXPECT_EQ(UserProfilePath(), GetProfileFilePath("Sam Fisher"));
}

TEST_F(UserProfileTest, PlayerNameTakenFromTheProfileUnlessEmptyOrGiven) {
  struct Case {
    const char* profile;
    bool fromCommandLine;
    const char* expected;
  };
  // The last case has a usable name in the file, but the one given on the command line must win.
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
    // Taken after the name and flag are set, since both steer it: with the flag on, the file lies
    // in the folder of "Given", so the profile does exist there and is still not used for the
    // name.
    const std::string path = UserProfilePath();
    // Write takes a path inside the data folder, so the leading disk part is cut off first.
    folder_.Write(path.substr(folder_.DiskPath("").size()), c.profile);
    LoadPlayerNameFromProfile();
    EXPECT_EQ(TheLaunchSettings().playerName, c.expected) << c.profile;
  }
}

}  // namespace
