/*
 * Checks the reference-counted string: when it has a block, who shares it and when it is copied or
 * given back. Copies share one block, so an operation that changes text must first part from the
 * other holders. Several tests pass a string's own text or the string itself as input, where the
 * old block may only be let go after it has been read. FormatString is tested here too, as it
 * writes its result into such a string.
 */
#include "core/strings/rstring.h"

#include <gtest/gtest.h>

#include <string>

#include "core/strings/format_string.h"

namespace {

// Each way of making an empty text ends in the null handle, which still reads as "" and never as a
// null pointer.
TEST(RStringTest, EmptyTextsNeverMakeABlock) {
  const RString fromEmpty("");
  const RString fromNull(static_cast<const char*>(nullptr));
  RString assigned = "x";
  assigned = "";
  RString chars;
  chars.AssignChars("", 5);
  RString none;
  none.AssignChars("abc", 0);
  RString buffer;
  EXPECT_EQ(buffer.CreateBuffer(0), nullptr);
  for (const RString* s : std::initializer_list<const RString*>{&fromEmpty, &fromNull, &assigned, &chars, &none, &buffer}) {
    EXPECT_TRUE(s->IsNull());
    EXPECT_STREQ(s->CStr(), "");
    EXPECT_EQ(s->GetLength(), 0u);
  }
  EXPECT_TRUE(RString::Concat("", "").IsNull());
}

TEST(RStringTest, CopiesShareOneBlockAndAssignmentKeepsItAlive) {
  RString a("config");
  RString b = a;
  EXPECT_TRUE(a.SharesBlockWith(b));
  EXPECT_EQ(a.BlockRefCount(), 2);
  // Self-assignment must leave the count where it was.
  a = a;
  EXPECT_STREQ(a.CStr(), "config");
  EXPECT_EQ(a.BlockRefCount(), 2);
  b = "other";  // the last but one holder lets go
  EXPECT_EQ(a.BlockRefCount(), 1);
  a = b;        // the last holder of "config" frees it (ASan sees a leak otherwise)
  EXPECT_EQ(b.BlockRefCount(), 2);
}

TEST(RStringTest, AssigningTheTextOfItsOwnBlockIsSafe) {
  RString s("abcdef");
  // The source lies in the block being replaced and s is its only holder, so the new text must be
  // copied out before the old block is released.
  s = s.CStr();
  EXPECT_STREQ(s.CStr(), "abcdef");
  s.AssignChars(s.CStr() + 2, 3);
  EXPECT_STREQ(s.CStr(), "cde");
  // Both arguments point into the block that the result replaces, so formatting has to finish
  // first.
  FormatString(s, "%s-%s", s.CStr(), s.CStr());
  EXPECT_STREQ(s.CStr(), "cde-cde");
}

struct CharsCase {
  const char* chars;
  size_t n;
  const char* text;
  uint64_t blockSize;  // 0 for the null handle
};

TEST(RStringTest, AssignCharsCopiesAtMostNAndStopsAtATerminator) {
  // The block is sized by n and not by the text: "ab" with n = 5 takes 5 + 1 = 6 places,
  // terminator included. An empty source gives no block, but a null source with n above zero does
  // reserve one.
  const CharsCase cases[] = {
      {"ab", 5, "ab", 6},
      {"abcdef", 3, "abc", 4},
      {"abc", 3, "abc", 4},
      {"", 5, "", 0},
      {"abc", 0, "", 0},
      {nullptr, 4, "", 5},  // room for four characters, empty text
      {nullptr, 0, "", 0},
  };
  for (const CharsCase& c : cases) {
    SCOPED_TRACE(std::string(c.chars ? c.chars : "(null)") + " n=" + std::to_string(c.n));
    RString s("previous");
    s.AssignChars(c.chars, c.n);
    EXPECT_STREQ(s.CStr(), c.text);
    EXPECT_EQ(s.BlockSize(), c.blockSize);
  }
}

TEST(RStringTest, CreateBufferGivesRoomAndTerminators) {
  RString s("old");
  char* const chars = s.CreateBuffer(5);
  ASSERT_NE(chars, nullptr);
  EXPECT_EQ(chars[0], 0);
  EXPECT_EQ(chars[5], 0);
  EXPECT_EQ(s.BlockSize(), 6u);
  chars[0] = 'h';
  chars[1] = 'i';
  // Only the first and last places are known to be zero, so a shorter text has to bring its own
  // terminator.
  chars[2] = 0;
  EXPECT_STREQ(s.CStr(), "hi");
  EXPECT_EQ(s.GetLength(), 2u);  // scanned, not taken from the block size
}

struct SubstringCase {
  size_t start;
  size_t end;
  const char* text;
  bool sharesSource;
};

TEST(RStringTest, SubstringClampsSharesTheWholeAndCopiesParts) {
  const RString source("abcde");
  // The range excludes its end, and an end past the text is cut to 5. Thus 0..99 is the whole text
  // and shares the block, while 2..99 copies "cde". An empty or reversed range gives the null
  // handle.
  const SubstringCase cases[] = {
      {1, 3, "bc", false}, {0, 5, "abcde", true}, {0, 99, "abcde", true}, {2, 99, "cde", false},
      {5, 5, "", false},   {4, 2, "", false},     {99, 99, "", false},
  };
  for (const SubstringCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    RString out("junk");
    RStringSubstring(source, out, c.start, c.end);
    EXPECT_STREQ(out.CStr(), c.text);
    EXPECT_EQ(out.SharesBlockWith(source), c.sharesSource);
    if (c.text[0] == 0) {
      EXPECT_TRUE(out.IsNull());
    }
  }
  RString self("abcde");
  // Source and output are the same string, so the part must be copied before the old block goes.
  RStringSubstring(self, self, 1, 4);
  EXPECT_STREQ(self.CStr(), "bcd");
}

TEST(RStringTest, ConcatJoinsWithoutTouchingItsInputs) {
  const RString a("left");
  const RString empty;
  RString out;
  RStringConcat(out, a, empty);
  EXPECT_STREQ(out.CStr(), "left");
  // Even with one side empty, the result gets its own block.
  EXPECT_FALSE(out.SharesBlockWith(a));
  RStringConcat(out, a, RString("Right"));
  EXPECT_STREQ(out.CStr(), "leftRight");
  EXPECT_STREQ(a.CStr(), "left");
  RStringConcat(out, out, out);  // out is both input and output
  EXPECT_STREQ(out.CStr(), "leftRightleftRight");
}

TEST(RStringTest, LowerCopiesOnlyWhenItMustAndFoldsOnlyAsciiLetters) {
  RString lower("already lower");
  // The second holder makes a needless copy visible: with no capitals to change, the block must
  // stay shared.
  const RString lowerHolder = lower;
  lower.Lower();
  EXPECT_TRUE(lower.SharesBlockWith(lowerHolder));

  // '@' and '[' are the neighbours of 'A' and 'Z' in ASCII, so they catch a range that is one too
  // wide.
  RString mixed("MiXeD \xC4\xD6 Z@[");
  const RString mixedHolder = mixed;
  mixed.Lower();
  EXPECT_STREQ(mixed.CStr(), "mixed \xC4\xD6 z@[");
  EXPECT_STREQ(mixedHolder.CStr(), "MiXeD \xC4\xD6 Z@[");
  EXPECT_FALSE(mixed.SharesBlockWith(mixedHolder));

  RString alone("ONLY");
  alone.Lower();  // a single holder is lowered in place
  EXPECT_STREQ(alone.CStr(), "only");
  RString null;
  null.Lower();
  EXPECT_TRUE(null.IsNull());
}

// Counts the blocks given back to it; the memory is the test's.
class CountingLender final : public IRStringLender {
 public:
  void LentBlockGone() override { ++gone; }
  int gone = 0;
};

// A block made in lent memory reads like any other, is shared by copies
// and is changed as any shared block is (a copy first); the lender hears of
// it once, when its last holder lets go, and the heap never sees it.
TEST(RStringTest, ALentBlockGoesBackToItsLenderWithItsLastHolder) {
  // The lender and the memory are declared before the strings, so they outlive every holder of the
  // block.
  CountingLender lender;
  alignas(void*) char memory[64];
  // This has to stop the test, as building the block in too little memory would write past the
  // array.
  ASSERT_LE(RString::LentBytes(6), sizeof memory);
  RString lent;
  lent.MakeInLentMemory(memory, "Config and more", 6, lender);
  EXPECT_STREQ(lent.CStr(), "Config");
  EXPECT_EQ(lent.GetLength(), 6u);
  EXPECT_EQ(lent.BlockSize(), 7u);
  EXPECT_TRUE(lent.IsLent());
  EXPECT_FALSE(RString("Config").IsLent());
  EXPECT_FALSE(RString().IsLent());

  RString copy = lent;
  RString lowered = lent;
  // Three strings hold the block here; lowering moves this one to a copy of its own, which leaves
  // two.
  lowered.Lower();
  EXPECT_STREQ(lowered.CStr(), "config");
  EXPECT_FALSE(lowered.IsLent());
  EXPECT_STREQ(lent.CStr(), "Config");
  EXPECT_EQ(lent.BlockRefCount(), 2);

  lent.Release();
  EXPECT_EQ(lender.gone, 0);
  EXPECT_STREQ(copy.CStr(), "Config");
  copy = "other";
  EXPECT_EQ(lender.gone, 1);
}

TEST(RStringTest, ComparesByText) {
  EXPECT_EQ(RString("abc"), RString("abc"));
  EXPECT_FALSE(RString("abc") == RString("abd"));
  EXPECT_EQ(RString(), "");
  // A null pointer compares like an empty text.
  EXPECT_EQ(RString(), static_cast<const char*>(nullptr));
  EXPECT_FALSE(RString("a") == "");
}

TEST(RStringTest, WideStringsCountCharacters) {
  const RWString wide(u"Zd\u00e9n\u011b");
  EXPECT_EQ(wide.GetLength(), 5u);
  // Sizes count 16-bit characters and not bytes: five and the terminator.
  EXPECT_EQ(wide.BlockSize(), 6u);
  // Comparing the pointers themselves would compare addresses, so the text is wrapped first.
  EXPECT_EQ(std::u16string(wide.CStr()), u"Zd\u00e9n\u011b");
  EXPECT_TRUE(RWString(u"").IsNull());
  RWString lowered = wide;
  lowered.Lower();
  EXPECT_EQ(std::u16string(lowered.CStr()), u"zd\u00e9n\u011b");
  EXPECT_EQ(std::u16string(wide.CStr()), u"Zd\u00e9n\u011b");
}

TEST(FormatStringTest, CutsAt1023CharactersAndReplacesTheOldText) {
  RString out("previous");
  // Keeps the old block alive, to show that formatting makes a new one and does not write over
  // shared text.
  const RString holder = out;
  FormatString(out, "%s=%d", "count", 42);
  EXPECT_STREQ(out.CStr(), "count=42");
  EXPECT_STREQ(holder.CStr(), "previous");

  const std::string longText(2000, 'x');
  EXPECT_EQ(FormatString(out, "%s", longText.c_str()).GetLength(), 1023u);
  EXPECT_TRUE(FormatString(out, "%s", "").IsNull());
}

}  // namespace
