/*
 * Checks the line numbers that a QIPreprocessedStream reports against the bytes taken from it,
 * whether they are taken by Get, by ReadLine or through the scan window. The parameterized tests
 * run over one block of memory and over inner streams cut into pieces of 7 and 64 bytes, so
 * counting also crosses buffer changes. The fixture holds the current text and stream, and two
 * free helpers drive the scan window so that its results can be compared with plain byte reads.
 * The rule behind most expected numbers is that a line feed belongs to the line it ends, and the
 * count rises with the next read. The last tests need no parameter and cover seeking, a null inner
 * stream and cloning.
 */
#include "banks/streams/preprocessed_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/banks/pieced_stream.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

using vorn::test::PiecedStream;

struct Source {
  const char* name;
  uint64_t pieceSize;  // 0: one block of memory
};

class PreprocessedStreamTest : public ::testing::TestWithParam<Source> {
 protected:
  // Each call replaces both the text and the stream, so a reference from an earlier call must not
  // be used after the next one.
  QIPreprocessedStream& Over(const std::string& text) {
    text_ = text;
    std::unique_ptr<QIStream> inner;
    if (GetParam().pieceSize == 0) {
      inner = std::make_unique<QIStrStream>(text_.data(), static_cast<int32_t>(text_.size()));
    } else {
      inner = std::make_unique<PiecedStream>(text_, GetParam().pieceSize);
    }
    stream_ = std::make_unique<QIPreprocessedStream>(std::move(inner));
    return *stream_;
  }

  // Drops the name, which most tests do not look at. The const reference shows that asking for the
  // line does not need a mutable stream.
  static int32_t Line(const QIStream& stream) {
    RString name;
    int32_t line = 0;
    stream.GetLineInfo(name, line);
    return line;
  }

  // Reads every byte and records the line reported while each was read.
  static std::string ReadAllWithLines(QIStream& stream, std::vector<int32_t>& lines) {
    std::string text;
    // Get returns a negative value at the end of the data, so the loop stops without recording a
    // line for it. The line is asked after the read and therefore describes the byte just
    // returned.
    for (int c = stream.Get(); c >= 0; c = stream.Get()) {
      text += static_cast<char>(c);
      lines.push_back(Line(stream));
    }
    return text;
  }

 private:
  // Declared before stream_ so that it is destroyed after it: the memory source is built on a
  // pointer into this string.
  std::string text_;
  std::unique_ptr<QIPreprocessedStream> stream_;
};

TEST_P(PreprocessedStreamTest, EveryByteReportsTheLineItBelongsTo) {
  QIPreprocessedStream& stream = Over("ab\ncde\nf\n");
  std::vector<int32_t> lines;
  EXPECT_EQ(ReadAllWithLines(stream, lines), "ab\ncde\nf\n");
  EXPECT_EQ(lines, (std::vector<int32_t>{1, 1, 1, 2, 2, 2, 2, 3, 3}));
  EXPECT_TRUE(stream.IsEof());
}

TEST_P(PreprocessedStreamTest, LastLineWithoutLineFeedThenTheDataEnds) {
  QIPreprocessedStream& stream = Over("one\ntwo");
  std::vector<int32_t> lines;
  EXPECT_EQ(ReadAllWithLines(stream, lines), "one\ntwo");
  EXPECT_EQ(lines.back(), 2);
  // Reading again after the end must keep giving -1; the first -1 was already taken by
  // ReadAllWithLines.
  EXPECT_EQ(stream.Get(), -1);
  EXPECT_TRUE(stream.IsEof());
}

TEST_P(PreprocessedStreamTest, SetLineInfoKeepsAPendingLineEnd) {
  // Right after a line feed: the next line counts on from the given line.
  QIPreprocessedStream& after = Over("#line 10 \"orig.hpp\"\nx\ny\n");
  char buffer[64];
  // ReadLine also takes the line feed, so the line end is pending when the line is set below.
  ASSERT_TRUE(after.ReadLine(buffer, sizeof(buffer)));
  after.SetLineInfo("orig.hpp", 9);
  EXPECT_EQ(after.Get(), 'x');
  RString name;
  int32_t line = 0;
  after.GetLineInfo(name, line);
  EXPECT_STREQ(name.CStr(), "orig.hpp");
  EXPECT_EQ(line, 10);
  after.Get();
  EXPECT_EQ(after.Get(), 'y');
  EXPECT_EQ(Line(after), 11);

  // In the middle of a line: that line reports the given line, the next one more.
  QIPreprocessedStream& middle = Over("abc\ndef\n");
  middle.Get();
  middle.SetLineInfo("f", 9);
  EXPECT_EQ(middle.Get(), 'b');
  EXPECT_EQ(Line(middle), 9);
  middle.Get();
  middle.Get();
  EXPECT_EQ(middle.Get(), 'd');
  EXPECT_EQ(Line(middle), 10);
}

