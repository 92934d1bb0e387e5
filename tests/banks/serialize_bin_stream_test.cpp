/*
 * Pins down the bytes SerializeBinStream writes and checks that the matching calls read them back.
 * A typical test saves through a Saved, compares its Bytes() with bytes built by Le32 and
 * FloatBytes, then hands them, or a damaged copy, to a Loaded. The data carries no type marks, so
 * a reader has to repeat the writer's calls in the same order. Failure tests look at two separate
 * things: the error the stream keeps, and the messages caught by a RecordingFrameFunctions created
 * before the call under test. The parameterised block tests run once per compression mode.
 */
#include "banks/serialize_bin_stream.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/lzss.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "core/math/matrix4.h"
#include "core/strings/interned_string.h"
#include "tests/banks/sample_bytes.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::SampleBytes;
using vorn::test::SampleKind;
using vorn::test::Slot;

// Saves through one stream and reads the bytes back through another.
class Saved {
 public:
  Saved() : save(out) {}
  // The explicit length keeps zero bytes inside the data; building the string from the pointer
  // alone would stop at the first one.
  std::string Bytes() const { return std::string(out.GetData(), out.GetTotal()); }

  // Declared before save, which is constructed on it, so it exists first and is destroyed last.
  QOStrStream out;
  SerializeBinStream save;
};

// Owns the bytes it reads, so a temporary such as saved.Bytes() can be passed in. Members are
// initialised in declaration order, whatever the initialiser list says: bytes_ has to stay above
// in, which is given a pointer into it, and in above load.
class Loaded {
 public:
  explicit Loaded(std::string bytes)
      : bytes_(std::move(bytes)), in(bytes_.data(), static_cast<int32_t>(bytes_.size())), load(in) {}

 private:
  std::string bytes_;

 public:
  QIStrStream in;
  SerializeBinStream load;
};

