// SHA-1 of files against the system's sha1sum, and the streaming calculator.

#include "banks/hash_calculator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "banks/search_paths.h"
#include "core/random/seeded_bytes.h"
#include "tests/banks/bank_fixture.h"
#include "tests/banks/filler_bytes.h"
#include "tests/banks/signature_fixture.h"

namespace vorn::test {
namespace {

// Runs the tool through the shell, so diskPath must not hold a single quote, which would end the
// quoting. Both failures come back as text that no hex digest can equal, so the caller's
// comparison fails and prints the cause.
std::string Sha1sum(const std::string& diskPath) {
  const std::string command = "sha1sum '" + diskPath + "'";
  FILE* const pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "<no sha1sum>";
  char line[128] = {};
  const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
  pclose(pipe);
  // sha1sum prints the 40 hex digits first and the file name after them, so the first 40
  // characters are the digest.
  return read ? std::string(line, 40) : "<no output>";
}

std::string Hex(const AutoArray<uint8_t>& bytes) {
  return HexString(bytes.Data(), bytes.Size(), true).CStr();
}

TEST(HashFileSha1, EqualsSha1sum) {
  BankDataFolder folder;
  // Zero covers the empty file. The others sit on and beside SHA-1's 64-byte block and 4096, and
  // the last, 10,000,003, is a multiple of neither.
  const size_t sizes[] = {0, 1, 63, 64, 4095, 4096, 4097, 8192, 65537, 10 * 1000 * 1000 + 3};
  for (const size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string name = "file_" + std::to_string(size) + ".bin";
    folder.WriteFile(name, FillerBytes(size));
    AutoArray<uint8_t> digest;
    ASSERT_TRUE(HashFileSha1(digest, name.c_str()));
    ASSERT_EQ(digest.Size(), 20);
    EXPECT_EQ(Hex(digest), Sha1sum(folder.DiskPath(name)));
  }
}

TEST(HashFileSha1, FailsForAMissingFile) {
  BankDataFolder folder;
  AutoArray<uint8_t> digest;
  EXPECT_FALSE(HashFileSha1(digest, "missing.bin"));
  EXPECT_EQ(digest.Size(), 0);
}

TEST(HashCalculator, PiecesGiveTheDigestOfTheWhole) {
  const std::string text = FillerBytes(1000);
  HashCalculator hash;
  // 1000 is 27 * 37 + 1, so the loop makes 27 full updates and a last one of a single byte. As 37
  // does not divide 64, pieces straddle the hash's block edges.
  for (size_t at = 0; at < text.size(); at += 37)
    hash.Update(text.data() + at, std::min<size_t>(37, text.size() - at));
  // A null pointer with length zero has to count as no bytes and leave the digest as it was.
  hash.Update(nullptr, 0);
  AutoArray<uint8_t> digest;
  ASSERT_TRUE(hash.GetResult(digest));
  EXPECT_EQ(ToBytes(digest), Sha1Of(text));
  // Reading again gives the same digest.
  AutoArray<uint8_t> again;
  ASSERT_TRUE(hash.GetResult(again));
  EXPECT_EQ(ToBytes(again), Sha1Of(text));
  EXPECT_EQ(Hex(digest).size(), 40u);

  // Nothing is fed after the reset, so the result has to be the SHA-1 of zero bytes. A trace of
  // the 1000 bytes before it would change it.
  hash.Reset();
  AutoArray<uint8_t> empty;
  ASSERT_TRUE(hash.GetResult(empty));
  EXPECT_EQ(Hex(empty), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(HashCalculator, BytesAfterTheResultMakeItInactiveUntilReset) {
  // A digest that silently left out bytes would be a wrong hash.
  HashCalculator hash;
  hash.Update("abc", 3);
  AutoArray<uint8_t> digest;
  ASSERT_TRUE(hash.GetResult(digest));
  // GetResult has already closed the digest over "abc". The late byte cannot be added, so the
  // calculator turns inactive, and GetResult then returns false and leaves the array empty.
  hash.Update("d", 1);
  EXPECT_FALSE(hash.IsActive());
  AutoArray<uint8_t> after;
  EXPECT_FALSE(hash.GetResult(after));
  EXPECT_EQ(after.Size(), 0);
  hash.Reset();
  EXPECT_TRUE(hash.IsActive());
  hash.Update("abcd", 4);
  ASSERT_TRUE(hash.GetResult(after));
  EXPECT_EQ(ToBytes(after), Sha1Of("abcd"));
}

// Digest objects are reused: a calculator starts from nothing whatever the
// one before it left behind, and a copy never hands its shared digest on.
TEST(HashCalculator, ANewCalculatorNeverContinuesAnEarlierOne) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*leave)(HashCalculator& earlier);
  };
  const Case cases[] = {
      {"left mid-way", [](HashCalculator& earlier) { earlier.Update("abc", 3); }},
      {"finished",
       [](HashCalculator& earlier) {
         earlier.Update("abc", 3);
         AutoArray<uint8_t> digest;
         earlier.GetResult(digest);
       }},
      {"made inactive",
       [](HashCalculator& earlier) {
         AutoArray<uint8_t> digest;
         earlier.GetResult(digest);
         earlier.Update("x", 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The inner scope ends the earlier calculator before the next one is built, which gives the
      // new one the chance to pick up the same digest object.
      HashCalculator earlier;
      c.leave(earlier);
    }
    HashCalculator hash;
    EXPECT_TRUE(hash.IsActive());
    hash.Update("abcd", 4);
    AutoArray<uint8_t> digest;
    ASSERT_TRUE(hash.GetResult(digest));
    EXPECT_EQ(ToBytes(digest), Sha1Of("abcd"));
  }
  // A copy shares its digest: the original goes on where the copy stopped.
  HashCalculator original;
  original.Update("ab", 2);
  { const HashCalculator copy = original; }
  // The copy is gone by now while the original still uses the shared digest. Had the copy released
  // it for reuse, this calculator could take it, and "zz" would end up in the original's hash.
  HashCalculator other;
  other.Update("zz", 2);
  original.Update("cd", 2);
  AutoArray<uint8_t> digest;
  ASSERT_TRUE(original.GetResult(digest));
  EXPECT_EQ(ToBytes(digest), Sha1Of("abcd"));
}

TEST(HashCalculator, SeededBytesFollowTheText) {
  const SeededByteArray seeded = SeededBytes(17, 42);
  const std::string seededText(seeded.begin(), seeded.end());
  struct Case {
    const char* text;
    int n;
    std::string fed;
  };
  // The count limits the text: 3 of "session" feeds "ses" before the seeded bytes. A count of 0 or
  // a null text feeds the seeded bytes alone, even when the count beside the null is 5.
  const Case cases[] = {
      {"session", 7, "session" + seededText},
      {"session", 3, "ses" + seededText},
      {"session", 0, seededText},
      {nullptr, 5, seededText},
  };
  for (const Case& c : cases) {
    HashCalculator hash;
    hash.AddSeededBytes(17, 42, c.text, c.n);
    AutoArray<uint8_t> digest;
    ASSERT_TRUE(hash.GetResult(digest));
    EXPECT_EQ(ToBytes(digest), Sha1Of(c.fed));
  }
  // Only the second number differs, 43 against 42, and that alone has to change the digest.
  HashCalculator other;
  other.AddSeededBytes(17, 43, "session", 7);
  AutoArray<uint8_t> digest;
  ASSERT_TRUE(other.GetResult(digest));
  EXPECT_NE(ToBytes(digest), Sha1Of("session" + seededText));
}

}  // namespace
}  // namespace vorn::test
