// The authored files' text syntax: tokens around comments, words holding
// braces, quoted strings with escaped quotes, the end of the data ending a
// token, the float writer's shape, the variable declaration line and a
// nested block written and read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "animation/anim_text_reader.h"
#include "animation/anim_text_writer.h"
#include "animation/anim_var_decl.h"

namespace zrn {
namespace {

// Gives each token as its type number, a colon and its text, which lets a whole sequence be
// compared at once. The expected strings thereby fix the numeric values of the token types: 1 key,
// 2 block, 3 open, 4 close, 6 word, 7 number. A lone brace has empty text, so it shows as "3:" or
// "4:".
std::vector<std::string> Tokens(const std::string& text) {
  AnimTextReader reader;
  reader.Open(text);
  std::vector<std::string> tokens;
  const char* token = nullptr;
  while (true) {
    const int32_t type = reader.ReadToken(token);
    if (type == kAnimTokenEnd) break;
    tokens.push_back(std::to_string(type) + ":" + token);
  }
  return tokens;
}

TEST(AnimTextReaderTest, TokensOfEachKind) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  // A brace is a token of its own only when it stands alone; attached to a word it belongs to the
  // word, as in "Block{" and "a{b}". Inside quotes a backslash disappears only before a quote, so
  // "back\slash" keeps its own. A '#' with no name directly after it ends the reading, and the 5
  // behind it is never reported.
  const Case cases[] = {
      {"// header\n#Key value // trailing\n// only\n 12", {"1:Key", "6:value", "7:12"}},
      {"$Block{ a{b} }", {"2:Block{", "6:a{b}", "4:"}},
      {"{ } -1.5 .5", {"3:", "4:", "7:-1.5", "7:.5"}},
      {R"("a \"quoted\" text" next)", {"6:a \"quoted\" text", "6:next"}},
      {R"("back\slash stays")", {"6:back\\slash stays"}},
      {"word", {"6:word"}},
      {"\"open quote runs to the end", {"6:open quote runs to the end"}},
      {"# 5", {}},
  };
  for (const Case& test : cases) EXPECT_EQ(Tokens(test.text), test.tokens) << test.text;
}

TEST(AnimTextReaderTest, LinesCollectTheirValues) {
  AnimTextReader reader;
  ASSERT_TRUE(reader.Open("#Var speed float 0 -1 1 \"\"\n$Node Blend 2 {\n#Weight 0.5\n}\nlast"));
  std::vector<const char*> list;
  ASSERT_EQ(reader.ReadLine(list), kAnimTokenKey);
  // The key's name is element 0 and the empty quoted string counts as a value: Var, speed, float,
  // 0, -1, 1 and "" make seven.
  ASSERT_EQ(list.size(), 7u);
  EXPECT_STREQ(list[0], "Var");
  EXPECT_STREQ(list[6], "");
  ASSERT_EQ(reader.ReadLine(list), kAnimTokenBlock);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list[1], "Blend");
  ASSERT_EQ(reader.ReadLine(list), kAnimTokenKey) << "the block's '{' went with its line";
  float weight = 0.0f;
  EXPECT_EQ(reader.ReadFloats(4, &weight), 0) << "the line took the number";
  ASSERT_EQ(reader.ReadLine(list), kAnimTokenClose);
  ASSERT_EQ(reader.ReadLine(list), kAnimTokenWord);
  EXPECT_STREQ(list[0], "last");
  EXPECT_EQ(reader.ReadLine(list), kAnimTokenEnd);
}

TEST(AnimTextReaderTest, NumbersAndSkippedBlocks) {
  AnimTextReader reader;
  ASSERT_TRUE(reader.Open("1 2.5 x { a { b } c } after 99999999999"));
  float values[4] = {};
  // Four numbers are asked for and two are found. Reading stops in front of the x without
  // consuming it, so the next token read is that word.
  EXPECT_EQ(reader.ReadFloats(4, values), 2);
  EXPECT_FLOAT_EQ(values[1], 2.5f);
  const char* token = nullptr;
  ASSERT_EQ(reader.ReadToken(token), kAnimTokenWord);
  ASSERT_EQ(reader.ReadToken(token), kAnimTokenOpen);
  // Called after the opening brace has been read. It has to count the inner pair as well; stopping
  // at the first closing brace would leave c as the next token, not "after".
  EXPECT_TRUE(reader.SkipBlock());
  ASSERT_EQ(reader.ReadToken(token), kAnimTokenWord);
  EXPECT_STREQ(token, "after");
  int32_t number = 0;
  ASSERT_TRUE(reader.ReadInt(number));
  EXPECT_EQ(number, INT32_MAX) << "out of range is clamped";
  EXPECT_FALSE(reader.ReadInt(number));

  AnimTextReader open;
  ASSERT_TRUE(open.Open("{ a { b }"));
  open.ReadToken(token);
  EXPECT_FALSE(open.SkipBlock()) << "the data ends inside the block";
  // Open itself reports failure when the text holds no token at all.
  EXPECT_FALSE(AnimTextReader().Open("  // nothing but a comment"));
}

