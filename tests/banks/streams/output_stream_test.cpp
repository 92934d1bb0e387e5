/*
 * Exercises writing to memory and to files, and the file helpers built around them. Both writers
 * gather bytes in a 65536-byte first buffer: the memory stream doubles it, while the file stream
 * flushes it to a temporary file that takes the target's name at Close. Most sizes are therefore
 * chosen to fall just before or after a multiple of 65536. The file tests look at the directory
 * itself as well as the stream's flags, since a replacement must leave either the old file or the
 * new one, and no temporary.
 */
#include "banks/streams/output_stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "banks/streams/data_source_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/file_helpers.h"
#include "tests/banks/recording_file_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFileFunctions;
using vorn::test::TempDir;

// As 13 is odd, 256 consecutive bytes are all different, so a byte that is lost or shifted by a
// little shows. The seed gives each test its own data: seed 1 starts 1, 14, 27.
std::string PatternBytes(size_t size, int seed) {
  std::string bytes(size, 0);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + seed) & 0xFF);
  return bytes;
}

// The error_code overload keeps a missing file from throwing; it counts as 0 bytes.
uint64_t DiskSize(const std::filesystem::path& file) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file, error);
  return error ? 0 : size;
}

TEST(QOStrStreamTest, GrowsByDoublingAndKeepsEverything) {
  QOStrStream out;
  const std::string data = PatternBytes(200000, 1);
  out.Write(data.data(), 1000);
  out.Write(data.data() + 1000, data.size() - 1000);
  // 65536 doubles twice, to 131072 and 262144, before 200000 bytes fit. This is the capacity;
  // GetTotal gives the bytes written.
  EXPECT_EQ(out.GetBuffer()->GetSize(), 262144u);
  EXPECT_EQ(out.GetTotal(), 200000u);
  EXPECT_EQ(out.Tell(), 200000u);
  EXPECT_EQ(std::string(out.GetData(), out.GetTotal()), data);
}

TEST(QOStrStreamTest, PutGrowsPastTheFirstBuffer) {
  QOStrStream out;
  // One byte more than the first buffer holds, so the last Put has to grow it.
  for (int i = 0; i < 65537; ++i) out.Put(static_cast<char>(i));
  EXPECT_EQ(out.GetBuffer()->GetSize(), 131072u);
  EXPECT_EQ(out.GetTotal(), 65537u);
  EXPECT_EQ(out.GetData()[65536], static_cast<char>(65536));
}

TEST(QOStrStreamTest, SeekBackOverwritesAndKeepsTheLength) {
  QOStrStream out;
  const std::string data = PatternBytes(100, 2);
  out.Write(data.data(), data.size());
  out.Seek(10);
  out.Write("VWXYZ", 5);
  // Only bytes 10 to 14 were replaced: the length stays at the furthest byte written, while the
  // position follows the last write.
  EXPECT_EQ(out.GetTotal(), 100u);
  EXPECT_EQ(out.Tell(), 15u);
  std::string expected = data;
  expected.replace(10, 5, "VWXYZ");
  EXPECT_EQ(std::string(out.GetData(), 100), expected);
}

TEST(QOStrStreamTest, GapAfterSeekingPastTheEndReadsAsZeros) {
  QOStrStream out;
  out.Write("ab", 2);
  out.Seek(100000);
  out.Put('z');
  ASSERT_EQ(out.GetTotal(), 100001u);
  const std::string written(out.GetData(), out.GetTotal());
  EXPECT_EQ(written.substr(0, 2), "ab");
  // Bytes 2 to 99999 were never written and must be zero; the first other byte is the 'z' at
  // 100000.
  EXPECT_EQ(written.find_first_not_of('\0', 2), 100000u);
}

class QOFStreamTest : public ::testing::Test {
 protected:
  std::string Name(const std::string& file) const { return dir_.File(file).string(); }
  TempDir dir_;
};