std::string Le32(uint32_t value) {
  std::string bytes;
  // Low byte first, by shifts of 0, 8, 16 and 24, so the result does not depend on the host's byte
  // order. Le32(114) gives 72 00 00 00 in hex.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}

std::string FloatBytes(float value) {
  uint32_t bits;
  // Copies the bit pattern and does not convert the number: 1.5f has the bits 0x3FC00000 and
  // becomes 00 00 C0 3F.
  std::memcpy(&bits, &value, sizeof bits);
  return Le32(bits);
}

TEST(SerializeBinStreamEncoding, ScalarsAndVectorsAreLittleEndian) {
  Saved saved;
  int32_t i = -2;
  float f = 1.5f;
  saved.save.Transfer(i);
  saved.save.Transfer(f);
  saved.save.SaveVector3(Vector3(1.0f, 2.0f, 3.0f));
  // In two's complement -2 is 0xFFFFFFFE. The three vector components follow with no count or
  // padding between them.
  EXPECT_EQ(saved.Bytes(), Le32(0xFFFFFFFEu) + FloatBytes(1.5f) + FloatBytes(1.0f) +
                               FloatBytes(2.0f) + FloatBytes(3.0f));

  Loaded loaded(saved.Bytes());
  int32_t i2 = 0;
  float f2 = 0;
  Vector3 v;
  loaded.load.Transfer(i2);
  loaded.load.Transfer(f2);
  loaded.load.LoadVector3(v);
  EXPECT_EQ(i2, -2);
  EXPECT_EQ(f2, 1.5f);
  EXPECT_EQ(v, Vector3(1.0f, 2.0f, 3.0f));
}

TEST(SerializeBinStreamEncoding, AMatrixStoresItsPositionFirstThenTheAxesBackwards) {
  // Floats 1 to 12 in memory order.
  Matrix4 m;
  // Different values in all twelve places make a swapped axis or component visible in the bytes.
  for (int k = 0; k < 9; ++k) m.orientation.m[k] = static_cast<float>(k + 1);
  m.position = Vector3(10.0f, 11.0f, 12.0f);
  Saved saved;
  saved.save.SaveMatrix4(m);
  std::string expected;
  // The position 10, 11, 12 leads, then the last axis 7, 8, 9 and so on down to the first. The
  // order of the three numbers inside an axis is not reversed.
  for (int k : {10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3}) expected += FloatBytes(static_cast<float>(k));
  EXPECT_EQ(saved.Bytes(), expected);

  Loaded loaded(saved.Bytes());
  Matrix4 back;
  loaded.load.LoadMatrix4(back);
  EXPECT_EQ(back, m);
}

TEST(SerializeBinStreamEncoding, NarrowAndWideIntegersAreLittleEndianAndKeepTheirSign) {
  Saved saved;
  int16_t i16 = -3;
  uint16_t u16 = 0xBEEF;
  int64_t i64 = -0x0102030405060708LL;
  uint8_t u8 = 0xA5;
  saved.save.Transfer(i16);
  saved.save.Transfer(u16);
  saved.save.Transfer(i64);
  saved.save.Transfer(u8);
  const uint64_t wide = static_cast<uint64_t>(i64);
  // The low word of the 64-bit value goes first: -0x0102030405060708 is 0xFEFDFCFBFAF9F8F8, so
  // Le32(0xFAF9F8F8) comes before Le32(0xFEFDFCFB). The 16-bit values are swapped the same way, -3
  // to FD FF and 0xBEEF to EF BE.
  EXPECT_EQ(saved.Bytes(), std::string("\xFD\xFF\xEF\xBE", 4) + Le32(static_cast<uint32_t>(wide)) +
                               Le32(static_cast<uint32_t>(wide >> 32)) + std::string("\xA5", 1));

  Loaded loaded(saved.Bytes());
  int16_t i16b = 0;
  uint16_t u16b = 0;
  int64_t i64b = 0;
  uint8_t u8b = 0;
  loaded.load.Transfer(i16b);
  loaded.load.Transfer(u16b);
  loaded.load.Transfer(i64b);
  loaded.load.Transfer(u8b);
  EXPECT_EQ(i16b, -3);
  EXPECT_EQ(u16b, 0xBEEF);
  EXPECT_EQ(i64b, i64);
  EXPECT_EQ(u8b, 0xA5);
  // Past the end a byte reads as 0xFF, like every other transfer.
  uint8_t past = 0;
  loaded.load.Transfer(past);
  EXPECT_EQ(past, 0xFF);
}

// TransferMatrix4 uses another layout than SaveMatrix4 and LoadMatrix4, so a matrix has to be read
// with the counterpart of the call that wrote it. The same twelve numbers come out here as 1 to
// 12.
TEST(SerializeBinStreamEncoding, ATransferredMatrixKeepsTheAxesInOrderThenThePosition) {
  Matrix4 m;
  for (int k = 0; k < 9; ++k) m.orientation.m[k] = static_cast<float>(k + 1);
  m.position = Vector3(10.0f, 11.0f, 12.0f);
  Saved saved;
  Matrix4 copy = m;
  saved.save.TransferMatrix4(copy);
  std::string expected;
  for (int k = 1; k <= 12; ++k) expected += FloatBytes(static_cast<float>(k));
  EXPECT_EQ(saved.Bytes(), expected);
  // Ties the layout to the axes: the first three stored floats are the vector Aside() returns.
  EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), m.orientation.Aside());

  Loaded loaded(saved.Bytes());
  Matrix4 back;
  // Starts from a matrix that differs from m, so equality shows that the load replaced the
  // contents.
  back.SetIdentity();
  loaded.load.TransferMatrix4(back);
  EXPECT_EQ(back, m);
}

