#include "bindings/commands/registry/server_interpreter.h"

#include <cmath>

#include "core/diagnostics.h"
#include "exprscript/game_var_space.h"
#include "network/server/player_commands.h"

namespace {

// The commands of the interpreter that is running an event: set for the
// length of one Run, so the handlers, which only get the interpreter, reach
// the server that asked.
thread_local ServerPlayerCommands* runningCommands = nullptr;

class RunningCommands {
 public:
  explicit RunningCommands(ServerPlayerCommands* commands) : previous_(runningCommands) {
    runningCommands = commands;
  }
  ~RunningCommands() { runningCommands = previous_; }
  RunningCommands(const RunningCommands&) = delete;
  RunningCommands& operator=(const RunningCommands&) = delete;

 private:
  ServerPlayerCommands* previous_;
};

double UserNumber(const GameValue& value) {
  const double number = value.GetScalar();
  return std::isfinite(number) ? number : 0.0;
}

GameValue Users(GameState*) {
  GameArrayType users;
  if (runningCommands == nullptr) return GameValue(users);
  for (const ServerUser& user : runningCommands->Users()) {
    GameArrayType entry;
    entry.Add(GameValue(static_cast<float>(user.number)));
    entry.Add(GameValue(user.name.c_str()));
    users.Add(GameValue(entry));
  }
  return GameValue(users);
}

GameValue Ban(GameState*, const GameValue& user) {
  if (runningCommands != nullptr) runningCommands->Ban(UserNumber(user));
  return GameValue();
}

GameValue Kick(GameState*, const GameValue& user) {
  if (runningCommands != nullptr) runningCommands->Kick(UserNumber(user));
  return GameValue();
}

GameValue NumberOfFiles(GameState*, const GameValue& user) {
  if (runningCommands == nullptr) return GameValue(0.0f);
  return GameValue(static_cast<float>(runningCommands->NumberOfFiles(UserNumber(user))));
}

GameValue Lock(GameState*, const GameValue& locked) {
  if (runningCommands != nullptr) runningCommands->Lock(locked.GetBool());
  return GameValue();
}

CommandRowTexts ServerTexts(const char* description) {
  return {description, "", "", "", "", "Server"};
}

GameValue EventValue(const ServerEventValue& value) {
  if (const float* number = std::get_if<float>(&value)) return GameValue(*number);
  return GameValue(std::get<std::string>(value).c_str());
}

}  // namespace

ServerScriptInterpreter::ServerScriptInterpreter()
    : space_(new GameDataNamespace(&state_, "server")) {
  static const NularOperatorInfo users(GameArray, "users", &Users,
                                       ServerTexts("The connected users."));
  static const UnaryOperatorInfo rows[] = {
      {GameNothing, "ban", &Ban, GameScalar, "user", ServerTexts("Bans a user.")},
      {GameNothing, "kick", &Kick, GameScalar, "user", ServerTexts("Kicks a user.")},
      {GameScalar, "numberOfFiles", &NumberOfFiles, GameScalar, "user",
       ServerTexts("The number of files a user has sent.")},
      {GameNothing, "lock", &Lock, GameBool, "locked", ServerTexts("Locks the session.")},
  };
  state_.SetUsesDefaultNamespace(false);
  state_.NewNularOp(users);
  for (const UnaryOperatorInfo& row : rows) state_.NewFunction(row);
}

ServerScriptInterpreter::~ServerScriptInterpreter() = default;

void ServerScriptInterpreter::SetPlayerCommands(ServerPlayerCommands* commands) {
  commands_ = commands;
}

std::string ServerScriptInterpreter::Run(std::string_view text,
                                         const std::vector<ServerEventValue>& thisValues) {
  const std::string source(text);
  GameArrayType values;
  for (const ServerEventValue& value : thisValues) values.Add(EventValue(value));
  GameVarSpace scope;
  scope.VarLocal("_this");
  scope.VarSet("_this", GameValue(values), false);
  const RunningCommands running(commands_);
  const uint32_t context = state_.BeginContext(&scope);
  const GameValue result =
      state_.EvaluateMultiple(source.c_str(), nullptr, space_.Get(), "server", "server");
  const bool failed = state_.GetLastErrorCode() != EvalOK;
  state_.EndContext(context);
  if (failed || result.IsNilOrEmpty()) return {};
  if (result.GetType() == GameString) return result.GetString().CStr();
  return result.GetText().CStr();
}
