/*
 * Stores the handlers scripts register for player and mission events, and runs the player ones
 * when their statement is named. The commands write to ThePlayerHandlerSlots or MissionHandlers;
 * ScriptPlayerStatements::Run looks a player statement up and runs it in a fresh local scope with
 * the event's variables bound as script values. Connecting handlers form a bounded list, while the
 * others have one slot each, where a later registration replaces the earlier. Reset empties the
 * slots and the list but does not touch MissionHandlers.
 */
#include "bindings/commands/handlers/player_handler_slots.h"

#include <string>
#include <variant>

#include "core/diagnostics.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_type.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/server/server_requests.h"
#include "objects/object.h"
#include "world/world.h"
#include "world/world_frame_handler.h"

namespace player_handler_slots {
namespace {

struct NamedSlot {
  std::string_view name;
  PlayerHandler slot;
};

// Names must match exactly, case included. onPlayerConnecting is absent because it has a list
// instead of a slot, and Run handles it before searching here.
constexpr NamedSlot kStatementSlots[] = {
    {"onClientNew", PlayerHandler::kClientNew},
    {"onClientReady", PlayerHandler::kClientReady},
    {"onClientRespawn", PlayerHandler::kClientRespawn},
    {"onPlayerConnected", PlayerHandler::kPlayerConnected},
    {"onPlayerDisconnected", PlayerHandler::kPlayerDisconnected},
};

// The mission namespace; the default one while no World runs.
GameDataNamespace* MissionSpace() {
  const World* const world = GetWorld();
  // A World that has no mission namespace falls back to the default one too.
  GameDataNamespace* const mission = world != nullptr ? world->MissionNamespace() : nullptr;
  return mission != nullptr ? mission : &DefaultNamespace();
}

// Declared ahead because arrays and values convert each other: a nested array recurses through
// both functions.
GameValue ToGameValue(const PlayerScriptValue& value);

GameValue ArrayValue(const PlayerScriptArray* array) {
  GameArrayType elements;
  // A null array becomes an empty one.
  if (array != nullptr) {
    for (const PlayerScriptValue& item : array->items) elements.Add(ToGameValue(item));
  }
  return GameValue(std::move(elements));
}

GameValue ToGameValue(const PlayerScriptValue& value) {
  // Script numbers are floats, so large doubles lose digits: 16777217 arrives as 16777216.
  if (const double* number = std::get_if<double>(&value))
    return GameValue(static_cast<float>(*number));
  if (const std::string* text = std::get_if<std::string>(&value)) return GameValue(text->c_str());
  if (const NetworkId* id = std::get_if<NetworkId>(&value)) {
    // A null id is not looked up, and a network object that is no Object casts to null; either way
    // the conversion below gets a null pointer.
    Object* const object =
        id->IsNull() ? nullptr : dynamic_cast<Object*>(GetNetworkManager().GetObject(*id));
    return GameValueFromWorldObject(object);
  }
  // The array must stay the only alternative left here: a new one in the variant would make
  // std::get throw.
  return ArrayValue(std::get<std::shared_ptr<const PlayerScriptArray>>(value).get());
}

void Bind(GameVarSpace& scope, const std::vector<PlayerScriptVariable>& variables) {
  for (const PlayerScriptVariable& variable : variables) {
    // Declared local first, so that the set lands in this scope and not on an outer variable of
    // the same name.
    scope.VarLocal(variable.name.c_str());
    scope.VarSet(variable.name.c_str(), ToGameValue(variable.value), false);
  }
}

// Runs a handler value in the running context: compiled code as it is,
// a text as statements. False when there was nothing to run.
bool RunHandler(GameState& state, const GameValue& handler, const char* name, bool codeOnly) {
  // True means only that something was run, not that it ran without error.
  const GameData* const data = handler.GetData();
  if (data == nullptr || data->IsNil()) return false;
  if (data->GetType() == GameCode) {
    const auto& code = static_cast<const GameDataCode&>(*data);
    if (code.Instructions().Empty()) return false;
    state.ExecuteCompiled(code.Text().CStr(), code.Instructions(), false, false, MissionSpace(),
                          name, "");
    return true;
  }
  // With codeOnly a text is refused, as the connecting handlers need; any type other than code or
  // string is refused for everyone.
  if (codeOnly || data->GetType() != GameString) return false;
  const RString text = data->GetString();
  if (text.IsEmpty()) return false;
  state.Execute(text.CStr(), nullptr, MissionSpace());
  return true;
}

// Runs the body in a fresh local scope holding the variables; an error it
// leaves is reported under the handler's name.
template <typename Body>
bool InFreshScope(const char* name, const std::vector<PlayerScriptVariable>& variables, Body body) {
  GameState& state = GlobalGameState();
  GameVarSpace scope(state.GetLocalVariables());
  // Declared after the scope it points to, so it is destroyed first, while that scope still
  // exists.
  const ReportedRun run(state, name, &scope);
  Bind(scope, variables);
  return body(state);
}

GameValue Store(PlayerHandler slot, const GameValue& handler) {
  ThePlayerHandlerSlots().Set(slot, handler);
  return {};
}

}  // namespace
}  // namespace player_handler_slots