// A line of this text has at least 19 bytes with its line feed, so with 7-byte pieces every line
// is put together from several of them.
TEST_P(PreprocessedStreamTest, LinesReadWholeAcrossInnerPieces) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + " of the text\n";
  QIPreprocessedStream& stream = Over(text);
  char buffer[64];
  for (int i = 1; i <= 40; ++i) {
    ASSERT_TRUE(stream.ReadLine(buffer, sizeof(buffer)));
    EXPECT_EQ(std::string(buffer), "line " + std::to_string(i) + " of the text");
    // The line feed has been consumed but the count must still name the line just returned, i and
    // not i + 1.
    EXPECT_EQ(Line(stream), i) << "after reading line " << i;
  }
  EXPECT_FALSE(stream.ReadLine(buffer, sizeof(buffer)));
}

}  // namespace

namespace preprocessed_stream_test {

// Consumes the stream through its scan window in steps of at most step
// bytes, asking for the line after every askEvery-th step and recording it
// at the position of the last byte consumed (-1 elsewhere).
std::vector<int32_t> ConsumeWithLines(QIStream& stream, uint64_t step, int askEvery,
                                      size_t size) {
  std::vector<int32_t> lines(size, -1);
  for (int steps = 1;; ++steps) {
    const QIStream::ScanWindow window = stream.GetScanWindow();
    if (window.at == window.end) {
      // An empty window does not mean the end of the data: Get moves on by one byte, and only its
      // negative result ends the loop.
      if (stream.Get() < 0) break;
    } else {
      stream.Consume(std::min<uint64_t>(step, static_cast<uint64_t>(window.end - window.at)));
    }
    // Skipped questions let several line feeds pass before the stream has to give a line, so a
    // count made late is tested too.
    if (steps % askEvery != 0) continue;
    RString name;
    int32_t line = 0;
    stream.GetLineInfo(name, line);
    // Tell is already past the last byte, so after three bytes the line goes to index 2. Every
    // step that gets here has moved at least one byte, so the subtraction cannot wrap below zero.
    lines.at(stream.Tell() - 1) = line;
  }
  return lines;
}

// Moves over n bytes through the scan window, by Get where it is empty.
void ConsumeBytes(QIStream& stream, uint64_t n) {
  while (n > 0) {
    const QIStream::ScanWindow window = stream.GetScanWindow();
    if (window.at == window.end) {
      stream.Get();
      // Counts down even if Get found no more data, so asking for too many bytes still ends the
      // loop.
      --n;
      continue;
    }
    const uint64_t step = std::min<uint64_t>(n, static_cast<uint64_t>(window.end - window.at));
    stream.Consume(step);
    n -= step;
  }
}

}  // namespace preprocessed_stream_test