TEST(SerializeBinStreamStrings, TextComesBackUpToA0xFFByte) {
  Saved saved;
  RString plain("binarized \x01 text");
  // The literal is split because a hex escape takes as many hex digits as follow, and c and d are
  // hex digits.
  RString stopped("ab\xFF" "cd");
  saved.save.TransferString(plain);
  saved.save.TransferString(stopped);
  // Saving writes the whole text, 0xFF included, and a zero byte after it: 16 + 1 and 5 + 1 bytes
  // make 23. The length is passed because the expected bytes contain zeros.
  EXPECT_EQ(saved.Bytes(), std::string("binarized \x01 text\0ab\xFF" "cd\0", 23));

  Loaded loaded(saved.Bytes());
  RString first, second, third;
  loaded.load.TransferString(first);
  loaded.load.TransferString(second);
  EXPECT_EQ(first, "binarized \x01 text");
  EXPECT_EQ(second, "ab");
  // The rest of the second string reads as a string of its own.
  loaded.load.TransferString(third);
  EXPECT_EQ(third, "cd");
  // A 0xFF found in the data ends the string without an error, so a caller cannot tell from
  // GetError() that the text was shortened.
  EXPECT_EQ(loaded.load.GetError(), LSOK);
}

TEST(SerializeBinStreamStrings, AStringLongerThanTheInlineBufferLoads) {
  Saved saved;
  RString text(std::string(10000, 'q').c_str());
  saved.save.TransferString(text);
  Loaded loaded(saved.Bytes());
  RString back;
  loaded.load.TransferString(back);
  EXPECT_EQ(back, text);
}

TEST(SerializeBinStreamStrings, InternedStringsShareTheBankBlock) {
  Saved saved;
  InternedString name("CfgVehicles");
  saved.save.TransferInternedString(name);
  Loaded loaded(saved.Bytes());
  InternedString back;
  loaded.load.TransferInternedString(back);
  EXPECT_TRUE(back == name);
  EXPECT_EQ(loaded.load.GetError(), LSOK);
}

TEST(SerializeBinStreamStrings, AnInternedStringCutByTheEndKeepsWhatWasRead) {
  RecordingFrameFunctions recorder;
  Loaded loaded("partial");
  InternedString back;
  // The text has no closing zero byte, so the data runs out first. The characters read so far are
  // kept, but unlike a 0xFF stored in the data in the test above, this is reported and leaves an
  // error.
  loaded.load.TransferInternedString(back);
  EXPECT_EQ(back, "partial");
  EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>{"EOF in string"});
  EXPECT_EQ(loaded.load.GetError(), LSUnsupportedFormat);
}

TEST(SerializeBinStreamByteArrays, RoundTripAndEmptyCounts) {
  Saved saved;
  AutoArray<char> bytes;
  for (char c : std::string("\0\x01\xFFxyz", 6)) bytes.Add(c);
  AutoArray<char> none;
  saved.save.TransferByteArray(bytes);
  saved.save.TransferByteArray(none);
  // A 32-bit count comes first, then the raw bytes. An empty array is just its zero count, so the
  // total is 4 + 6 + 4 = 14 bytes.
  EXPECT_EQ(saved.Bytes(), Le32(6) + std::string("\0\x01\xFFxyz", 6) + Le32(0));

  // 0xFFFFFFFB is -5 as a signed count. The text after it has to stay unread, which the position
  // check below confirms: 14 + 4 = 18.
  Loaded loaded(saved.Bytes() + Le32(0xFFFFFFFBu) + "rest");
  AutoArray<char> back, empty, negative;
  // Both arrays start with an element, so a size of 0 afterwards shows that loading cleared them
  // and did not merely add nothing.
  empty.Add('x');
  negative.Add('x');
  loaded.load.TransferByteArray(back);
  loaded.load.TransferByteArray(empty);
  loaded.load.TransferByteArray(negative);
  ASSERT_EQ(back.Size(), 6);
  EXPECT_EQ(std::string(back.Data(), 6), std::string("\0\x01\xFFxyz", 6));
  EXPECT_EQ(empty.Size(), 0);
  // A negative count reads no bytes.
  EXPECT_EQ(negative.Size(), 0);
  EXPECT_EQ(loaded.in.Tell(), saved.Bytes().size() + 4);
  EXPECT_EQ(loaded.load.GetError(), LSOK);
}

