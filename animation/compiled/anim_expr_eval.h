#pragma once
// The bytecode of compiled graph expressions and its interpreter. An
// expression is an opcode byte followed by its operands: nested
// expressions or little-endian int32/float32 immediates, with no length
// and no terminator; opcodes run from 0 to 98. Values are read lazily
// through the graph instance's values table: a value whose stamp differs
// from the instance's and that is not pinned runs its code, and keeps the
// stamp when cacheable.
//
// Files are outside input: AnimExprCheck proves a definition's code sound
// before a system accepts it, and the interpreter never reads past the
// code, answers 0 for a value read while its own code runs (a cycle) and
// for reads nested deeper than kAnimExprMaxDepth.

#include <cstddef>
#include <cstdint>

#include "animation/compiled/anim_graph_values.h"

namespace zrn {

inline constexpr uint8_t kAnimExprOpcodeCount = 99;
inline constexpr int32_t kAnimExprMaxDepth = 64;

// What expressions see of their graph instance.
class AnimExprScope {
 public:
  virtual ~AnimExprScope() = default;
  virtual AnimGraphVars& Values() = 0;
  virtual int64_t Stamp() const = 0;
  // The previous time, time and length of the node instance whose child
  // reference has the key; false when no node has it.
  virtual bool FindNodeTimes(int32_t key, float& previousTime, float& time, float& length) = 0;
  // One draw in [0, 1); the program-wide generator by default.
  virtual float Random();
};

// Whether the code is one whole expression tree: every opcode known, every
// immediate and operand inside the code, the tree ending exactly at its
// length, nesting no deeper than kAnimExprMaxDepth and every value number
// below valueCount. Empty code (a plain variable) is sound.
bool AnimExprCheck(const uint8_t* code, size_t length, size_t valueCount);

// Runs the definition's code from its first byte and stores the result by
// the definition's type (a byte for Bool, an int32 for Int and Flag, a
// float for Float).
void AnimExprEval(AnimExprScope& scope, const AnimGraphValueDef& definition, uint8_t (&out)[4]);

// The lazy read: brings value index up to date and answers it; null for an
// index outside the table.
const AnimGraphValue* AnimReadValue(AnimExprScope& scope, int32_t index);
bool AnimReadBool(AnimExprScope& scope, int32_t index);
int32_t AnimReadInt(AnimExprScope& scope, int32_t index);
float AnimReadFloat(AnimExprScope& scope, int32_t index);

}  // namespace zrn
