/*
 * Hands out a fixed table that pairs each waiting command's item function with its kind name.
 */
#include "bindings/commands/handlers/game_call_stack_kinds.h"

#include "bindings/commands/handlers/sleep_commands.h"

std::span<const CallStackItemKind> GameCallStackItemKinds() {
  // Static because the returned span only points at the array and would dangle otherwise.
  static const CallStackItemKind kinds[] = {
      {&NewSleepItem, RString("sleep")},
      {&NewUISleepItem, RString("uisleep")},
  };
  return kinds;
}