TEST(AnimTextWriterTest, FloatsKeepOneDigitAfterThePoint) {
  struct Case {
    float value;
    int32_t precision;
    const char* text;
  };
  // The leading blank separates the value from what was written before it. At 7 digits 0.00000001
  // rounds to zero, and its trailing zeros are cut down to one; the negative one also loses its
  // minus sign. Precision 0 is the exception to the one digit kept: 3 is written without a point.
  const Case cases[] = {{1.5f, 7, " 1.5"},   {0.00000001f, 7, " 0.0"}, {-2.0f, 7, " -2.0"},
                        {0.126f, 2, " 0.13"}, {-0.00000001f, 7, " 0.0"}, {3.0f, 0, " 3"}};
  for (const Case& test : cases) {
    std::string text;
    AnimTextWriter writer(text);
    writer.WriteFloat(test.value, test.precision);
    EXPECT_EQ(text, test.text) << test.value;
  }
}

TEST(AnimTextWriterTest, NestedBlocksComeOutIndentedAndReadBack) {
  std::string text;
  AnimTextWriter writer(text);
  // The opening brace cannot be written yet, because words added next still belong to the block's
  // line: "main" ends up before it. It appears once the next line or the closing of the block
  // begins, which is also how the empty block gets its brace.
  writer.OpenBlock("Graph");
  writer.WriteWord("main");
  writer.KeyLine("Version");
  writer.WriteInt(3);
  writer.OpenBlock("Empty");
  writer.CloseBlock();
  writer.KeyLine("Name");
  writer.WriteQuoted("a b");
  writer.CloseBlock();
  // The indentation grows by one tab per open block, and a closing brace stands at the level of
  // the line that opened its block.
  EXPECT_EQ(text, "$Graph main {\n\t#Version 3\n\t$Empty {\n\t}\n\t#Name \"a b\"\n}\n");

  AnimTextReader reader;
  ASSERT_TRUE(reader.Open(text));
  std::vector<const char*> list;
  ASSERT_EQ(reader.ReadLine(list), kAnimTokenBlock);
  EXPECT_STREQ(list[1], "main");
  ASSERT_EQ(reader.ReadLine(list), kAnimTokenKey);
  EXPECT_STREQ(list[1], "3");
  ASSERT_EQ(reader.ReadLine(list), kAnimTokenBlock);
  EXPECT_STREQ(list[0], "Empty");
  ASSERT_EQ(reader.ReadLine(list), kAnimTokenClose);
  ASSERT_EQ(reader.ReadLine(list), kAnimTokenKey);
  EXPECT_STREQ(list[1], "a b");
  ASSERT_EQ(reader.ReadLine(list), kAnimTokenClose);
  EXPECT_EQ(reader.ReadLine(list), kAnimTokenEnd);
}

TEST(AnimVarDeclTest, DeclarationLinesOfEachKind) {
  AnimCore core(nullptr, 0);
  struct Case {
    const char* line;
    bool parses;
    AnimValueKind kind;
  };
  // A float or int needs three numbers and a note, a string or bool one value and a note. The
  // failing rows have one number too few, two values too many, an unknown type, and nothing after
  // the name. The type word may be in capitals, and a bool accepts 2.
  const Case cases[] = {
      {"#Var speed float 0 -1 1 \"\"", true, AnimValueKind::kFloat},
      {"#Var count INT 3 0 10 \"how many\"", true, AnimValueKind::kInt},
      {"#Var mode string \"walk\" \"\"", true, AnimValueKind::kString},
      {"#Var on bool 2 \"\"", true, AnimValueKind::kBool},
      {"#Var speed float 0 -1 \"\"", false, AnimValueKind::kUnknown},
      {"#Var on bool 1 0 1 \"\"", false, AnimValueKind::kUnknown},
      {"#Var x vector 0 0 0 \"\"", false, AnimValueKind::kUnknown},
      {"#Var x", false, AnimValueKind::kUnknown},
  };
  for (const Case& test : cases) {
    AnimTextReader reader;
    ASSERT_TRUE(reader.Open(test.line));
    std::vector<const char*> list;
    reader.ReadLine(list);
    AnimVarDecl declaration;
    EXPECT_EQ(declaration.Parse(list, core), test.parses) << test.line;
    // The kind is compared only after a successful parse; in the failing rows it merely fills the
    // column.
    if (test.parses) {
      EXPECT_EQ(declaration.kind, test.kind) << test.line;
    }
  }

  AnimTextReader reader;
  ASSERT_TRUE(reader.Open("#Var speed float 0 -1 1 \"\""));
  std::vector<const char*> list;
  reader.ReadLine(list);
  AnimVarDecl speed;
  ASSERT_TRUE(speed.Parse(list, core));
  EXPECT_EQ(core.NameText(speed.nameId), std::string("speed"));
  // The indices follow the order on the line, so 0, 1 and 2 give 0, -1 and 1.
  EXPECT_FLOAT_EQ(speed.FloatValue(0), 0.0f);
  EXPECT_FLOAT_EQ(speed.FloatValue(1), -1.0f);
  EXPECT_FLOAT_EQ(speed.FloatValue(2), 1.0f);
  EXPECT_EQ(speed.noteId, -1) << "an empty note has no name";

  std::string text;
  AnimTextWriter writer(text);
  writer.KeyLine("Var");
  speed.Write(writer, core);
  // The round trip keeps the meaning, not the exact text: 0 comes back as 0.0, and the missing
  // note is written as an empty quoted string so that the line still has all its values. The line
  // has no newline at its end, since no further line was begun.
  EXPECT_EQ(text, "#Var speed float 0.0 -1.0 1.0 \"\"");
}

}  // namespace
}  // namespace zrn
