/*
 * Turns the text of a formula into a flat list of postfix steps and runs that list on a small
 * stack of floats. The compiler is a script interpreter with one more type: each input name is
 * bound to an expression of a single push step, and the operators on expressions calculate nothing
 * but join their operands' lists and append a step of their own, so evaluating the text yields the
 * program. CompileSimpleExpression stores it, and EvaluateSimpleExpression runs it as often as
 * needed without the interpreter, which is one shared object made on first use.
 */
#include "exprscript/simple_expression.h"

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "core/diagnostics.h"
#include "core/init_functions.h"
#include "core/random/random_generator.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_functions.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"

// Steps.

SimpleExpressionStep SimpleExpressionStep::Input(int index) {
  return {SimpleExpressionOp::PushInput, static_cast<uint32_t>(index)};
}

SimpleExpressionStep SimpleExpressionStep::Constant(float value) {
  // The bits of the float go unchanged into the integer argument, 1.0f as 0x3F800000, and
  // ConstantValue turns them back without rounding.
  return {SimpleExpressionOp::PushConstant, std::bit_cast<uint32_t>(value)};
}

float SimpleExpressionStep::ConstantValue() const {
  return std::bit_cast<float>(argument);
}

// The EXPRESSION type.

namespace {

GameData* CreateExpression(ParamArchive*) {
  return new GameDataExpression();
}

const GameTypeInfo kExpressionType("EXPRESSION", &CreateExpression, "Expression", "Expression",
                                   "Compiled simple expression.", "Simple expression");
const GameType kGameExpression(&kExpressionType);

}  // namespace

const GameTypeInfo& ExpressionTypeInfo() {
  return kExpressionType;
}

const GameType& GameExpression() {
  return kGameExpression;
}

// The smallest expression, a single push; CompileSimpleExpression binds one to each input name,
// and longer lists grow from these.
GameDataExpression::GameDataExpression(int inputIndex) {
  steps_.Add(SimpleExpressionStep::Input(inputIndex));
}

const GameType& GameDataExpression::GetType() const {
  return kGameExpression;
}

LSError GameDataExpression::Serialize(ParamArchive&) {
  ErrF("Not implemented");
  return LSOK;
}

// The rows that join step lists.

