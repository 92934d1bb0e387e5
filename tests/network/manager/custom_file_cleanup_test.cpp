// The client deletes the custom-file copies of the players the server
// names, and nothing else: no name the server sends reaches outside the
// players folder or takes the folder itself.
#include "network/manager/custom_file_cleanup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/user_folders.h"
#include "tests/support/temp_dir.h"

namespace custom_file_cleanup_test {

namespace fs = std::filesystem;

// Bob has files at two depths, so removing his folder takes a recursive delete. The victim folder
// and keep.txt lie beside players, where a name that climbs out would land.
class CustomFileCleanupTest : public ::testing::Test {
 protected:
  CustomFileCleanupTest() {
    dir_.Write("players/" + EncodeFileName("Bob") + "/face.paa", "face");
    dir_.Write("players/" + EncodeFileName("Bob") + "/sound/hello.ogg", "sound");
    dir_.Write("players/" + EncodeFileName("Ann") + "/face.jpg", "face");
    dir_.Write("victim/keep.txt", "keep");
    dir_.Write("keep.txt", "keep");
  }
  std::string Root() const { return dir_.Path().string(); }
  bool Exists(const std::string& relative) const { return fs::exists(dir_.File(relative)); }

  vorn::test::TempDir dir_;
};

TEST_F(CustomFileCleanupTest, TheNamedPlayersFoldersGoWithEverythingInThem) {
  const std::vector<std::string> names{"Bob"};
  // The result counts players and not files: Bob's two files give 1.
  EXPECT_EQ(DeletePlayersCustomFiles(Root(), names), 1);
  EXPECT_FALSE(Exists("players/" + EncodeFileName("Bob")));
  EXPECT_TRUE(Exists("players/" + EncodeFileName("Ann") + "/face.jpg"));
}

TEST_F(CustomFileCleanupTest, NamesThatWouldLeaveThePlayersFolderDeleteNothingOutsideIt) {
  // Covers parent steps with either slash, absolute paths, a drive root, the empty name and a path
  // starting at Ann's real folder.
  const std::vector<std::string> names{
      "", "..", "../victim", "..\\victim", "/", "/tmp", "C:\\", "players", ".", "Ann/../..",
  };
  EXPECT_EQ(DeletePlayersCustomFiles(Root(), names), 0);
  // Bob's path is spelled without EncodeFileName, so this also expects a plain name to encode to
  // itself.
  for (const char* kept : {"victim/keep.txt", "keep.txt", "players/Bob/face.paa"}) {
    EXPECT_TRUE(Exists(kept)) << kept;
  }
  EXPECT_TRUE(Exists("players/" + EncodeFileName("Ann") + "/face.jpg"));
  EXPECT_EQ(PlayerCopiesFolder(Root(), ""), "");
}

TEST_F(CustomFileCleanupTest, ALinkInPlaceOfAPlayersFolderIsNotFollowed) {
  // This overload throws on failure, so the test fails where links cannot be created.
  fs::create_directory_symlink(dir_.File("victim"), dir_.File("players/Linked"));
  const std::vector<std::string> names{"Linked"};
  EXPECT_EQ(DeletePlayersCustomFiles(Root(), names), 0);
  EXPECT_TRUE(Exists("victim/keep.txt"));
}

}  // namespace custom_file_cleanup_test