namespace {

using preprocessed_stream_test::ConsumeBytes;
using preprocessed_stream_test::ConsumeWithLines;

TEST_P(PreprocessedStreamTest, ConsumingThroughTheScanWindowCountsLinesAsGetDoes) {
  const std::string texts[] = {"ab\ncde\nf\n", "\n\n\nx\n\ny", "one line", "a\n\n",
                               "line one\nline two\n\nline four\nand five, longer than a piece\n"};
  for (const std::string& text : texts) {
    std::vector<int32_t> byByte;
    // The lines seen by byte-wise reading serve as the reference for every step size below.
    ReadAllWithLines(Over(text), byByte);
    // The longest text has 59 bytes, so a step of 64 consumes each window whole, while the small
    // steps stop in front of, on and behind line feeds.
    for (const uint64_t step : {1u, 2u, 3u, 5u, 64u}) {
      // Asked for at every step, or after lines were left uncounted.
      for (const int askEvery : {1, 3}) {
        QIPreprocessedStream& stream = Over(text);
        const std::vector<int32_t> consumed =
            ConsumeWithLines(stream, step, askEvery, text.size());
        for (size_t i = 0; i < text.size(); ++i) {
          if (consumed[i] >= 0) {
            EXPECT_EQ(consumed[i], byByte[i])
                << text << " step " << step << " asked every " << askEvery << " at " << i;
          }
        }
        EXPECT_EQ(stream.Get(), -1);
        EXPECT_TRUE(stream.IsEof());
        EXPECT_EQ(Line(stream), byByte.back() + (text.back() == '\n' ? 1 : 0));
      }
    }
  }
}

TEST_P(PreprocessedStreamTest, ScanWindowRunsAcrossLineFeeds) {
  QIPreprocessedStream& stream = Over("ab\ncd\n");
  ASSERT_EQ(stream.Get(), 'a');
  const QIStream::ScanWindow window = stream.GetScanWindow();
  ASSERT_NE(window.at, nullptr);
  EXPECT_EQ(window.at - window.begin, 1);
  // The six bytes fit into the smallest piece of 7, so the window reaches the end of the text for
  // every source. A longer text would break this for the 7-byte pieces.
  EXPECT_EQ(std::string(window.at, window.end), "b\ncd\n");
}

TEST_P(PreprocessedStreamTest, LineMarkerAfterConsumingCountsOnFromItsLine) {
  const std::string text = "a\nb\nc\n#line 30 \"m.h\"\nd\ne\n";
  QIPreprocessedStream& stream = Over(text);
  // Up to the marker's line feed, then the marker's line as the parser gives it.
  ConsumeBytes(stream, text.find('d'));
  stream.SetLineInfo("m.h", 29);
  EXPECT_EQ(stream.Get(), 'd');
  ConsumeBytes(stream, 2);
  EXPECT_EQ(Line(stream), 31);
  EXPECT_EQ(stream.Get(), '\n');
  EXPECT_EQ(stream.Get(), -1);
  EXPECT_EQ(Line(stream), 32);
}

TEST_P(PreprocessedStreamTest, UngetAfterConsumingKeepsTheLineOfTheFurthestByte) {
  // As after Get: the first byte of a line, read and put back, leaves the
  // count on that line, and a line marker given then holds for that line.
  QIPreprocessedStream& byByte = Over("ab\ncd\n");
  // Four reads take a, b, the line feed and c; reading c moves the count to 2, and putting it back
  // does not lower it.
  for (int i = 0; i < 4; ++i) byByte.Get();
  byByte.Unget();
  const int32_t lineByByte = Line(byByte);

  QIPreprocessedStream& consumed = Over("ab\ncd\n");
  consumed.Get();
  // Takes the same bytes as the four reads above, but through the window, where the line feed may
  // not have been counted yet when Unget is called.
  ConsumeBytes(consumed, 3);
  consumed.Unget();
  EXPECT_EQ(consumed.Tell(), 3u);
  EXPECT_EQ(Line(consumed), lineByByte);
  EXPECT_EQ(Line(consumed), 2);
  EXPECT_EQ(consumed.Get(), 'c');
  consumed.SetLineInfo("f", 7);
  EXPECT_EQ(consumed.Get(), 'd');
  EXPECT_EQ(consumed.Get(), '\n');
  EXPECT_EQ(Line(consumed), 7);
  EXPECT_EQ(consumed.Get(), -1);
  EXPECT_EQ(Line(consumed), 8);
}

INSTANTIATE_TEST_SUITE_P(Sources, PreprocessedStreamTest,
                         ::testing::Values(Source{"Memory", 0}, Source{"Pieces7", 7},
                                           Source{"Pieces64", 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreprocessedStreamSeekTest, SeekBackOverAnEarlierInnerPieceEndsTheData) {
  QIPreprocessedStream stream(std::make_unique<PiecedStream>("0123456789\nabcdefghij\n", 8));
  // Twelve reads end at a, inside the second piece (bytes 8 to 15), so position 0 lies in a piece
  // that is no longer current.
  for (int i = 0; i < 12; ++i) stream.Get();
  stream.Seek(0);
  EXPECT_EQ(stream.Get(), -1);
  EXPECT_TRUE(stream.IsEof());
}

TEST(PreprocessedStreamSeekTest, WithoutInnerStreamThereIsNoData) {
  QIPreprocessedStream stream(nullptr);
  EXPECT_EQ(stream.GetDataSize(), 0u);
  EXPECT_EQ(stream.Get(), -1);
  EXPECT_TRUE(stream.IsEof());
}

TEST(PreprocessedStreamCloneTest, CloneContinuesAtTheSamePlaceAndLine) {
  // Has to exist before Clone is called, because the message Clone reports is looked up in it.
  RecordingFrameFunctions frames;
  const std::string text = "first\nsecond\nthird\n";
  QIPreprocessedStream stream(
      std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  char buffer[32];
  stream.ReadLine(buffer, sizeof(buffer));
  // The line feed after "first" is pending, so reading s below moves the line from 40 to 41. The
  // clone must take over that count together with the position inside "second".
  stream.SetLineInfo("x.cpp", 40);
  stream.Get();
  std::unique_ptr<QIStream> clone = stream.Clone();
  EXPECT_TRUE(frames.Contains(Slot::ErrF, "Not tested"));
  ASSERT_NE(clone, nullptr);
  RString name;
  int32_t line = 0;
  clone->GetLineInfo(name, line);
  EXPECT_STREQ(name.CStr(), "x.cpp");
  EXPECT_EQ(line, 41);
  ASSERT_TRUE(clone->ReadLine(buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "econd");
  ASSERT_TRUE(clone->ReadLine(buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "third");
  clone->GetLineInfo(name, line);
  EXPECT_EQ(line, 42);
}

}  // namespace