namespace {

using Op = SimpleExpressionOp;

// The cast is unchecked, so the value must hold a GameDataExpression; CompileSimpleExpression
// rules out nil and tests the type before it calls this.
const SimpleExpressionSteps& StepsOf(const GameValue& value) {
  return static_cast<const GameDataExpression*>(value.GetData())->Steps();
}

void Append(SimpleExpressionSteps& to, const SimpleExpressionSteps& from) {
  for (const SimpleExpressionStep& step : from) to.Add(step);
}

GameValue Joined(SimpleExpressionSteps steps) {
  return GameValue(new GameDataExpression(std::move(steps)));
}

// Copies the operand's list and leaves the operand as it is: the value bound to an input name is
// read again wherever the name occurs, as in x * x.
GameValue Extended(const GameValue& operand, const SimpleExpressionStep* last) {
  SimpleExpressionSteps steps;
  Append(steps, StepsOf(operand));
  if (last != nullptr) steps.Add(*last);
  return Joined(std::move(steps));
}

GameValue Keep(GameState*, const GameValue& operand) {
  return Extended(operand, nullptr);
}

GameValue NegateExpression(GameState*, const GameValue& operand) {
  const SimpleExpressionStep negate = SimpleExpressionStep::Operation(Op::Negate);
  return Extended(operand, &negate);
}

// No number is drawn while compiling. "randomGen 5" becomes the constant 5 and a Random step, so
// each evaluation draws anew.
GameValue RandomOfScalar(GameState*, const GameValue& multiplier) {
  SimpleExpressionSteps steps;
  steps.Add(SimpleExpressionStep::Constant(multiplier.GetScalar()));
  steps.Add(SimpleExpressionStep::Operation(Op::Random));
  return Joined(std::move(steps));
}

GameValue RandomOfExpression(GameState*, const GameValue& multiplier) {
  const SimpleExpressionStep random = SimpleExpressionStep::Operation(Op::Random);
  return Extended(multiplier, &random);
}

// Left steps, right steps, operator: with a as input 0 and b as input 1, a - b becomes push 0,
// push 1, Subtract. The order matters to Subtract and Divide, as Binary takes the lower stack
// value for the left operand.
template <Op kOp>
GameValue BothExpressions(GameState*, const GameValue& left, const GameValue& right) {
  SimpleExpressionSteps steps;
  Append(steps, StepsOf(left));
  Append(steps, StepsOf(right));
  steps.Add(SimpleExpressionStep::Operation(kOp));
  return Joined(std::move(steps));
}

template <Op kOp>
GameValue ExpressionAndScalar(GameState*, const GameValue& left, const GameValue& right) {
  SimpleExpressionSteps steps;
  Append(steps, StepsOf(left));
  steps.Add(SimpleExpressionStep::Constant(right.GetScalar()));
  steps.Add(SimpleExpressionStep::Operation(kOp));
  return Joined(std::move(steps));
}

// The constant goes first to stay the left operand: 2 - x becomes constant 2, push 0, Subtract.
template <Op kOp>
GameValue ScalarAndExpression(GameState*, const GameValue& left, const GameValue& right) {
  SimpleExpressionSteps steps;
  steps.Add(SimpleExpressionStep::Constant(left.GetScalar()));
  Append(steps, StepsOf(right));
  steps.Add(SimpleExpressionStep::Operation(kOp));
  return Joined(std::move(steps));
}

// left steps, one constant per array number, then the ramp step; nil when
// the array has the wrong size or holds something other than numbers.
GameValue Ramp(GameState* state, const GameValue& left, const GameValue& numbers, int size, Op op,
               const char* command) {
  const GameArrayType& array = numbers.GetArray();
  // A wrong size would put the ramp step out of balance with the values below it, since it takes a
  // fixed number of them. The nil returned here makes CompileSimpleExpression fail.
  if (array.Size() != size) {
    state->SetError(EvalDim, {array.Size(), size});
    return GameValue(new GameDataNil(kGameExpression));
  }
  SimpleExpressionSteps steps;
  Append(steps, StepsOf(left));
  for (const GameValue& number : array) {
    // Only plain numbers are taken. An input name inside the array stands for an expression and
    // ends in the type error.
    if (number.IsNull() || !(number.GetType() == GameScalar)) {
      state->TypeError(GameScalar, number.GetType(), command);
      return GameValue(new GameDataNil(kGameExpression));
    }
    // The array's order becomes the stack's order, which RunStep relies on: x factor [2, 6] leaves
    // x, 2, 6 from the bottom up.
    steps.Add(SimpleExpressionStep::Constant(number.GetScalar()));
  }
  steps.Add(SimpleExpressionStep::Operation(op));
  return Joined(std::move(steps));
}

GameValue FactorOf(GameState* state, const GameValue& left, const GameValue& right) {
  return Ramp(state, left, right, 2, Op::Factor, "factor");
}

GameValue InterpolateOf(GameState* state, const GameValue& left, const GameValue& right) {
  return Ramp(state, left, right, 4, Op::Interpolate, "interpolate");
}

const CommandRowTexts kExtend{"Extend expression", "", "", "", "", "Simple expression"};

CommandRowTexts Texts(const char* description, const char* example) {
  return {description, example, "", "", "", "Simple expression"};
}

const char kRandomGen[] =
    "Create expression which will generate random number from interval <0, multiplier)";

std::span<const UnaryOperatorInfo> UnaryRows() {
  // Static because the returned span only points at the rows.
  static const UnaryOperatorInfo rows[] = {
      {kGameExpression, "+", Keep, kGameExpression, "expr",
       Texts("Extend expression", "+daylight")},
      {kGameExpression, "-", NegateExpression, kGameExpression, "expr",
       Texts("Extend expression", "-daylight")},
      {kGameExpression, "randomGen", RandomOfScalar, GameScalar, "multiplier",
       Texts(kRandomGen, "randomGen 5")},
      {kGameExpression, "randomGen", RandomOfExpression, kGameExpression, "multiplier",
       Texts(kRandomGen, "randomGen daylight")},
  };
  return rows;
}

// Each operator joins two expressions, an expression and a number, or a
// number and an expression.
std::span<const BinaryOperatorInfo> BinaryRows() {
  const GameType& E = kGameExpression;
  // clang-format off
  static const BinaryOperatorInfo rows[] = {
      {E, "/", 10, BothExpressions<Op::Divide>, E, E, "expr1", "expr2", kExtend},
      {E, "/", 10, ExpressionAndScalar<Op::Divide>, E, GameScalar, "expr", "val", kExtend},
      {E, "/", 10, ScalarAndExpression<Op::Divide>, GameScalar, E, "val", "expr", kExtend},
      {E, "*", 10, BothExpressions<Op::Multiply>, E, E, "expr1", "expr2", kExtend},
      {E, "*", 10, ExpressionAndScalar<Op::Multiply>, E, GameScalar, "expr", "val", kExtend},
      {E, "*", 10, ScalarAndExpression<Op::Multiply>, GameScalar, E, "val", "expr", kExtend},
      {E, "+", 9, BothExpressions<Op::Add>, E, E, "expr1", "expr2", kExtend},
      {E, "+", 9, ExpressionAndScalar<Op::Add>, E, GameScalar, "expr", "val", kExtend},
      {E, "+", 9, ScalarAndExpression<Op::Add>, GameScalar, E, "val", "expr", kExtend},
      {E, "-", 9, BothExpressions<Op::Subtract>, E, E, "expr1", "expr2", kExtend},
      {E, "-", 9, ExpressionAndScalar<Op::Subtract>, E, GameScalar, "expr", "val", kExtend},
      {E, "-", 9, ScalarAndExpression<Op::Subtract>, GameScalar, E, "val", "expr", kExtend},
      {E, "min", 9, BothExpressions<Op::Min>, E, E, "expr1", "expr2", kExtend},
      {E, "min", 9, ExpressionAndScalar<Op::Min>, E, GameScalar, "expr", "val", kExtend},
      {E, "min", 9, ScalarAndExpression<Op::Min>, GameScalar, E, "val", "expr", kExtend},
      {E, "max", 9, BothExpressions<Op::Max>, E, E, "expr1", "expr2", kExtend},
      {E, "max", 9, ExpressionAndScalar<Op::Max>, E, GameScalar, "expr", "val", kExtend},
      {E, "max", 9, ScalarAndExpression<Op::Max>, GameScalar, E, "val", "expr", kExtend},
      {E, "factor", 6, FactorOf, E, GameArray, "expr", "val", kExtend},
      {E, "interpolate", 6, InterpolateOf, E, GameArray, "expr", "val", kExtend},
  };
  // clang-format on
  return rows;
}

// A static inside a function, so the holder exists whenever it is first asked for, even from other
// start-up code; it is null until a state has been created.
std::unique_ptr<GameState>& SimpleExpressionState() {
  static std::unique_ptr<GameState> state;
  return state;
}

}  // namespace

