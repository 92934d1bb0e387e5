#include "exprscript/commands/registry/game_command_tables.h"

// The tables grow as the game's command families are written.

std::span<const UnaryOperatorInfo> GameUnaryRows() {
  return {};
}

std::span<const BinaryOperatorInfo> GameBinaryRows() {
  return {};
}

std::span<const NularOperatorInfo> GameNularRows() {
  return {};
}
