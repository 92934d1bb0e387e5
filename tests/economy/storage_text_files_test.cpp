/*
 * Checks the two ways the economy writes text into a storage folder: a log that is opened, given
 * lines and closed, and a call that writes a whole file at once. Both name their target by
 * category, sub-folder, name, extension and number, and the results are read back from the scratch
 * folder.
 */
#include "economy/storage_text_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/storage_category.h"
#include "platform/path_resolver.h"
#include "tests/economy/storage_folder_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

class StorageTextFilesTest : public StorageFolderFixture {
 protected:
  const WRStorageCategory& Reports() { return *Economy().FindStorageCategory(16); }
};

TEST_F(StorageTextFilesTest, ALogAppendsLinesAndAClosedOneAnswersItsCode) {
  StorageTextLog log;
  EXPECT_EQ(log.WriteLine("early"), StorageTextLog::kClosed);
  ASSERT_TRUE(log.Open(Reports(), "observe", "daily", "csv", 7));
  // The number is padded to four digits, 7 giving _0007; the -1 used in the next test leaves it
  // out, as in types.txt.
  EXPECT_EQ(log.Path(), "storage_1\\M.W\\observe\\daily_0007.csv");
  EXPECT_EQ(log.WriteLine("a,b"), 0);
  EXPECT_EQ(log.WriteLine(""), 0);
  EXPECT_TRUE(log.Close());
  EXPECT_EQ(log.WriteLine("late"), StorageTextLog::kClosed);
  // Opened again, the file grows.
  ASSERT_TRUE(log.Open(Reports(), "observe", "daily", "csv", 7));
  EXPECT_EQ(log.WriteLine("c"), 0);
  EXPECT_TRUE(log.Close());
  // The empty line still adds its line end, and the two lines refused while the log was closed
  // left nothing.
  EXPECT_EQ(Read("storage_1\\M.W\\observe\\daily_0007.csv"), "a,b\n\nc\n");
}

TEST_F(StorageTextFilesTest, AWholeFileReplacesTheOldOneWithoutAHeader) {
  ASSERT_TRUE(WriteStorageTextFile(Reports(), "", "types", "txt", -1, "first\r\n"));
  ASSERT_TRUE(WriteStorageTextFile(Reports(), "", "types", "txt", -1, "second"));
  EXPECT_EQ(Read("storage_1\\M.W\\types.txt"), "second");
}

TEST_F(StorageTextFilesTest, NamesThatWouldLeaveTheFolderNameNoFile) {
  struct Case {
    const char* subFolder;
    const char* name;
  };
  for (const Case& c : {Case{"..", "x"}, Case{"a/b", "x"}, Case{"", "..\\x"}, Case{"", ""},
                        Case{"c:", "x"}, Case{"", "a/b"}}) {
    StorageTextLog log;
    EXPECT_FALSE(log.Open(Reports(), c.subFolder, c.name, "txt")) << c.subFolder << c.name;
    // Clearing here drops whatever earlier cases or the Open above reported, so the single line
    // counted belongs to the whole-file writer.
    report_.lines.clear();
    EXPECT_FALSE(WriteStorageTextFile(Reports(), c.subFolder, c.name, "txt", -1, "x"));
    ASSERT_EQ(report_.lines.size(), 1u);
    EXPECT_EQ(report_.lines[0].rfind("!!! Failed to write the economy's text file", 0), 0u);
  }
  // From storage_1\M.W, a step up with the name x would land in storage_1.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "x.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "storage_1" / "x.txt"));
}

}  // namespace
