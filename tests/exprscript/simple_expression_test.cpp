/*
 * Compiles short formula texts to step lists and runs those lists on float inputs, checking both
 * the steps and the numbers that come out. Most tests go through Compiled and hand its code to
 * EvaluateSimpleExpression, with the inputs in the same order as the names given to the compiler.
 * Lists built by hand cover what a compiled text would not produce. Tests that expect an error
 * message keep a RecordingFrameFunctions alive around the call and read the message from it
 * afterwards.
 */
#include "exprscript/simple_expression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "exprscript/game_state.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using Op = SimpleExpressionOp;
using Step = SimpleExpressionStep;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

std::vector<Step> StepsOf(const SimpleExpressionCode& code) {
  return std::vector<Step>(code.steps.begin(), code.steps.end());
}

// A name's place in `names` is the index its Input step carries, so callers must pass the values
// in that order. The code comes back even when compiling fails; pass `ok` to tell the two apart.
SimpleExpressionCode Compiled(const char* text, std::vector<const char*> names,
                              bool* ok = nullptr) {
  SimpleExpressionCode code;
  const bool compiled =
      CompileSimpleExpression(code, text, names.data(), static_cast<int>(names.size()));
  if (ok != nullptr) *ok = compiled;
  return code;
}

TEST(SimpleExpressionTest, FormulasOverOneInputEvaluateAlongTheRamps) {
  struct Case {
    const char* text;
    float speed;
    float expected;
  };
  // Both ramps clamp outside their range. A falling `interpolate` range gives 1 minus the straight
  // interpolation: for [10, 0, 2, 4] at 5 the straight value is 3 and the result -2, and past the
  // ends it is 1 - 4 and 1 - 2. "10 - speed / 2" at 4 gives 8 only if the division binds first;
  // otherwise it would be 3.
  const Case cases[] = {
      {"speed factor [0, 10]", 5.0f, 0.5f},
      {"speed factor [0, 10]", 20.0f, 1.0f},
      {"speed factor [0, 10]", -1.0f, 0.0f},
      {"speed factor [0, 10]", 0.0f, 0.0f},
      {"speed factor [0, 10]", 10.0f, 1.0f},
      {"speed factor [10, 0]", 2.0f, 0.8f},
      {"speed factor [10, 0]", -1.0f, 1.0f},
      {"speed factor [10, 0]", 11.0f, 0.0f},
      {"speed interpolate [0, 10, 2, 4]", 5.0f, 3.0f},
      {"speed interpolate [0, 10, 2, 4]", -5.0f, 2.0f},
      {"speed interpolate [0, 10, 2, 4]", 50.0f, 4.0f},
      {"speed interpolate [10, 0, 2, 4]", 5.0f, -2.0f},
      {"speed interpolate [10, 0, 2, 4]", -1.0f, 1.0f - 4.0f},
      {"speed interpolate [10, 0, 2, 4]", 11.0f, 1.0f - 2.0f},
      {"2 * speed + 1", 3.0f, 7.0f},
      {"-speed", 3.0f, -3.0f},
      {"+speed", 3.0f, 3.0f},
      {"10 - speed / 2", 4.0f, 8.0f},
      {"speed min 2", 3.0f, 2.0f},
      {"1 max speed", 3.0f, 3.0f},
      {"speed max speed * 2", 3.0f, 6.0f},
      {"(speed + 1) * (speed - 1)", 3.0f, 8.0f},
      {"12.5", 3.0f, 12.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.speed));
    bool ok = false;
    const SimpleExpressionCode code = Compiled(c.text, {"speed"}, &ok);
    ASSERT_TRUE(ok);
    // No case expects -99, so an `out` that was never written fails the comparison below.
    float out = -99.0f;
    EXPECT_TRUE(EvaluateSimpleExpression(code, out, &c.speed, 1));
    EXPECT_FLOAT_EQ(out, c.expected);
  }
}