// A new file is written beside its place and appears whole at Close.
TEST_F(QOFStreamTest, WritesFullBuffersThenTheRestAtClose) {
  const std::string data = PatternBytes(70000, 3);
  QOFStream out(Name("out.bin").c_str());
  ASSERT_FALSE(out.IsFail());
  // Finds the output by listing the directory, because the temporary's name is not known here. It
  // relies on the folder holding exactly one file and checks that.
  const auto writtenSoFar = [this] {
    uint64_t size = 0;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
      size = DiskSize(entry.path());
      ++files;
    }
    EXPECT_EQ(files, 1);
    return size;
  };
  out.Write(data.data(), 65536);
  // A buffer that is exactly full is not flushed yet. The next write pushes out the 65536 bytes,
  // and the remaining 4464 wait for Close.
  EXPECT_EQ(writtenSoFar(), 0u);
  out.Write(data.data() + 65536, data.size() - 65536);
  EXPECT_EQ(writtenSoFar(), 65536u);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out.bin")));
  out.Close();
  EXPECT_FALSE(out.IsFail());
  EXPECT_EQ(TempDir::Read(dir_.File("out.bin")), data);
}

TEST_F(QOFStreamTest, SeekBackInsideTheBufferOverwrites) {
  const std::string data = PatternBytes(100, 4);
  {
    QOFStream out(Name("out.bin").c_str());
    out.Write(data.data(), data.size());
    out.Seek(50);
    out.Write("0123456789", 10);
    EXPECT_EQ(out.Tell(), 60u);
  }  // closed by the destructor
  std::string expected = data;
  expected.replace(50, 10, "0123456789");
  EXPECT_EQ(TempDir::Read(dir_.File("out.bin")), expected);
}

TEST_F(QOFStreamTest, SeekBackIntoWrittenBlocksKeepsWhatFollows) {
  const std::string data = PatternBytes(150000, 5);
  QOFStream out(Name("out.bin").c_str());
  out.Write(data.data(), data.size());
  // Position 10 lies in a block that has already been flushed, so the patch must go into the file
  // without cutting off what was written after it.
  out.Seek(10);
  out.Write("abc", 3);
  out.Seek(140000);
  out.Write("xyz", 3);
  out.Close();
  std::string expected = data;
  expected.replace(10, 3, "abc");
  expected.replace(140000, 3, "xyz");
  EXPECT_EQ(TempDir::Read(dir_.File("out.bin")), expected);
}

TEST_F(QOFStreamTest, OpenInAMissingFolderFailsWithUnknownError) {
  QOFStream out(Name("no/such/folder/out.bin").c_str());
  EXPECT_TRUE(out.IsFail());
  EXPECT_EQ(out.GetError(), LSUnknownError);
  // Writing and closing after a failed open must do no harm and must not clear the failure.
  out.Write("abc", 3);
  out.Close();
  EXPECT_TRUE(out.IsFail());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("no")));
}

TEST_F(QOFStreamTest, AFullDiskFailsWithDiskFull) {
  // On Linux this device opens normally but refuses every write for lack of space.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  QOFStream out("/dev/full");
  ASSERT_FALSE(out.IsFail());
  // More than one buffer, so a flush happens inside Write and the error is visible without calling
  // Close.
  const std::string data = PatternBytes(70000, 6);
  out.Write(data.data(), data.size());
  EXPECT_TRUE(out.IsFail());
  EXPECT_EQ(out.GetError(), LSDiskFull);
}

