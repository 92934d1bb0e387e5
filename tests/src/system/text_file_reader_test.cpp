/*
 * Checks the tokenizer that walks a cursor through a text buffer and names the type of each token.
 * Reading moves the cursor and writes terminators into the buffer, so the tests read from strings
 * of their own; peeking only looks at what follows. The number readers share the same cursor, and
 * the tests mix them with token reads to show where it stands after a failure.
 */
#include "src/system/text_file_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/system/parser_keywords.h"

namespace zrn {
namespace {

// Every token of text as "type:text", read with the peeked types.
std::vector<std::string> ReadAll(std::string text) {
  std::vector<std::string> tokens;
  char* cursor = text.data();
  char* const end = text.data() + text.size();
  for (;;) {
    const char* token = nullptr;
    const int type = ReadTextToken(cursor, end, token, 0);
    if (type == kTextEnd) break;
    // The token is copied right away, before the next read can write into the buffer.
    tokens.push_back(std::to_string(type) + ":" + token);
  }
  return tokens;
}

TEST(TextFileReader, ReadsEachKindOfToken) {
  // Quoted text comes back with the same type as a word, with its quotes removed and \" resolved,
  // and # and $ are dropped from the names they mark. In "x_1+y" the plus is lost to the
  // terminator, while "name =" loses only the space.
  EXPECT_EQ(ReadAll("name = \"say \\\"hi\\\"\" { -1.5 2 } // comment\n"
                    "#include $var .5e3 x_1+y"),
            (std::vector<std::string>{"5:name", "3:=", "5:say \"hi\"", "8:{", "2:-1.5", "2:2",
                                      "9:}", "6:include", "7:var", "2:.5e3", "5:x_1", "5:y"}))
      << "a word's terminator overwrites the character behind it";
}

TEST(TextFileReader, PeekNamesWhatFollows) {
  struct Case {
    const char* text;
    int type;
  };
  const Case cases[] = {
      {"  // only a comment\n", kTextEnd},
      {"\"q\"", kTextQuoted},
      {"#x", kTextDirective},
      {"$v", kTextVariable},
      {"-", kTextNumber},
      {".", kTextNumber},
      {"7", kTextNumber},
      {"{", kTextOpenBrace},
      {"}", kTextCloseBrace},
      {"class", kTextSymbol},
      {"<=", kTextSymbol},
      {"word", kTextWord},
      {"_w", kTextWord},
      {"@", kTextEnd},
  };
  // The first character is enough to choose a number, so "-" and "." alone count as one. A
  // character that starts no token, such as "@", is reported as the end.
  for (const Case& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(PeekTextToken(text.data(), text.data() + text.size()), c.type) << c.text;
  }
}

TEST(TextFileReader, SymbolsAndBracesAreTheInternedTexts) {
  std::string text = "{ <<= }";
  char* cursor = text.data();
  char* const end = text.data() + text.size();
  const char* token = nullptr;
  ReadTextToken(cursor, end, token, 0);
  EXPECT_EQ(token, KeywordText(Keyword::kOpenBrace));
  // "<<=" must be taken as one symbol, not as "<<" or "<" with a rest.
  ReadTextToken(cursor, end, token, 0);
  EXPECT_EQ(token, KeywordText(Keyword::kShiftLeftAssign));
  ReadTextToken(cursor, end, token, 0);
  EXPECT_EQ(token, KeywordText(Keyword::kCloseBrace));
}

TEST(TextFileReader, NumbersUntilSomethingElse) {
  std::string text = "1.5 -2 3e2 next 4";
  char* cursor = text.data();
  char* const end = text.data() + text.size();
  float values[5] = {};
  // Five values are asked for, but "next" stops the run after three.
  EXPECT_EQ(ParseFloats(cursor, end, 5, values), 3u);
  EXPECT_FLOAT_EQ(values[0], 1.5f);
  EXPECT_FLOAT_EQ(values[1], -2.0f);
  EXPECT_FLOAT_EQ(values[2], 300.0f);
  int32_t number = 0;
  // The failed read leaves the cursor in front of "next", which is why the token read below still
  // finds the word, and the number after it can then be read.
  EXPECT_FALSE(ReadTextInt(cursor, end, number)) << "a word is no number";
  const char* word = nullptr;
  EXPECT_EQ(ReadTextToken(cursor, end, word, 0), kTextWord);
  EXPECT_TRUE(ReadTextInt(cursor, end, number));
  EXPECT_EQ(number, 4);
  float value = 0;
  EXPECT_FALSE(ReadTextFloat(cursor, end, value)) << "the end";
  EXPECT_EQ(ParseFloats(cursor, end, 2, values), 0u);
}

TEST(TextFileReader, AnUnclosedQuoteRunsToTheEnd) {
  EXPECT_EQ(ReadAll("\"open to the end"), std::vector<std::string>{"5:open to the end"});
  // A lone # gives no token at all, not an empty one.
  EXPECT_EQ(ReadAll("#"), std::vector<std::string>{}) << "# without a word";
  EXPECT_EQ(ReadAll("word"), std::vector<std::string>{"5:word"}) << "a word at the end";
}

}  // namespace
}  // namespace zrn
