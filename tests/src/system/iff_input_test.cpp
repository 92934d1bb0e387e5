/*
 * Tests the IFF reader on forms assembled in memory by IffWriter, and on fake files for closing. A
 * reader is opened on a stream, then BeginChunk enters a chunk and returns its size, reads move
 * through the data, and EndChunk leaves it. Chunks nest, so every successful BeginChunk adds a
 * level, whereas a refused one returns -1 and adds none. The tests also cover cut headers, false
 * sizes and strings that run past their chunk, where reads must stop at what is really there.
 */
#include "src/system/iff_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/memory/global_allocator.h"
#include "core/zrn/input_stream.h"
#include "core/zrn/short_string.h"
#include "src/system/streams.h"
#include "tests/src/system/support/fake_file.h"
#include "tests/src/system/support/iff_writer.h"

namespace zrn {
namespace {

using test::IffWriter;

// An IFF reader open on bytes that the test keeps alive.
// The reader is declared last: it closes the stream when it is destroyed.
class IffOver {
 private:
  // Must be declared before stream_, which receives a pointer into this string; members are built
  // in declaration order.
  std::string bytes_;
  CBufferInputStream stream_;

 public:
  explicit IffOver(std::string bytes)
      : bytes_(std::move(bytes)), stream_(bytes_.data(), bytes_.size()) {}
  bool Open() { return iff.Open(&stream_, formType); }
  // Counted from the start of the stream, so it includes the 12-byte form header.
  uint64_t Position() const { return stream_.Tell(); }