TEST(SerializeBinStreamByteArrays, ACountBeyondTheDataIsAnErrorNotAnAllocation) {
  RecordingFrameFunctions recorder;
  // Two billion bytes announced, three present.
  Loaded loaded(Le32(2000000000u) + "abc");
  AutoArray<char> bytes;
  bytes.Add('x');
  loaded.load.TransferByteArray(bytes);
  EXPECT_EQ(bytes.Size(), 0);
  EXPECT_EQ(loaded.load.GetError(), LSUnsupportedFormat);
  EXPECT_EQ(recorder.Texts(Slot::ErrF).size(), 1u);

  // Exactly the bytes left is fine.
  Loaded exact(Le32(3) + "abc");
  exact.load.TransferByteArray(bytes);
  EXPECT_EQ(bytes.Size(), 3);
  EXPECT_EQ(exact.load.GetError(), LSOK);
}

TEST(SerializeBinStreamVersion, AcceptsTheRangeAndStoresEveryValue) {
  struct Case {
    int32_t stored;
    bool accepted;
  };
  // Both limits are inclusive: 2 and 5 pass, while their outer neighbours 1 and 6 are refused. The
  // stored number is kept even when it is refused, so a caller can still report it.
  for (const Case c : {Case{1, false}, Case{2, true}, Case{5, true}, Case{6, false}}) {
    Loaded loaded(Le32(static_cast<uint32_t>(c.stored)));
    EXPECT_EQ(loaded.load.Version(2, 5), c.accepted) << c.stored;
    EXPECT_EQ(loaded.load.GetVersion(), c.stored);
  }
  Saved saved;
  // A writer has no version until Version() is called. That call then stores the upper limit, 5,
  // and adopts it as its own.
  EXPECT_EQ(saved.save.GetVersion(), -1);
  EXPECT_TRUE(saved.save.Version(2, 5));
  EXPECT_EQ(saved.save.GetVersion(), 5);
  EXPECT_EQ(saved.Bytes(), Le32(5));
}

TEST(SerializeBinStreamOffsets, ASectionsPlaceholderHoldsThePositionAfterIt) {
  Saved saved;
  saved.save.TransferBinary(std::string(100, 'h').data(), 100);
  // Reserves four bytes at 100 for a number not known yet. The section fills 104 to 113, and
  // EndOffset() goes back to write 114 at 100, then returns to the end so that later writes
  // append.
  saved.save.BeginOffset();
  saved.save.TransferBinary(std::string(10, 's').data(), 10);
  saved.save.EndOffset();
  EXPECT_EQ(saved.out.Tell(), 114u);
  int32_t after = 77;
  saved.save.Transfer(after);
  const std::string bytes = saved.Bytes();
  EXPECT_EQ(bytes.substr(100, 4), Le32(114));

  // A reader skips the section, or reads it and drops the offset.
  Loaded skipping(bytes);
  skipping.load.SeekG(100);
  // Reads the 114 stored at position 100 and remembers it; SkipToOffset() then jumps there without
  // looking at the ten section bytes.
  skipping.load.PushOffset();
  skipping.load.SkipToOffset();
  int32_t value = 0;
  skipping.load.Transfer(value);
  EXPECT_EQ(value, 77);

  Loaded reading(bytes);
  reading.load.SeekG(100);
  reading.load.PushOffset();
  char section[10];
  reading.load.TransferBinary(section, 10);
  // Reading the whole section has already brought the stream to 114, so the next value follows
  // directly.
  reading.load.PopOffset();
  reading.load.Transfer(value);
  EXPECT_EQ(value, 77);
}

