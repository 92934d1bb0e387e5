#pragma once
// The operator table of the newer engine's boolean conditions. Operands are
// byte flags, true when not 0; every function returns 1 or 0.

#include <cstdint>
#include <span>

namespace zrn {

using BoolConditionFunction = uint8_t (*)(const uint8_t* operands);

// What a row is: a grouping bracket or an operator and how many operands it takes.
enum BoolConditionFlags : uint32_t {
  kConditionGroupOpen = 1,
  kConditionGroupClose = 2,
  kConditionBinary = 4,
  kConditionUnary = 8,
};

struct BoolConditionOperator {
  char symbol;
  BoolConditionFunction function;  // null for the brackets
  uint32_t flags;
};

// "(", ")", "&", "|", "!" in that order.
std::span<const BoolConditionOperator> BoolConditionOperators();
// The row of a symbol, null when it is not an operator.
const BoolConditionOperator* FindBoolConditionOperator(char symbol);

}  // namespace zrn