  IFFInput iff;
  // Holds four characters without a terminator, so it has to be turned into a string with an
  // explicit length.
  char formType[4] = {};
};

TEST(IffOpen, AcceptsOnlyAFormHeaderOnAnOpenStream) {
  const std::string good = IffWriter("PAC1").BeginChunk("HEAD").Int(7).EndChunk().Finish();
  struct Case {
    const char* what;
    std::string bytes;
    bool opens;
  };
  // Ten bytes end in the middle of the form type, which occupies bytes 8 to 11; the magic and size
  // alone are not enough to open.
  const Case cases[] = {
      {"a form", good, true},
      {"another magic", "FORX" + good.substr(4), false},
      {"three bytes", "FOR", false},
      {"no form type", good.substr(0, 10), false},
  };
  for (const Case& c : cases) {
    IffOver reader(c.bytes);
    EXPECT_EQ(reader.Open(), c.opens) << c.what;
    EXPECT_EQ(reader.iff.IsOpen(), c.opens) << c.what;
  }
  char type[4];
  IFFInput iff;
  EXPECT_FALSE(iff.Open(nullptr, type));
  CBufferInputStream closed;
  EXPECT_FALSE(iff.Open(&closed, type));

  IffOver reader(good);
  ASSERT_TRUE(reader.Open());
  EXPECT_EQ(std::string(reader.formType, 4), "PAC1");
  // The form size leaves out the 8 bytes of magic and size field but includes the form type.
  EXPECT_EQ(reader.iff.FormSize(), good.size() - 8);
}

TEST(IffChunks, OddSizedChunksAreFollowedByTheNextHeaderWithoutPadding) {
  IffOver reader(IffWriter("TEST")
                     .BeginChunk("ODD1")
                     .Bytes("abc")
                     .EndChunk()
                     .BeginChunk("NEXT")
                     .Bytes("z")
                     .EndChunk()
                     .Finish());
  ASSERT_TRUE(reader.Open());
  uint32_t id = 0;
  EXPECT_EQ(reader.iff.BeginChunk(id), 3);
  EXPECT_EQ(id, FourCC("ODD1"));
  // EndChunk tells whether the chunk had been read to its end: false here, where it has to skip,
  // and true after the one byte of NEXT is consumed.
  EXPECT_FALSE(reader.iff.EndChunk(true)) << "an unread chunk is skipped";
  EXPECT_EQ(reader.iff.BeginChunk(id), 1);
  EXPECT_EQ(id, FourCC("NEXT"));
  // Form header 12, chunk header 8, data 3 and the next header 8 make 31; a padding byte after the
  // odd size would make it 32.
  EXPECT_EQ(reader.Position(), 12u + 8 + 3 + 8);
  EXPECT_EQ(reader.iff.Skip(1), 1u);
  EXPECT_TRUE(reader.iff.EndChunk(true));
  EXPECT_EQ(reader.iff.BeginChunk(id), -1) << "the end of the stream ends the top level";
}

TEST(IffChunks, SubChunksEndExactlyAtTheirParentsEnd) {
  IffOver reader(IffWriter("TEST")
                     .BeginChunk("PARE")
                     .BeginChunk("KID1")
                     .Int(1)
                     .EndChunk()
                     .BeginChunk("KID2")
                     .Bytes("x")
                     .EndChunk()
                     .EndChunk()
                     .BeginChunk("AFTR")
                     .Int(2)
                     .EndChunk()
                     .Finish());
  ASSERT_TRUE(reader.Open());
  uint32_t id = 0;
  // Two headers of 8 bytes plus 4 and 1 bytes of data make 21, so a parent's size includes the
  // headers of its children.
  ASSERT_EQ(reader.iff.BeginChunk(id), 8 + 4 + 8 + 1);
  std::string seen;
  // The loop ends when BeginChunk returns -1 at the parent's end. That refusal opens nothing, so
  // the next EndChunk closes PARE and not a child.
  while (reader.iff.BeginChunk(id) >= 0) {
    // The id's bytes lie in memory in the order of the name, so they can be appended as text.
    seen.append(reinterpret_cast<const char*>(&id), 4);
    reader.iff.EndChunk(true);
  }
  EXPECT_EQ(seen, "KID1KID2");
  EXPECT_TRUE(reader.iff.AtChunkEnd());
  EXPECT_EQ(reader.iff.Depth(), 1u) << "the refused BeginChunk pushes nothing";
  EXPECT_TRUE(reader.iff.EndChunk(true));
  ASSERT_EQ(reader.iff.BeginChunk(id), 4);
  EXPECT_EQ(id, FourCC("AFTR"));
  EXPECT_EQ(reader.iff.ReadInt(), 2);
}

TEST(IffChunks, EndChunkWithSkipAfterAPartialReadLandsOnTheNextHeader) {
  IffOver reader(IffWriter("TEST")
                     .BeginChunk("DATA")
                     .Int(0x01020304)
                     .Int(5)
                     .Short(6)
                     .EndChunk()
                     .BeginChunk("TAIL")
                     .Short(-2)
                     .EndChunk()
                     .Finish());
  ASSERT_TRUE(reader.Open());
  uint32_t id = 0;
  ASSERT_EQ(reader.iff.BeginChunk(id), 10);
  EXPECT_EQ(reader.iff.ReadInt(), 0x01020304) << "little-endian";
  EXPECT_FALSE(reader.iff.AtChunkEnd());
  // Four of the ten bytes are read, so the remaining six must be passed over for TAIL's header to
  // be found.
  EXPECT_FALSE(reader.iff.EndChunk(true)) << "a partly read chunk is skipped";
  ASSERT_EQ(reader.iff.BeginChunk(id), 2);
  EXPECT_EQ(id, FourCC("TAIL"));
  EXPECT_EQ(reader.iff.ReadShort(), -2);
  const uint64_t end = reader.Position();
  EXPECT_TRUE(reader.iff.EndChunk(true)) << "a chunk read to its end";
  EXPECT_EQ(reader.Position(), end) << "no seek";
}

TEST(IffChunks, NestingStopsAtSixteenLevels) {
  IffWriter writer("DEEP");
  // One level more than the reader allows, so the last header is present and intact when it is
  // refused.
  for (int i = 0; i < 17; ++i) writer.BeginChunk("NEST");
  writer.Int(42);
  for (int i = 0; i < 17; ++i) writer.EndChunk();
  IffOver reader(writer.Finish());
  ASSERT_TRUE(reader.Open());
  uint32_t id = 0;
  for (uint32_t level = 0; level < IFF::kMaxDepth; ++level) {
    ASSERT_GE(reader.iff.BeginChunk(id), 0) << "level " << level + 1;
  }
  const uint64_t before = reader.Position();
  EXPECT_EQ(reader.iff.BeginChunk(id), -1) << "the 17th level";
  EXPECT_EQ(reader.Position(), before) << "nothing is consumed";
  EXPECT_EQ(reader.iff.Depth(), IFF::kMaxDepth);
}

TEST(IffChunks, ACutHeaderEndsTheWalk) {
  std::string bytes = IffWriter("TEST").BeginChunk("GOOD").EndChunk().Finish();
  // Three bytes cannot hold the 8-byte chunk header, so the walk ends as it does at a proper end
  // of the stream.
  bytes += "CUT";
  IffOver reader(bytes);
  ASSERT_TRUE(reader.Open());
  uint32_t id = 0;
  EXPECT_EQ(reader.iff.BeginChunk(id), 0);
  reader.iff.EndChunk(false);
  EXPECT_EQ(reader.iff.BeginChunk(id), -1);
}

TEST(IffChunkData, ReadsTheRestOfTheChunkAndNeverMoreThanTheStreamHolds) {
  std::string bytes = IffWriter("TEST").BeginChunk("DATA").Bytes("headpayload").EndChunk().Finish();
  {
    IffOver reader(bytes);
    ASSERT_TRUE(reader.Open());
    uint32_t id = 0;
    void* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(reader.iff.ReadChunkData(data, size), 0u) << "no chunk open";
    EXPECT_EQ(data, nullptr);
    reader.iff.BeginChunk(id);
    // Skipping head first shows that ReadChunkData returns what is left of the chunk, 7 of 11
    // bytes.
    reader.iff.Skip(4);
    ASSERT_EQ(reader.iff.ReadChunkData(data, size), 7u);
    EXPECT_EQ(std::string(static_cast<char*>(data), size), "payload");
    // The block belongs to the caller, who has to release it with MemFree.
    MemFree(data);
    EXPECT_TRUE(reader.iff.AtChunkEnd());
    // With nothing left the pointer is set to null, so the address freed above does not linger in
    // data.
    EXPECT_EQ(reader.iff.ReadChunkData(data, size), 0u) << "nothing left";
    EXPECT_EQ(data, nullptr);
  }
  // A chunk that claims 2 GiB over a stream of a few bytes.
  bytes[16] = '\x7F';
  IffOver reader(bytes);
  ASSERT_TRUE(reader.Open());
  uint32_t id = 0;
  // Byte 16 follows the 12-byte form header and the 4-byte id, so it is the first and highest byte
  // of the size. Chunk sizes are big-endian, unlike the integers in the data, so 11 becomes
  // 0x7F00000B.
  ASSERT_GT(reader.iff.BeginChunk(id), 0x7F000000);
  void* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(reader.iff.ReadChunkData(data, size), 11u);
  EXPECT_EQ(size, 11u) << "the block is sized by what the stream still holds";
  MemFree(data);
}

TEST(IffStrings, CountedStringsAbsentEmptyAndCut) {
  IffOver reader(IffWriter("TEST")
                     .BeginChunk("STRS")
                     .String("")
                     .AbsentString()
                     .String("hello world")
                     .String("short")
                     .Int(7)
                     .EndChunk()
                     .Finish());
  ASSERT_TRUE(reader.Open());
  uint32_t id = 0;
  reader.iff.BeginChunk(id);
  // The old contents show that each call really writes, even for an empty or absent string.
  char text[6] = "junk";
  EXPECT_EQ(reader.iff.ReadString(text, sizeof text), 0) << "L = 1";
  EXPECT_STREQ(text, "");
  const uint64_t before = reader.Position();
  std::strcpy(text, "junk");
  // The stored length counts a terminator, so 1 means empty and -1 absent. ReadString answers 0
  // for both, and its result cannot tell them apart.
  EXPECT_EQ(reader.iff.ReadString(text, sizeof text), 0) << "L = -1";
  EXPECT_STREQ(text, "");
  EXPECT_EQ(reader.Position(), before + 4) << "only the length is consumed";
  // The result is the full length, 11, although only five characters fit. A result of capacity or
  // more therefore reveals a cut.
  EXPECT_EQ(reader.iff.ReadString(text, sizeof text), 11);
  EXPECT_STREQ(text, "hello") << "cut to capacity - 1, the rest skipped";
  ShortString shortText;
  EXPECT_EQ(reader.iff.ReadShortString(shortText), 5);
  EXPECT_STREQ(shortText.Chars(), "short");
  // Reading 7 here proves that the cut-off part of the long string was skipped and the position is
  // still right.
  EXPECT_EQ(reader.iff.ReadInt(), 7);
  EXPECT_FALSE(reader.iff.ShortRead());
}

TEST(IffStrings, AbsentShortStringLeavesItEmpty) {
  IffOver reader(
      IffWriter("TEST").BeginChunk("STRS").AbsentString().String("").EndChunk().Finish());
  ASSERT_TRUE(reader.Open());
  uint32_t id = 0;
  reader.iff.BeginChunk(id);
  ShortString text;
  text = "old";
  EXPECT_EQ(reader.iff.ReadShortString(text), 0);
  // An absent string leaves the ShortString null, so the earlier text cannot be mistaken for a
  // value that was read.
  EXPECT_TRUE(text.IsNull()) << "the old text is released";
  text = "old";
  EXPECT_EQ(reader.iff.ReadShortString(text), 0);
  EXPECT_STREQ(text.Chars(), "");
}

TEST(IffStrings, AStringRunningPastItsChunkStopsThereAsAShortRead) {
  // The string claims 100 characters; its chunk holds 4 bytes of them and
  // the next chunk follows.
  const std::string bytes = IffWriter("TEST")
                                .BeginChunk("STR1")
                                .Int(101)
                                .Bytes("abcd")
                                .EndChunk()
                                .BeginChunk("NEXT")
                                .Int(9)
                                .EndChunk()
                                .Finish();
  // Both ways of reading a string must stop at the same place, so each gets a fresh reader over
  // the same bytes.
  for (const bool asShortString : {false, true}) {
    IffOver reader(bytes);
    ASSERT_TRUE(reader.Open());
    uint32_t id = 0;
    reader.iff.BeginChunk(id);
    if (asShortString) {
      ShortString text;
      EXPECT_EQ(reader.iff.ReadShortString(text), -1);
    } else {
      char text[200];
      EXPECT_EQ(reader.iff.ReadString(text, sizeof text), -1);
      // The characters that were there are kept and terminated, even though the call reports -1.
      EXPECT_STREQ(text, "abcd");
    }
    EXPECT_TRUE(reader.iff.ShortRead());
    EXPECT_TRUE(reader.iff.AtChunkEnd()) << "the read stops at the chunk's end";
    // The failed read used up the chunk, so nothing is left to skip and NEXT can be read normally.
    // A short read does not stop the walk.
    EXPECT_TRUE(reader.iff.EndChunk(true));
    ASSERT_EQ(reader.iff.BeginChunk(id), 4);
    EXPECT_EQ(id, FourCC("NEXT"));
    EXPECT_EQ(reader.iff.ReadInt(), 9);
  }
}

TEST(IffClose, ClosesTheStreamItWasGiven) {
  test::FakeFileSystem files;
  files.files["pack.pak"] =
      test::FakeFile(IffWriter("PAC1").BeginChunk("HEAD").EndChunk().Finish());
  const test::FakeFile& file = files.files["pack.pak"];
  // The stream is given just a name, so the fake file must be in place before this line.
  CFileInputStream stream("pack.pak");
  ASSERT_TRUE(stream.IsOpen());
  {
    IFFInput iff;
    char type[4];
    ASSERT_TRUE(iff.Open(&stream, type));
    // Close also closes the stream it was given, so the owner must not expect to read on from it.
    iff.Close();
    EXPECT_EQ(file.closes, 1);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_FALSE(iff.IsOpen());
    uint32_t id = 0;
    EXPECT_EQ(iff.BeginChunk(id), -1) << "a closed reader reads nothing";
  }
  EXPECT_EQ(file.closes, 1) << "the destructor does not close it twice";

  CFileInputStream again("pack.pak");
  {
    // Here Close is not called, so leaving the scope does the closing. The stream is declared
    // outside because it has to outlive the reader.
    IFFInput iff;
    char type[4];
    ASSERT_TRUE(iff.Open(&again, type));
  }
  EXPECT_EQ(file.closes, 2) << "the destructor closes the stream";
}

}  // namespace
}  // namespace zrn