// Another call replaces the state, and references that SimpleExpressionGameState returned before
// it are then no longer valid.
void CreateSimpleExpressionGameState() {
  auto state = std::make_unique<GameState>();
  state->NewType(kExpressionType);
  for (const UnaryOperatorInfo& row : UnaryRows()) state->NewFunction(row);
  for (const BinaryOperatorInfo& row : BinaryRows()) state->NewOperator(row);
  SimpleExpressionState() = std::move(state);
}

GameState& SimpleExpressionGameState() {
  if (SimpleExpressionState() == nullptr) CreateSimpleExpressionGameState();
  return *SimpleExpressionState();
}


// Compiling.

void SimpleExpressionCode::SetConstant(float value) {
  // Also drops what an earlier compilation left in the code, so that the constant can be evaluated
  // with no inputs at all.
  steps.Clear();
  steps.Add(SimpleExpressionStep::Constant(value));
  inputs.Clear();
  neededInputs = 0;
}

bool CompileSimpleExpression(SimpleExpressionCode& code, const char* text, const char* const* names,
                             int count) {
  GameState& state = SimpleExpressionGameState();
  // Declared outside the block below because the context is given its address and must end first.
  GameVarSpace variables;
  // The machine reads names without "_" from the namespace alone, so each
  // input is bound there as well as in the local space.
  const Ref<GameDataNamespace> inputs = new GameDataNamespace(nullptr, RString());
  GameValue result;
  {
    const uint32_t handle = state.BeginContext(&variables);
    // names[i] stands for inputs[i] of EvaluateSimpleExpression, so the caller has to keep both
    // arrays in the same order.
    for (int i = 0; i < count; ++i) {
      const GameValue placeholder(new GameDataExpression(i));
      state.VarSetLocal(names[i], placeholder, false, true);
      inputs->VarSet(LowerCaseName(names[i]).CStr(), placeholder, false);
    }
    // Evaluating the text builds the program: with the names a and b, (a * 2) + b gives push 0,
    // constant 2, Multiply, push 1, Add.
    result = state.EvaluateExpression(text, nullptr, inputs.Get(), nullptr, nullptr);
    // The configuration that holds the formula is told why it gives nothing.
    if (state.GetLastErrorCode() != EvalOK) {
      ErrF("Simple expression \"%.200s\": %s", text != nullptr ? text : "",
           state.GetLastErrorText().CStr());
    }
    state.EndContext(handle);
  }
  code.inputs.Clear();
  code.neededInputs = 0;
  // The code is left without steps and needs no inputs; evaluating it anyway ends with an empty
  // stack and gives false.
  if (result.IsNilOrEmpty()) {
    code.steps.Clear();
    return false;
  }
  const GameType& type = result.GetType();
  if (type == kGameExpression) {
    code.steps = StepsOf(result);
    // One entry is added per push step, so x * x adds input 0 twice. neededInputs is the highest
    // index plus one, not a count of the inputs used: a formula that reads only input 4 needs five
    // values.
    for (const SimpleExpressionStep& step : code.steps) {
      if (step.op != Op::PushInput) continue;
      const int index = static_cast<int>(step.argument);
      code.inputs.Add(index);
      if (index + 1 > code.neededInputs) code.neededInputs = index + 1;
    }
    return true;
  }
  // A formula whose result is a plain number touched no expression on the way to it and is kept as
  // one constant step.
  if (type == GameScalar) {
    code.SetConstant(result.GetScalar());
    return true;
  }
  code.steps.Clear();
  return false;
}

