#include "src/system/streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/system/aligned_buffer.h"
#include "src/system/byte_buffer.h"
#include "tests/src/system/support/fake_file.h"

namespace zrn {
namespace {

using test::FakeFile;
using test::FakeFileSystem;

TEST(BufferInputStream, ReadSkipSeekAndClose) {
  const std::string data = "0123456789";
  CBufferInputStream stream(data.data(), data.size());
  EXPECT_TRUE(stream.IsOpen());
  char got[8] = {};
  EXPECT_EQ(stream.Read(got, 4), 4u);
  EXPECT_EQ(std::string(got, 4), "0123");
  EXPECT_EQ(stream.Skip(100), 6u) << "skip stops at the end";
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_EQ(stream.Skip(1), 0u);

  EXPECT_EQ(stream.Seek(8), 8u);
  EXPECT_EQ(stream.Read(got, 8), 2u);
  EXPECT_EQ(std::string(got, 2), "89");

  stream.Close();
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_EQ(stream.Tell(), 0u);
  EXPECT_EQ(stream.Remaining(), 0u);
}

TEST(BufferInputStream, SeekPastTheSizeDeliversNothing) {
  const std::string data = "abcdef";
  CBufferInputStream stream(data.data(), data.size());
  EXPECT_EQ(stream.Seek(100), 100u);
  EXPECT_EQ(stream.Tell(), 100u);
  EXPECT_EQ(stream.Remaining(), 0u);
  char got[4];
  EXPECT_EQ(stream.Read(got, sizeof got), 0u);
  EXPECT_EQ(stream.Skip(5), 0u);
}

TEST(UserMemoryOutputStream, TakesWhatFitsAndThenNothing) {
  std::vector<unsigned char> memory(1024);
  const std::vector<unsigned char> data(1500, 0x5A);
  CUserMemoryOutputStream stream(memory.data(), 1024);
  EXPECT_TRUE(stream.IsOpen());
  EXPECT_EQ(stream.Write(data.data(), data.size()), 1024u);
  EXPECT_EQ(stream.Tell(), 1024u);
  EXPECT_EQ(stream.Write(data.data(), 1), 0u);
  EXPECT_EQ(memory, std::vector<unsigned char>(1024, 0x5A));

  EXPECT_EQ(stream.Seek(5000), 5000u);
  EXPECT_EQ(stream.Tell(), 1024u) << "the position stops at the capacity";
  stream.Seek(2);
  EXPECT_EQ(stream.Write("xy", 2), 2u);
  CBufferInputStream back(memory.data(), stream.Tell());
  char got[4] = {};
  EXPECT_EQ(back.Read(got, 4), 4u);
  EXPECT_EQ(std::string(got, 4), "\x5A\x5Axy");

  stream.Close();
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_EQ(stream.Write("z", 1), 0u);
}

TEST(MemoryOutputStream, AppendsAndSeeksNoFurtherThanTheWrittenLength) {
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Init(4));
  {
    CMemoryOutputStream stream(&buffer);
    EXPECT_EQ(stream.Write("hello world", 11), 11u);
    EXPECT_EQ(stream.Seek(100), 100u);
    EXPECT_EQ(stream.Tell(), 11u);
    stream.Seek(6);
    EXPECT_EQ(stream.Write("W", 1), 1u);
    EXPECT_EQ(stream.Tell(), 7u);
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Write("x", 1), 0u);
  }
  // The buffer outlives its stream.
  EXPECT_EQ(buffer.Length(), 11u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 11), "hello World");
}

TEST(ByteBuffer, GrowthDoublesAndStopsCleanlyAt4GiB) {
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Init(8));
  ASSERT_TRUE(buffer.Reserve(9));
  EXPECT_EQ(buffer.Capacity(), 16u);
  ASSERT_TRUE(buffer.Reserve(100));
  EXPECT_EQ(buffer.Capacity(), 100u);
  ASSERT_TRUE(buffer.Append("abc", 3));
  buffer.SetPosition(50);
  EXPECT_EQ(buffer.Position(), 3u);

  EXPECT_FALSE(buffer.Reserve(uint64_t{1} << 32));
  EXPECT_EQ(buffer.Capacity(), 100u);
  buffer.SetPosition(3);
  EXPECT_FALSE(buffer.Append("x", UINT64_MAX - 1)) << "position + n must not wrap";
  EXPECT_EQ(buffer.Length(), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 3), "abc");

  ASSERT_TRUE(buffer.Reset(32));
  EXPECT_EQ(buffer.Capacity(), 32u);
  EXPECT_EQ(buffer.Length(), 0u);
}

