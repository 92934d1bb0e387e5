// The expression language of authored graphs: what texts compile to, the
// errors they fail with, and what the interpreter makes of the code.

#include "animation/authored/anim_expression.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_expr_direct.h"
#include "animation/authored/anim_graph_controls.h"
#include "tests/animation/animation_test_log.h"

namespace zrn {
namespace authored_expression_test {

using Bytes = std::vector<uint8_t>;

// An operation is a single byte in front of its operands. The tests write the numbers out, so
// renumbering an operation breaks them on purpose of comparison.
Bytes Op(int op) {
  return {static_cast<uint8_t>(op)};
}
// Four bytes, lowest first: 7 becomes 07 00 00 00 and -6 becomes FA FF FF FF. The value is made
// unsigned first so that the shifts work on plain bits. Variable numbers, command ids, name ids
// and truth values are written in this form too.
Bytes I(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
          static_cast<uint8_t>(bits >> 24)};
}
// The float's bit pattern, not its rounded value: 2.5 is 0x40200000 and is stored as 00 00 20 40.
Bytes F(float value) {
  return I(std::bit_cast<int32_t>(value));
}
// Joins the parts without padding, so an operand may start at any address. Code({Op(2), I(7)}) is
// five bytes long, 02 07 00 00 00.
Bytes Code(std::initializer_list<Bytes> parts) {
  Bytes code;
  for (const Bytes& part : parts) code.insert(code.end(), part.begin(), part.end());
  return code;
}

class AnimExpressionTest : public ::testing::Test {
 protected:
  AnimExpressionTest() {
    // The order of these calls fixes the numbers that compiled code uses for the variables: speed
    // is 0, x is 1 and armed is 2. Adding one in front would change the expected code of nearly
    // every row that reads a variable.
    controls_.variables.push_back(Variable("speed", AnimValueKind::kFloat));  // 0
    controls_.variables.push_back(Variable("x", AnimValueKind::kInt));        // 1
    controls_.variables.push_back(Variable("armed", AnimValueKind::kBool));   // 2
    controls_.commands.push_back({AnimInternName("Jump"), 3, -1});
    controls_.expressions.push_back({AnimInternName("Blend"), "speed * 2"});
    // Called after the command list is filled. The tests then expect Jump under the number 3, both
    // in compiled code and in IssueCommand.
    controls_.AssignCommandIds();
  }
  static AnimVarDecl Variable(const char* name, AnimValueKind kind) {
    AnimVarDecl variable;
    variable.nameId = AnimInternName(name);
    variable.kind = kind;
    return variable;
  }
  Bytes Compiled(const std::string& text) {
    AnimExprCompileResult result;
    EXPECT_TRUE(CompileExpression(text.c_str(), controls_, result)) << text << ": " << result.error;
    return result.code;
  }
  // The type is used twice, as the expected result of compiling and as the way to read the value.
  // The answer is 32 raw bits, so callers turn it back with std::bit_cast when the type is a
  // float.
  int32_t Run(const std::string& text, AnimExprType type, IAnimGraphControl* control, AnimEvalContext* context) {
    AnimExprCompileResult result;
    EXPECT_TRUE(CompileExpression(text.c_str(), controls_, result)) << text << ": " << result.error;
    EXPECT_EQ(result.type, type) << text;
    return EvaluateExpression(result.code.data(), result.code.size(), control, context, type);
  }

