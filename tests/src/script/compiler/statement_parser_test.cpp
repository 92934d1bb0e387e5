#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/script/compiler/syntax_tree.h"
#include "tests/src/script/support/parse_source.h"

namespace zrn::test {
namespace {

using namespace SyntaxtTree;

// The dump of the statements inside "void f() { ... }", one level indented
// less than the whole tree prints them.
std::string BodyDump(const std::string& body, std::vector<std::string>* errors = nullptr) {
  const ParsedSource source("body.c", "void f()\n{\n" + body + "}\n");
  if (errors != nullptr) *errors = source.Errors();
  std::string dump = source.Dump();
  const std::string header = "    body: block @2\n";
  const size_t start = dump.find(header);
  if (start == std::string::npos) return dump;
  std::string statements;
  size_t line = start + header.size();
  while (line < dump.size()) {
    const size_t end = dump.find('\n', line);
    statements += dump.substr(line + 6, end - line - 6) + "\n";
    line = end + 1;
  }
  return statements;
}

struct DumpCase {
  const char* body;
  const char* dump;
};

TEST(StatementParser, BodiesWithoutBracesEndWithTheirLineOrSemicolon) {
  const DumpCase cases[] = {
      {"if (a)\n  b = 1;\nc = 2;\n",
       "if @3\n  cond: leaf a @3\n  then: block @4\n    binary = @4\n      left: leaf b @4\n"
       "      right: leaf 1 @4\nbinary = @5\n  left: leaf c @5\n  right: leaf 2 @5\n"},
      {"if (a) b = 1;\nelse\n  b = 2;\n",
       "if @3\n  cond: leaf a @3\n  then: block @3\n    binary = @3\n      left: leaf b @3\n"
       "      right: leaf 1 @3\n  else: block @4\n    binary = @5\n      left: leaf b @5\n"
       "      right: leaf 2 @5\n"},
      {"while (a) a--;\n",
       "while @3\n  cond: leaf a @3\n  body: block @3\n    unary -- @3\n      operand: leaf a "
       "@3\n"},
      // A command's ";" ends the body as an expression's does: the statement
      // after it on the same line follows the if.
      {"if (a) return; b = 1;\nc = 2;\n",
       "if @3\n  cond: leaf a @3\n  then: block @3\n    command return @3\nbinary = @3\n"
       "  left: leaf b @3\n  right: leaf 1 @3\nbinary = @4\n  left: leaf c @4\n"
       "  right: leaf 2 @4\n"},
      {"if (a) return 1; else break;\n",
       "if @3\n  cond: leaf a @3\n  then: block @3\n    command return @3\n      arg: leaf 1 @3\n"
       "  else: block @3\n    command break @3\n"},
  };
  for (const DumpCase& c : cases) {
    std::vector<std::string> errors;
    EXPECT_EQ(BodyDump(c.body, &errors), c.dump) << c.body;
    EXPECT_TRUE(errors.empty()) << c.body;
  }
}

TEST(StatementParser, WaitAndSleepAreCommands) {
  const DumpCase cases[] = {
      {"Sleep(10)\n", "command Sleep @3\n  arg: leaf 10 @3\n"},
      {"Sleep(10 * n);\n",
       "command Sleep @3\n  arg: binary * @3\n    left: leaf 10 @3\n    right: leaf n @3\n"},
      {"Wait;\n", "command Wait @3\n"},
      // Followed directly by a stop token, the rest of the statement is the
      // argument.
      {"Wait = 5;\n", "command Wait @3\n  arg: unary = @3\n    operand: leaf 5 @3\n"},
  };
  for (const DumpCase& c : cases) EXPECT_EQ(BodyDump(c.body), c.dump) << c.body;
}

TEST(StatementParser, LoneNameIsUnknownCodeButWithSemicolonAnExpression) {
  std::vector<std::string> errors;
  BodyDump("a\n", &errors);
  EXPECT_EQ(errors, std::vector<std::string>{"body.c(3): error: Unknown code"});

  EXPECT_EQ(BodyDump("a;\n", &errors), "leaf a @3\n");
  EXPECT_TRUE(errors.empty());
}

TEST(StatementParser, ErrorAbandonsTheRestOfItsLineOnly) {
  std::vector<std::string> errors;
  const std::string dump = BodyDump("a = b c; d = 1;\ne = 2;\n", &errors);
  EXPECT_EQ(errors, std::vector<std::string>{"body.c(3): error: Broken expression (missing ';'?)"});
  EXPECT_EQ(dump.find("leaf d"), std::string::npos) << dump;
  EXPECT_NE(dump.find("left: leaf e @4"), std::string::npos) << dump;
}

TEST(StatementParser, StatementsThatShareALineAreReadOneAfterAnother) {
  // The first declaration ends before the ";" its head scan found; the next
  // statement starts within that head.
  EXPECT_EQ(BodyDump("int a string b; c = a;\n"),
            "var a @3\n  type: type int @3\nvar b @3\n  type: type string @3\n"
            "binary = @3\n  left: leaf c @3\n  right: leaf a @3\n");
  const ParsedSource topLevel("top.c", "int a; class C {}; [A] int b;\n");
  EXPECT_TRUE(topLevel.Errors().empty()) << topLevel.Errors().front();
  ASSERT_NE(topLevel.Statement(2), nullptr);
  EXPECT_EQ(topLevel.Statement(1)->kind, kClassDef);
  EXPECT_NE(static_cast<const VarNode*>(topLevel.Statement(2))->attributes, nullptr);
}

TEST(StatementParser, SecondPendingAttributeListIsAnUnexpectedStatement) {
  const ParsedSource topLevel("attr.c", "[A()] [B()]\nclass C {};\n");
  EXPECT_EQ(topLevel.Errors(),
            std::vector<std::string>{"attr.c(1): error: Unexpected statement '['"});

  const ParsedSource classBody("attr.c", "class C\n{\n[A()]\n[B()]\nint m;\n};\n");
  EXPECT_EQ(classBody.Errors(),
            std::vector<std::string>{"attr.c(4): error: Unexpected statement '['"});
}

TEST(StatementParser, AttributesAttachToTheNextDeclaration) {
  const ParsedSource source("attr.c", "[A(1), B]\nint g;\nint h;\n");
  ASSERT_TRUE(source.Errors().empty()) << source.Errors().front();
  const auto* first = static_cast<const VarNode*>(source.Statement(0));
  const auto* second = static_cast<const VarNode*>(source.Statement(1));
  ASSERT_NE(first->attributes, nullptr);
  EXPECT_EQ(ExpressionText(first->attributes), "(call A 1)");
  EXPECT_EQ(ExpressionText(first->attributes->next), "B");
  EXPECT_EQ(second->attributes, nullptr);
}

TEST(StatementParser, StraySemicolonsAtTheTopLevelAreSkipped) {
  const ParsedSource source("top.c", ";\nint a;;\n;class C {};;\n");
  EXPECT_TRUE(source.Errors().empty()) << source.Errors().front();
  ASSERT_NE(source.Statement(1), nullptr);
  EXPECT_EQ(source.Statement(0)->kind, kVar);
  EXPECT_EQ(source.Statement(1)->kind, kClassDef);
  EXPECT_EQ(source.Statement(2), nullptr);
}

TEST(StatementParser, StatementsOutsideFunctionsAreRefused) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"a = 1;\n", "top.c(1): error: Unexpected statement 'a'"},
      {"class C\n{\nreturn;\n};\n", "top.c(3): error: Unexpected statement 'return'"},
      {"{\n}\n", "top.c(1): error: Unexpected scope"},
      {"class C\n{\n{\n};\n", "top.c(3): error: Unexpected scope"},
  };
  for (const auto& c : cases) {
    const ParsedSource source("top.c", c.source);
    ASSERT_FALSE(source.Errors().empty()) << c.source;
    EXPECT_EQ(source.Errors().front(), c.error) << c.source;
  }
}

TEST(StatementParser, ForeachNeedsAColonAfterItsVariables) {
  std::vector<std::string> errors;
  BodyDump("foreach (int a; items) {}\n", &errors);
  EXPECT_EQ(errors, std::vector<std::string>{"body.c(3): error: Expected ':', not a ';'"});
}

}  // namespace
}  // namespace zrn::test