TEST(AlignedBuffer, OwnedBlocksAreAlignedAndExternalOnesUntouched) {
  AlignedBuffer owned;
  void* const block = owned.Resize(100, 64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
  std::memcpy(block, "aligned", 8);
  // Assigning from its own block keeps the bytes.
  void* const copy = owned.Assign(block, 8, 32);
  EXPECT_STREQ(static_cast<const char*>(copy), "aligned");
  EXPECT_EQ(owned.Resize(0, 16), nullptr);
  EXPECT_EQ(owned.Size(), 0u);

  char memory[16] = "caller";
  AlignedBuffer external(memory, sizeof memory);
  EXPECT_EQ(external.Resize(4096, 64), memory);
  char other[4] = "new";
  EXPECT_EQ(external.Assign(other, 4, 16), other);
  EXPECT_EQ(external.Size(), 4u);
  EXPECT_STREQ(memory, "caller");
}

TEST(FileStreams, ReadSkipAndWriteThroughTheFileSystem) {
  FakeFileSystem fileSystem;
  fileSystem.files["data.bin"] = FakeFile("0123456789");
  CFileInputStream input("data.bin");
  ASSERT_TRUE(input.IsOpen());
  EXPECT_EQ(fileSystem.modes["data.bin"], kFileOpenRead);
  char got[4] = {};
  EXPECT_EQ(input.Read(got, 3), 3u);
  EXPECT_EQ(input.Remaining(), 7u);
  EXPECT_EQ(input.Skip(100), 7u);
  EXPECT_EQ(input.Tell(), 10u);
  EXPECT_EQ(input.Skip(1), 0u);
  input.Close();
  EXPECT_EQ(fileSystem.files["data.bin"].closes, 1);
  EXPECT_FALSE(input.IsOpen());

  {
    CFileOutputStream output("out.bin");
    ASSERT_TRUE(output.IsOpen());
    EXPECT_EQ(fileSystem.modes["out.bin"], kFileOpenWrite);
    EXPECT_EQ(output.Write("abc", 3), 3u);
    EXPECT_EQ(output.Seek(1), 1u);
    EXPECT_EQ(output.Write("X", 1), 1u);
  }
  EXPECT_EQ(fileSystem.files["out.bin"].bytes, "aXc");
  EXPECT_EQ(fileSystem.files["out.bin"].closes, 1) << "the destructor closes";
}

TEST(FileStreams, ClosingABorrowedFileLeavesItOpen) {
  FakeFile file("borrowed");
  {
    CFileInputStream stream = CFileInputStream::CFileInputStreamFromFile(&file, true);
    EXPECT_TRUE(stream.IsOpen());
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
  }
  EXPECT_EQ(file.closes, 0);
  { CFileOutputStream stream(&file, true); }
  EXPECT_EQ(file.closes, 0);
  { CFileInputStream owned = CFileInputStream::CFileInputStreamFromFile(&file, false); }
  EXPECT_EQ(file.closes, 1);
}

TEST(FileStreams, OpensFailWithoutAFileSystemOrFile) {
  CFileInputStream noFileSystem("data.bin");
  EXPECT_FALSE(noFileSystem.IsOpen());
  char byte;
  EXPECT_EQ(noFileSystem.Read(&byte, 1), 0u);
  EXPECT_EQ(noFileSystem.Remaining(), 0u);
  FakeFileSystem fileSystem;
  EXPECT_FALSE(CFileInputStream("missing.bin").IsOpen());
  EXPECT_FALSE(CFileInputStream::CFileInputStreamFromHandle(7, false).IsOpen());
  fileSystem.files["#7"] = FakeFile("h");
  EXPECT_TRUE(CFileInputStream::CFileInputStreamFromHandle(7, false).IsOpen());
}

}  // namespace
}  // namespace zrn