TEST_F(QOFStreamTest, ReplacingAFileKeepsTheOldOneUntilClose) {
  dir_.Write("cfg.txt", "old contents");
  QOFStream out(Name("cfg.txt").c_str());
  out.Write("new", 3);
  out.Seek(100000);  // flushes
  EXPECT_EQ(TempDir::Read(dir_.File("cfg.txt")), "old contents");
  // Seeking to 100000 wrote nothing there, so after returning to 3 the finished file must be just
  // "new", without a gap.
  out.Seek(3);
  out.Close();
  EXPECT_FALSE(out.IsFail());
  EXPECT_EQ(TempDir::Read(dir_.File("cfg.txt")), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

// What the file server read of the old file while the new one was being
// written must not outlive the replacement.
TEST_F(QOFStreamTest, ReadsAfterTheReplacementSeeTheNewFile) {
  dir_.Write("cfg.txt", "old contents");
  // Opens a new stream on each call, so the second call sees old bytes only if something below the
  // stream kept them.
  const auto readThroughStreams = [&] {
    QIFStream in;
    in.Open(Name("cfg.txt").c_str());
    std::string text(static_cast<size_t>(in.GetDataSize()), '\0');
    // The string is cut to the number of bytes really read, so fill-in bytes cannot enter the
    // comparison.
    if (!text.empty()) text.resize(static_cast<size_t>(in.Read(text.data(), text.size())));
    return text;
  };
  QOFStream out(Name("cfg.txt").c_str());
  out.Write("new", 3);
  EXPECT_EQ(readThroughStreams(), "old contents");
  out.Close();
  ASSERT_FALSE(out.IsFail());
  EXPECT_EQ(readThroughStreams(), "new");
}

// A failed replacement must leave the old file in place and no stray
// temporary behind. The file-size limit makes writes fail half way.
TEST_F(QOFStreamTest, FailedReplacementLeavesTheOldFile) {
  dir_.Write("cfg.txt", "good contents");
  struct rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // By default this signal ends the process when a write passes the limit; ignored, it lets the
  // write return an error instead.
  void (*const previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = previous;
  // Room for one full 65536-byte block and 100 bytes more, so the failure comes after part of the
  // data is on disk. Only the soft limit is lowered, which lets the test raise it again.
  limited.rlim_cur = 65536 + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

  const std::string data = PatternBytes(300000, 7);
  QOFStream out(Name("cfg.txt").c_str());
  out.Write(data.data(), data.size());
  out.Close();

  // The limit and the handler apply to the whole process, so they are restored before the checks
  // and for the tests that follow.
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previousHandler);
  EXPECT_TRUE(out.IsFail());
  // Passing the size limit is not the same error as a full disk and does not map to LSDiskFull.
  EXPECT_EQ(out.GetError(), LSUnknownError);
  EXPECT_EQ(TempDir::Read(dir_.File("cfg.txt")), "good contents");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

TEST(MapSystemErrorToLSErrorTest, MapsTheWindowsNumbers) {
  // Numbers without a mapping, among them 0, 3, 6 and 112, fall through to LSUnknownError; of
  // those listed, only 39 means LSDiskFull.
  const struct {
    uint32_t system;
    LSError expected;
  } cases[] = {
      {2, LSNoFile},        {5, LSAccessDenied},   {19, LSAccessDenied}, {32, LSAccessDenied},
      {33, LSAccessDenied}, {65, LSAccessDenied},  {23, LSDiskError},    {29, LSDiskError},
      {30, LSDiskError},    {39, LSDiskFull},      {3, LSUnknownError},  {6, LSUnknownError},
      {0, LSUnknownError},  {112, LSUnknownError},
  };
  for (const auto& test : cases)
    EXPECT_EQ(MapSystemErrorToLSError(test.system), test.expected) << test.system;
}

// Reuses the temporary folder and Name under a suite name of its own.
class CopyFileByStreamsTest : public QOFStreamTest {};

TEST_F(CopyFileByStreamsTest, CopiesTheWholeFile) {
  // 12305 bytes, not a multiple of 4096, so a copy working in such blocks must also handle a short
  // last one.
  const std::string data = PatternBytes(3 * 4096 + 17, 8);
  dir_.Write("a.bin", data);
  CopyFileByStreams(Name("a.bin").c_str(), Name("b.bin").c_str());
  EXPECT_EQ(TempDir::Read(dir_.File("b.bin")), data);
}

TEST_F(CopyFileByStreamsTest, NamesDifferingInCaseCopyNothing) {
  dir_.Write("a.bin", "contents");
  // Names that differ only in case count as the same file, even where the file system would keep
  // them apart, so the target is never created.
  CopyFileByStreams(Name("a.bin").c_str(), Name("A.BIN").c_str());
  EXPECT_EQ(TempDir::Read(dir_.File("a.bin")), "contents");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("A.BIN")));
}

TEST_F(CopyFileByStreamsTest, AMissingSourceLeavesTheTargetAlone) {
  dir_.Write("b.bin", "keep me");
  // The source has to be found missing before the target is replaced, or its contents would be
  // lost.
  CopyFileByStreams(Name("missing.bin").c_str(), Name("b.bin").c_str());
  EXPECT_EQ(TempDir::Read(dir_.File("b.bin")), "keep me");
}

TEST(FileHelpersTest, SizeExistenceAndDeletion) {
  TempDir dir;
  const std::string name = dir.Write("sub/File.bin", std::string(1234, 'x')).string();
  EXPECT_TRUE(FileExistsOnDisk(name.c_str()));
  EXPECT_EQ(FileSizeOnDisk(name.c_str()), 1234u);
  EXPECT_NE(FileTimeOnDisk(name.c_str()), 0u);
  EXPECT_TRUE(FileExistsCrt(name.c_str()));
  EXPECT_EQ(FileSizeOnDisk((name + ".missing").c_str()), 0u);
  EXPECT_FALSE(FileExistsOnDisk((name + ".missing").c_str()));
  EXPECT_FALSE(FileExistsCrt((name + ".missing").c_str()));

  // True means that the file is gone afterwards, so a file that never existed counts as success.
  EXPECT_TRUE(DeleteFileIfExists((name + ".missing").c_str()));
  // A read-only file must be deleted too.
  std::filesystem::permissions(name, std::filesystem::perms::owner_read);
  EXPECT_TRUE(DeleteFileIfExists(name.c_str()));
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(FileHelpersTest, UnknownSizeReadsAsZero) {
  RecordingFileFunctions files;
  files.AddFile("huge.bin", "abc");
  // 0xFFFFFFFF is taken as "size unknown" and read as 0; one less is still an ordinary size.
  files.ReportSize("huge.bin", 0xFFFFFFFF);
  EXPECT_EQ(FileSizeOnDisk("huge.bin"), 0u);
  files.ReportSize("huge.bin", 0xFFFFFFFE);
  EXPECT_EQ(FileSizeOnDisk("huge.bin"), 0xFFFFFFFEu);
  // The handle must be closed on the unknown-size path as well.
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST(FileHelpersTest, NameHelpers) {
  EXPECT_EQ(FileTimeToUnixSeconds(116444736000000000ull), 0u);
  // The constant is 1970 in 100-nanosecond units since 1601. The added 12345678901 units are
  // 1234.57 seconds, and the fraction is dropped.
  EXPECT_EQ(FileTimeToUnixSeconds(116444736000000000ull + 12345678901ull), 1234u);
  // Zero means a match, as with strcmp, so the result must not be used as a bool. Text shorter
  // than the prefix does not match.
  EXPECT_EQ(PrefixMatchesNoCase("Addons\\Data.pbo", "ADDONS\\"), 0);
  EXPECT_EQ(PrefixMatchesNoCase("Addons", "Addons\\"), 1);
  EXPECT_EQ(PrefixMatchesNoCase("anything", ""), 0);
  EXPECT_STREQ(ToBackslashPath("a/b\\c/d").CStr(), "a\\b\\c\\d");
  EXPECT_STREQ(ToBackslashPath("plain").CStr(), "plain");
  EXPECT_TRUE(ToBackslashPath("").IsEmpty());
}

}  // namespace

namespace {

// Takes the length from GetTotal, not Tell, so it returns everything even after seeking back.
std::string Written(const QOStrStream& out) {
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

TEST(QOStrStreamWriteFromStream, CopiesAtThePositionAndFillsPastTheInputsEnd) {
  QOStrStream out;
  out.Write("head", 4);
  const std::string input = PatternBytes(10000, 3);
  QIStrStream in(input.data(), static_cast<int32_t>(input.size()));
  EXPECT_EQ(out.WriteFromStream(in, 10000), 10000u);
  EXPECT_EQ(out.Tell(), 10004u);
  EXPECT_EQ(Written(out), "head" + input);
  // Past the input's end: what it lacked reads as 0xFF, and the count says so.
  QIStrStream shortInput("ab", 2);
  EXPECT_EQ(out.WriteFromStream(shortInput, 4), 2u);
  EXPECT_EQ(Written(out).substr(10004), std::string("ab\xFF\xFF", 4));
  // Written over earlier bytes, the length stays.
  out.Seek(0);
  QIStrStream over("HE", 2);
  EXPECT_EQ(out.WriteFromStream(over, 2), 2u);
  // 10004 bytes and the four of the short copy: the two fill-in bytes are part of the length
  // although the returned count leaves them out.
  EXPECT_EQ(out.GetTotal(), 10008u);
  EXPECT_EQ(Written(out).substr(0, 4), "HEad");
}

TEST(QOStrStreamWriteFromStream, ARefusedHugeCopyWritesNothing) {
  QOStrStream out;
  QIStrStream in("x", 1);
  // Asks for 2^40 bytes. The request is refused as a whole, so not even the one byte available is
  // copied.
  EXPECT_EQ(out.WriteFromStream(in, uint64_t{1} << 40), 0u);
  EXPECT_EQ(out.GetTotal(), 0u);
}

}  // namespace
