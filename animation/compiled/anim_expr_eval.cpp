#include "animation/compiled/anim_expr_eval.h"

#include <array>
#include <cmath>
#include <cstring>

#include "core/random/random_generator.h"

namespace zrn {
namespace anim_expr {

// The operands of each opcode in order: E a nested expression, I an int32
// immediate, F a float32 immediate, V an int32 value number.
constexpr std::array<const char*, kAnimExprOpcodeCount> kOperands = {
    "E",   "I",   "I",   "F",   "V",   "V",   "V",   "E",   "E",   "E",    // 0-9
    "EE",  "EI",  "EE",  "EF",  "EE",  "EI",  "EE",  "EF",  "EE",  "EI",   // 10-19
    "IE",  "EE",  "EF",  "FE",  "EE",  "EI",  "IE",  "EE",  "EF",  "FE",   // 20-29
    "EE",  "EI",  "IE",  "EE",  "EF",  "FE",  "EE",  "EI",  "IE",  "EE",   // 30-39
    "EF",  "FE",  "EE",  "EE",  "EE",  "EE",  "EI",  "EE",  "EF",  "EE",   // 40-49
    "EE",  "EI",  "EE",  "EF",  "E",   "E",   "E",   "E",   "",    "E",    // 50-59
    "I",   "E",   "F",   "EE",  "EI",  "IE",  "II",  "EE",  "EF",  "FE",   // 60-69
    "FF",  "EEE", "EEI", "EIE", "EII", "EEE", "EEF", "EFE", "EFF", "EE",   // 70-79
    "EI",  "EE",  "EF",  "EE",  "EI",  "EE",  "EF",  "EEE", "EEI", "EIE",  // 80-89
    "EII", "EEE", "EEF", "EFE", "EFF", "EE",  "EF",  "IE",  "IF",          // 90-98
};

// A bool travels as the int32 0 or 1, so that reading it is defined
// whatever an unchecked operand held.
union Word {
  int32_t i;
  float f;
};

struct Cursor {
  AnimExprScope& scope;
  const uint8_t* code;
  size_t length;
  size_t position;
  int32_t depth;
};

Word Evaluate(Cursor& cursor);

Word Immediate(Cursor& cursor) {
  Word word{};
  if (cursor.length - cursor.position >= 4) {
    std::memcpy(&word, cursor.code + cursor.position, 4);
    cursor.position += 4;
  } else {
    cursor.position = cursor.length;
  }
  return word;
}

// The operands of opcode Op, read left to right.
template <uint8_t Op>
std::array<Word, 3> Operands(Cursor& cursor) {
  std::array<Word, 3> words{};
  constexpr const char* kForm = kOperands[Op];
  for (size_t n = 0; kForm[n] != '\0'; ++n) {
    if (kForm[n] == 'E') {
      words[n] = Evaluate(cursor);
    } else {
      words[n] = Immediate(cursor);
    }
  }
  return words;
}

Word Int(int32_t value) {
  Word word{};
  word.i = value;
  return word;
}
Word Float(float value) {
  Word word{};
  word.f = value;
  return word;
}
Word Bool(bool value) {
  Word word{};
  word.i = value ? 1 : 0;
  return word;
}

// Wrapping int32 arithmetic: overflow is no fault of the interpreter's.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }
int32_t Divide(int32_t a, int32_t b) {
  if (b == 0) return 2147483647;
  if (a == INT32_MIN && b == -1) return INT32_MIN;
  return a / b;
}
// An unordered compare's zero flag: NaN counts as equal.
bool FloatEqual(float a, float b) { return a == b || std::isnan(a) || std::isnan(b); }

// round-to-nearest(x) clamped to lo..hi, computed without an out-of-range
// conversion.
int32_t RoundClamped(double x, int64_t lo, int64_t hi) {
  double rounded = std::nearbyint(x);
  if (!(rounded == rounded)) rounded = 0.0;
  int64_t value = rounded < -9.0e18 ? INT64_MIN / 2 : rounded > 9.0e18 ? INT64_MAX / 2 : static_cast<int64_t>(rounded);
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  return static_cast<int32_t>(value);
}
int32_t RandomBelow(AnimExprScope& scope, int32_t n) {
  const double r = scope.Random();
  return RoundClamped(r * n - 0.5, 0, static_cast<int64_t>(n) - 1 < 0 ? 0 : static_cast<int64_t>(n) - 1);
}
int32_t RandomBetween(AnimExprScope& scope, int32_t lo, int32_t hi) {
  const double r = scope.Random();
  const int64_t span = static_cast<int64_t>(hi) - lo;
  const int64_t top = static_cast<int64_t>(hi) - 1 < lo ? lo : static_cast<int64_t>(hi) - 1;
  return RoundClamped(static_cast<double>(lo) + std::nearbyint(r * static_cast<double>(span) - 0.5), lo, top);
}

template <typename Number>
Number Clamp(Number x, Number lo, Number hi) {
  if (!(x > lo)) return lo;
  if (x >= hi) return hi;
  return x;
}

bool Crossed(AnimExprScope& scope, int32_t key, float fraction) {
  float previous = 0.0f;
  float time = 0.0f;
  float length = 0.0f;
  if (!scope.FindNodeTimes(key, previous, time, length)) return false;
  const float at = fraction * length;
  return previous < at && at <= time;
}

template <uint8_t Op>
Word Handle(Cursor& cursor) {
  const std::array<Word, 3> w = Operands<Op>(cursor);
  AnimExprScope& scope = cursor.scope;
  if constexpr (Op == 0) return Float(static_cast<float>(w[0].i));
  if constexpr (Op == 1) return Bool(w[0].i != 0);
  if constexpr (Op == 2) return Int(w[0].i);
  if constexpr (Op == 3) return Float(w[0].f);
  if constexpr (Op == 4) return Bool(AnimReadBool(scope, w[0].i));
  if constexpr (Op == 5) return Int(AnimReadInt(scope, w[0].i));
  if constexpr (Op == 6) return Float(AnimReadFloat(scope, w[0].i));
  if constexpr (Op == 7) return Int(Wrap(-static_cast<int64_t>(w[0].i)));
  if constexpr (Op == 8) return Float(-w[0].f);
  if constexpr (Op == 9) return Bool(!(w[0].i != 0));
  if constexpr (Op == 10 || Op == 11) return Int(Wrap(static_cast<int64_t>(w[0].i) + w[1].i));
  if constexpr (Op == 12 || Op == 13) return Float(w[0].f + w[1].f);
  if constexpr (Op == 14 || Op == 15) return Int(Wrap(static_cast<int64_t>(w[0].i) * w[1].i));
  if constexpr (Op == 16 || Op == 17) return Float(w[0].f * w[1].f);
  if constexpr (Op >= 18 && Op <= 20) return Int(Wrap(static_cast<int64_t>(w[0].i) - w[1].i));
  if constexpr (Op >= 21 && Op <= 23) return Float(w[0].f - w[1].f);
  if constexpr (Op >= 24 && Op <= 26) return Int(Divide(w[0].i, w[1].i));
  if constexpr (Op >= 27 && Op <= 29) return Float(w[0].f / w[1].f);
  if constexpr (Op >= 30 && Op <= 32) return Bool(w[0].i < w[1].i);
  if constexpr (Op >= 33 && Op <= 35) return Bool(w[0].f < w[1].f);
  if constexpr (Op >= 36 && Op <= 38) return Bool(w[0].i <= w[1].i);
  if constexpr (Op >= 39 && Op <= 41) return Bool(w[0].f <= w[1].f);
  if constexpr (Op == 42) return Bool((w[0].i != 0) && (w[1].i != 0));
  if constexpr (Op == 43) return Bool((w[0].i != 0) || (w[1].i != 0));
  if constexpr (Op == 44) return Bool((w[0].i != 0) == (w[1].i != 0));
  if constexpr (Op == 45 || Op == 46) return Bool(w[0].i == w[1].i);
  if constexpr (Op == 47 || Op == 48) return Bool(FloatEqual(w[0].f, w[1].f));
  if constexpr (Op == 49) return Bool((w[0].i != 0) != (w[1].i != 0));
  if constexpr (Op == 50 || Op == 51) return Bool(w[0].i != w[1].i);
  if constexpr (Op == 52 || Op == 53) return Bool(!FloatEqual(w[0].f, w[1].f));
  if constexpr (Op == 54) return Int(w[0].i < 0 ? Wrap(-static_cast<int64_t>(w[0].i)) : w[0].i);
  if constexpr (Op == 55) return Float(std::fabs(w[0].f));
  if constexpr (Op == 56) return Float(std::sin(w[0].f));
  if constexpr (Op == 57) return Float(std::cos(w[0].f));
  if constexpr (Op == 58) return Float(scope.Random());
  if constexpr (Op == 59 || Op == 60) return Int(RandomBelow(scope, w[0].i));
  if constexpr (Op == 61 || Op == 62) return Float(scope.Random() * w[0].f);
  if constexpr (Op >= 63 && Op <= 66) return Int(RandomBetween(scope, w[0].i, w[1].i));
  if constexpr (Op >= 67 && Op <= 70) {
    const float r = scope.Random();
    return Float(w[0].f + r * (w[1].f - w[0].f));
  }
  if constexpr (Op >= 71 && Op <= 74) return Bool(w[1].i <= w[0].i && w[0].i <= w[2].i);
  if constexpr (Op >= 75 && Op <= 78) return Bool(w[1].f <= w[0].f && w[0].f <= w[2].f);
  if constexpr (Op == 79 || Op == 80) return Int(w[0].i < w[1].i ? w[0].i : w[1].i);
  if constexpr (Op == 81 || Op == 82) return Float(w[0].f >= w[1].f ? w[1].f : w[0].f);
  if constexpr (Op == 83 || Op == 84) return Int(w[0].i > w[1].i ? w[0].i : w[1].i);
  if constexpr (Op == 85 || Op == 86) return Float(w[0].f > w[1].f ? w[0].f : w[1].f);
  if constexpr (Op >= 87 && Op <= 90) return Int(Clamp(w[0].i, w[1].i, w[2].i));
  if constexpr (Op >= 91 && Op <= 94) return Float(Clamp(w[0].f, w[1].f, w[2].f));
  if constexpr (Op >= 95 && Op <= 98) return Bool(Crossed(scope, w[0].i, w[1].f));
  return Word{};
}

using Handler = Word (*)(Cursor&);

template <size_t... Ops>
constexpr std::array<Handler, sizeof...(Ops)> MakeTable(std::index_sequence<Ops...>) {
  return {&Handle<static_cast<uint8_t>(Ops)>...};
}

constexpr std::array<Handler, kAnimExprOpcodeCount> kHandlers =
    MakeTable(std::make_index_sequence<kAnimExprOpcodeCount>());

Word Evaluate(Cursor& cursor) {
  // Checked code never trips these; unchecked code stops here.
  if (cursor.position >= cursor.length || cursor.depth >= kAnimExprMaxDepth) {
    cursor.position = cursor.length;
    return Word{};
  }
  const uint8_t opcode = cursor.code[cursor.position++];
  if (opcode >= kAnimExprOpcodeCount) {
    cursor.position = cursor.length;
    return Word{};
  }
  ++cursor.depth;
  const Word result = kHandlers[opcode](cursor);
  --cursor.depth;
  return result;
}

// Walks one expression; false when it does not fit.
bool CheckTree(const uint8_t* code, size_t length, size_t& position, size_t valueCount, int32_t depth) {
  if (depth >= kAnimExprMaxDepth || position >= length) return false;
  const uint8_t opcode = code[position++];
  if (opcode >= kAnimExprOpcodeCount) return false;
  for (const char* form = kOperands[opcode]; *form != '\0'; ++form) {
    if (*form == 'E') {
      if (!CheckTree(code, length, position, valueCount, depth + 1)) return false;
      continue;
    }
    if (length - position < 4) return false;
    if (*form == 'V') {
      int32_t number;
      std::memcpy(&number, code + position, 4);
      if (number < 0 || static_cast<size_t>(number) >= valueCount) return false;
    }
    position += 4;
  }
  return true;
}

}  // namespace anim_expr

float AnimExprScope::Random() {
  return RandomFloat();
}

bool AnimExprCheck(const uint8_t* code, size_t length, size_t valueCount) {
  if (length == 0) return true;
  size_t position = 0;
  return anim_expr::CheckTree(code, length, position, valueCount, 0) && position == length;
}

void AnimExprEval(AnimExprScope& scope, const AnimGraphValueDef& definition, uint8_t (&out)[4]) {
  anim_expr::Cursor cursor{scope, definition.code.data(), definition.code.size(), 0, 0};
  const anim_expr::Word result = anim_expr::Evaluate(cursor);
  switch (definition.type) {
    case AnimValueType::kBool:
      std::memset(out, 0, 4);
      out[0] = result.i != 0 ? 1 : 0;
      break;
    case AnimValueType::kInt:
    case AnimValueType::kFlag:
      std::memcpy(out, &result.i, 4);
      break;
    case AnimValueType::kFloat:
      std::memcpy(out, &result.f, 4);
      break;
  }
}

const AnimGraphValue* AnimReadValue(AnimExprScope& scope, int32_t index) {
  AnimGraphVars& values = scope.Values();
  if (index < 0 || static_cast<size_t>(index) >= values.Count()) return nullptr;
  AnimGraphValue& value = values[static_cast<size_t>(index)];
  const int64_t stamp = scope.Stamp();
  if (value.stamp == stamp || value.def->code.empty() || value.pinned) return &value;
  // A cycle, or a chain of reads too deep, answers 0 for this read.
  if (value.computing || values.ReadDepth() >= kAnimExprMaxDepth) return nullptr;
  value.computing = true;
  ++values.ReadDepth();
  uint8_t computed[4];
  AnimExprEval(scope, *value.def, computed);
  --values.ReadDepth();
  value.computing = false;
  std::memcpy(value.raw, computed, 4);
  if (value.def->cacheable) value.stamp = stamp;
  return &value;
}

bool AnimReadBool(AnimExprScope& scope, int32_t index) {
  const AnimGraphValue* const value = AnimReadValue(scope, index);
  return value != nullptr && value->AsBool();
}

int32_t AnimReadInt(AnimExprScope& scope, int32_t index) {
  const AnimGraphValue* const value = AnimReadValue(scope, index);
  return value != nullptr ? value->AsInt() : 0;
}

float AnimReadFloat(AnimExprScope& scope, int32_t index) {
  const AnimGraphValue* const value = AnimReadValue(scope, index);
  return value != nullptr ? value->AsFloat() : 0.0f;
}

}  // namespace zrn
