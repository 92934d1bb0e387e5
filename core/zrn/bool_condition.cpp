#include "core/zrn/bool_condition.h"

namespace zrn {
namespace {

uint8_t ConditionAnd(const uint8_t* operands) { return operands[0] != 0 && operands[1] != 0 ? 1 : 0; }
uint8_t ConditionOr(const uint8_t* operands) { return operands[0] != 0 || operands[1] != 0 ? 1 : 0; }
uint8_t ConditionNot(const uint8_t* operands) { return operands[0] == 0 ? 1 : 0; }

constexpr BoolConditionOperator kOperators[] = {
    {'(', nullptr, kConditionGroupOpen},
    {')', nullptr, kConditionGroupClose},
    {'&', ConditionAnd, kConditionBinary},
    {'|', ConditionOr, kConditionBinary},
    {'!', ConditionNot, kConditionUnary},
};

}  // namespace

std::span<const BoolConditionOperator> BoolConditionOperators() { return kOperators; }

const BoolConditionOperator* FindBoolConditionOperator(char symbol) {
  for (const BoolConditionOperator& row : kOperators) {
    if (row.symbol == symbol) return &row;
  }
  return nullptr;
}

}  // namespace zrn
