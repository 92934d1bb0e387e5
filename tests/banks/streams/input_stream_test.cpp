/*
 * Runs one set of expectations on reading, seeking, line splitting and integer decoding against a
 * single memory block and against data handed out in small pieces. Each parameterized test calls
 * Over, which builds the stream its parameter asks for, so a result that depends on where a piece
 * ends fails for some parameters only. The plain tests at the end cover what belongs to one kind:
 * what Seek does to the flags, cloning, sharing a writer's buffer, line information and buffer
 * ownership.
 */
#include "banks/streams/input_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "banks/streams/output_stream.h"
#include "tests/banks/pieced_stream.h"

namespace {

using vorn::test::PiecedStream;

// The same behaviour is expected whether the data is one block or pieces.
struct StreamKind {
  // Becomes the suffix of the generated test name, so it must be unique and alphanumeric.
  const char* name;
  uint64_t pieceSize;  // 0: one memory block
};

class QIStreamTest : public ::testing::TestWithParam<StreamKind> {
 protected:
  // The text is copied into the fixture first because the memory stream is given a pointer into
  // text_, not into the argument. A second call destroys the previous stream, so a reference
  // returned earlier must not be used after it.
  QIStream& Over(const std::string& text) {
    text_ = text;
    if (GetParam().pieceSize == 0) {
      stream_ = std::make_unique<QIStrStream>(text_.data(), static_cast<int32_t>(text_.size()));
    } else {
      stream_ = std::make_unique<PiecedStream>(text_, GetParam().pieceSize);
    }
    return *stream_;
  }

 private:
  // Declared before stream_ so that it is destroyed after the stream that was built on its bytes.
  std::string text_;
  std::unique_ptr<QIStream> stream_;
};

TEST_P(QIStreamTest, ShortReadFillsWithFFAndSetsBothFlags) {
  QIStream& in = Over("0123456789ab");
  char skip[8];
  ASSERT_EQ(in.Read(skip, 8), 8u);
  char out[10];
  // Twelve bytes less the eight skipped leave four: the count is 4 and out[4] to out[9] are
  // filled.
  EXPECT_EQ(in.Read(out, 10), 4u);
  EXPECT_EQ(std::string(out, 4), "89ab");
  for (int i = 4; i < 10; ++i) EXPECT_EQ(static_cast<unsigned char>(out[i]), 0xFF) << i;
  EXPECT_TRUE(in.IsEof());
  EXPECT_TRUE(in.IsFail());

  // Zeroed so that the 0xFF bytes checked next can only come from the second read, which finds no
  // data at all.
  std::memset(out, 0, sizeof(out));
  EXPECT_EQ(in.Read(out, 10), 0u);
  for (char c : out) EXPECT_EQ(static_cast<unsigned char>(c), 0xFF);
  EXPECT_TRUE(in.IsFail());
}

TEST_P(QIStreamTest, ReadEndingExactlyAtTheEndSetsOnlyEof) {
  QIStream& in = Over("abcd");
  char out[4];
  EXPECT_EQ(in.Read(out, 4), 4u);
  // Taking the last byte does not raise the flag; only the next read, which finds nothing, does.
  EXPECT_FALSE(in.IsEof());
  char more[10];
  EXPECT_EQ(in.Read(more, 10), 0u);
  EXPECT_EQ(static_cast<unsigned char>(more[9]), 0xFF);
  EXPECT_TRUE(in.IsEof());
  // A read that gets no bytes is a plain end of data. Failure needs a read that got some bytes but
  // fewer than it asked for.
  EXPECT_FALSE(in.IsFail());
  EXPECT_EQ(in.Get(), -1);
  EXPECT_FALSE(in.IsFail());
}

TEST_P(QIStreamTest, ReadsAcrossPiecesInOrder) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  QIStream& in = Over(text);
  std::string got(text.size(), 0);
  EXPECT_EQ(in.Read(got.data(), 10), 10u);
  EXPECT_EQ(in.Get(), text[10]);
  // Steps back to position 10, so the following Read must deliver the 'b' that Get has already
  // returned.
  in.Unget();
  EXPECT_EQ(in.Read(got.data() + 10, text.size() - 10), text.size() - 10);
  EXPECT_EQ(got, text);
  EXPECT_EQ(in.Tell(), text.size());
  EXPECT_FALSE(in.IsEof());
}

