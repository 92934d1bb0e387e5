#pragma once
// Simple expressions: small formulas over named inputs in configuration
// (a volume that grows with speed, a chance that follows daylight). A
// formula is compiled once, by a separate interpreter on which the operators
// of the EXPRESSION type join step lists instead of computing numbers, into
// a flat list of steps for a tiny float stack machine; it is then evaluated
// many times without touching the interpreter.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"
#include "exprscript/game_value.h"

class GameState;
class ParamArchive;
struct GameTypeInfo;
class InitFunctionRecord;

enum class SimpleExpressionOp : uint8_t {
  PushInput,     // argument: the input index
  PushConstant,  // argument: the bits of the float
  Add,
  Subtract,
  Multiply,
  Divide,
  Min,
  Max,
  Negate,
  Random,       // the top value times a uniform random number in [0, 1)
  Factor,       // x, lo, hi -> the 0..1 ramp of x over [lo, hi]
  Interpolate,  // x, lo, hi, from, to -> the ramp of x mapped to [from, to]
};

struct SimpleExpressionStep {
  SimpleExpressionOp op;
  uint32_t argument = 0;

  static SimpleExpressionStep Input(int index);
  static SimpleExpressionStep Constant(float value);
  static SimpleExpressionStep Operation(SimpleExpressionOp op) { return {op, 0}; }
  float ConstantValue() const;
  bool operator==(const SimpleExpressionStep& other) const = default;
};

using SimpleExpressionSteps = AutoArray<SimpleExpressionStep>;

// A value of the EXPRESSION type: a step list.
class GameDataExpression final : public GameData {
 public:
  GameDataExpression() = default;
  // The placeholder of one input: a single push-input step.
  explicit GameDataExpression(int inputIndex);
  explicit GameDataExpression(SimpleExpressionSteps steps) : steps_(std::move(steps)) {}

  const GameType& GetType() const override;
  RString GetString() const override { return "Simple expression code"; }
  RString GetText() const override { return "Simple expression code"; }
  Ref<GameData> Clone() const override { return new GameDataExpression(steps_); }
  // Only the same datum is equal.
  bool IsEqualTo(const GameData& other) const override { return &other == this; }
  const char* GetTypeName() const override { return "expression"; }
  bool CanSerialize() const override { return true; }
  // Step lists are never saved: reports "Not implemented" and writes nothing.
  LSError Serialize(ParamArchive& archive) override;

  const SimpleExpressionSteps& Steps() const { return steps_; }

 private:
  SimpleExpressionSteps steps_;
};

// The type record of EXPRESSION and the type it forms.
const GameTypeInfo& ExpressionTypeInfo();
const GameType& GameExpression();

// What a configured object keeps of a compiled formula.
struct SimpleExpressionCode {
  SimpleExpressionSteps steps;
  // The indices of the inputs the push-input steps read, in step order.
  AutoArray<int> inputs;
  // The highest input index used plus one; 0 when none is used.
  int neededInputs = 0;

  // The code becomes one push-constant step.
  void SetConstant(float value);
};

// Compiles the text with the inputs named names[0] .. names[count - 1].
// False, with no steps, when the text does not compile or gives neither an
// expression nor a number; the interpreter reports its own errors.
bool CompileSimpleExpression(SimpleExpressionCode& code, const char* text, const char* const* names,
                             int count);
// Runs the steps over the inputs. False with out = 0 when fewer inputs are
// given than the code needs or the steps do not leave exactly one value;
// false with the value in out when it is an infinity or NaN.
bool EvaluateSimpleExpression(const SimpleExpressionCode& code, float& out, const float* inputs,
                              int count);

// The simple-expression interpreter: made by the start-up step that the
// command registry inserts, or on first use when none was made yet.
GameState& SimpleExpressionGameState();
// Makes a new one (replacing the previous) with the core language and the
// EXPRESSION type, its 4 unary and 20 binary rows.
void CreateSimpleExpressionGameState();