  animation_test::LogLines log_;
  AnimCore core_{nullptr, 0};
  AnimGraphControls controls_;
};

struct CompileCase {
  std::string text;
  Bytes code;  // empty: the text fails with error
  std::string error;
};

TEST_F(AnimExpressionTest, TextsCompileToTheirCodeOrFailWithTheirMessage) {
  // 300 nested brackets around a valid number. A parser that calls itself for each bracket needs a
  // limit of its own, so this must end in an error rather than use up the stack.
  const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
  // Constant parts are worked out while compiling, so 1 + 2 * 3 leaves just the 7. In 2 + x the
  // variable is written first and the constant last, while 2 - x keeps its order because
  // subtraction cannot be swapped. 7 / 0 is folded to 0, but x / 0 stays in the code for the
  // interpreter. A number too large for an int stops at INT32_MAX, and whatever follows a comma
  // outside a call is dropped. Error texts are compared whole, spacing included.
  const CompileCase cases[] = {
      {"1 + 2 * 3", Code({Op(2), I(7)}), ""},
      {"(1 + 2) * 3", Code({Op(2), I(9)}), ""},
      {"-2 * 3", Code({Op(2), I(-6)}), ""},
      {"10 - 4 - 3", Code({Op(2), I(3)}), ""},
      {"speed > 2.5", Code({Op(35), F(2.5f), Op(6), I(0)}), ""},
      {"2.5 > speed", Code({Op(34), Op(6), I(0), F(2.5f)}), ""},
      {"5 > 3", Code({Op(1), I(1)}), ""},
      {"3 >= 3", Code({Op(1), I(1)}), ""},
      {"3 > 5", Code({Op(1), I(0)}), ""},
      {"x + 1.5", Code({Op(13), Op(0), Op(5), I(1), F(1.5f)}), ""},
      {"2 + x", Code({Op(11), Op(5), I(1), I(2)}), ""},
      {"2 - x", Code({Op(20), I(2), Op(5), I(1)}), ""},
      {"-x * 2", Code({Op(15), Op(7), Op(5), I(1), I(2)}), ""},
      {"!!armed", Code({Op(4), I(2)}), ""},
      {"armed && true", Code({Op(4), I(2)}), ""},
      {"false || armed", Code({Op(4), I(2)}), ""},
      {"armed == false", Code({Op(9), Op(4), I(2)}), ""},
      {"x + true", {}, "No Operator + on int and bool"},
      {"!speed", {}, "Operator ! doesn't take float"},
      {"min(x, 5)", Code({Op(80), Op(5), I(1), I(5)}), ""},
      {"max(x, 2, speed, 7)", Code({Op(85), Op(0), Op(5), I(1), Op(86), Op(6), I(0), F(7.0f)}), ""},
      {"min(1, 2, 3)", Code({Op(2), I(1)}), ""},
      {"max(4)", {}, " function 'max'has to have at least 2 numeric arguments"},
      {"min(x, armed)", {}, " function'min'can have only numeric arguments"},
      {"rand(1, 2.5)", Code({Op(70), F(1.0f), F(2.5f)}), ""},
      {"rand(x, 4)", Code({Op(64), Op(5), I(1), I(4)}), ""},
      {"inRange(speed, 1, 2)", Code({Op(78), Op(6), I(0), F(1.0f), F(2.0f)}), ""},
      {"clamp(x, -1, 1)", Code({Op(90), Op(5), I(1), I(-1), I(1)}), ""},
      {"abs(-3)", Code({Op(2), I(3)}), ""},
      {"Abs(1)", {}, "function 'Abs' not found"},
      {"90d", Code({Op(3), F(1.5707964f)}), ""},
      {"1.5d", Code({Op(3), F(1.5f * 0.017453292f)}), ""},
      {"TRUE", Code({Op(1), I(1)}), ""},
      {"x, speed", Code({Op(5), I(1)}), ""},
      {"(x", {}, "Missing right parenthesis"},
      {"=", {}, "Unknown token \"\""},
      {"x & 1", {}, "Unknown token \" 1\""},
      {"x $ 1", {}, "Unknown token \"$ 1\""},
      {"x 1", {}, "Unexpected token \"1\""},
      {"", {}, "Unexpected token \"\""},
      {"\"walk", {}, "Missing ending \" in string"},
      {"x / 0", Code({Op(25), Op(5), I(1), I(0)}), ""},
      {"7 / 0", Code({Op(2), I(0)}), ""},
      {"IsCommand(Jump)", Code({Op(96), I(3)}), ""},
      {"speed > 2.5 && !IsCommand(Jump)",
       Code({Op(42), Op(35), F(2.5f), Op(6), I(0), Op(9), Op(96), I(3)}), ""},
      {"GetEventTime(\"walk\", \"step\")",
       Code({Op(110), I(AnimInternName("walk")), I(AnimInternName("step"))}), ""},
      {"Blend + 1", {}, "Recursive dependency 'Blend'"},
      {"ghost", {}, "Identifier 'ghost' not found"},
      {"99999999999", Code({Op(2), I(INT32_MAX)}), ""},
      {deep, {}, "Expression too deep"},
  };
  for (const CompileCase& each : cases) {
    SCOPED_TRACE(each.text);
    AnimExprCompileResult result;
    const bool compiled = CompileExpression(each.text.c_str(), controls_, result);
    // Empty code can serve as the mark for failure because each text that compiles here gives at
    // least one operation.
    if (each.code.empty()) {
      EXPECT_FALSE(compiled);
      EXPECT_EQ(result.error, each.error);
      // A failed compile must not leave the part it had already written, which a caller could
      // otherwise run.
      EXPECT_TRUE(result.code.empty());
    } else {
      EXPECT_TRUE(compiled) << result.error;
      EXPECT_EQ(result.code, each.code);
    }
  }
}

TEST_F(AnimExpressionTest, ResultTypesFollowTheExpression) {
  // A float on either side makes the arithmetic float, so x * 2.0 differs from x * 2, while a
  // comparison is a bool whatever it compares.
  const std::pair<const char*, AnimExprType> cases[] = {
      {"x * 2", AnimExprType::kInt},       {"x * 2.0", AnimExprType::kFloat},
      {"x < 2", AnimExprType::kBool},      {"\"walk\"", AnimExprType::kString},
      {"GetLowerTime()", AnimExprType::kFloat},
  };
  for (const auto& [text, type] : cases) {
    AnimExprCompileResult result;
    ASSERT_TRUE(CompileExpression(text, controls_, result)) << text;
    EXPECT_EQ(result.type, type) << text;
  }
}

TEST_F(AnimExpressionTest, TheInterpreterReadsTheControlStateAndTheContext) {
  IAnimGraphControl control(controls_, IAnimAllocatorGlobal::Instance());
  // Values are stored as 32-bit integers and floats go in by their bits. Assigning 3.0f directly
  // would store the integer 3, which read back as a float is almost zero.
  control.Values()[0] = std::bit_cast<int32_t>(3.0f);
  control.Values()[1] = 7;
  // With x at 7 a division by zero does not trap but gives the largest int, unlike 7 / 0, which
  // the compiler folds to 0.
  EXPECT_EQ(Run("x / 0", AnimExprType::kInt, &control, nullptr), 2147483647);
  EXPECT_EQ(Run("x * 3 - 1", AnimExprType::kInt, &control, nullptr), 20);
  EXPECT_EQ(Run("speed > 2.5 && !IsCommand(Jump)", AnimExprType::kBool, &control, nullptr), 1);
  // Before Jump is issued its integer reads as INT32_MIN, which tells it apart from a command
  // issued with 0. The float has no such mark and reads 0.
  EXPECT_EQ(Run("GetCommandI(Jump)", AnimExprType::kInt, &control, nullptr), INT32_MIN);
  EXPECT_EQ(Run("GetCommandF(Jump)", AnimExprType::kFloat, &control, nullptr), 0);
  // Issues Jump with 11 as its integer and 0.5 as its float. The condition with !IsCommand(Jump)
  // now turns from 1 to 0, although speed has not changed.
  control.IssueCommand(3, 11, 0.5f);
  EXPECT_EQ(Run("speed > 2.5 && !IsCommand(Jump)", AnimExprType::kBool, &control, nullptr), 0);
  EXPECT_EQ(Run("GetCommandI(Jump)", AnimExprType::kInt, &control, nullptr), 11);
  EXPECT_EQ(std::bit_cast<float>(Run("GetCommandF(Jump)", AnimExprType::kFloat, &control, nullptr)), 0.5f);
  // The bounds are written as ints but compared as floats because speed is one, so 3.0 is cut to
  // 1.0.
  EXPECT_EQ(std::bit_cast<float>(Run("clamp(speed, 0, 1)", AnimExprType::kFloat, &control, nullptr)), 1.0f);
  EXPECT_EQ(Run("min(x, 5, 9)", AnimExprType::kInt, &control, nullptr), 5);
  // The upper bound of an integer rand is left out, so 3 is the only value it can give and the
  // check does not depend on chance.
  EXPECT_EQ(Run("rand(3, 4)", AnimExprType::kInt, &control, nullptr), 3);

  // Without a context the remaining time reads 0, which is also less than 1.0, so the next
  // condition holds.
  EXPECT_EQ(std::bit_cast<float>(Run("GetRemainingTime()", AnimExprType::kFloat, &control, nullptr)), 0.0f);
  EXPECT_EQ(Run("RemainingTimeLess(1.0)", AnimExprType::kBool, &control, nullptr), 1) << "true without a context";
  AnimEvalContext context;
  context.remainingTime = 2.0f;
  context.stateTime = 3.25f;
  EXPECT_EQ(std::bit_cast<float>(Run("GetRemainingTime()", AnimExprType::kFloat, &control, &context)), 2.0f);
  // Two seconds remain: that is not below 1.0, but it is below speed, which is 3.0. The limit may
  // thus be a constant or a variable.
  EXPECT_EQ(Run("RemainingTimeLess(1.0)", AnimExprType::kBool, &control, &context), 0);
  EXPECT_EQ(Run("RemainingTimeLess(speed)", AnimExprType::kBool, &control, &context), 1);
  // The state time of 3.25 comes back as 0.25, without its whole part.
  EXPECT_EQ(std::bit_cast<float>(Run("GetLowerTime()", AnimExprType::kFloat, &control, &context)), 0.25f);

  const AnimFiredEvent fired[] = {{AnimInternName("step"), 0.5f, "", 0}};
  EXPECT_EQ(Run("IsEvent(\"step\")", AnimExprType::kBool, &control, &context), 0) << "an event of an earlier pass";
  context.firedEvents = fired;
  // The same text changes from 0 to 1 only because the context now lists the event. The name is
  // compared through its interned id, and an event that is not in the list stays 0.
  EXPECT_EQ(Run("IsEvent(\"step\")", AnimExprType::kBool, &control, &context), 1);
  EXPECT_EQ(Run("IsEvent(\"land\")", AnimExprType::kBool, &control, &context), 0);
}

TEST_F(AnimExpressionTest, AVariableAgainstAConstantOnEitherSideGivesItsValue) {
  IAnimGraphControl control(controls_, IAnimAllocatorGlobal::Instance());
  control.Values()[0] = std::bit_cast<int32_t>(3.0f);
  control.Values()[1] = 7;
  control.Values()[2] = 1;
  // A constant on the left must not swap the meaning: 2.5 > speed is 0 with speed at 3, and 10 - x
  // is 3 and not -3. The row speed <= 3 sits exactly on the limit, x / 2 drops the remainder of 7
  // / 2, and the float result is written as the bits of 4.5.
  const struct {
    const char* text;
    AnimExprType type;
    int32_t result;
  } cases[] = {
      {"speed > 2.5", AnimExprType::kBool, 1},   {"2.5 > speed", AnimExprType::kBool, 0},
      {"speed <= 3", AnimExprType::kBool, 1},    {"x == 7", AnimExprType::kBool, 1},
      {"7 != x", AnimExprType::kBool, 0},        {"10 - x", AnimExprType::kInt, 3},
      {"x / 2", AnimExprType::kInt, 3},          {"!armed", AnimExprType::kBool, 0},
      {"armed", AnimExprType::kBool, 1},         {"x", AnimExprType::kInt, 7},
      {"speed * 0.5 > 1", AnimExprType::kBool, 1}, {"1.5 * speed", AnimExprType::kFloat, std::bit_cast<int32_t>(4.5f)},
  };
  for (const auto& each : cases) EXPECT_EQ(Run(each.text, each.type, &control, nullptr), each.result) << each.text;
  // A float sum with a constant whose operand is no operation the machine
  // has: the operand reads 0 and the constant after it is never reached.
  const Bytes damaged = Code({Op(13), Op(200), F(1.0f), F(2.5f)});
  // Adding either constant to the operand's 0 would give the bits of 1.0 or 2.5, so a plain 0
  // shows that evaluation stopped there.
  EXPECT_EQ(EvaluateExpression(damaged.data(), damaged.size(), &control, nullptr, AnimExprType::kFloat), 0);
}

TEST_F(AnimExpressionTest, EvaluationByTypeAndOfDamagedCode) {
  const Bytes five = Code({Op(2), I(5)});
  // The same valid code is read under a type that does not fit it. A string result without a
  // string is -1, which a caller can tell from a real number, while a type outside the enum gives
  // 0.
  EXPECT_EQ(EvaluateExpression(five.data(), five.size(), nullptr, nullptr, AnimExprType::kString), -1);
  EXPECT_EQ(EvaluateExpression(five.data(), five.size(), nullptr, nullptr, static_cast<AnimExprType>(7)), 0);
  // No code at all is a valid call and reads 0, so the pointer must not be touched when the size
  // is 0.
  EXPECT_EQ(EvaluateExpression(nullptr, 0, nullptr, nullptr, AnimExprType::kInt), 0);
  const Bytes cut = Code({Op(11), Op(2)});
  // The code ends where the operand's four bytes should start. The interpreter has to check
  // against the size before it reads, or it would run past the vector.
  EXPECT_EQ(EvaluateExpression(cut.data(), cut.size(), nullptr, nullptr, AnimExprType::kInt), 0);
  const Bytes unknown = {200, 1, 2};
  EXPECT_EQ(EvaluateExpression(unknown.data(), unknown.size(), nullptr, nullptr, AnimExprType::kInt), 0);
  const Bytes variable = Code({Op(5), I(40)});
  IAnimGraphControl control(controls_, IAnimAllocatorGlobal::Instance());
  // Only three variables exist, so number 40 has to be checked against the control's values before
  // it is used as an index.
  EXPECT_EQ(EvaluateExpression(variable.data(), variable.size(), &control, nullptr, AnimExprType::kInt), 0)
      << "a value number past the variables reads 0";
}

// Each simple expression is recognised when compiled and its direct test
// gives the interpreter's bits in every state: NaN, signed zeros and
// integer edges included, with and without a control or a context.
TEST_F(AnimExpressionTest, SimpleExpressionsTestedDirectlyGiveTheInterpretersBits) {
  // The last column fixes where the direct shapes end. Two products added together are still one,
  // but a further + 1 makes the expression fall back to the interpreter. A change to the
  // recogniser or to the code the compiler emits shows up here first.
  const struct {
    const char* text;
    AnimExprType type;
    bool direct;
  } cases[] = {
      {"speed > 0.1", AnimExprType::kBool, true},
      {"speed <= 0.1", AnimExprType::kBool, true},
      {"0.1 < speed", AnimExprType::kBool, true},
      {"speed == 0", AnimExprType::kBool, true},
      {"speed != -0.0", AnimExprType::kBool, true},
      {"x == 1", AnimExprType::kBool, true},
      {"x < 0", AnimExprType::kBool, true},
      {"x + 2147483647", AnimExprType::kInt, true},
      {"x / 0", AnimExprType::kInt, true},
      {"-2147483648 / x", AnimExprType::kInt, true},
      {"speed * 0.5", AnimExprType::kFloat, true},
      {"1 - speed", AnimExprType::kFloat, true},
      {"speed", AnimExprType::kFloat, true},
      {"x", AnimExprType::kInt, true},
      {"armed", AnimExprType::kBool, true},
      {"0.2", AnimExprType::kFloat, true},
      {"7", AnimExprType::kInt, true},
      {"true", AnimExprType::kBool, true},
      {"IsCommand(Jump)", AnimExprType::kBool, true},
      {"GetRemainingTime()", AnimExprType::kFloat, true},
      {"GetRemainingTime() < 0.1", AnimExprType::kBool, true},
      {"speed <= 0.1 && x > 45", AnimExprType::kBool, true},
      {"armed || speed > 1", AnimExprType::kBool, true},
      {"speed * 0.5 > 1", AnimExprType::kBool, true},
      {"speed * 2 + speed * 3", AnimExprType::kFloat, true},
      {"max(speed, 0.5)", AnimExprType::kFloat, true},
      {"speed > 2.5 && !IsCommand(Jump)", AnimExprType::kBool, false},
      {"speed * 2 + speed * 3 + 1", AnimExprType::kFloat, false},
      {"clamp(speed, 0, 1)", AnimExprType::kFloat, false},
      {"rand(3, 4)", AnimExprType::kInt, false},
      {"GetCommandF(Jump)", AnimExprType::kFloat, false},
  };
  // The constant 0.1 occurs in several rows, so the list has that exact float and one just above
  // it, which a comparison done in double or with the wrong strictness would get wrong.
  const float speeds[] = {0.0f,  -0.0f, 0.1f, 0.1000001f, 3.0f, std::bit_cast<float>(0x7FC00000),
                          -1e30f};
  // The edges are there for overflow: 1 + 2147483647 does not fit in an int, and neither does
  // -2147483648 / -1. 46 is the value that makes x > 45 true.
  const int32_t ints[] = {0, 1, -1, 46, INT32_MIN, INT32_MAX};
  IAnimGraphControl control(controls_, IAnimAllocatorGlobal::Instance());
  AnimEvalContext context;
  context.remainingTime = 0.05f;
  for (const auto& each : cases) {
    AnimExprCompileResult result;
    ASSERT_TRUE(CompileExpression(each.text, controls_, result))
        << each.text << ": " << result.error;
    ASSERT_EQ(result.type, each.type) << each.text;
    // The recogniser is given the compiled bytes and not the text, so two spellings that compile
    // alike are treated alike.
    const AnimExprDirect direct = RecogniseDirectExpression(result.code.data(), result.code.size());
    ASSERT_EQ(direct.shape != AnimExprDirect::Shape::kNone, each.direct) << each.text;
    if (!each.direct) continue;
    const auto expectSame = [&](IAnimGraphControl* withControl, AnimEvalContext* withContext,
                                const char* state) {
      // Comparing the raw bits is stricter than comparing floats: 0.0 and -0.0 count as different,
      // and a NaN matches only a NaN with the same bits instead of failing against itself.
      EXPECT_EQ(EvaluateDirectExpression(direct, withControl, withContext, each.type),
                EvaluateExpression(result.code.data(), result.code.size(), withControl, withContext,
                                   each.type))
          << each.text << " " << state;
    };
    // With both pointers null, each side must fall back to the same defaults for variables,
    // commands and times.
    expectSame(nullptr, nullptr, "without a control");
    for (size_t n = 0; n < std::size(speeds); ++n) {
      control.Values()[0] = std::bit_cast<int32_t>(speeds[n]);
      // Seven rounds go over six ints, so the last round starts the list again. Each int meets a
      // different speed, and round 2 gives x = -1, the divisor that overflows.
      control.Values()[1] = ints[n % std::size(ints)];
      // The shift by three gives armed a different int from x. It also puts values such as 46 and
      // INT32_MIN into a bool, so both ways have to treat a truth value that is neither 0 nor 1
      // alike.
      control.Values()[2] = ints[(n + 3) % std::size(ints)];
      control.ClearCommands();
      // Jump is issued in the odd rounds only, after the clear, so IsCommand is compared both set
      // and unset.
      if (n % 2 == 1) control.IssueCommand(3, 0, 0.0f);
      // Rounds 0, 3 and 6 use a fixed 0.05. The others take the speed, which brings the exact
      // limit 0.1 into round 2 and NaN into round 5.
      context.remainingTime = n % 3 == 0 ? 0.05f : speeds[n];
      expectSame(&control, &context, "with a control and a context");
      expectSame(&control, nullptr, "without a context");
    }
  }
}

// Code the compiler does not make, or cuts short, runs in the interpreter.
TEST_F(AnimExpressionTest, CodeOfNoDirectShapeIsLeftToTheInterpreter) {
  // The recogniser has to account for every byte: a constant cut off, a second constant after the
  // first and a stray operation at the end are all turned down, as are an unknown operand and a
  // pair with one half missing. The last row is complete but consists of a conversion alone, which
  // is no shape of its own.
  const Bytes cases[] = {
      {},
      Code({Op(3)}),
      Code({Op(3), F(1.0f), F(2.0f)}),
      Code({Op(35), F(0.1f), Op(6)}),
      Code({Op(35), F(0.1f), Op(6), I(0), Op(1)}),
      Code({Op(13), Op(200), F(1.0f), F(2.5f)}),
      Code({Op(42), Op(35), F(0.1f), Op(6), I(0)}),
      Code({Op(0), Op(5), I(1)}),
  };
  // These rows have no text to name them, so a failure is reported with the length of the code.
  for (const Bytes& code : cases)
    EXPECT_EQ(RecogniseDirectExpression(code.data(), code.size()).shape,
              AnimExprDirect::Shape::kNone)
        << code.size() << " bytes";
}

}  // namespace authored_expression_test
}  // namespace zrn