TEST(SimpleExpressionTest, CompiledStepListsAndNeededInputs) {
  const SimpleExpressionCode formula = Compiled("2 * speed + 1", {"speed"});
  // Operands come before their operation: with speed 3 the list runs 2, 3, multiply to 6, then 1,
  // add to 7.
  EXPECT_EQ(StepsOf(formula),
            (std::vector<Step>{Step::Constant(2.0f), Step::Input(0), Step::Operation(Op::Multiply),
                               Step::Constant(1.0f), Step::Operation(Op::Add)}));
  EXPECT_EQ(formula.neededInputs, 1);

  const SimpleExpressionCode number = Compiled("42", {"speed"});
  EXPECT_EQ(StepsOf(number), std::vector<Step>{Step::Constant(42.0f)});
  EXPECT_EQ(number.neededInputs, 0);

  // The capital S still finds the input "speed", and the array's elements become plain constants
  // ahead of the operation.
  const SimpleExpressionCode ramp = Compiled("Speed factor [0, 10]", {"speed"});
  EXPECT_EQ(StepsOf(ramp), (std::vector<Step>{Step::Input(0), Step::Constant(0.0f),
                                              Step::Constant(10.0f), Step::Operation(Op::Factor)}));

  // Inputs 0 and 2 of three: three are needed, two are not enough.
  const SimpleExpressionCode sparse = Compiled("speed + rain", {"speed", "daylight", "rain"});
  // The count is the highest index used plus one, here 2 + 1, while `inputs` names just the
  // indices really read.
  EXPECT_EQ(sparse.neededInputs, 3);
  EXPECT_EQ(std::vector<int>(sparse.inputs.begin(), sparse.inputs.end()), (std::vector<int>{0, 2}));
  // The 100 sits at the unused index 1, so reading the wrong slot would show in the sum 1 + 2.
  const float inputs[] = {1.0f, 100.0f, 2.0f};
  float out = -1.0f;
  EXPECT_FALSE(EvaluateSimpleExpression(sparse, out, inputs, 2));
  // A refused evaluation overwrites `out` with 0 instead of leaving the -1.
  EXPECT_EQ(out, 0.0f);
  EXPECT_TRUE(EvaluateSimpleExpression(sparse, out, inputs, 3));
  EXPECT_EQ(out, 3.0f);
}

