#include "bindings/commands/handlers/system_commands.h"

namespace {

// A client hands the command to the server it is connected to; the
// dedicated server is that server and takes its commands from its admins.
constexpr bool kScriptsSendServerCommands = false;

}  // namespace

GameValue ServerCommand(GameState* state, const GameValue&) {
  if (!state->InPrivilegedContext()) return GameValue(false);
  return GameValue(kScriptsSendServerCommands);
}
