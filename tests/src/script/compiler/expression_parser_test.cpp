/*
 * Checks how the script parser nests expressions and what it reports for broken ones. Each
 * statement is wrapped in a function body and parsed, and its tree is written out as prefix text,
 * operator first, to be compared with the expected shape. An "_" in that text stands where an
 * operand is lacking. Errors and warnings are compared as full texts with their line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/script/compiler/syntax_tree.h"
#include "tests/src/script/support/parse_source.h"

namespace zrn::test {
namespace {

using namespace SyntaxtTree;

// The expression of the one statement inside "void f() { ... }".
struct BodyExpression {
  explicit BodyExpression(const std::string& statement)
      : source("expr.c", "void f()\n{\n" + statement + "\n}\n") {}

  // Gives the first statement of the body; whatever else the text was split into is not looked at.
  const Node* First() const {
    const auto* function = static_cast<const FuncDefNode*>(source.Statement());
    return function->funcBody->body;
  }
  std::string Text() const { return ExpressionText(First()); }

  ParsedSource source;
};

struct ShapeCase {
  const char* statement;
  const char* shape;
};

// The shapes pin down some rules that differ from C. Assignment groups to the left, so "a = b = c"
// gives "(= (= a b) c)". Others are as in C: "+" binds tighter than "<<", and "&", "^" and "|"
// bind in that order, tightest first.
TEST(ExpressionParser, OperatorsNestByPrecedenceAndAssociativity) {
  const ShapeCase cases[] = {
      {"a = b = c;", "(= (= a b) c)"},
      {"x = -a.b;", "(= x (- (. a b)))"},
      {"x = -a * b;", "(= x (* (- a) b))"},
      {"x = a + b * c - d;", "(= x (- (+ a (* b c)) d))"},
      {"x = a << 1 + b;", "(= x (<< a (+ 1 b)))"},
      {"x = a < b == c > d;", "(= x (== (< a b) (> c d)))"},
      {"x = a & b ^ c | d;", "(= x (| (^ (& a b) c) d))"},
      {"x = a | b && c || d;", "(= x (|| (&& (| a b) c) d))"},
      {"x ^= a ^ b;", "(^= x (^ a b))"},
      {"x = !a.b[1];", "(= x (! ([ (. a b) 1)))"},
      {"x = a.b.c(1, 2).d;", "(= x (. (. (. a b) (call c 1 2)) d))"},
      {"i++;", "(++ i)"},
      {"x = (a + b) * c;", "(= x (* (+ a b) c))"},
      {"x = (A) y;", "(= x (cast A y))"},
      {"x = {1, 2, {3}};", "(= x (list 1 2 (list 3)))"},
      {"x = new A(1, b) + y;", "(= x (+ (new A 1 b) y))"},
      {"x = new A;", "(= x (new A))"},
      {"x = a % b / c;", "(= x (/ (% a b) c))"},
  };
  for (const ShapeCase& c : cases) {
    BodyExpression expression(c.statement);
    EXPECT_EQ(expression.Text(), c.shape) << c.statement;
    EXPECT_TRUE(expression.source.Errors().empty())
        << c.statement << ": " << expression.source.Errors().front();
  }
}

// A lone name in parentheses right before ";" is taken for a type. The cast then uses up y as its
// operand, and the assignment is left with nothing on its left side. Any operator after the
// parenthesis, as in the second half, makes it plain grouping.
TEST(ExpressionParser, SingleNameInParenthesesBeforeSemicolonIsACast) {
  BodyExpression cast("y = (x);");
  EXPECT_EQ(cast.Text(), "(= _ (cast x y))");
  EXPECT_EQ(cast.source.Errors(),
            std::vector<std::string>{"expr.c(3): error: Expression Operator parse error"});

  BodyExpression sum("y = (x) + 1;");
  EXPECT_EQ(sum.Text(), "(= y (+ x 1))");
  EXPECT_TRUE(sum.source.Errors().empty());
}

// Here the line ends where the ";" would be, and that alone changes the reading: x is a value
// again, and the missing ";" is just a warning.
TEST(ExpressionParser, CastAtTheLineEndIsAParenthesisedExpression) {
  BodyExpression expression("y = (x)");
  EXPECT_EQ(expression.Text(), "(= y x)");
  EXPECT_TRUE(expression.source.Errors().empty());
  EXPECT_EQ(expression.source.Warnings(),
            std::vector<std::string>{"expr.c(3): warning: Missing ';' at the end of line"});
}

TEST(ExpressionParser, BinaryExpressionDoesNotContinueOnTheNextLine) {
  BodyExpression expression("x = a +\nb;");
  // The "+" lacks its right operand, so it takes both waiting ones and the
  // assignment is the one left without.
  EXPECT_EQ(expression.Text(), "(= _ (+ x a))");
  EXPECT_EQ(expression.source.Errors(),
            std::vector<std::string>{"expr.c(3): error: Expression Operator parse error"});
}

// A comma inside an argument list keeps the expression open across lines, unlike the "+" in the
// test before.
TEST(ExpressionParser, CallArgumentsContinueAfterACommaAtTheLineEnd) {
  BodyExpression expression("x = f(1,\n  2,\n  g(3));");
  EXPECT_EQ(expression.Text(), "(= x (call f 1 2 (call g 3)))");
  EXPECT_TRUE(expression.source.Errors().empty());
  EXPECT_TRUE(expression.source.Warnings().empty());
}

struct ErrorCase {
  const char* statement;
  const char* error;
};

TEST(ExpressionParser, BrokenExpressionsReportAndYieldWhatTheyCan) {
  const ErrorCase cases[] = {
      {"x = a b;", "expr.c(3): error: Broken expression (missing ';'?)"},
      {"x = f(1 2);", "expr.c(3): error: Broken expression (missing ';'?)"},
      {"x = f(1;", "expr.c(3): error: Expected ',' or ')', not a ';'"},
      {"x = a[1;", "expr.c(3): error: Expected ']', not a ';'"},
      {"x = {1 ;", "expr.c(3): error: Expected ',' or '}', not a ';'"},
      {"x = (A) ;", "expr.c(3): error: Expression Operator parse error"},
      {"x = a * ;", "expr.c(3): error: Expression Operator parse error"},
  };
  for (const ErrorCase& c : cases) {
    BodyExpression expression(c.statement);
    ASSERT_FALSE(expression.source.Errors().empty()) << c.statement;
    // Looks at the first error alone, since a broken statement may lead to more of them.
    EXPECT_EQ(expression.source.Errors().front(), c.error) << c.statement;
  }
}

// With nothing before it to be taken as an operand, the cast has its own error. The ";" is then
// left over and reported as a statement in its own right, so the order of the two matters.
TEST(ExpressionParser, CastWithoutOperandReportsBrokenCasting) {
  BodyExpression expression("(A) ;");
  EXPECT_EQ(expression.source.Errors(),
            (std::vector<std::string>{"expr.c(3): error: Broken casting",
                                      "expr.c(3): error: Invalid statement ';'"}));
}

}  // namespace
}  // namespace zrn::test