TEST(SerializeBinStreamOffsets, NestedSectionsAndPatches) {
  Saved saved;
  saved.save.BeginOffset();
  saved.save.BeginOffset();
  // Returns the position of the reserved bytes, here 8, since the outer and inner sections hold 0
  // and 4.
  const int32_t placeholder = saved.save.WritePlaceholder();
  saved.save.EndOffset();  // inner: ends at 12
  saved.save.TransferBinary(std::string(3, 'x').data(), 3);
  saved.save.EndOffset();  // outer: ends at 15
  saved.save.PatchValue(placeholder, 42);
  // Overwrites the inner section's placeholder at 4 with the current position. It held 12 after
  // the inner EndOffset() and now holds 15. Patching does not move the write position, which stays
  // at 15.
  saved.save.PatchPosition(placeholder - 4);
  EXPECT_EQ(saved.out.Tell(), 15u);
  EXPECT_EQ(saved.Bytes(), Le32(15) + Le32(15) + Le32(42) + "xxx");
}

// A seek in the wrong direction is logged and leaves the position alone. The two report calls
// return the current position when the stream does support the direction asked about, and
// otherwise log and return 0. None of this sets the stream's error.
TEST(SerializeBinStreamOffsets, RequestsInTheWrongDirectionAreReportedAndIgnored) {
  RecordingFrameFunctions recorder;
  Saved saved;
  saved.save.TransferBinary(std::string(8, 'a').data(), 8);
  saved.save.SeekG(2);
  EXPECT_EQ(saved.out.Tell(), 8u);
  EXPECT_EQ(saved.save.ReportFileNotReadable(), 0);
  EXPECT_EQ(saved.save.ReportFileNotWriteable(), 8);

  Loaded loaded("abcdefgh");
  loaded.load.SeekG(3);
  loaded.load.SeekP(5);
  EXPECT_EQ(loaded.in.Tell(), 3u);
  EXPECT_EQ(loaded.load.ReportFileNotReadable(), 3);
  EXPECT_EQ(loaded.load.ReportFileNotWriteable(), 0);

  // Four messages for eight calls or so would hide a mistake, so the list is compared in call
  // order: two from the writer, then two from the reader.
  EXPECT_EQ(recorder.Texts(Slot::ErrF),
            (std::vector<std::string>{"Cannot SeekG on output stream", "File is not readable",
                                      "Cannot SeekP on input stream", "File is not writeable"}));
  EXPECT_EQ(saved.save.GetError(), LSOK);
  EXPECT_EQ(loaded.load.GetError(), LSOK);
}

TEST(SerializeBinStreamOffsets, PoppingAnEmptyStackIsReported) {
  RecordingFrameFunctions recorder;
  Loaded loaded("abcd");
  // With no offset remembered there is nowhere to jump to, so the position stays at 0 and each of
  // the two calls logs one message.
  loaded.load.SkipToOffset();
  loaded.load.PopOffset();
  EXPECT_EQ(loaded.in.Tell(), 0u);
  EXPECT_EQ(recorder.Texts(Slot::ErrF).size(), 2u);
}

// Blocks in both compression modes.
class SerializeBinStreamBlocks : public ::testing::TestWithParam<bool> {
 protected:
  bool Lzo() const { return GetParam(); }
};

// 1,023 is the largest size stored as is. The bytes are the same in both modes and carry no
// header.
TEST_P(SerializeBinStreamBlocks, BelowTheThresholdABlockIsStoredRaw) {
  const std::string data = SampleBytes(SampleKind::Text, 1023);
  Saved saved;
  saved.save.SetUseLzo(Lzo());
  saved.save.SaveCompressed(data.data(), 1023);
  EXPECT_EQ(saved.Bytes(), data);
}