// Two of these texts evaluate without an error, the string and the empty text, yet still give no
// formula; they are refused silently, the others with a message.
TEST(SimpleExpressionTest, TextsThatGiveNoFormulaLeaveAnEmptyCode) {
  RecordingFrameFunctions messages;
  struct Case {
    const char* text;
    EvalError error;
  };
  const Case cases[] = {
      {"speed factor [0, 1, 2]", EvalDim},
      {"speed interpolate [0, 1]", EvalDim},
      {"speed factor [0, \"x\"]", EvalType},
      {"\"loud\"", EvalOK},
      {"speed +", EvalGen},
      {"", EvalOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from a filled code shows that a failed compile also drops the steps that were there
    // before.
    SimpleExpressionCode code = Compiled("speed", {"speed"});
    ASSERT_FALSE(code.steps.Empty());
    const char* names[] = {"speed"};
    EXPECT_FALSE(CompileSimpleExpression(code, c.text, names, 1));
    EXPECT_TRUE(code.steps.Empty());
    EXPECT_EQ(code.neededInputs, 0);
    // The table's error matters here just as "EvalOK or not"; the particular code is not compared.
    EXPECT_EQ(messages.Contains(Slot::ErrF, std::string("Simple expression \"") + c.text),
              c.error != EvalOK);
    messages.Clear();
  }
}

TEST(SimpleExpressionTest, ResultsThatAreNotFiniteReportFalse) {
  const SimpleExpressionCode code = Compiled("speed / 0", {"speed"});
  const float speed = 1.0f;
  float out = 0.0f;
  EXPECT_FALSE(EvaluateSimpleExpression(code, out, &speed, 1));
  // Unlike a call with too few inputs, a division by zero keeps its infinite result in `out`; the
  // false return alone warns the caller.
  EXPECT_TRUE(std::isinf(out));
}

TEST(SimpleExpressionTest, HandMadeListsNeverReadBelowTheStackOrBeyondTheInputs) {
  // In order: an operation on an empty stack, one with too few operands, two values left at the
  // end, no steps, an input index past the single input, and a unary operation on nothing.
  const std::vector<std::vector<Step>> lists = {
      {Step::Operation(Op::Add)},
      {Step::Constant(1.0f), Step::Operation(Op::Interpolate)},
      {Step::Constant(1.0f), Step::Constant(2.0f)},
      {},
      {Step::Input(5)},
      {Step::Operation(Op::Negate)},
  };
  for (const std::vector<Step>& list : lists) {
    SCOPED_TRACE(list.size());
    SimpleExpressionCode code;
    // Filling just the steps bypasses the compiler, so nothing has worked out the needed inputs
    // for Input(5).
    for (const Step& step : list) code.steps.Add(step);
    const float input = 1.0f;
    float out = -1.0f;
    EXPECT_FALSE(EvaluateSimpleExpression(code, out, &input, 1));
    EXPECT_EQ(out, 0.0f);
  }
}

TEST(SimpleExpressionTest, ALongFormulaUsesAStackAsDeepAsItNeeds) {
  // Right-nested, so that every constant waits on the stack: deeper than
  // the machine's small stack.
  std::string nested = "speed";
  // Forty ones wait below the speed, a depth of 41 values, and the additions then give 40 + 2 =
  // 42.
  for (int i = 0; i < 40; ++i) nested = "1 + (" + nested + ")";
  const SimpleExpressionCode code = Compiled(nested.c_str(), {"speed"});
  const float speed = 2.0f;
  float out = 0.0f;
  ASSERT_TRUE(EvaluateSimpleExpression(code, out, &speed, 1));
  EXPECT_EQ(out, 42.0f);
}

TEST(SimpleExpressionTest, RandomGenStaysWithinItsInterval) {
  const SimpleExpressionCode code = Compiled("randomGen 5", {});
  EXPECT_EQ(StepsOf(code), (std::vector<Step>{Step::Constant(5.0f), Step::Operation(Op::Random)}));
  // The two start at the opposite ends of the interval, so the first draw can replace both.
  float lowest = 5.0f;
  float highest = 0.0f;
  for (int i = 0; i < 10000; ++i) {
    float out = -1.0f;
    ASSERT_TRUE(EvaluateSimpleExpression(code, out, nullptr, 0));
    ASSERT_GE(out, 0.0f);
    ASSERT_LT(out, 5.0f);
    lowest = std::min(lowest, out);
    highest = std::max(highest, out);
  }
  // Not a constant: the draws spread over the interval.
  EXPECT_LT(lowest, 1.0f);
  EXPECT_GT(highest, 4.0f);

  // The operand may be an input as well; the Random step stays in the list, so the draw happens at
  // evaluation and not at compile time.
  const SimpleExpressionCode scaled = Compiled("randomGen speed", {"speed"});
  EXPECT_EQ(StepsOf(scaled), (std::vector<Step>{Step::Input(0), Step::Operation(Op::Random)}));
}

TEST(SimpleExpressionTest, SetConstantReplacesTheCode) {
  SimpleExpressionCode code = Compiled("speed * 2", {"speed"});
  code.SetConstant(0.25f);
  EXPECT_EQ(StepsOf(code), std::vector<Step>{Step::Constant(0.25f)});
  EXPECT_EQ(code.neededInputs, 0);
  // With the old input list gone too, the code can run on a null input pointer and a count of 0.
  EXPECT_TRUE(code.inputs.Empty());
  float out = 0.0f;
  EXPECT_TRUE(EvaluateSimpleExpression(code, out, nullptr, 0));
  EXPECT_EQ(out, 0.25f);
}

TEST(SimpleExpressionTest, TheExpressionTypeLivesOnItsOwnInterpreter) {
  EXPECT_NE(SimpleExpressionGameState().FindType("EXPRESSION"), nullptr);
  EXPECT_EQ(GlobalGameState().FindType("EXPRESSION"), nullptr);
  EXPECT_EQ(GlobalGameState().FindFunction("randomgen"), nullptr);
  // Operators the core language has keep its priority.
  EXPECT_EQ(SimpleExpressionGameState().FindOperator("factor")->priority, 6);
  EXPECT_EQ(SimpleExpressionGameState().FindOperator("+")->priority, 9);

  const GameDataExpression expression(3);
  EXPECT_STREQ(expression.GetText().CStr(), "Simple expression code");
  EXPECT_STREQ(expression.GetTypeName(), "expression");
  EXPECT_TRUE(expression.IsEqualTo(expression));
  const Ref<GameData> copy = expression.Clone();
  // Equality goes by object: the clone carries a step as well but does not equal its source.
  EXPECT_FALSE(expression.IsEqualTo(*copy));
  EXPECT_EQ(static_cast<const GameDataExpression&>(*copy).Steps().Size(), 1);
}

TEST(SimpleExpressionTest, SavingAFormulaValueReportsItAndWritesNothing) {
  RecordingFrameFunctions messages;
  ParamArchiveSave save(1);
  ParamArchive holder;
  ASSERT_TRUE(save.OpenSubclass("holder", holder));
  GameDataExpression expression(0);
  // Serialize returns LSOK although nothing is saved, so the message and the missing "type" entry
  // checked below are the signs of it.
  EXPECT_EQ(expression.Serialize(holder), LSOK);
  save.CloseSubclass(holder);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));
  const std::string text(out.GetData(), out.GetTotal());
  EXPECT_EQ(text.find("type"), std::string::npos) << text;
  EXPECT_EQ(messages.Texts(Slot::ErrF), std::vector<std::string>{"Not implemented"});
}

}  // namespace
