// The armory points scripts read and write in the user profile: the
// profile is read each time, written back with its other entries kept, and
// left alone when it cannot be read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/startup_data.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/missions/user_profile_folder.h"

namespace vorn::test {
namespace armory_points_test {
namespace {

class ArmoryPointsTest : public GameCommandsTest, public UserProfileFolder {
};

TEST_F(ArmoryPointsTest, PointsAreReadFromAndWrittenToTheProfileKeepingItsOtherEntries) {
  UseProfile("Armory Keeper");
  WriteProfile("armoryPoints = 12.5;\nblood = 0;\n");
  EXPECT_EQ(Text("armoryPoints"), "12.5");
  Run("setArmoryPoints 30");
  ASSERT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_EQ(Text("armoryPoints"), "30");
  const std::string saved = TempDir::Read(UserProfilePath());
  EXPECT_NE(saved.find("blood"), std::string::npos) << saved;
  EXPECT_NE(saved.find("armoryPoints"), std::string::npos) << saved;
}

TEST_F(ArmoryPointsTest, WithoutAnEntryThePointsAreZeroAndAPointCountThatIsNotFiniteIsNotWritten) {
  UseProfile("Armory Newcomer");
  WriteProfile("blood = 0;\n");
  EXPECT_EQ(Text("armoryPoints"), "0");
  const std::string before = TempDir::Read(UserProfilePath());
  Run("setArmoryPoints (1e30 * 1e30)");
  EXPECT_EQ(Error(), EvalGen);
  EXPECT_EQ(TempDir::Read(UserProfilePath()), before);
  EXPECT_EQ(Text("armoryPoints"), "0");
}

}  // namespace
}  // namespace armory_points_test
}  // namespace vorn::test
