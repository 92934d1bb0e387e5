// Sources built to break a reader: nesting past the limit, and every
// truncation of the corpus sources.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "src/script/compiler/script_parser.h"
#include "src/script/compiler/syntax_tree.h"
#include "tests/src/script/support/parse_source.h"
#include "tests/support/source_tree.h"

namespace zrn::test {
namespace {

using namespace SyntaxtTree;

// "file(line): error: message" with a line number and a message.
bool IsErrorLine(const std::string& line) {
  const size_t open = line.find('(');
  const size_t close = line.find("): error: ");
  if (open == std::string::npos || close == std::string::npos || close <= open + 1) return false;
  for (size_t i = open + 1; i < close; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return line.size() > close + 10;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(ParserNesting, TooDeepNestingIsReportedAndTheNextLineParses) {
  const int deep = ScriptParser::kMaxNesting + 44;
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"parentheses", "a = " + Repeat("(", deep) + "1" + Repeat(")", deep) + ";"},
      {"calls", "a = " + Repeat("f(", deep) + "1" + Repeat(")", deep) + ";"},
      {"brace lists", "a = " + Repeat("{", deep) + "1" + Repeat("}", deep) + ";"},
      {"indexes", "a = b" + Repeat("[c", deep) + Repeat("]", deep) + ";"},
      {"type arguments", Repeat("array<", deep) + "int" + Repeat(">", deep) + " a;"},
      {"statements", Repeat("if (a) ", deep) + "a = 1;"},
      {"statement bodies", Repeat("while (a) { ", deep) + Repeat("} ", deep)},
  };
  for (const auto& c : cases) {
    const ParsedSource source("deep.c", "void f()\n{\n" + c.line + "\nafter = 2;\n}\n");
    ASSERT_FALSE(source.Errors().empty()) << c.what;
    EXPECT_EQ(source.Errors().front(), "deep.c(3): error: Formula too complex") << c.what;
    EXPECT_NE(source.Dump().find("left: leaf after @4"), std::string::npos)
        << c.what << ": the line after the deep one is read";
  }
}

TEST(ParserNesting, NestingJustBelowTheLimitParses) {
  // The function's blocks, the statement and the expression take a few
  // levels of their own.
  const int deep = ScriptParser::kMaxNesting - 8;
  const ParsedSource source(
      "deep.c", "void f()\n{\na = " + Repeat("(", deep) + "1" + Repeat(")", deep) + ";\n}\n");
  EXPECT_TRUE(source.Errors().empty()) << source.Errors().front();
}

TEST(ParserBounds, EveryTruncationOfTheCorpusParsesWithinItsTokens) {
  namespace fs = std::filesystem;
  const fs::path corpus = vorn::test::SourceTree() / "tests/src/script/corpus";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".c") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string whole = text.str();
    // Cut at every character: statements, lists and blocks end early in
    // every possible place.
    for (size_t length = 0; length <= whole.size(); ++length) {
      const ParsedSource source("cut.c", whole.substr(0, length));
      EXPECT_EQ(static_cast<size_t>(source.tokenizer.ErrorCount()), source.Errors().size());
      for (const std::string& error : source.Errors()) {
        EXPECT_TRUE(IsErrorLine(error)) << error;
      }
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace zrn::test
