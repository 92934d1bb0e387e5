// The hasher that reads pieces of a file and feeds a digest on its own
// thread: the digest of what it was given, in order, and its end when the
// file gives fewer bytes.

#include "banks/file_range_hasher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "banks/hash_calculator.h"
#include "platform/file.h"
#include "tests/banks/filler_bytes.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

std::vector<uint8_t> DigestOf(HashCalculator& hash) {
  AutoArray<uint8_t> digest;
  EXPECT_TRUE(hash.GetResult(digest));
  return std::vector<uint8_t>(digest.Data(), digest.Data() + digest.Size());
}

std::vector<uint8_t> DigestOf(const std::string& bytes) {
  HashCalculator hash;
  hash.Update(bytes.data(), bytes.size());
  return DigestOf(hash);
}

class FileRangeHasherTest : public ::testing::Test {
 protected:
  static constexpr size_t kFileSize = 3 * FileRangeHasher::kMaxPieceSize + 1234;

  FileRangeHasherTest()
      : bytes_(FillerBytes(kFileSize)),
        file_(platform::ReadOnlyFile::Open(dir_.Write("data.bin", bytes_).string())) {}

  TempDir dir_;
  const std::string bytes_;
  const platform::ReadOnlyFile file_;
};

// Each case gives the pieces in order; the digest is that of the parts of
// them to be hashed, one after another.
TEST_F(FileRangeHasherTest, HashesThePartsOfThePiecesInTheOrderGiven) {
  ASSERT_TRUE(file_.IsOpen());
  struct Piece {
    uint64_t position;
    uint64_t size;
    uint64_t from;
    uint64_t to;
  };
  constexpr uint64_t kMax = FileRangeHasher::kMaxPieceSize;
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
  };
  Case cases[] = {
      {"the whole file", {{0, kMax, 0, kMax},
                          {kMax, kMax, 0, kMax},
                          {2 * kMax, kMax, 0, kMax},
                          {3 * kMax, 1234, 0, 1234}}},
      {"parts cut at both ends", {{0, kMax, 100, kMax}, {kMax, 5000, 0, 4000}}},
      {"pieces out of file order", {{2 * kMax, 1000, 0, 1000}, {10, 20, 0, 20}}},
      {"a piece with nothing to hash", {{0, 4096, 10, 10}, {4096, 4096, 0, 4096}}},
      {"nothing given", {}},
      {"more pieces than are read ahead, of changing sizes", {}},
  };
  // The last case: each piece's buffer held a piece of another size before,
  // and the reading runs ahead of the hashing around the ring.
  std::vector<Piece>& many = cases[std::size(cases) - 1].pieces;
  const uint64_t sizes[] = {kMax, 1000, 70000, 4096, kMax - 1, 1};
  for (uint64_t i = 0; i < 40; ++i) {
    const uint64_t size = sizes[i % std::size(sizes)];
    const uint64_t position = (i * 37011) % (kFileSize - size);
    many.push_back({position, size, i % 3 == 0 ? size / 4 : 0, size - (i % 2)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected;
    HashCalculator hash;
    {
      FileRangeHasher hasher(file_, hash);
      for (const Piece& piece : c.pieces) {
        hasher.Add(piece.position, piece.size, piece.from, piece.to);
        expected += bytes_.substr(piece.position + piece.from, piece.to - piece.from);
      }
      EXPECT_TRUE(hasher.Drain());
      EXPECT_EQ(hasher.Pending(), 0u);
      EXPECT_FALSE(hasher.Failed());
    }
    EXPECT_EQ(DigestOf(hash), DigestOf(expected));
  }
}

// The owner waits for part of the work, gives more, and drains: the digest
// is still that of everything in order.
TEST_F(FileRangeHasherTest, WaitingForPartOfTheWorkKeepsTheOrder) {
  ASSERT_TRUE(file_.IsOpen());
  HashCalculator hash;
  FileRangeHasher hasher(file_, hash);
  constexpr uint64_t kPiece = 4096;
  for (uint64_t at = 0; at + kPiece <= kFileSize; at += kPiece) {
    hasher.Add(at, kPiece, 0, kPiece);
    hasher.WaitUntilPendingAtMost(8 * kPiece);
    EXPECT_LE(hasher.Pending(), 8 * kPiece);
  }
  ASSERT_TRUE(hasher.Drain());
  EXPECT_EQ(DigestOf(hash), DigestOf(bytes_.substr(0, kFileSize / kPiece * kPiece)));
}

// A piece past the end of the file reads fewer bytes than asked for: the
// hasher fails, takes nothing more, and says so to every waiter; once it
// says so the digest is the caller's again, also when the short read came
// while pieces before it were still to be hashed.
TEST_F(FileRangeHasherTest, AShortReadFailsAndDropsWhatFollows) {
  ASSERT_TRUE(file_.IsOpen());
  for (const int piecesBefore : {1, 24}) {
    SCOPED_TRACE(piecesBefore);
    HashCalculator hash;
    FileRangeHasher hasher(file_, hash);
    for (int i = 0; i < piecesBefore; ++i)
      hasher.Add(0, FileRangeHasher::kMaxPieceSize, 0, FileRangeHasher::kMaxPieceSize);
    hasher.Add(kFileSize - 100, 200, 0, 200);
    hasher.Add(4096, 4096, 0, 4096);
    EXPECT_FALSE(hasher.Drain());
    EXPECT_TRUE(hasher.Failed());
    EXPECT_EQ(hasher.Pending(), 0u);
    hasher.Add(8192, 4096, 0, 4096);
    EXPECT_EQ(hasher.Pending(), 0u);
    hasher.WaitUntilPendingAtMost(0);
    EXPECT_FALSE(hasher.Drain());
    hash.Reset();
    hash.Update(bytes_.data(), 10);
    EXPECT_EQ(DigestOf(hash), DigestOf(bytes_.substr(0, 10)));
  }
}

// A hasher dropped with work still given ends without hashing all of it.
TEST_F(FileRangeHasherTest, DroppedWithWorkGivenItEnds) {
  ASSERT_TRUE(file_.IsOpen());
  HashCalculator hash;
  {
    FileRangeHasher hasher(file_, hash);
    for (int round = 0; round < 64; ++round) {
      for (uint64_t at = 0; at + FileRangeHasher::kMaxPieceSize <= kFileSize;
           at += FileRangeHasher::kMaxPieceSize) {
        hasher.Add(at, FileRangeHasher::kMaxPieceSize, 0, FileRangeHasher::kMaxPieceSize);
      }
    }
  }
  // The digest is usable again once the hasher is gone.
  hash.Reset();
  hash.Update(bytes_.data(), 10);
  EXPECT_EQ(DigestOf(hash), DigestOf(bytes_.substr(0, 10)));
}

}  // namespace
}  // namespace vorn::test