// The value's type is not checked here but when it runs, and duplicates are kept, so code added
// twice runs twice.
bool PlayerHandlerSlots::AddConnecting(const GameValue& code) {
  if (connecting_.size() >= kMaxConnectingHandlers) {
    LstF("onPlayerConnecting: at most %zu handlers, this one is refused", kMaxConnectingHandlers);
    return false;
  }
  connecting_.push_back(code);
  return true;
}

void PlayerHandlerSlots::Clear() {
  // RunHandler answers false for an emptied slot, so it counts as having no handler.
  for (GameValue& slot : slots_) slot = GameValue();
  connecting_.clear();
}

PlayerHandlerSlots& ThePlayerHandlerSlots() {
  // Built on first use and shared by the commands that fill it and the statements that run it.
  static PlayerHandlerSlots slots;
  return slots;
}

// Returns true only when a handler was run; an unknown statement, an empty slot or an empty list
// gives false.
bool ScriptPlayerStatements::Run(std::string_view statement,
                                 const std::vector<PlayerScriptVariable>& variables) {
  namespace here = player_handler_slots;
  if (statement == "onPlayerConnecting") {
    // A copy: a handler may register another while the list runs.
    const std::vector<GameValue> handlers = ThePlayerHandlerSlots().Connecting();
    if (handlers.empty()) return false;
    // One scope serves the whole list, its variables bound once before the first handler.
    return here::InFreshScope("onPlayerConnecting", variables, [&handlers](GameState& state) {
      bool ran = false;
      // The call stands left of the ||, so every handler runs; the other way round, the first
      // success would skip the rest.
      for (const GameValue& handler : handlers)
        ran = here::RunHandler(state, handler, "onPlayerConnecting", true) || ran;
      return ran;
    });
  }
  for (const here::NamedSlot& named : here::kStatementSlots) {
    if (named.name != statement) continue;
    // Also a copy: the handler may replace its own slot while it runs.
    const GameValue handler = ThePlayerHandlerSlots().Get(named.slot);
    // A string_view need not end in a zero, and the calls below take a C string.
    const std::string name(statement);
    return here::InFreshScope(name.c_str(), variables, [&handler, &name](GameState& state) {
      return here::RunHandler(state, handler, name.c_str(), false);
    });
  }
  return false;
}

bool ScriptPlayerStatements::RunCode(std::string_view code,
                                     const std::vector<PlayerScriptVariable>& variables) {
  if (code.empty()) return false;
  const GameValue text(std::string(code).c_str());
  // The empty name passed on is never used, since RunHandler needs it only for compiled code and
  // this value is a text.
  return player_handler_slots::InFreshScope("a player's script", variables, [&text](GameState& state) {
    return player_handler_slots::RunHandler(state, text, "", false);
  });
}

