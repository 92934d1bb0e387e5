#include "exprscript/commands/handlers/game_call_stack_kinds.h"

std::span<const CallStackItemKind> GameCallStackItemKinds() {
  // The game's waiting items come with the commands that push them.
  return {};
}
