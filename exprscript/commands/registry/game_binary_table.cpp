/*
 * Answers an empty span, so it contributes no binary operator rows.
 */
#include "exprscript/commands/registry/game_command_tables.h"

std::span<const BinaryOperatorInfo> GameBinaryRows() {
  return {};
}
