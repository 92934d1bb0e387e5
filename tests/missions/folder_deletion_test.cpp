#include "missions/folder_deletion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/diagnostics.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;
namespace fs = std::filesystem;

class FolderDeletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_.Path());
  }
  void TearDown() override { fs::current_path(previous_); }

  TempDir dir_;
  TempDir outside_;
  fs::path previous_;
  const ReportLinesWhileSilenced reported_;
};

TEST_F(FolderDeletionTest, EverythingInsideGoesAndTheFolderStaysUnlessAsked) {
  dir_.Write("custom/a.txt", "a");
  dir_.Write("custom/sub/b.txt", "b");
  dir_.Write("custom/.hidden", "h");
  fs::permissions(dir_.File("custom/sub/b.txt"), fs::perms::owner_read);
  EXPECT_TRUE(DeleteDirectoryFiles("custom", false));
  EXPECT_TRUE(fs::is_directory(dir_.File("custom")));
  EXPECT_TRUE(fs::is_empty(dir_.File("custom")));
  dir_.Write("custom\\x/y.txt", "y");
  EXPECT_TRUE(DeleteDirectoryFiles("custom", true));
  EXPECT_FALSE(fs::exists(dir_.File("custom")));
}

TEST_F(FolderDeletionTest, ALinkToAFolderOutsideIsRemovedAndWhatItNamesSurvives) {
  outside_.Write("keep/precious.txt", "p");
  dir_.Write("custom/a.txt", "a");
  fs::create_directory_symlink(outside_.File("keep"), dir_.File("custom/link"));
  fs::create_symlink(outside_.File("keep/precious.txt"), dir_.File("custom/file_link"));
  EXPECT_TRUE(DeleteDirectoryFiles("custom", true));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_.File("custom"))));
  EXPECT_EQ(TempDir::Read(outside_.File("keep/precious.txt")), "p");
  // A link in the folder's own place is not followed either.
  fs::create_directory_symlink(outside_.File("keep"), dir_.File("swapped"));
  EXPECT_FALSE(DeleteDirectoryFiles("swapped", false));
  EXPECT_TRUE(DeleteDirectoryFiles("swapped", true));
  EXPECT_EQ(TempDir::Read(outside_.File("keep/precious.txt")), "p");
}

TEST_F(FolderDeletionTest, PathsNamingNoFolderOfTheirOwnAreRefused) {
  dir_.Write("kept.txt", "k");
  for (const char* path : {"", "/", "\\", ".", "..", "custom\\..\\..", "./"}) {
    EXPECT_FALSE(DeleteDirectoryFiles(path, false)) << path;
  }
  EXPECT_EQ(TempDir::Read(dir_.File("kept.txt")), "k");
  EXPECT_TRUE(DeleteDirectoryFiles("missing", false)) << "nothing to delete";
  EXPECT_FALSE(DeleteDirectoryFiles("missing", true)) << "a folder to remove that is not there";
}

}  // namespace
