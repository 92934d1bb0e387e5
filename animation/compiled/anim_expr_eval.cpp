/*
 * Runs the bytecode of graph expressions and keeps computed values up to date. AnimReadValue runs
 * a stale value's code through AnimExprEval and Evaluate, which calls one handler per opcode;
 * handlers evaluate nested operands and may read further values, which leads back to
 * AnimReadValue. AnimExprCheck walks the same operand table without running anything, so checker
 * and interpreter agree on the layout. Values carry the graph's stamp, which tells whether a
 * cached result still holds.
 */
#include "animation/compiled/anim_expr_eval.h"

#include <array>
#include <cmath>
#include <cstring>

#include "animation/anim_expr_arithmetic.h"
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

using anim_expr_arithmetic::Bool;
using anim_expr_arithmetic::Float;
using anim_expr_arithmetic::Int;
using anim_expr_arithmetic::Word;

// One cursor serves a whole expression tree: each nested evaluation leaves position just past its
// own bytes, where the next operand begins. Position never exceeds length, so length - position
// cannot wrap.
struct Cursor {
  AnimExprScope& scope;
  const uint8_t* code;
  size_t length;
  size_t position;
  int32_t depth;
};

Word Evaluate(Cursor& cursor);

// Copies four bytes, as immediates follow opcode bytes without alignment. When fewer remain it
// answers zero and moves to the end, which stops later reads too.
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
  // Operands the form does not name stay zero. I, F and V all take the same four raw bytes, and
  // the opcode picks the member to read: form EF is a nested expression followed by four bytes
  // used as a float.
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

// The start is excluded and the end included, so consecutive steps report a crossing once.
// Fraction 0.5 of length 2 is 1.0: the step 0.9 to 1.0 crosses it, 1.0 to 1.1 does not. An unknown
// node answers false.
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
  // All operands are evaluated before the operation, so a draw or value read inside any of them
  // happens whatever the result. This also moves the cursor past them.
  const std::array<Word, 3> w = Operands<Op>(cursor);
  AnimExprScope& scope = cursor.scope;
  if constexpr (Op == 4) return Bool(AnimReadBool(scope, w[0].i));
  if constexpr (Op == 5) return Int(AnimReadInt(scope, w[0].i));
  if constexpr (Op == 6) return Float(AnimReadFloat(scope, w[0].i));
  if constexpr (Op >= 95 && Op <= 98) return Bool(Crossed(scope, w[0].i, w[1].f));
  if constexpr (anim_expr_arithmetic::IsShared(Op)) {
    // Draws go through the scope, so a graph that overrides Random also supplies the numbers for
    // expressions.
    return anim_expr_arithmetic::Apply(Op, w, [&scope] { return scope.Random(); });
  }
  return Word{};
}

using Handler = Word (*)(Cursor&);

// Entry n is the handler instantiated for opcode n, so the opcode byte indexes the table directly.
template <size_t... Ops>
constexpr std::array<Handler, sizeof...(Ops)> MakeTable(std::index_sequence<Ops...>) {
  return {&Handle<static_cast<uint8_t>(Ops)>...};
}

constexpr std::array<Handler, kAnimExprOpcodeCount> kHandlers =
    MakeTable(std::make_index_sequence<kAnimExprOpcodeCount>());

Word Evaluate(Cursor& cursor) {
  // Checked code never trips these; unchecked code stops here.
  if (cursor.position >= cursor.length || cursor.depth >= kAnimExprMaxDepth) {
    // Moving to the end makes the pending operands of outer expressions answer zero as well, so
    // the run ends without reading on.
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
  // Uses the same depth limit as Evaluate: depths 0 to 63 pass and 64 fails, so accepted code does
  // not reach the interpreter's stop.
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
      // Only V operands are value numbers known in advance; a slot held in another immediate is
      // not checked here.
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
  // Trailing bytes are refused. Opcode 1 with its immediate takes 5 bytes, so the same code with a
  // length of 6 fails.
  return anim_expr::CheckTree(code, length, position, valueCount, 0) && position == length;
}

void AnimExprEval(AnimExprScope& scope, const AnimGraphValueDef& definition, uint8_t (&out)[4]) {
  // Each value starts its own cursor at depth 0, so chains running from value to value are bounded
  // by ReadDepth instead.
  anim_expr::Cursor cursor{scope, definition.code.data(), definition.code.size(), 0, 0};
  const anim_expr::Word result = anim_expr::Evaluate(cursor);
  switch (definition.type) {
    case AnimValueType::kBool:
      // Clears all four bytes first, so a Bool's raw form is wholly defined; a nonzero result such
      // as -3 is stored as 1.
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
  // No code runs for a value already computed at this stamp, a plain variable, or a pinned value,
  // which keeps its bytes.
  if (value.stamp == stamp || value.def->code.empty() || value.pinned) return &value;
  // A cycle, or a chain of reads too deep, answers 0 for this read.
  if (value.computing || values.ReadDepth() >= kAnimExprMaxDepth) return nullptr;
  // Marks the value while its code runs, so a read that comes back to it gets null instead of
  // recursing forever. The flag and the depth must both be restored afterwards.
  value.computing = true;
  ++values.ReadDepth();
  uint8_t computed[4];
  AnimExprEval(scope, *value.def, computed);
  --values.ReadDepth();
  value.computing = false;
  std::memcpy(value.raw, computed, 4);
  // A value that is not cacheable keeps its old stamp, so its code runs again on later reads, even
  // within one update.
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
