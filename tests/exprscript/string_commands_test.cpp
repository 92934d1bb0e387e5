/*
 * Runs string commands as script texts and compares the printed result, in which strings stand in
 * double quotes, then feeds malformed bytes straight to the UTF-8 decoder. Non-ASCII text is
 * spelled as UTF-8 bytes, while the commands that expose characters count in UTF-16 units.
 */
#include "exprscript/string_commands.h"

#include <gtest/gtest.h>

#include "exprscript/utf16_text.h"
#include "tests/exprscript/machine_fixture.h"

namespace {

using StringCommandTest = MachineFixture;

struct StringCase {
  const char* text;
  const char* result;
};

// The pair 'abc' and 'ab' makes sure a common prefix is not taken for equality.
TEST_F(StringCommandTest, ConcatenationAndComparisonIgnoringAsciiCase) {
  const StringCase cases[] = {
      {"'ab' + 'cd'", "\"abcd\""},
      {"'abc' == 'ABC'", "true"},
      {"'abc' != 'ABC'", "false"},
      {"'abc' == 'abd'", "false"},
      {"'abc' == 'ab'", "false"},
      {"'abc' != 'ab'", "true"},
      // Only ASCII letters fold: é and É differ.
      {"'\xC3\xA9' == '\xC3\x89'", "false"},
  };
  for (const StringCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(StringCommandTest, CaseMappingCoversNonAsciiLetters) {
  const StringCase cases[] = {
      {"toUpper 'abc'", "\"ABC\""},
      {"toLower 'ABC'", "\"abc\""},
      {"toUpper '\xC3\xA9\xC3\xB6\xC5\x82'", "\"\xC3\x89\xC3\x96\xC5\x81\""},  // éöł
      {"toLower '\xC3\x89\xC3\x96\xC5\x81'", "\"\xC3\xA9\xC3\xB6\xC5\x82\""},
      {"toUpper '\xD0\xB6'", "\"\xD0\x96\""},  // Cyrillic zhe
      // One-to-one only: ß has no single upper-case unit and stays.
      {"toUpper '\xC3\x9F'", "\"\xC3\x9F\""},
      {"toUpper '1-_'", "\"1-_\""},
  };
  for (const StringCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(StringCommandTest, CodeUnitConversions) {
  // Numbers round to the nearest unit: 97.4 gives 97 ('a') and 97.6 gives 98 ('b'). One expected
  // string is split before its "a" because a hex escape would otherwise take that letter as a
  // further digit.
  const StringCase cases[] = {
      {"toArray 'a\xC3\xA9'", "[97,233]"},
      {"toString [97, 233]", "\"a\xC3\xA9\""},
      {"toArray '\xF0\x9F\x98\x80'", "[55357,56832]"},  // a pair of surrogates
      {"toString [55357, 56832]", "\"\xF0\x9F\x98\x80\""},
      {"toString [97.4, 97.6]", "\"ab\""},
      // Unpaired surrogates and numbers outside 0..65535 become U+FFFD.
      {"toString [55357]", "\"\xEF\xBF\xBD\""},
      {"toString [56832, 97]",
       "\"\xEF\xBF\xBD"
       "a\""},
      {"toString [-1, 65536, 1e30]", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"toString []", "\"\""},
  };
  for (const StringCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST(Utf16TextTest, MalformedUtf8BecomesReplacementWithoutOverrun) {
  struct Utf8Case {
    std::string input;
    std::vector<uint16_t> units;
  };
  // A rejected lead byte costs one U+FFFD and decoding resumes at the very next byte, so the bytes
  // after it are judged afresh. For E2 82 the lead is cut short and 82 is then a stray
  // continuation, which makes two replacements.
  const Utf8Case cases[] = {
      {"\xC3", {0xFFFD}},                                      // cut sequence at the end
      {"\xE2\x82", {0xFFFD, 0xFFFD}},                          // cut three-byte sequence
      {"\x80x", {0xFFFD, 'x'}},                                // stray continuation byte
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // overlong
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // encoded surrogate
      {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // above U+10FFFF
      {"\xFF", {0xFFFD}},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.input), c.units) << c.input;
}

}  // namespace