TEST_P(SerializeBinStreamBlocks, FromTheThresholdABlockIsCompressed) {
  const std::string data = SampleBytes(SampleKind::Text, 1024);
  Saved saved;
  saved.save.SetUseLzo(Lzo());
  saved.save.SaveCompressed(data.data(), 1024);
  const std::string packed = saved.Bytes();
  EXPECT_LT(packed.size(), data.size());
  // The block is what the coder of its mode writes.
  std::string decoded(1024, '\0');
  if (Lzo()) {
    // Serves both ways: it passes in the room available and comes back as the number of bytes
    // decoded. LZO1X needs no work memory to decompress, hence the null pointer.
    lzo_uint length = decoded.size();
    EXPECT_EQ(lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(packed.data()),
                                    packed.size(), reinterpret_cast<unsigned char*>(decoded.data()),
                                    &length, nullptr),
              LZO_E_OK);
    EXPECT_EQ(length, 1024u);
  } else {
    QIStrStream in(packed.data(), static_cast<int32_t>(packed.size()));
    char ring[SSCompress::kRingSize];
    EXPECT_TRUE(SSCompress::Decode(ring, decoded.data(), 1024, in));
    // The decoder has to use up the whole block, so nothing may follow the coder's own output.
    EXPECT_EQ(in.Tell(), packed.size());
  }
  EXPECT_EQ(decoded, data);
}

TEST_P(SerializeBinStreamBlocks, LoadAndSkipStopAtTheSameField) {
  // The sizes lie on both sides of the 1,024-byte threshold, so raw and compressed blocks are both
  // covered.
  for (const size_t size : {1u, 1023u, 1024u, 50000u}) {
    const std::string data = SampleBytes(SampleKind::Runs, size, static_cast<uint32_t>(size));
    const int32_t n = static_cast<int32_t>(size);
    Saved saved;
    saved.save.SetUseLzo(Lzo());
    // TransferBuffer() takes a writable pointer because the same call also loads. The string is
    // const, so the saving direction must not write through it.
    saved.save.TransferBuffer(const_cast<char*>(data.data()), n, true);
    // A field right behind the block: if loading or skipping stopped even one byte off, this value
    // would come back wrong.
    int32_t marker = 0x5EC7105;
    saved.save.Transfer(marker);

    Loaded loaded(saved.Bytes());
    // A block does not record its mode or its unpacked size. The reader has to be set to the
    // writer's mode and be told the same size.
    loaded.load.SetUseLzo(Lzo());
    std::string back(size, '\0');
    loaded.load.TransferBuffer(back.data(), n, true);
    int32_t value = 0;
    loaded.load.Transfer(value);
    EXPECT_TRUE(back == data) << size;
    EXPECT_EQ(value, marker) << size;
    EXPECT_EQ(loaded.load.GetError(), LSOK) << size;

    Loaded skipped(saved.Bytes());
    skipped.load.SetUseLzo(Lzo());
    skipped.load.SkipCompressed(n, true);
    skipped.load.Transfer(value);
    EXPECT_EQ(value, marker) << size;
    EXPECT_EQ(skipped.load.GetError(), LSOK) << size;
  }
}

TEST_P(SerializeBinStreamBlocks, StreamContentsAreSavedAsABlock) {
  QOStrStream contents;
  const std::string data = SampleBytes(SampleKind::Text, 3000);
  contents.Write(data.data(), data.size());
  Saved saved;
  saved.save.SetUseLzo(Lzo());
  saved.save.SaveStreamContents(contents, true);
  Loaded loaded(saved.Bytes());
  loaded.load.SetUseLzo(Lzo());
  std::string back(data.size(), '\0');
  // The contents are stored without their length, so the reader must already know that 3,000 bytes
  // are expected.
  loaded.load.LoadCompressed(back.data(), static_cast<int32_t>(back.size()));
  EXPECT_EQ(back, data);
  EXPECT_EQ(loaded.in.Tell(), saved.Bytes().size());
}

// Bool() supplies false and true, and the lambda turns them into readable test name suffixes.
INSTANTIATE_TEST_SUITE_P(Modes, SerializeBinStreamBlocks, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Lzo" : "Lzss";
                         });

// Raw data needs no decoding, so a skip past the end just stops at the last byte, here 6 of the
// 4,000 asked for, and is not an error.
TEST(SerializeBinStreamBlocks, AnUncompressedSkipStopsAtTheEndOfData) {
  Loaded loaded("abcdef");
  loaded.load.SkipCompressed(4000, false);
  EXPECT_EQ(loaded.in.Tell(), 6u);
  EXPECT_EQ(loaded.load.GetError(), LSOK);
}