// Evaluating.

namespace {

// Rises from 0 at lo to 1 at hi, or falls from 1 at hi to 0 at lo when the ends are given the
// other way round. For x = 3, the ends 2 and 6 give (3 - 2) / 4 = 0.25, and the ends 6 and 2 give
// 1 - (3 - 2) / 4 = 0.75. Equal ends take the second path, where an x exactly on them gives 0 / 0,
// a NaN that EvaluateSimpleExpression answers with false.
float FactorRamp(float x, float lo, float hi) {
  if (lo < hi) {
    if (x < lo) return 0.0f;
    if (x > hi) return 1.0f;
    return (x - lo) / (hi - lo);
  }
  if (x < hi) return 1.0f;
  if (x > lo) return 0.0f;
  return 1.0f - (x - hi) / (lo - hi);
}

float InterpolateRamp(float x, float lo, float hi, float from, float to) {
  if (lo < hi) {
    if (x < lo) return from;
    if (x > hi) return to;
    // With x = 3, ends 2 and 6 and values 10 and 20 this is 10 + 0.25 * 10 = 12.5.
    return from + (x - lo) / (hi - lo) * (to - from);
  }
  if (x < hi) return 1.0f - to;
  if (x > lo) return 1.0f - from;
  return 1.0f - (to + (x - hi) / (lo - hi) * (from - to));
}

// The binary steps replace the two top values by one.
template <class Combine>
bool Binary(float* stack, int& size, Combine combine) {
  // The lower value is the left operand. Checking the size first keeps the index from going below
  // the stack.
  if (size < 2) return false;
  stack[size - 2] = combine(stack[size - 2], stack[size - 1]);
  --size;
  return true;
}

// A hand-made list may ask for more values than the stack holds or for an
// input beyond the array: such a step fails instead of reading there.
bool RunStep(const SimpleExpressionStep& step, const float* inputs, int count, float* stack,
             int& size) {
  switch (step.op) {
    case Op::PushInput:
      // The unsigned comparison also refuses an index that was negative when Input stored it: -1
      // is kept as 4294967295.
      if (step.argument >= static_cast<uint32_t>(count)) return false;
      stack[size++] = inputs[step.argument];
      return true;
    case Op::PushConstant:
      stack[size++] = step.ConstantValue();
      return true;
    case Op::Add:
      return Binary(stack, size, [](float a, float b) { return a + b; });
    case Op::Subtract:
      return Binary(stack, size, [](float a, float b) { return a - b; });
    case Op::Multiply:
      return Binary(stack, size, [](float a, float b) { return a * b; });
    case Op::Divide:
      // A zero divisor is not stopped here; the infinity or NaN travels on, and only the final
      // value is tested for it.
      return Binary(stack, size, [](float a, float b) { return a / b; });
    case Op::Min:
      // A comparison with NaN is false, so min then keeps its left operand and max its right one.
      return Binary(stack, size, [](float a, float b) { return a >= b ? b : a; });
    case Op::Max:
      return Binary(stack, size, [](float a, float b) { return a > b ? a : b; });
    case Op::Negate:
      if (size < 1) return false;
      // Flips the sign bit alone, so 0 becomes -0, which a subtraction from 0 would not give.
      stack[size - 1] =
          std::bit_cast<float>(std::bit_cast<uint32_t>(stack[size - 1]) ^ 0x80000000u);
      return true;
    case Op::Random:
      if (size < 1) return false;
      stack[size - 1] *= RandomFloat();
      return true;
    case Op::Factor:
      if (size < 3) return false;
      // From the bottom up the stack holds x, lo, hi. The result takes the place of x, and three
      // values become one.
      stack[size - 3] = FactorRamp(stack[size - 3], stack[size - 2], stack[size - 1]);
      size -= 2;
      return true;
    case Op::Interpolate:
      if (size < 5) return false;
      // The same with x, lo, hi, from, to: five values become one.
      stack[size - 5] = InterpolateRamp(stack[size - 5], stack[size - 4], stack[size - 3],
                                        stack[size - 2], stack[size - 1]);
      size -= 4;
      return true;
  }
  // Reached only by an operation that is none of the above; the evaluation then fails.
  return false;
}

}  // namespace

