#pragma once
// A simple authored expression recognised when its graph loads and run
// without the interpreter: a value tested against a constant.
//
// Most authored conditions and weights compile to a few shapes: a leaf (a
// constant, a variable, the remaining time, whether a command is active),
// one comparison or arithmetic operation over two leaves, or one operation
// over two such ("speed <= 0.1 && turn > 45"). Recognised once, each pass
// tests them without walking the code. The result is the interpreter's,
// bit for bit: the same operations in the same order.

#include <array>
#include <cstdint>

namespace zrn {

struct AnimExprLeaf {
  enum class Kind : uint8_t { kConstant, kBoolValue, kWordValue, kRemainingTime, kHasCommand };
  Kind kind = Kind::kConstant;
  // The constant's bits, the value's index or the command's id.
  int32_t word = 0;
};

struct AnimExprDirect {
  static constexpr uint8_t kLeafSide = 0xFF;
  // Without a shape the expression runs in the interpreter.
  enum class Shape : uint8_t { kNone, kLeaf, kOperation };
  Shape shape = Shape::kNone;
  uint8_t op = 0;
  // Each side of the operation: kLeafSide for leaves[2 * side] alone, else
  // the operation over leaves[2 * side] and leaves[2 * side + 1].
  std::array<uint8_t, 2> sideOps{kLeafSide, kLeafSide};
  std::array<AnimExprLeaf, 4> leaves{};
};

}  // namespace zrn