TEST(SerializeBinStreamBlocks, AnLzoBlockOfTheWrongLengthFails) {
  const std::string data = SampleBytes(SampleKind::Text, 2000);
  Saved saved;
  saved.save.SetUseLzo(true);
  saved.save.SaveCompressed(data.data(), 2000);
  // The block decodes to fewer bytes than the reader expects.
  Loaded loaded(saved.Bytes());
  loaded.load.SetUseLzo(true);
  // One byte more than the block holds, so the same buffer has room for both the longer and the
  // shorter request.
  std::string back(2001, '\0');
  loaded.load.LoadCompressed(back.data(), 2001);
  EXPECT_EQ(loaded.load.GetError(), LSUnsupportedFormat);
  // And to more.
  Loaded longer(saved.Bytes());
  longer.load.SetUseLzo(true);
  longer.load.LoadCompressed(back.data(), 1999);
  EXPECT_EQ(longer.load.GetError(), LSUnsupportedFormat);
}

TEST(SerializeBinStreamBlocks, ADamagedLzssBlockIsLoggedAndSticks) {
  // The log texts checked below are expected with logging on, so the global setting is saved,
  // switched on for this test and put back at the end.
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  {
    const std::string data = SampleBytes(SampleKind::Text, 2000);
    Saved saved;
    // No mode is chosen here, and the stream then uses LZSS.
    saved.save.SaveCompressed(data.data(), 2000);
    std::string damaged = saved.Bytes();
    // Flipping one bit of the last byte leaves the packed text itself intact, so only the final
    // comparison can fail.
    damaged.back() ^= 1;  // the checksum

    RecordingFrameFunctions recorder;
    Loaded loaded(damaged);
    std::string back(2000, '\0');
    loaded.load.LoadCompressed(back.data(), 2000);
    EXPECT_EQ(loaded.load.GetError(), LSUnsupportedFormat);
    int32_t later = 0;
    // A later transfer must not reset the error, so a caller may read a whole structure and check
    // once at the end.
    loaded.load.Transfer(later);
    EXPECT_EQ(loaded.load.GetError(), LSUnsupportedFormat);

    Loaded skipped(damaged);
    // Skipping a compressed block still has to decode it to find its end, so it meets the same
    // checksum failure as loading.
    skipped.load.SkipCompressed(2000, true);
    EXPECT_EQ(skipped.load.GetError(), LSUnsupportedFormat);

    // One entry comes from the load and one from the skip. The Transfer() in between adds nothing.
    EXPECT_EQ(recorder.Texts(Slot::ErrF), (std::vector<std::string>{"Checksum", "Checksum"}));
    EXPECT_EQ(recorder.Texts(Slot::LstF),
              (std::vector<std::string>{"Error in SerializeBinStream decoding",
                                        "Error in SerializeBinStream decoding"}));
  }
  SetLogsSilenced(silenced);
}

TEST(SerializeBinStreamBlocks, ADamagedLzoBlockFailsWithoutAReport) {
  RecordingFrameFunctions recorder;
  const std::string data = SampleBytes(SampleKind::Text, 2000);
  Saved saved;
  saved.save.SetUseLzo(true);
  saved.save.SaveCompressed(data.data(), 2000);
  std::string cut = saved.Bytes();
  // Half of the packed bytes are gone, so decoding runs out of input.
  cut.resize(cut.size() / 2);
  Loaded loaded(cut);
  loaded.load.SetUseLzo(true);
  loaded.load.SkipCompressed(2000, true);
  EXPECT_EQ(loaded.load.GetError(), LSUnsupportedFormat);
  // Unlike the LZSS case, the failure shows only in GetError(); the recorder has seen no call at
  // all.
  EXPECT_TRUE(recorder.Calls().empty());
}

}  // namespace
