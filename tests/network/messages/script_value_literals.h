#pragma once
// Script values written inline in the message tests.

#include "network/messages/script_value.h"

namespace vorn::test {

inline ScriptValue ScalarValue(float number) {
  ScriptValue value;
  value.kind = ScriptValueKind::Scalar;
  value.scalar = number;
  return value;
}

}  // namespace vorn::test