TEST_P(QIStreamTest, IntegersAreLittleEndianAndMissingOnesReadAllOnes) {
  const std::string bytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\xff\x7f\x11",
                          17);
  QIStream& in = Over(bytes);
  EXPECT_EQ(in.ReadInt64(), 0x0807060504030201LL);
  EXPECT_EQ(in.ReadInt32(), 0x0c0b0a09);
  EXPECT_EQ(in.ReadInt16(), 0x0e0d);
  EXPECT_EQ(in.ReadInt16(), 0x7fff);
  EXPECT_FALSE(in.IsFail());
  // One byte left for a four-byte integer: it and the three 0xFF fill-ins.
  EXPECT_EQ(static_cast<uint32_t>(in.ReadInt32()), 0xFFFFFF11u);
  EXPECT_TRUE(in.IsFail());
  // With nothing left, all four bytes are fill-ins, which makes -1. A caller can tell this from a
  // stored -1 only by the flags.
  EXPECT_EQ(in.ReadInt32(), -1);
}

TEST_P(QIStreamTest, SeekBeyondTheEndLandsAtTheEnd) {
  QIStream& in = Over("0123456789");
  in.Seek(1000);
  EXPECT_EQ(in.Tell(), 10u);
  EXPECT_EQ(in.Get(), -1);
  EXPECT_TRUE(in.IsEof());
  // Seeking back after the end makes the bytes readable again. The flags are not checked here
  // because the kinds differ in when Seek clears them.
  in.Seek(3);
  EXPECT_EQ(in.Get(), '3');
  in.Seek(9);
  EXPECT_EQ(in.Get(), '9');
  in.Seek(0);
  EXPECT_EQ(in.Get(), '0');
}

TEST_P(QIStreamTest, GetReturnsMinusOneOnEmptyData) {
  QIStream& in = Over("");
  EXPECT_EQ(in.Get(), -1);
  EXPECT_TRUE(in.IsEof());
  EXPECT_FALSE(in.IsFail());
}

struct LineCase {
  const char* name;
  std::string text;
  // Buffer size given to ReadLine, terminator included: 4 leaves room for three characters. The
  // cases with 0 expect uncut lines, so their texts must fit the test's 64-byte buffer.
  int32_t size;
  // The result is true when a line end was consumed and false when the data ran out first, even if
  // text was read. The rest of a cut line is dropped: "abcdef\ngh" with size 4 gives "abc", then
  // "gh", and never "def".
  std::vector<std::pair<std::string, bool>> lines;  // text and result of each ReadLine
};

TEST_P(QIStreamTest, ReadLineEndsAndCuts) {
  const std::vector<LineCase> cases = {
      {"line feed", "a\nb", 0, {{"a", true}, {"b", false}}},
      {"carriage return", "a\rb", 0, {{"a", true}, {"b", false}}},
      {"both", "a\r\nb", 0, {{"a", true}, {"b", false}}},
      {"empty lines",
       "\n\r\r\n\n",
       0,
       {{"", true}, {"", true}, {"", true}, {"", true}, {"", false}}},
      {"ending with a line end", "xy\r\n", 0, {{"xy", true}, {"", false}}},
      {"cut at the buffer size", "abcdef\ngh", 4, {{"abc", true}, {"gh", false}}},
      {"cut line ends in CR LF", "abcdef\r\ngh", 4, {{"abc", true}, {"gh", false}}},
      {"line exactly filling the buffer", "abc\nd", 4, {{"abc", true}, {"d", false}}},
      {"cut line is the last", "abcdef", 4, {{"abc", false}}},
  };
  for (const LineCase& test : cases) {
    SCOPED_TRACE(test.name);
    QIStream& in = Over(test.text);
    for (const auto& [expected, result] : test.lines) {
      char buffer[64];
      // Without a terminator from ReadLine, the leftover Zs would show up in the comparison.
      std::memset(buffer, 'Z', sizeof(buffer));
      EXPECT_EQ(in.ReadLine(buffer, test.size), result);
      EXPECT_EQ(std::string(buffer), expected);
    }
  }
}

TEST_P(QIStreamTest, SkipLineConsumesOneLine) {
  QIStream& in = Over("first\r\nsecond\rthird");
  EXPECT_TRUE(in.SkipLine());
  // Getting 's' rather than a line feed shows that CR LF was skipped as one line end.
  EXPECT_EQ(in.Get(), 's');
  EXPECT_TRUE(in.SkipLine());
  EXPECT_EQ(in.Get(), 't');
  // Only "hird" is left, with no line end after it, so the result is false.
  EXPECT_FALSE(in.SkipLine());
}

