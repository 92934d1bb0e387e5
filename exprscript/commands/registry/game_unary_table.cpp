#include "exprscript/commands/handlers/storage_commands.h"
#include "exprscript/commands/registry/game_command_tables.h"

// The unary commands whose handlers exist, in the order the game registers
// them.

std::span<const UnaryOperatorInfo> GameUnaryRows() {
  static const UnaryOperatorInfo rows[] = {
      {GameNothing, "dbSelectShard", &SelectShard, GameString, "Shard identity",
       {"Set custom server shard id.", "dbSelectShard 099999", "", "Vorn", "", "General"}},
  };
  return rows;
}
