#pragma once
// The network server's own interpreter for the event scripts of its
// configuration: the core language and the five server commands (users,
// ban, kick, numberOfFiles, lock), none of the game's. Each event text runs
// in the namespace "server" with `_this` bound to the event's values in a
// fresh scope. The texts are the admin's configuration and run under the
// interpreter's own nesting and stack caps.

#include <string>
#include <string_view>
#include <vector>

#include "core/ref_count.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "network/server/server_services.h"

class ServerPlayerCommands;

class ServerScriptInterpreter final : public IServerScripts {
 public:
  ServerScriptInterpreter();
  ~ServerScriptInterpreter() override;
  ServerScriptInterpreter(const ServerScriptInterpreter&) = delete;
  ServerScriptInterpreter& operator=(const ServerScriptInterpreter&) = delete;

  std::string Run(std::string_view text, const std::vector<ServerEventValue>& thisValues) override;
  void SetPlayerCommands(ServerPlayerCommands* commands) override;

  GameState& Interpreter() { return state_; }

 private:
  GameState state_;
  Ref<GameDataNamespace> space_;
  ServerPlayerCommands* commands_ = nullptr;
};
