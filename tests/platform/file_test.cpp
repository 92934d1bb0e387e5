/*
 * Exercises file access on a real temporary folder: the mapping of errno values to Windows error
 * numbers, reads at a position, writes and forced deletion. A replacing WritableFile collects its
 * data out of sight and puts it under the final name at Close; Abandon, or destruction without
 * Close, leaves the name as it was. Many tests therefore check the target's content before and
 * after Close, and count the folder's entries to prove that no temporary remains.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system_error.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::ReadOnlyFile;
using platform::WritableFile;
using vorn::test::TempDir;

// Hidden entries count too, so a leftover temporary, whose name starts with a dot, raises the
// number.
size_t EntryCount(const std::filesystem::path& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// The kind of access matters as well as the errno: EIO gives 29 for a write but 30 for a read.
// Several errnos may share a number, as ENOSPC and EDQUOT share 39.
TEST(SystemErrorTest, MapsErrnoToWindowsNumbers) {
  const struct {
    int error;
    platform::IoKind kind;
    uint32_t expected;
  } cases[] = {
      {ENOENT, platform::IoKind::Other, 2},  {ENOTDIR, platform::IoKind::Other, 3},
      {EACCES, platform::IoKind::Other, 5},  {EPERM, platform::IoKind::Write, 5},
      {EROFS, platform::IoKind::Write, 19},  {EIO, platform::IoKind::Write, 29},
      {EIO, platform::IoKind::Read, 30},     {EBUSY, platform::IoKind::Other, 32},
      {ENOSPC, platform::IoKind::Write, 39}, {EDQUOT, platform::IoKind::Write, 39},
      {EMFILE, platform::IoKind::Other, 4},  {ENAMETOOLONG, platform::IoKind::Other, 206},
      {EPROTO, platform::IoKind::Other, 31},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(platform::SystemErrorFromErrno(test.error, test.kind), test.expected) << test.error;
  }
}

// Messages give the system's own words for what went wrong.
TEST(SystemErrorTest, NumbersGiveTheTextOfTheirErrno) {
  // Only the number reaches the description, so an errno gets its own text back only if its number
  // leads back to it. EPERM and EACCES both map to 5 above, so at most one of them could be listed
  // here.
  for (const int error : {ENOENT, EACCES, EROFS, ENOSPC, ENAMETOOLONG, EIO}) {
    EXPECT_STREQ(platform::SystemErrorDescription(platform::SystemErrorFromErrno(error)),
                 std::strerror(error))
        << error;
  }
}

TEST(ReadOnlyFileTest, OpenFailuresCarryTheirErrors) {
  TempDir dir;
  dir.Write("folder/x", "");
  EXPECT_EQ(ReadOnlyFile::Open(dir.File("missing.bin").string()).Error(),
            platform::kErrorFileNotFound);
  // The system's open reports ENOENT for a missing folder just as for a missing file, so errno
  // alone cannot give these two different results.
  EXPECT_EQ(ReadOnlyFile::Open(dir.File("nofolder/x.bin").string()).Error(),
            platform::kErrorPathNotFound);
  // POSIX lets a folder be opened for reading, so this refusal takes a check beyond a plain open.
  EXPECT_EQ(ReadOnlyFile::Open(dir.File("folder").string()).Error(), platform::kErrorAccessDenied);
  EXPECT_EQ(ReadOnlyFile::Open("C:\\x.bin").Error(), platform::kErrorAccessDenied);
}

TEST(ReadOnlyFileTest, ReadsAtPositionsUpToTheEnd) {
  TempDir dir;
  const ReadOnlyFile file = ReadOnlyFile::Open(dir.Write("a.bin", "0123456789").string());
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 10u);
  char out[8] = {};
  uint32_t error = 99;
  // Eight bytes are asked for at offset 6 of a 10-byte file, so 10 - 6 = 4 arrive. A short read is
  // no error: the 99 set before must become 0.
  EXPECT_EQ(file.ReadAt(out, 6, 8, &error), 4u);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(std::string(out, 4), "6789");
  EXPECT_EQ(file.ReadAt(out, 20, 8), 0u);
}

TEST(WritableFileTest, MissingFolderAndDeniedPaths) {
  TempDir dir;
  EXPECT_EQ(WritableFile::Open(dir.File("no/x.bin").string(), WritableFile::Mode::Replace).Error(),
            platform::kErrorPathNotFound);
  EXPECT_EQ(WritableFile::Open("\\\\server\\share\\x", WritableFile::Mode::Replace).Error(),
            platform::kErrorAccessDenied);
  // Root passes over permission bits, so the locked folder would not stop it.
  if (geteuid() != 0) {
    dir.Write("locked/x", "");
    std::filesystem::permissions(dir.File("locked"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
    EXPECT_EQ(WritableFile::Open(dir.File("locked/new.bin").string(), WritableFile::Mode::Replace)
                  .Error(),
              platform::kErrorAccessDenied);
    // Without write permission on the folder its entries could not be deleted when the test's
    // files are removed.
    std::filesystem::permissions(dir.File("locked"), std::filesystem::perms::owner_all);
  }
}

TEST(WritableFileTest, ReplacementTakesEffectOnlyAtClose) {
  TempDir dir;
  const std::string name = dir.Write("cfg.txt", "old").string();
  // The mode must outlast the replacement: new content that arrives in another file would
  // otherwise bring that file's own mode.
  chmod(name.c_str(), 0640);

  WritableFile file = WritableFile::Open(name, WritableFile::Mode::Replace);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Write("new text", 8), 8u);
  EXPECT_EQ(TempDir::Read(name), "old");
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(TempDir::Read(name), "new text");
  struct stat status;
  ASSERT_EQ(stat(name.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

// On a full disk a new file was once left at 0 bytes and taken as real at
// the next start.
TEST(WritableFileTest, ANewFileAppearsOnlyWholeAtClose) {
  TempDir dir;
  const std::string name = dir.File("new.cfg").string();
  {
    WritableFile failed = WritableFile::Open(name, WritableFile::Mode::Replace);
    ASSERT_TRUE(failed.IsOpen());
    failed.Write("half", 4);
    EXPECT_FALSE(std::filesystem::exists(name));
    failed.Abandon();
  }
  EXPECT_EQ(EntryCount(dir.Path()), 0u);

  // Fixes the mask so that the expected mode does not depend on the caller's: 0666 without 022 is
  // 0644. It is put back before Close, so the mode has to follow from the mask at Open.
  const mode_t previousMask = umask(022);
  WritableFile file = WritableFile::Open(name, WritableFile::Mode::Replace);
  umask(previousMask);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Write("whole", 5), 5u);
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(TempDir::Read(name), "whole");
  struct stat status;
  ASSERT_EQ(stat(name.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

TEST(WritableFileTest, AbandonedOrDroppedReplacementsLeaveTheOldFile) {
  TempDir dir;
  const std::string name = dir.Write("cfg.txt", "old").string();
  {
    WritableFile file = WritableFile::Open(name, WritableFile::Mode::Replace);
    file.Write("half", 4);
    file.Abandon();
  }
  {
    WritableFile file = WritableFile::Open(name, WritableFile::Mode::Replace);
    file.Write("half", 4);
    // The write now belongs to moved, and both objects are destroyed here without a Close. Neither
    // destructor may put "half" in place or leave a temporary.
    WritableFile moved = std::move(file);
  }
  EXPECT_EQ(TempDir::Read(name), "old");
  EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

// What a killed replacement left beside the file goes with the next
// replacement once its writer is gone; what living processes write stays.
TEST(WritableFileTest, ReplacementsRemoveTheTemporariesOfDeadWriters) {
  TempDir dir;
  const std::string name = dir.Write("cfg.txt", "old").string();
  // Supplies a process id whose owner is gone. The waitpid matters, because an unreaped child
  // still holds its id.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // For process 123 and number 3 this gives ".cfg.txt.123-3.tmp".
  const auto temporary = [](pid_t pid, int n) {
    return ".cfg.txt." + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
  };
  const std::string dead = temporary(child, 3);
  // Each of these fails one condition for removal: the first two have living writers, the third
  // lacks the name's form, the fourth belongs to another target although its writer is dead, and
  // the last has no numeric process id.
  const std::vector<std::string> kept = {
      temporary(getppid(), 1), temporary(getpid(), 900), ".cfg.txt.junk",
      ".other.txt." + std::to_string(child) + "-1.tmp", ".cfg.txt.x-1.tmp"};
  dir.Write(dead, "half");
  for (const std::string& entry : kept) dir.Write(entry, "half");

  WritableFile file = WritableFile::Open(name, WritableFile::Mode::Replace);
  ASSERT_TRUE(file.IsOpen());
  file.Write("new", 3);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(TempDir::Read(name), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / dead));
  for (const std::string& entry : kept) {
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / entry)) << entry;
  }
}

TEST(WritableFileTest, AppendAddsAtTheEnd) {
  TempDir dir;
  const std::string name = dir.Write("log.txt", "one\n").string();
  WritableFile file = WritableFile::Open(name, WritableFile::Mode::Append);
  file.Write("two\n", 4);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(TempDir::Read(name), "one\ntwo\n");
  // Append creates a file that does not exist yet.
  WritableFile created =
      WritableFile::Open(dir.File("new.txt").string(), WritableFile::Mode::Append);
  created.Write("x", 1);
  created.Close();
  EXPECT_EQ(TempDir::Read(dir.File("new.txt")), "x");
}

TEST(WritableFileTest, SeekMovesTheWritePosition) {
  TempDir dir;
  WritableFile file = WritableFile::Open(dir.File("a.bin").string(), WritableFile::Mode::Replace);
  file.Write("abcdef", 6);
  // Writing two bytes from offset 2 replaces "cd" only; the tail "ef" stays, so Close must not cut
  // the file at the write position.
  ASSERT_TRUE(file.Seek(2));
  file.Write("XY", 2);
  file.Close();
  EXPECT_EQ(TempDir::Read(dir.File("a.bin")), "abXYef");
}

TEST(DeleteFileForcedOnDiskTest, DeletesReadOnlyFilesAndReportsMissingOnes) {
  TempDir dir;
  const std::string name = dir.Write("ro.txt", "x").string();
  chmod(name.c_str(), 0400);
  EXPECT_TRUE(platform::DeleteFileForcedOnDisk(name));
  EXPECT_FALSE(std::filesystem::exists(name));
  uint32_t error = 0;
  // The error pointer may be left out, as in the first call; here it receives the reason for the
  // failure.
  EXPECT_FALSE(platform::DeleteFileForcedOnDisk(name, &error));
  EXPECT_EQ(error, platform::kErrorFileNotFound);
}

}  // namespace
