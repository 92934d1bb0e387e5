// The ban file: its entry syntax, the case-blind match, the difference
// between a missing and an unreadable file, and the whole-file rewrite the
// `ban` command makes.

#include "network/server/ban_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

TEST(BanEntries, SeparatorsAndLongRuns) {
  const std::string full(255, 'a');
  const struct {
    std::string text;
    std::vector<std::string> entries;
  } cases[] = {
      {"111, 222;333", {"111", "222", "333"}},
      {" \t\r\n\v\f444\r\n555 ,; 666", {"444", "555", "666"}},
      {"", {}},
      {",;,", {}},
      // The 256th character is lost; the rest starts the next entry.
      {full + "XYZ", {full, "YZ"}},
      {full + ",next", {full, "next"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseBanEntries(c.text), c.entries) << c.text;
}

TEST(BanList, MatchesIgnoringLetterCase) {
  TempDir dir;
  const std::string path =
      dir.Write("ban.txt", "76561198000000001, abcdef;76561198000000003").string();
  BanList bans(path);
  ASSERT_EQ(bans.Reload(), BanFileRead::Loaded);
  EXPECT_TRUE(bans.Contains("ABCDEF"));
  EXPECT_TRUE(bans.Contains("76561198000000003"));
  EXPECT_FALSE(bans.Contains("7656119800000000"));
  EXPECT_FALSE(bans.Contains(""));
}

TEST(BanList, MissingFileBansNobodyUnreadableKeepsLastList) {
  TempDir dir;
  const std::string path = dir.File("ban.txt").string();
  BanList bans(path);
  EXPECT_EQ(bans.Reload(), BanFileRead::Missing);
  EXPECT_TRUE(bans.Entries().empty());

  dir.Write("ban.txt", "111;222");
  ASSERT_EQ(bans.Reload(), BanFileRead::Loaded);

  // A file that exists but cannot be read: the last good list stays.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  EXPECT_EQ(bans.Reload(), BanFileRead::Unreadable);
  EXPECT_TRUE(bans.Contains("222"));
  EXPECT_TRUE(log.Contains(Slot::LstF, path));

  // ...and `ban` does not write over it.
  EXPECT_FALSE(bans.Append("333"));
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(BanList, AppendKeepsEntriesOnePerLineWithCrLf) {
  TempDir dir;
  const std::string path = dir.Write("ban.txt", "111, 222;333").string();
  BanList bans(path);
  ASSERT_TRUE(bans.Append("444"));
  EXPECT_EQ(TempDir::Read(path), "111\r\n222\r\n333\r\n444\r\n");
  EXPECT_TRUE(bans.Contains("444"));
  // Nothing but the list is left in the folder.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    ++files;
  EXPECT_EQ(files, 1u);
}

TEST(BanList, AppendToMissingFileCreatesIt) {
  TempDir dir;
  BanList bans(dir.File("ban.txt").string());
  ASSERT_TRUE(bans.Append("555"));
  EXPECT_EQ(TempDir::Read(dir.File("ban.txt")), "555\r\n");
}

// A list that cannot be written names the file it could not make and gives
// the system's reason; the list in memory stays as it was. Root may write
// anywhere, so the cases are paths no one can create a file at.
TEST(BanList, FailedWriteNamesFileAndSystemReason) {
  TempDir dir;
  dir.Write("plain", "not a folder");
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {dir.File("plain").string() + "/ban.txt", ENOTDIR},
      {dir.File("missing").string() + "/ban.txt", ENOENT},
  };
  for (const auto& c : cases) {
    BanList bans(c.path);
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    EXPECT_FALSE(bans.Append("444")) << c.path;
    EXPECT_TRUE(bans.Entries().empty()) << c.path;
    EXPECT_TRUE(log.Contains(Slot::LstF, "Cannot write the ban list " + c.path + ": cannot create " +
                                             c.path + ".tmp: " + std::strerror(c.error)))
        << c.path;
  }
}

TEST(BanList, IdThatWouldNotReadBackIsNotWritten) {
  TempDir dir;
  const std::string path = dir.Write("ban.txt", "111\r\n").string();
  BanList bans(path);
  for (const std::string& id :
       std::vector<std::string>{"", "1 2", "3,4", "5;6", std::string(256, '7')}) {
    EXPECT_FALSE(bans.Append(id)) << id;
  }
  EXPECT_EQ(TempDir::Read(path), "111\r\n");
}

}  // namespace
