/*
 * Writes text through a stream that stores it as a chain of pieces, moves the chain into a reader
 * with TakePieces and checks that the same bytes come out. The reader gives up each piece as it
 * passes it, which bounds memory but makes reading forward-only once a piece is gone. Reference
 * counts on the buffers show who still holds them.
 */
#include "banks/streams/piece_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes that differ from their neighbours, so that a piece read twice or
// skipped shows.
std::string Varied(size_t size) {
  std::string bytes(size, '\0');
  // The step of 7 repeats only after 26 bytes, and i / 251 shifts the pattern as it goes, so
  // distant stretches differ too.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

// Consumes the stream from its current position until Get returns a negative value, which also
// leaves IsEof set.
std::string ReadWhole(QIStream& in) {
  std::string text;
  for (int c = in.Get(); c >= 0; c = in.Get()) text.push_back(static_cast<char>(c));
  return text;
}

struct WriteCase {
  const char* name;
  std::vector<size_t> writes;  // sizes of the writes in order; 1 is a Put
};

TEST(PieceStreamTest, WhatIsWrittenReadsBackWholeWhateverTheWritesSizes) {
  // The sizes aim at piece ends at 65536 and 327680: 65000 + 1000 crosses the first, and a further
  // 262000 reaches 328000, past the second.
  const std::vector<WriteCase> cases = {
      {"nothing", {}},
      {"one byte", {1}},
      {"bytes one at a time across two pieces", std::vector<size_t>(70000, 1)},
      {"writes ending on a piece's end", {65536, 262144, 3}},
      {"writes across piece ends", {65000, 1000, 262000, 2000, 5}},
      {"one write of several pieces", {10, 800000, 10}},
  };
  for (const WriteCase& c : cases) {
    size_t total = 0;
    for (size_t size : c.writes) total += size;
    const std::string text = Varied(total);
    QOPieceStream out;
    size_t at = 0;
    for (size_t size : c.writes) {
      if (size == 1) {
        out.Put(text[at]);
      } else {
        out.Write(text.data() + at, size);
      }
      at += size;
    }
    EXPECT_EQ(out.GetTotal(), total) << c.name;
    QIPieceStream in(out.TakePieces());
    EXPECT_EQ(in.GetDataSize(), total) << c.name;
    EXPECT_EQ(ReadWhole(in), text) << c.name;
    EXPECT_TRUE(in.IsEof()) << c.name;
    EXPECT_FALSE(in.IsFail()) << c.name;
    // Taking the pieces leaves the writer empty.
    EXPECT_EQ(out.GetTotal(), 0u) << c.name;
    EXPECT_TRUE(out.TakePieces().empty()) << c.name;
  }
}

TEST(PieceStreamTest, APieceIsLetGoOnceTheReaderHasPassedIt) {
  QOPieceStream out;
  const std::string text = Varied(1024 * 1024 + 100);
  out.Write(text.data(), text.size());
  std::deque<PosQIStreamBuffer> pieces = out.TakePieces();
  ASSERT_GE(pieces.size(), 3u);
  // The test's own reference accounts for one count throughout, so 2 means that one other holder
  // exists and 1 that the piece would otherwise be freed.
  const Ref<QIStreamBuffer> first = pieces.front().buffer;
  const size_t firstLength = static_cast<size_t>(pieces.front().length);
  // The pieces are moved in; a copy left in the deque would keep an extra reference and upset the
  // counts.
  QIPieceStream in(std::move(pieces));
  EXPECT_EQ(first->RefCounter(), 2);

  std::string head(100, '\0');
  ASSERT_EQ(in.Read(head.data(), head.size()), head.size());
  EXPECT_EQ(head, text.substr(0, 100));
  // The reader holds the piece it reads from...
  EXPECT_EQ(first->RefCounter(), 2);
  std::string next(firstLength, '\0');
  // Starting at 100, a read of the first piece's length ends 100 bytes into the second piece.
  ASSERT_EQ(in.Read(next.data(), next.size()), next.size());
  EXPECT_EQ(next, text.substr(100, firstLength));
  // ...and nobody once it has moved on.
  EXPECT_EQ(first->RefCounter(), 1);
}

TEST(PieceStreamTest, ReadingAgainWhatWasLetGoEndsTheData) {
  QOPieceStream out;
  const std::string text = Varied(1024 * 1024);
  out.Write(text.data(), text.size());
  QIPieceStream in(out.TakePieces());
  // Seeking forward passes the earlier pieces and lets them go, just as reading does.
  in.Seek(600000);
  EXPECT_EQ(in.Get(), static_cast<unsigned char>(text[600000]));

  in.Seek(10);
  // Byte 10 was in a released piece, so the reader reports the end of the data instead of
  // returning a wrong byte.
  EXPECT_LT(in.Get(), 0);
}

TEST(PieceStreamTest, ACloneReadsOnFromTheSamePlace) {
  QOPieceStream out;
  const std::string text = Varied(1024 * 1024);
  out.Write(text.data(), text.size());
  QIPieceStream in(out.TakePieces());
  std::string head(70000, '\0');
  ASSERT_EQ(in.Read(head.data(), head.size()), head.size());

  const std::unique_ptr<QIStream> clone = in.Clone();
  EXPECT_EQ(clone->GetDataSize(), text.size());
  // The clone is read to its end first; the original must still find every piece from 70000 on, so
  // one reader's progress cannot take pieces from the other.
  EXPECT_EQ(ReadWhole(*clone), text.substr(70000));
  EXPECT_EQ(ReadWhole(in), text.substr(70000));
}

TEST(PieceStreamTest, AWriterSeeksInsideThePieceItWrites) {
  QOPieceStream out;
  out.Write("abcdef", 6);
  out.Seek(2);
  out.Put('X');
  // Returns to the end before appending; without this the 'g' would replace the 'd' at position 3.
  out.Seek(6);
  out.Put('g');
  QIPieceStream in(out.TakePieces());
  EXPECT_EQ(ReadWhole(in), "abXdefg");
}

}  // namespace
