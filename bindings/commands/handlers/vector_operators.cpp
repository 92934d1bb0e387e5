/*
 * Applies one float operation across script arrays through two shared loops. The three
 * array-by-array operators hand ElementWise a lambda, and both scaling operators hand Scaled the
 * factor and the array, whichever side each stood on. The operands are only read; the result is a
 * new array.
 */
#include "bindings/commands/handlers/vector_operators.h"

#include <utility>

#include "bindings/commands/values/handler_conventions.h"

namespace {

template <typename Operation>
GameValue ElementWise(GameState& state, const GameValue& left, const GameValue& right, Operation operation) {
  const GameArrayType& a = left.GetArray();
  const GameArrayType& b = right.GetArray();
  const int count = a.Size();
  // The left array sets the size and the right one must match it, which keeps b[i] in range in the
  // loop. Two empty arrays give an empty result.
  if (!CheckArraySize(state, b, count)) return GameValue(GameArrayType());
  GameArrayType result;
  result.Resize(count);
  for (int i = 0; i < count; ++i) {
    // Stopping here reports at most one bad element. Adding [1, "x", 3] and [4, 5, 6] gives 5 and
    // then two unset elements, as the result already has its full size.
    if (!CheckType(state, a[i], GameScalar) || !CheckType(state, b[i], GameScalar)) break;
    result[i] = GameValue(operation(a[i].GetScalar(), b[i].GetScalar()));
  }
  return GameValue(std::move(result));
}

GameValue Scaled(GameState& state, float factor, const GameValue& array) {
  const GameArrayType& elements = array.GetArray();
  const int count = elements.Size();
  GameArrayType result;
  result.Resize(count);
  for (int i = 0; i < count; ++i) {
    if (!CheckType(state, elements[i], GameScalar)) break;
    result[i] = GameValue(factor * elements[i].GetScalar());
  }
  return GameValue(std::move(result));
}

}  // namespace

GameValue VectorAdd(GameState* state, const GameValue& left, const GameValue& right) {
  return ElementWise(*state, left, right, [](float a, float b) { return a + b; });
}

GameValue VectorSubtract(GameState* state, const GameValue& left, const GameValue& right) {
  return ElementWise(*state, left, right, [](float a, float b) { return a - b; });
}

GameValue VectorMultiply(GameState* state, const GameValue& left, const GameValue& right) {
  return ElementWise(*state, left, right, [](float a, float b) { return a * b; });
}

GameValue VectorScaleLeft(GameState* state, const GameValue& factor, const GameValue& array) {
  return Scaled(*state, factor.GetScalar(), array);
}

GameValue VectorScaleRight(GameState* state, const GameValue& array, const GameValue& factor) {
  return Scaled(*state, factor.GetScalar(), array);
}
