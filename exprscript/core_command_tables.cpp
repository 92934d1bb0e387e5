#include "exprscript/core_command_tables.h"

#include <vector>

#include "exprscript/call_stack_items.h"

// Each list holds the rows whose handlers exist; a row is added here, in
// the list's order, together with its handler.

std::span<const UnaryOperatorInfo> CoreUnaryRows() {
  static const std::vector<UnaryOperatorInfo> rows;
  return rows;
}

std::span<const BinaryOperatorInfo> CoreBinaryRows() {
  static const std::vector<BinaryOperatorInfo> rows;
  return rows;
}

std::span<const NularOperatorInfo> CoreNularRows() {
  static const std::vector<NularOperatorInfo> rows;
  return rows;
}

std::span<const CallStackItemKind> CoreCallStackItemKinds() {
  return CoreCallStackItemKindList();
}
