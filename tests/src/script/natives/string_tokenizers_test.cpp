// The two script tokenizers: the tokens they find, and how they write the
// script strings they are given.

#include "src/script/natives/string_tokenizers.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace zrn::core_natives {
namespace {

TEST(LineTokens, TakeTheFirstLineUpToTheRoom) {
  struct Case {
    const char* text;
    uint32_t room;
    std::vector<std::string> tokens;
  };
  // A scan ends at the first of several things: the line's end, a full room, a // comment or text
  // that forms no token. So "a @ b" gives just "a", and the b after the unreadable character is
  // not reached. A quoted token keeps its quotes, and one left open runs to the end of its line.
  const Case cases[] = {
      {"a = 10;", 8, {"a", "=", "10", ";"}},
      {"a = 10;", 2, {"a", "="}},
      {"a = 10;", 0, {}},
      {"first line\nsecond", 8, {"first", "line"}},
      {"one\r\ntwo", 8, {"one"}},
      {"x += 2 // y z", 8, {"x", "+=", "2"}},
      {"say \"hi there\" -1.5", 8, {"say", "\"hi there\"", "-1.5"}},
      {"say \"open to the end\nnext", 8, {"say", "\"open to the end"}},
      {"a /* b c */ d", 8, {"a", "d"}},
      {"a /* to the end", 8, {"a"}},
      {"\t  0x1F foo_1 <<= ::", 8, {"0x1F", "foo_1", "<<=", "::"}},
      {"classy class", 8, {"classy", "class"}},
      // A number followed by an underscore is none, nor is it a word.
      {"a 12_b c", 8, {"a"}},
      {"a @ b", 8, {"a"}},
      {"", 8, {}},
  };
  // One vector serves all the rows, so ScanLineTokens has to replace its contents and not append:
  // the row with room 0 expects an empty result right after a row that found two tokens.
  std::vector<std::string_view> found;
  for (const Case& each : cases) {
    ScanLineTokens(each.text, each.room, found);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), each.tokens) << each.text;
  }
}

TEST(NextToken, GivesTypeTextAndWhereTheRestBegins) {
  struct Case {
    const char* text;
    int32_t type;
    const char* token;
    const char* rest;
  };
  const Case cases[] = {
      {"\"abc\" 12", kStringTokenQuoted, "abc", " 12"},
      {" 12", kStringTokenNumber, "12", ""},
      {"", kStringTokenNone, "", ""},
      {"   \t ", kStringTokenNone, "", ""},
      {"/* skipped */ word rest", kStringTokenWord, "word", " rest"},
      {"/* one line\n*/ x", kStringTokenLineFeed, "\n", "*/ x"},
      {"// note; after", kStringTokenWord, "after", ""},
      {"// note\nnext", kStringTokenLineFeed, "\n", "next"},
      {"// only a note", kStringTokenNone, "", ""},
      {"\r\nx", kStringTokenLineFeed, "\n", "x"},
      {"<= x", kStringTokenSymbol, "<=", " x"},
      {"-3.5e-2;", kStringTokenNumber, "-3.5e-2", ";"},
      {"\"open\nx", kStringTokenWord, "\"open", "\nx"},
      {"\"a\\\"b\" c", kStringTokenQuoted, "a\\\"b", " c"},
      {"@x", kStringTokenNone, "", ""},
  };
  for (const Case& each : cases) {
    const std::string_view text = each.text;
    const ScannedToken token = ScanNextToken(text);
    EXPECT_EQ(token.type, each.type) << each.text;
    // With no token there is no text or rest to compare. This covers blank input as well as a
    // character that starts no token, such as @.
    if (token.type == kStringTokenNone) continue;
    EXPECT_EQ(token.text, each.token) << each.text;
    // rest is an offset into the scanned text: for "abc" in quotes followed by 12 it is 5, just
    // past the closing quote, and the blank before 12 remains.
    EXPECT_EQ(text.substr(token.rest), each.rest) << each.text;
  }
}