bool EvaluateSimpleExpression(const SimpleExpressionCode& code, float& out, const float* inputs,
                              int count) {
  // Set first, so that a run that stops early leaves 0 behind.
  out = 0.0f;
  if (count < code.neededInputs) return false;
  // Without an array no input can be read: a formula of constants still runs, while a push of an
  // input fails in RunStep.
  if (inputs == nullptr) count = 0;
  // The stack never holds more values than there are steps.
  constexpr int kSmallStack = 32;
  // Left uninitialised, as RunStep reads only slots below size, which an earlier step has written.
  std::array<float, kSmallStack> small;
  std::vector<float> large;
  float* stack = small.data();
  // Each step pushes at most one value, so a list of 32 steps fits the local array and one of 33
  // gets a vector of its own length.
  if (code.steps.Size() > kSmallStack) {
    large.resize(static_cast<size_t>(code.steps.Size()));
    stack = large.data();
  }
  int size = 0;
  for (const SimpleExpressionStep& step : code.steps) {
    if (!RunStep(step, inputs, count, stack, size)) return false;
  }
  // A complete formula leaves exactly one value; an empty list leaves none, and two pushes without
  // an operator leave two.
  if (size != 1) return false;
  // Written before the test, so a result that is not finite stays in out along with the false; the
  // caller must go by the return value.
  out = stack[0];
  return std::isfinite(out);
}
