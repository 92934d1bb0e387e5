/*
 * Implements the script operators on arrays and hands them out as two static tables, one for unary
 * and one for binary operators. A command that fails records an error in the GameState and returns
 * an empty value, so callers tell failure from the state and not from the result. Joining and
 * subtracting build a new array, while resizing and setting work in place on the data object
 * behind the operand. Numeric indices and sizes go through one rounding helper, and the commands
 * that look for equal elements share one linear search.
 */
#include "exprscript/array_commands.h"

#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "exprscript/game_state.h"

namespace {

// Sizes and indices come from scripts: above this an array is refused
// rather than allocated.
constexpr double kMaxElements = 10'000'000.0;

// Round to the nearest integer, ties to even. Not-a-number reads as -1 so
// that it fails every range check.
double RoundIndex(float value) {
  if (std::isnan(value)) return -1.0;
  // With the default rounding mode 0.5 gives 0, while 1.5 and 2.5 both give 2. -0.5 gives -0.0,
  // which is not below zero and so counts as index 0. The result stays a double so that huge
  // values can be range-checked before any cast to int.
  return std::nearbyint(static_cast<double>(value));
}

// The index of the first element equal to the value, -1 when none. Arrays
// nested too deeply to compare stop the search: false, with DIM recorded.
bool SearchEqual(GameState* state, const GameArrayType& elements, const GameValue& value,
                 int& index) {
  index = -1;
  for (int i = 0; i < elements.Size(); ++i) {
    EvalError stopped = EvalOK;
    const bool equal = elements[i].IsEqualTo(value, stopped);
    // Tested before the result, which means nothing after a stopped comparison. Callers must
    // return on false, because index is still -1 and would read as "not found".
    if (stopped != EvalOK) {
      state->SetError(stopped);
      return false;
    }
    if (equal) {
      index = i;
      return true;
    }
  }
  return true;
}

// Whether `value` is the array `target` or holds it at any depth. Shared
// sub-arrays are visited once.
bool HoldsArray(const GameValue& value, const GameData* target) {
  // An explicit stack replaces recursion, so deep nesting cannot exhaust the call stack.
  std::vector<const GameData*> pending;
  std::unordered_set<const GameData*> seen;
  if (value.GetType() == GameArray) pending.push_back(value.GetData());
  while (!pending.empty()) {
    const GameData* data = pending.back();
    pending.pop_back();
    if (data == target) return true;
    // insert fails for data already visited, which also ends the walk if an array should contain
    // itself.
    if (data->GetType() != GameArray || !seen.insert(data).second) continue;
    for (const GameValue& element : data->GetArray()) {
      if (element.GetType() == GameArray) {
        pending.push_back(element.GetData());
      }
    }
  }
  return false;
}

GameValue Count(GameState*, const GameValue& array) {
  // A float holds whole numbers exactly up to 16,777,216, which covers kMaxElements.
  return GameValue(static_cast<float>(array.GetArray().Size()));
}

GameValue Join(GameState*, const GameValue& left, const GameValue& right) {
  GameArrayType elements;
  const GameArrayType& first = left.GetArray();
  const GameArrayType& second = right.GetArray();
  elements.Reserve(first.Size() + second.Size(), first.Size() + second.Size());
  for (const GameValue& element : first) elements.Add(element);
  for (const GameValue& element : second) elements.Add(element);
  return GameValue(std::move(elements));
}

// Keeps the left elements, in order, that equal nothing on the right: [1, 2, 2, 3] - [2] gives [1,
// 3]. Each left element is searched for in the right array, so the cost grows with the product of
// the sizes. A stopped comparison discards the partial result.
GameValue Subtract(GameState* state, const GameValue& left, const GameValue& right) {
  GameArrayType elements;
  const GameArrayType& removed = right.GetArray();
  for (const GameValue& element : left.GetArray()) {
    int index = -1;
    if (!SearchEqual(state, removed, element, index)) return {};
    if (index < 0) elements.Add(element);
  }
  return GameValue(std::move(elements));
}

GameValue In(GameState* state, const GameValue& value, const GameValue& array) {
  int index = -1;
  if (!SearchEqual(state, array.GetArray(), value, index)) return {};
  return GameValue(index >= 0);
}

// Gives the first match, so looking for 7 in [5, 7, 7] yields 1; a missing value yields -1 without
// an error.
GameValue Find(GameState* state, const GameValue& array, const GameValue& value) {
  int index = -1;
  if (!SearchEqual(state, array.GetArray(), value, index)) return {};
  return GameValue(static_cast<float>(index));
}

// With three elements, 0 to 2 read an element, 3 gives an empty value silently, and 4 or -1 also
// records an error. The range test precedes the cast to int, which would be undefined for a double
// that does not fit.
GameValue SelectAt(GameState* state, const GameArrayType& elements, double index) {
  if (index >= 0.0 && index < elements.Size()) return elements[static_cast<int>(index)];
  // One past the end reads as nothing: scripts probe the end that way.
  if (index != static_cast<double>(elements.Size())) state->SetError(EvalDivZero);
  return {};
}

GameValue Select(GameState* state, const GameValue& array, const GameValue& index) {
  return SelectAt(state, array.GetArray(), RoundIndex(index.GetScalar()));
}

// False picks the first element and true the second. On a one-element array true is one past the
// end and reads as nothing; on an empty array it is an error.
GameValue SelectBool(GameState* state, const GameValue& array, const GameValue& index) {
  return SelectAt(state, array.GetArray(), index.GetBool() ? 1.0 : 0.0);
}

GameValue Resize(GameState* state, const GameValue& array, const GameValue& size) {
  GameData* data = array.GetData();
  if (data == nullptr) return {};
  if (data->IsReadOnly()) {
    state->SetError(EvalBadVar);
    return {};
  }
  const double count = RoundIndex(size.GetScalar());
  if (count < 0.0) {
    state->SetError(EvalDivZero);
    return {};
  }
  // Exactly kMaxElements is still accepted. Together with the test for negative counts this keeps
  // the cast below in range.
  if (count > kMaxElements) {
    state->SetError(EvalDim, {count, kMaxElements});
    return {};
  }
  data->GetArray().Resize(static_cast<int>(count));
  return {};
}

GameValue SetElement(GameState* state, const GameValue& array, const GameValue& at,
                     const GameValue& value) {
  // The operator table can only demand that the right operand is an array, so the type of the
  // index inside it is checked here.
  if (at.GetType() != GameScalar) {
    state->TypeError(GameScalar, at.GetType());
    return {};
  }
  const double index = RoundIndex(at.GetScalar());
  if (index < 0.0) {
    state->SetError(EvalDivZero);
    return {};
  }
  // Index 9,999,999 is the last one allowed; 10,000,000 would need one element more than the
  // limit, hence the + 1.0 in the reported size.
  if (index >= kMaxElements) {
    state->SetError(EvalDim, {index + 1.0, kMaxElements});
    return {};
  }
  GameData* data = array.GetData();
  if (data == nullptr) return {};
  if (data->IsReadOnly()) {
    state->SetError(EvalBadVar);
    return {};
  }
  GameArrayType& elements = data->GetArray();
  const int position = static_cast<int>(index);
  // Storing an array inside itself, directly or deeper down, would form a cycle that a plain
  // recursive walk never leaves. Inline values skip the search.
  if (!value.IsInline() && HoldsArray(value, data)) {
    // The array grows all the same.
    if (elements.Size() <= position) elements.Resize(position + 1);
    ErrF("Recursive array");
    state->SetError(EvalDim);
    return {};
  }
  // Arrays are mostly built one element after the other.
  if (position == elements.Size()) {
    elements.Add(value);
    return {};
  }
  // Only a gap or an overwrite is left here. With size 2 and position 5 the array grows to 6 and
  // elements 2 to 4 keep what Resize gives them; with size 6 and position 3 nothing grows.
  if (elements.Size() < position) elements.Resize(position + 1);
  elements[position] = value;
  return {};
}

GameValue Set(GameState* state, const GameValue& array, const GameValue& pair) {
  const GameArrayType& indexAndValue = pair.GetArray();
  if (indexAndValue.Size() != 2) {
    state->SetError(EvalDim, {indexAndValue.Size(), 2});
    return {};
  }
  // Copies: the pair may be the array itself, whose growth moves them.
  const GameValue at = indexAndValue[0];
  const GameValue value = indexAndValue[1];
  return SetElement(state, array, at, value);
}

}  // namespace

std::span<const UnaryOperatorInfo> ArrayUnaryRows() {
  static const UnaryOperatorInfo rows[] = {
      {GameScalar, "count", Count, GameArray, "array"},
  };
  return rows;
}

std::span<const BinaryOperatorInfo> ArrayBinaryRows() {
  // The rows are static, so the returned span stays valid after the call. "select" appears twice
  // because the type of its right operand decides between a numeric and a boolean index.
  static const BinaryOperatorInfo rows[] = {
      {GameArray, "+", 9, Join, GameArray, GameArray, "a", "b"},
      {GameArray, "-", 9, Subtract, GameArray, GameArray, "a", "b"},
      {GameAny, "select", 6, Select, GameArray, GameScalar, "array", "index"},
      {GameAny, "select", 6, SelectBool, GameArray, GameBool, "array", "index"},
      {GameNothing, "set", 6, Set, SetElement, GameArray, GameArray, "array", "[index, value]"},
      {GameNothing, "resize", 6, Resize, GameArray, GameScalar, "array", "count"},
      {GameBool, "in", 6, In, GameAny, GameArray, "x", "array"},
      {GameScalar, "find", 6, Find, GameArray, GameAny, "array", "x"},
  };
  return rows;
}
