/*
 * Runs the scanners over tables of short texts and checks the keyword table they share. ScanNumber
 * and ScanWord take a start and a limit, return the first character they did not take, or null if
 * no token starts there, and report the token type through a reference. MatchSymbol instead
 * returns the table's own text, so its results can be compared by address. Freeing the table ends
 * the life of those pointers, and the next lookup builds it again.
 */
#include "src/system/parser_scanners.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/system/parser_keywords.h"

namespace zrn {
namespace {

TEST(ScanNumber, RecognisesNumbersAsTheTokenizerSplitsThem) {
  struct Case {
    const char* text;
    int length;  // -1: no number
    int16_t type;
  };
  // A minus must touch its digit, and a dot needs digits on both sides. "1.", "0x" and "1_2" are
  // refused outright instead of being cut to a shorter number, while "12abc" stops after 2
  // characters.
  const Case cases[] = {
      {"-5", 2, kTokenNumber},
      {"- 5", -1, 0},
      {"1.", -1, 0},
      {"-.5", -1, 0},
      {"0x1F", 4, kTokenHexadecimal},
      {"0x", -1, 0},
      {"1.5e-3", 6, kTokenNumber},
      {"12abc", 2, kTokenNumber},
      {"1_2", -1, 0},
      {"5-3", 1, kTokenNumber},
      {"3.25;", 4, kTokenNumber},
      {"abc", -1, 0},
      {".5", -1, 0},
  };
  for (const Case& c : cases) {
    int16_t type = -1;
    const char* const end = c.text + std::strlen(c.text);
    const char* const stop = ScanNumber(c.text, end, type);
    if (c.length < 0) {
      // Without a match the type is not checked, so the 0 in those rows is only a filler.
      EXPECT_EQ(stop, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(stop, nullptr) << c.text;
    EXPECT_EQ(stop - c.text, c.length) << c.text;
    EXPECT_EQ(type, c.type) << c.text;
  }
  // The end and a zero byte both stop the scan.
  int16_t type = 0;
  // Split in two because "\034" in one literal would be a single octal escape.
  const char digits[] =
      "12\0"
      "34";
  EXPECT_EQ(ScanNumber(digits, digits + 5, type), digits + 2);
  // The range holds only the '3', so the limit stops the scan although another digit follows.
  EXPECT_EQ(ScanNumber(digits + 3, digits + 4, type), digits + 4);
}

TEST(ScanWord, IdentifiersQuotedAndUnclosedStrings) {
  struct Case {
    const char* text;
    int length;  // -1: no word
    int16_t type;
  };
  // Lengths include the quotes. An escaped backslash does not escape the quote after it. A bare
  // newline ends the string unclosed after 3 characters, but a backslash before it carries the
  // string on, 8 in all.
  const Case cases[] = {
      {"abc_1 x", 5, kTokenString},
      {"_9", 2, kTokenString},
      {"\"a\\\"b\" x", 6, kTokenQuotedString},
      {"\"a\\\\\"", 5, kTokenQuotedString},
      {"\"abc", 4, kTokenUnclosedString},
      {"\"ab\ncd\"", 3, kTokenUnclosedString},
      {"\"ab\\\ncd\"", 8, kTokenQuotedString},
      {"1abc", -1, 0},
      {"+", -1, 0},
  };
  for (const Case& c : cases) {
    int16_t type = -1;
    const char* const stop = ScanWord(c.text, c.text + std::strlen(c.text), type);
    if (c.length < 0) {
      EXPECT_EQ(stop, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(stop, nullptr) << c.text;
    EXPECT_EQ(stop - c.text, c.length) << c.text;
    EXPECT_EQ(type, c.type) << c.text;
  }
}

TEST(SkipSpaces, CountsSpacesOneAndTabsThree) {
  const char text[] = " \t  x";
  int width = 2;
  EXPECT_EQ(SkipSpaces(text, text + 5, width), text + 4);
  // The width is added to what the caller passed in: 2 + 1 + 3 + 2 = 8. A tab counts 3 wherever it
  // stands.
  EXPECT_EQ(width, 2 + 1 + 3 + 2);
}

TEST(MatchSymbol, TakesTheFirstMatchingEntryOfTheBucketUnderTheWordRule) {
  struct Case {
    const char* text;
    const char* symbol;  // null: no match
  };
  // A word is refused when a letter or underscore follows, but a digit may: "for1" gives "for",
  // "classic" nothing. "#elsewhere" fails as "#else" and falls back to "#".
  const Case cases[] = {
      {"<<=b", "<<="},          {"<<b", "<<"},          {"<=", "<="},         {"<b", "<"},
      {"for1", "for"},          {"foreach", "foreach"}, {"for(", "for"},      {"classic", nullptr},
      {"class{", "class"},      {"#elsewhere", "#"},    {"#else x", "#else"}, {"sizeof_x", nullptr},
      {"__LINE__", "__LINE__"}, {"\\n", "\\"},          {"@", nullptr},       {"", nullptr},
  };
  for (const Case& c : cases) {
    uint32_t length = 0;
    const char* const found = MatchSymbol(c.text, c.text + std::strlen(c.text), length);
    uint32_t unlimitedLength = 0;
    EXPECT_EQ(MatchSymbol(c.text, unlimitedLength), found) << c.text << ", to the zero";
    if (c.symbol == nullptr) {
      EXPECT_EQ(found, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.text;
    EXPECT_STREQ(found, c.symbol);
    EXPECT_EQ(length, std::strlen(c.symbol));
    EXPECT_TRUE(IsKeywordBufferText(found)) << "the interned entry, not a copy";
  }
  uint32_t length = 0;
  const char text[] = "<<=";
  EXPECT_STREQ(MatchSymbol(text, text + 2, length), "<<") << "the limit cuts the text";
  EXPECT_EQ(MatchSymbol(text, text, length), nullptr);
  EXPECT_EQ(MatchSymbol("foreach", length), KeywordText(Keyword::kForeach));
}

TEST(KeywordTable, EveryEntryIsInternedOnceInRegistrationOrder) {
  const char* const first = KeywordText(Keyword::kInclude);
  EXPECT_STREQ(first, "#include");
  EXPECT_STREQ(KeywordText(Keyword::kBackslash), "\\");
  EXPECT_STREQ(KeywordText(Keyword::kFile), "__FILE__");
  for (int i = 0; i < static_cast<int>(Keyword::kCount); ++i) {
    const char* const text = KeywordText(static_cast<Keyword>(i));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(IsKeywordBufferText(text)) << text;
    uint32_t length = 0;
    // Each entry matches itself (none is hidden behind an earlier one).
    EXPECT_EQ(MatchSymbol(text, length), text) << text;
  }
  // The check goes by address, so a literal with the same letters is not a table entry.
  EXPECT_FALSE(IsKeywordBufferText("class"));
}

TEST(KeywordTable, AFreedTableIsBuiltAgainOnUse) {
  const char* const before = KeywordText(Keyword::kWhile);
  FreeKeywordTable();
  // The old pointer serves only as an address here; its text must not be read after the free.
  EXPECT_FALSE(IsKeywordBufferText(before));
  uint32_t length = 0;
  const char* const after = MatchSymbol("while(", length);
  ASSERT_NE(after, nullptr) << "the scanners rebuild it";
  EXPECT_STREQ(after, "while");
  EXPECT_EQ(after, KeywordText(Keyword::kWhile));
  EXPECT_TRUE(IsKeywordBufferText(after));
}

}  // namespace
}  // namespace zrn
