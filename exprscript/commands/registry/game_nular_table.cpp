#include "exprscript/commands/registry/game_command_tables.h"

// The nular commands whose handlers exist, in the order the game registers
// them.

std::span<const NularOperatorInfo> GameNularRows() {
  return {};
}
