#pragma once
// Game values written inline in the expression tests.

#include <initializer_list>

#include "exprscript/game_value.h"

namespace vorn::test {

inline GameValue ArrayValue(std::initializer_list<GameValue> elements) {
  GameArrayType array;
  for (const GameValue& element : elements) array.Add(element);
  return GameValue(array);
}

}  // namespace vorn::test
