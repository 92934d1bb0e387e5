/*
 * Parses the operand straight into the shared economy settings; the log line shows the text as
 * given, even when it was refused.
 */
#include "exprscript/commands/handlers/storage_commands.h"

#include "core/diagnostics.h"
#include "network/server/economy_settings.h"

GameValue SelectShard(GameState*, const GameValue& text) {
  const RString shard = text.GetString();
  ParseShardId(TheEconomySettings().shard, shard.CStr());
  LstF("Select ShardId: %s", shard.CStr());
  return {};
}
