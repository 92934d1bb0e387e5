#include "exprscript/core_command_tables.h"

#include <vector>

#include "exprscript/array_commands.h"
#include "exprscript/call_stack_items.h"
#include "exprscript/control_commands.h"
#include "exprscript/number_commands.h"
#include "exprscript/string_commands.h"
#include "exprscript/variable_commands.h"

// Each list joins the row groups whose handlers exist, in registration
// order; the interpreter registers the rows by reference, so the lists live
// for the whole process.

namespace {

template <typename Row>
std::vector<Row> JoinRows(std::initializer_list<std::span<const Row>> groups) {
  std::vector<Row> rows;
  for (const std::span<const Row> group : groups) rows.insert(rows.end(), group.begin(), group.end());
  return rows;
}

}  // namespace

std::span<const UnaryOperatorInfo> CoreUnaryRows() {
  static const std::vector<UnaryOperatorInfo> rows =
      JoinRows({NumberUnaryRows(), ArrayUnaryRows(), StringUnaryRows(), VariableUnaryRows(),
                ControlUnaryRows()});
  return rows;
}

std::span<const BinaryOperatorInfo> CoreBinaryRows() {
  static const std::vector<BinaryOperatorInfo> rows =
      JoinRows({NumberBinaryRows(), ArrayBinaryRows(), StringBinaryRows(), VariableBinaryRows(),
                ControlBinaryRows()});
  return rows;
}

std::span<const NularOperatorInfo> CoreNularRows() {
  static const std::vector<NularOperatorInfo> rows = JoinRows({ControlNularRows()});
  return rows;
}

std::span<const CallStackItemKind> CoreCallStackItemKinds() {
  return CoreCallStackItemKindList();
}