// Pieces of one byte put a boundary inside every CR LF pair and every multi-byte integer; 3 and 4
// make boundaries fall both inside and exactly at the end of the data.
INSTANTIATE_TEST_SUITE_P(Kinds, QIStreamTest,
                         ::testing::Values(StreamKind{"Memory", 0}, StreamKind{"Pieces1", 1},
                                           StreamKind{"Pieces3", 3}, StreamKind{"Pieces4", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QIStreamPiecesTest, SeekInsideThePieceKeepsItAndOutsideClearsFlags) {
  PiecedStream in("0123456789", 4);
  char out[12];
  in.Read(out, 12);
  ASSERT_TRUE(in.IsFail());
  const int refills = in.refills;
  // The last piece holds 8 and 9; positions 8 to 10 lie inside it.
  in.Seek(8);
  EXPECT_TRUE(in.IsEof());
  EXPECT_EQ(in.refills, refills);
  EXPECT_EQ(in.Get(), '8');
  in.Seek(2);
  EXPECT_FALSE(in.IsEof());
  EXPECT_FALSE(in.IsFail());
  EXPECT_EQ(in.Get(), '2');
}

TEST(QIStrStreamTest, SeekToStartAfterTheEndKeepsEofButReadsAgain) {
  const char text[] = "xyz";
  QIStrStream in(text, 3);
  char out[5];
  in.Read(out, 5);
  ASSERT_TRUE(in.IsEof());
  in.Seek(0);
  // The whole block is the current piece, so this Seek stays inside it and leaves the flag set.
  // After a Seek, IsEof does not tell whether bytes can be read.
  EXPECT_TRUE(in.IsEof());
  EXPECT_EQ(in.Get(), 'x');
}

TEST(QIStrStreamTest, CloneReadsIndependentlyFromTheSamePlace) {
  const char text[] = "abcdef";
  QIStrStream in(text, 6);
  in.Get();
  in.Get();
  std::unique_ptr<QIStream> clone = in.Clone();
  EXPECT_EQ(clone->Tell(), 2u);
  EXPECT_EQ(clone->Get(), 'c');
  EXPECT_EQ(clone->Get(), 'd');
  // The clone has moved on to position 4, while the original is still at 2.
  EXPECT_EQ(in.Get(), 'c');
  EXPECT_EQ(clone->GetDataSize(), 6u);
}

TEST(QIStrStreamTest, ReadsWhatAMemoryOutputStreamWroteWithoutCopying) {
  QOStrStream out;
  for (int i = 0; i < 70000; ++i) out.Put(static_cast<char>(i % 251));
  QIStrStream in;
  in.Init(out);
  // Equal addresses show that the reader shares the writer's buffer.
  EXPECT_EQ(in.CurrentPiece().buffer.Get(), out.GetBuffer().Get());
  EXPECT_EQ(in.GetDataSize(), 70000u);
  in.Seek(69999);
  // 69999 % 251 is 221, which is negative in a signed char; Get returns bytes as 0 to 255, so only
  // the end gives -1.
  EXPECT_EQ(in.Get(), 69999 % 251);
  EXPECT_EQ(in.Get(), -1);
}

TEST(QIStreamLineInfoTest, PlainStreamsHaveNoSourceName) {
  QIStrStream in("a", 1);
  // Both outputs start with wrong values to show that the call overwrites them.
  RString name("stale");
  int32_t line = 0;
  in.GetLineInfo(name, line);
  EXPECT_TRUE(name.IsNull());
  EXPECT_EQ(line, 1);
}

TEST(QIStreamBufferTest, ResizeKeepsTheRequestedPrefix) {
  Ref<QIStreamBuffer> buffer = new QIStreamBuffer(8);
  std::memcpy(buffer->GetWritableData(), "abcdefgh", 8);
  // The second argument is the number of leading bytes to keep, here five of the eight.
  buffer->Resize(16, 5);
  EXPECT_EQ(buffer->GetSize(), 16u);
  EXPECT_EQ(std::string(buffer->GetData(), 5), "abcde");
  buffer->Resize(3, 16);  // keeps at most the smaller size
  EXPECT_EQ(std::string(buffer->GetData(), 3), "abc");
  // A borrowed block is left to its owner and the copy becomes owned.
  char owned[4] = {'w', 'x', 'y', 'z'};
  Ref<QIStreamBuffer> temp = new QIStreamBufferTemp(owned, 4);
  temp->Resize(2, 2);
  EXPECT_EQ(std::string(temp->GetData(), 2), "wx");
  EXPECT_NE(temp->GetData(), owned);
}

}  // namespace