// Holds the script string variables of a test. A deque is used because adding at its end leaves
// earlier elements where they are, so the addresses handed out by Own and Literal stay valid; a
// growing vector would move them.
struct ScriptStrings : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};
  std::deque<const char*> texts;

  // The body runs before the members are destroyed, so context still exists while the texts go
  // back to it.
  ~ScriptStrings() override {
    for (const char* text : texts) context.FreeString(text);
  }
  // A script string variable holding a text of its own.
  const char** Own(const char* text) {
    texts.push_back(context.EmptyString());
    context.AssignString(text, &texts.back(), true);
    return &texts.back();
  }
  // One holding a literal kept in the context's pool.
  const char** Literal(const char* text) {
    texts.push_back(context.Pool().Intern(text));
    return &texts.back();
  }
};

TEST_F(ScriptStrings, ParseStringSharesOnlyAPooledTailAndReusesRoomyElements) {
  const char** input = Literal("long_word x");
  const char* tokens[2] = {context.EmptyString(), context.EmptyString()};
  // This gives the first element a buffer of 20 characters, more than the 9 of "long_word", so the
  // parse has no need to replace it.
  context.AssignString("room for a long word", &tokens[0], true);
  const char* const roomy = tokens[0];
  ASSERT_EQ(ParseString(context, *input, tokens, 2), 2);
  EXPECT_STREQ(tokens[0], "long_word");
  EXPECT_EQ(tokens[0], roomy) << "a buffer with room is written in place";
  // The x starts at offset 10 of the literal and ends where the literal ends, so the terminating
  // zero is already in place. "long_word" is followed by a blank and needs a copy.
  EXPECT_EQ(tokens[1], *input + 10) << "the token ending the literal shares it";
  EXPECT_STREQ(*input, "long_word x") << "the literal is not changed";
  // tokens[1] points into the pooled literal, so the first element is the one text to release
  // here.
  context.FreeString(tokens[0]);

  // The input may be one of the elements: every token is read before any
  // element is written.
  const char* own[3] = {context.EmptyString(), context.EmptyString(), context.EmptyString()};
  context.AssignString("alpha beta gamma", &own[0], true);
  ASSERT_EQ(ParseString(context, own[0], own, 3), 3);
  EXPECT_STREQ(own[0], "alpha");
  EXPECT_STREQ(own[1], "beta");
  EXPECT_STREQ(own[2], "gamma");
  for (const char* text : own) context.FreeString(text);
}

TEST_F(ScriptStrings, ParseStringExShortensTheReceiverAndLeavesLiteralsAlone) {
  const char** literal = Literal("first second");
  // The old pointer is kept to show that shortening the receiver left the pooled characters alone.
  const char* const kept = *literal;
  const char** token = Own("");
  EXPECT_EQ(ParseStringEx(context, literal, token), kStringTokenWord);
  EXPECT_STREQ(*token, "first");
  EXPECT_STREQ(*literal, " second");
  EXPECT_NE(*literal, kept) << "the receiver got a text of its own";
  EXPECT_STREQ(kept, "first second");

  // Receiver and token the same variable: it ends holding the rest.
  const char** both = Own("one two");
  // The token is written before the rest, so the rest is what remains when both go to one
  // variable. The blank after "one" stays in front of it.
  EXPECT_EQ(ParseStringEx(context, both, both), kStringTokenWord);
  EXPECT_STREQ(*both, " two");

  // A read-only target keeps its text; the answer is the same.
  const char** fixed = Own("x y");
  // Of the two flags just the last is set: the receiver stays as it was while the token is still
  // written.
  EXPECT_EQ(ParseStringEx(context, fixed, token, false, true), kStringTokenWord);
  EXPECT_STREQ(*fixed, "x y");
  EXPECT_STREQ(*token, "x");

  // At the end nothing changes.
  const char** blank = Own("  ");
  // Blanks alone hold no token, so neither variable is written and token keeps the "x" of the call
  // before.
  EXPECT_EQ(ParseStringEx(context, blank, token), kStringTokenNone);
  EXPECT_STREQ(*blank, "  ");
  EXPECT_STREQ(*token, "x");
}

}  // namespace
}  // namespace zrn::core_natives