void ScriptPlayerStatements::Reset() {
  ThePlayerHandlerSlots().Clear();
}

// This and the mission commands below only store their operand, each replacing the previous one.
GameValue OnEachFrame(GameState*, const GameValue& handler) {
  MissionHandlers().frame = handler;
  return {};
}
GameValue OnPreloadStarted(GameState*, const GameValue& handler) {
  MissionHandlers().preloadStarted = handler;
  return {};
}
GameValue OnPreloadFinished(GameState*, const GameValue& handler) {
  MissionHandlers().preloadFinished = handler;
  return {};
}
GameValue OnCommandModeChanged(GameState*, const GameValue& handler) {
  MissionHandlers().commandModeChanged = handler;
  return {};
}
// The briefing commands keep the operand's string, not the value itself.
GameValue OnBriefingGroup(GameState*, const GameValue& text) {
  MissionHandlers().briefingGroup = text.GetString();
  return {};
}
GameValue OnBriefingNotes(GameState*, const GameValue& text) {
  MissionHandlers().briefingNotes = text.GetString();
  return {};
}
GameValue OnBriefingPlan(GameState*, const GameValue& text) {
  MissionHandlers().briefingPlan = text.GetString();
  return {};
}
// Nothing runs at registration for the slot commands; the handler waits until Run is given its
// statement's name.
GameValue OnClientNew(GameState*, const GameValue& handler) {
  return player_handler_slots::Store(PlayerHandler::kClientNew, handler);
}
GameValue OnClientReady(GameState*, const GameValue& handler) {
  return player_handler_slots::Store(PlayerHandler::kClientReady, handler);
}
GameValue OnClientRespawn(GameState*, const GameValue& handler) {
  return player_handler_slots::Store(PlayerHandler::kClientRespawn, handler);
}
GameValue OnPlayerConnected(GameState*, const GameValue& handler) {
  return player_handler_slots::Store(PlayerHandler::kPlayerConnected, handler);
}
GameValue OnPlayerDisconnected(GameState*, const GameValue& handler) {
  return player_handler_slots::Store(PlayerHandler::kPlayerDisconnected, handler);
}

// Registers the code, then applies it at once in one of two ways: outside a network game it runs
// here, and on a server its text goes to the server's requests. Code refused by a full list does
// neither.
GameValue OnPlayerConnecting(GameState*, const GameValue& code) {
  if (!ThePlayerHandlerSlots().AddConnecting(code)) return {};
  const World* const world = GetWorld();
  auto* const server = dynamic_cast<NetworkServer*>(GetNetworkManager().Server());
  // The World's mode decides when there is a World; without one, having a server does.
  const bool networkGame =
      world != nullptr ? world->Mode() == World::kModeNetware : server != nullptr;
  if (!networkGame) {
    // This run happens once, at registration, with the three variables bound; its result is
    // ignored, and the code stays in the list.
    player_handler_slots::InFreshScope(
        "onPlayerConnecting", {{"_id", 0.0}, {"_uid", std::string()}, {"_name", std::string()}},
        [&code](GameState& state) {
          return player_handler_slots::RunHandler(state, code, "onPlayerConnecting", true);
        });
    return {};
  }
  // In a network game a machine without a server keeps the handler registered and does nothing
  // more.
  if (server == nullptr || server->Requests() == nullptr) return {};
  const GameData* const data = code.GetData();
  // The list accepts any value, so the type has to be checked before the cast below.
  if (data == nullptr || data->GetType() != GameCode) return {};
  const auto& compiled = static_cast<const GameDataCode&>(*data);
  if (compiled.Instructions().Empty()) return {};
  // The source text is handed over, not the compiled instructions.
  server->Requests()->OnPlayerConnecting(compiled.Text().CStr());
  return {};
}
