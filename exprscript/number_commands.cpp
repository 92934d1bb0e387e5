/*
 * Turns numbers and truth values taken from script operands into results, and hands out two static
 * tables that tie command names and operand types to the handlers. A unary handler unpacks its
 * operand, computes and wraps the result. The binary operators on scalars come in two forms, one
 * on plain floats and one that unpacks two GameValues and calls the first, so both give the same
 * answer. Errors go to the GameState passed in: a divisor of zero or not-a-number, and an array
 * copy that was stopped.
 */
#include "exprscript/number_commands.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/random/random_generator.h"
#include "exprscript/game_state.h"
#include "exprscript/nested_arrays.h"

namespace {

GameValue Scalar(float value) {
  return GameValue(value);
}

// Multiplies by 360 in single precision first and only then, in double, by 1/(2 pi); another order
// can change the last bit of the result. Half of pi becomes about 565.487 and then 90.
float Deg(float radians) {
  return static_cast<float>(static_cast<double>(radians * 360.0f) * 0.15915494309137826);
}

// Unlike Deg, this widens to double before the first multiplication, so only the final result is
// rounded to single precision: 180 becomes about 1130.973 and then 3.1415927.
float Rad(float degrees) {
  return static_cast<float>(static_cast<double>(degrees) * 6.2831853072 * 0.002777777777777778);
}

// Truncation toward zero for values a 32-bit integer holds; anything else
// (and not-a-number) comes back as it was.
bool Truncatable(float x) {
  // The upper bound is strict because 2147483648 is one more than the largest int32_t, while the
  // lower bound itself still fits. Not-a-number fails both comparisons. Casting a value outside
  // this range to int32_t would be undefined.
  return x >= -2147483648.0f && x < 2147483648.0f;
}

float Floor(float x) {
  // Floats this large have no fraction left, so returning them unchanged is already the right
  // floor.
  if (!Truncatable(x)) return x;
  const auto truncated = static_cast<float>(static_cast<int32_t>(x));
  // Truncation moves negative fractions up, so they need one step down: -2.5 truncates to -2 and
  // becomes -3. Whole numbers such as -2 and positive values such as 2.5, which gives 2, need no
  // step.
  return truncated != x && x < 0.0f ? truncated - 1.0f : truncated;
}

float Ceil(float x) {
  if (!Truncatable(x)) return x;
  const auto truncated = static_cast<float>(static_cast<int32_t>(x));
  // The mirror case of Floor: 2.1 truncates to 2 and steps up to 3, while -2.5 is already right at
  // -2.
  return truncated != x && x > 0.0f ? truncated + 1.0f : truncated;
}

// Halves go up, not away from zero: 2.5 gives 3, but -2.5 gives Floor(-2.0), which is -2.
float Round(float x) {
  return Floor(x + 0.5f);
}

// Defines a unary handler whose expression sees the operand as x. Input outside a function's
// domain, such as the square root of -1, sets no error; the result of the math library is passed
// on as the value.
#define VORN_SCALAR_FUNCTION(Name, expression)                   \
  GameValue Name(GameState*, const GameValue& operand) {         \
    const float x = operand.GetScalar();                         \
    return Scalar(expression);                                   \
  }

VORN_SCALAR_FUNCTION(Acos, Deg(std::acos(x)))
VORN_SCALAR_FUNCTION(Asin, Deg(std::asin(x)))
VORN_SCALAR_FUNCTION(Atan, Deg(std::atan(x)))
VORN_SCALAR_FUNCTION(Cos, std::cos(Rad(x)))
VORN_SCALAR_FUNCTION(Sin, std::sin(Rad(x)))
VORN_SCALAR_FUNCTION(Tan, std::tan(Rad(x)))
VORN_SCALAR_FUNCTION(DegOf, Deg(x))
VORN_SCALAR_FUNCTION(RadOf, Rad(x))
VORN_SCALAR_FUNCTION(Abs, std::fabs(x))
VORN_SCALAR_FUNCTION(FloorOf, Floor(x))
VORN_SCALAR_FUNCTION(CeilOf, Ceil(x))
VORN_SCALAR_FUNCTION(RoundOf, Round(x))
VORN_SCALAR_FUNCTION(Exp, std::exp(x))
VORN_SCALAR_FUNCTION(Ln, std::log(x))
VORN_SCALAR_FUNCTION(Log10, std::log10(x))
VORN_SCALAR_FUNCTION(Sqrt, std::sqrt(x))
VORN_SCALAR_FUNCTION(Random, x * RandomFloat())
VORN_SCALAR_FUNCTION(Negate, -x)

#undef VORN_SCALAR_FUNCTION

GameValue Finite(GameState*, const GameValue& operand) {
  return GameValue(static_cast<bool>(std::isfinite(operand.GetScalar())));
}

GameValue ParseNumber(GameState*, const GameValue& text) {
  // Reads the number at the start of the text and ignores what follows, so "12abc" gives 12.
  // Without an end pointer, a text with no number cannot be told from one that holds zero: both
  // give 0.
  return Scalar(std::strtof(text.GetString().CStr(), nullptr));
}

// A copy: a new scalar, or a deep copy of an array (nothing when the
// array is nested too deeply).
GameValue Copy(GameState* state, const GameValue& operand) {
  if (operand.IsInline()) return operand;
  const GameData* const data = operand.GetData();
  Ref<GameData> copy;
  // Arrays go through CopyArray for its limits on nesting and visited elements; other data clones
  // itself.
  if (data->IsArray()) {
    const EvalError stopped = CopyArray(data->GetArray(), copy);
    if (stopped != EvalOK) {
      state->SetError(stopped);
      return {};
    }
  } else {
    copy = data->Clone();
  }
  // A copy that came back null from either branch becomes an empty GameValue instead of a value
  // wrapped around a null reference.
  return copy.IsNull() ? GameValue() : GameValue(std::move(copy));
}

GameValue Complement(GameState*, const GameValue& operand) {
  return GameValue(static_cast<int32_t>(~operand.GetInt32()));
}

GameValue Not(GameState*, const GameValue& operand) {
  return GameValue(!operand.GetBool());
}

// Each operator on two numbers in its two forms: on the numbers themselves,
// and as the row's handler.
#define VORN_SCALAR_OPERATOR(Name, expression)                                 \
  float Name##OfNumbers(GameState*, float a, float b) { return expression; }   \
  GameValue Name(GameState* state, const GameValue& left, const GameValue& right) { \
    return Scalar(Name##OfNumbers(state, left.GetScalar(), right.GetScalar()));   \
  }
// The plain form must return a float like the arithmetic operators, so truth travels as 1 or 0 and
// the handler turns it back into a bool: 3 < 5 gives 1.0f, then true. With not-a-number on either
// side, != is true and the other comparisons are false.
#define VORN_SCALAR_COMPARISON(Name, expression)                                      \
  float Name##OfNumbers(GameState*, float a, float b) { return (expression) ? 1.0f : 0.0f; } \
  GameValue Name(GameState* state, const GameValue& left, const GameValue& right) {   \
    return GameValue(Name##OfNumbers(state, left.GetScalar(), right.GetScalar()) != 0.0f); \
  }

// The order of the comparisons in Min and Max decides ties and not-a-number: on a tie both return
// b, and when either operand is not-a-number Min returns a and Max returns b. Atan2 answers in
// degrees, so 1 atan2 0 gives 90.
VORN_SCALAR_OPERATOR(Plus, a + b)
VORN_SCALAR_OPERATOR(Minus, a - b)
VORN_SCALAR_OPERATOR(Times, a * b)
VORN_SCALAR_OPERATOR(Power, std::pow(a, b))
VORN_SCALAR_OPERATOR(Atan2, Deg(std::atan2(a, b)))
VORN_SCALAR_OPERATOR(Min, b <= a ? b : a)
VORN_SCALAR_OPERATOR(Max, b < a ? a : b)
VORN_SCALAR_COMPARISON(Less, a < b)
VORN_SCALAR_COMPARISON(LessOrEqual, a <= b)
VORN_SCALAR_COMPARISON(Greater, a > b)
VORN_SCALAR_COMPARISON(GreaterOrEqual, a >= b)
VORN_SCALAR_COMPARISON(Equal, a == b)
VORN_SCALAR_COMPARISON(NotEqual, a != b)

#undef VORN_SCALAR_OPERATOR
#undef VORN_SCALAR_COMPARISON

float DivideOfNumbers(GameState* state, float a, float b) {
  // Negative zero equals 0.0f and is caught too. A dividend that is not-a-number is no error and
  // passes through the division.
  if (b == 0.0f || std::isnan(b)) {
    state->SetError(EvalDivZero);
    return 0.0f;
  }
  return a / b;
}

GameValue Divide(GameState* state, const GameValue& left, const GameValue& right) {
  return Scalar(DivideOfNumbers(state, left.GetScalar(), right.GetScalar()));
}

// Whole numbers that single precision holds exactly, what scripts take the
// remainder of nearly always, divide as integers: the remainder is exact
// either way, and a zero keeps the dividend's sign as fmod gives it.
bool WholeRemainder(float a, float b, float& remainder) {
  // This is 2 to the power 24; below it, single precision holds each whole number exactly. The
  // range also keeps both casts defined, and the negated test sends not-a-number to fmod. The
  // caller must have ruled out b == 0.
  constexpr float kExact = 16777216.0f;
  if (!(a > -kExact && a < kExact && b > -kExact && b < kExact)) return false;
  const auto wholeA = static_cast<int32_t>(a);
  const auto wholeB = static_cast<int32_t>(b);
  // Besides sending fractions to fmod, this protects the integer remainder: a divisor such as 0.5
  // casts to 0, differs from b and leaves before the % below.
  if (static_cast<float>(wholeA) != a || static_cast<float>(wholeB) != b) return false;
  // The integer remainder takes the sign of the dividend, just as fmod does: -7 and 3 give -1, 7
  // and -3 give 1.
  const int32_t whole = wholeA % wholeB;
  remainder = whole != 0 ? static_cast<float>(whole) : std::copysign(0.0f, a);
  return true;
}

float RemainderOfNumbers(GameState* state, float a, float b) {
  if (b == 0.0f || std::isnan(b)) {
    state->SetError(EvalDivZero);
    return 0.0f;
  }
  float remainder = 0.0f;
  if (WholeRemainder(a, b, remainder)) return remainder;
  // Fractions and large values end here: 5.5 and 2 give 1.5.
  return std::fmod(a, b);
}

GameValue Remainder(GameState* state, const GameValue& left, const GameValue& right) {
  return Scalar(RemainderOfNumbers(state, left.GetScalar(), right.GetScalar()));
}

#define VORN_BIT_OPERATOR(Name, expression)                                   \
  GameValue Name(GameState*, const GameValue& left, const GameValue& right) { \
    const int32_t a = left.GetInt32();                                        \
    const int32_t b = right.GetInt32();                                       \
    return GameValue(static_cast<int32_t>(expression));                       \
  }

// The count is masked because C++ leaves shifts by 32 or more, or by a negative count, undefined:
// 1 << 33 gives 2. The left shift goes through uint32_t, so 1 << 31 becomes -2147483648, and -8 >>
// 1 gives -4.
VORN_BIT_OPERATOR(BitAnd, a & b)
VORN_BIT_OPERATOR(BitOr, a | b)
// Shifts count modulo 32; the left shift works on the bits, the right one
// copies the sign bit.
VORN_BIT_OPERATOR(ShiftLeft, static_cast<uint32_t>(a) << (b & 31))
VORN_BIT_OPERATOR(ShiftRight, a >> (b & 31))

#undef VORN_BIT_OPERATOR

GameValue And(GameState*, const GameValue& left, const GameValue& right) {
  return GameValue(left.GetBool() && right.GetBool());
}

GameValue Or(GameState*, const GameValue& left, const GameValue& right) {
  return GameValue(left.GetBool() || right.GetBool());
}

}  // namespace

std::span<const UnaryOperatorInfo> NumberUnaryRows() {
  // The table is static so that the returned span stays valid after the call. A name may appear
  // once for each operand type, as "+" does for scalars and arrays, and alternative spellings such
  // as "tg" and "tan" share a handler.
  static const UnaryOperatorInfo rows[] = {
      {GameScalar, "acos", Acos, GameScalar, "x"},
      {GameScalar, "asin", Asin, GameScalar, "x"},
      {GameScalar, "atan", Atan, GameScalar, "x"},
      {GameScalar, "atg", Atan, GameScalar, "x"},
      {GameScalar, "abs", Abs, GameScalar, "x"},
      {GameScalar, "ceil", CeilOf, GameScalar, "x"},
      {GameScalar, "floor", FloorOf, GameScalar, "x"},
      {GameScalar, "round", RoundOf, GameScalar, "x"},
      {GameScalar, "exp", Exp, GameScalar, "x"},
      {GameScalar, "ln", Ln, GameScalar, "x"},
      {GameScalar, "log", Log10, GameScalar, "x"},
      {GameScalar, "sqrt", Sqrt, GameScalar, "x"},
      {GameScalar, "deg", DegOf, GameScalar, "x"},
      {GameScalar, "random", Random, GameScalar, "x"},
      {GameScalar, "cos", Cos, GameScalar, "x"},
      {GameScalar, "sin", Sin, GameScalar, "x"},
      {GameScalar, "tan", Tan, GameScalar, "x"},
      {GameScalar, "tg", Tan, GameScalar, "x"},
      {GameScalar, "rad", RadOf, GameScalar, "x"},
      {GameBool, "finite", Finite, GameScalar, "x"},
      {GameScalar, "parseNumber", ParseNumber, GameString, "text"},
      {GameScalar, "+", Copy, GameScalar, "x"},
      {GameArray, "+", Copy, GameArray, "array"},
      {GameScalar, "-", Negate, GameScalar, "x"},
      {GameNumeric, "~", Complement, GameNumeric, "x"},
      {GameBool, "!", Not, GameBool, "a"},
      {GameBool, "not", Not, GameBool, "a"},
  };
  return rows;
}

std::span<const BinaryOperatorInfo> NumberBinaryRows() {
  // Rows on scalars list the handler and then its plain float form, which must belong to the same
  // operator; rows on GameNumeric and GameBool have only the handler. Two spellings of one
  // operator, such as "%" and "mod", must repeat the same number and functions to behave alike.
  static const BinaryOperatorInfo rows[] = {
      {GameScalar, "+", 9, Plus, PlusOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameScalar, "-", 9, Minus, MinusOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameScalar, "*", 10, Times, TimesOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameScalar, "/", 10, Divide, DivideOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameScalar, "%", 10, Remainder, RemainderOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameScalar, "mod", 10, Remainder, RemainderOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameScalar, "^", 12, Power, PowerOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameScalar, "atan2", 10, Atan2, Atan2OfNumbers, GameScalar, GameScalar, "x", "y"},
      {GameScalar, "min", 9, Min, MinOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameScalar, "max", 9, Max, MaxOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameNumeric, "&", 4, BitAnd, GameNumeric, GameNumeric, "a", "b"},
      {GameNumeric, "|", 3, BitOr, GameNumeric, GameNumeric, "a", "b"},
      {GameNumeric, "<<", 8, ShiftLeft, GameNumeric, GameNumeric, "a", "b"},
      {GameNumeric, ">>", 8, ShiftRight, GameNumeric, GameNumeric, "a", "b"},
      {GameBool, ">=", 5, GreaterOrEqual, GreaterOrEqualOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameBool, "<=", 5, LessOrEqual, LessOrEqualOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameBool, ">", 5, Greater, GreaterOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameBool, "<", 5, Less, LessOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameBool, "==", 5, Equal, EqualOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameBool, "!=", 5, NotEqual, NotEqualOfNumbers, GameScalar, GameScalar, "a", "b"},
      {GameBool, "&&", 2, And, GameBool, GameBool, "a", "b"},
      {GameBool, "and", 2, And, GameBool, GameBool, "a", "b"},
      {GameBool, "||", 1, Or, GameBool, GameBool, "a", "b"},
      {GameBool, "or", 1, Or, GameBool, GameBool, "a", "b"},
  };
  return rows;
}
