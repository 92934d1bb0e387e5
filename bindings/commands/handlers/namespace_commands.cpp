/*
 * Connects script commands with the game's variable spaces and with the network's public
 * variables. The commands look up the World or the network manager on each call, so nothing is
 * kept between them. In the other direction, the network reads mission variables through
 * MissionNamespaceVariables, which turns script values into the network's model. That reader has
 * to be installed before new clients can use it.
 */
#include "bindings/commands/handlers/namespace_commands.h"

#include <cctype>
#include <string>
#include <utility>

#include "app/app_links.h"
#include "bindings/commands/handlers/client_script_sender.h"
#include "bindings/commands/handlers/value_transfer.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_var_space.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "world/world.h"

namespace {

// The server's own player, to whom "publicVariableServer" sends.
constexpr int32_t kServerPlayer = 2;

GameValue NamespaceValue(GameDataNamespace* space) {
  // A null space becomes a plain empty value, so a namespace value is never built around a null
  // pointer.
  return space != nullptr ? GameValue(space) : GameValue();
}

NetworkManagerForwarding Network() {
  return NetworkManagerForwarding::Of(GetNetworkManager());
}

}  // namespace

GameValue MissionNamespaceValue(GameState*) {
  World* const world = GetWorld();
  return NamespaceValue(world != nullptr ? world->MissionNamespace() : nullptr);
}

GameValue ProfileNamespaceValue(GameState*) {
  World* const world = GetWorld();
  return NamespaceValue(world != nullptr ? world->ProfileNamespace() : nullptr);
}

GameValue ParsingNamespaceValue(GameState*) {
  return GameValue(&ParsingNamespace());
}

GameValue SaveProfileNamespace(GameState*) {
  if (World* const world = GetWorld()) world->SaveProfileVariables();
  return {};
}

GameValue SetObjectVariable(GameState* state, const GameValue& object, const GameValue& pair) {
  ScriptGameObject* const target = GameValueToEntityAI(object);
  // The target is looked at first, so a null object ends the command before a malformed pair can
  // raise an error.
  if (target == nullptr) return {};
  const GameArrayType& array = pair.GetArray();
  if (!CheckArraySize(*state, array, 2) || !CheckType(*state, array[0], GameString)) return {};
  target->SetVariable(array[0].GetString().CStr(), array[1]);
  return {};
}

GameValue SetTeamMemberVariable(GameState* state, const GameValue& member, const GameValue& pair) {
  ScriptTeamMember* const target = GameValueToTeamMember(member);
  if (target == nullptr) return {};
  const GameArrayType& array = pair.GetArray();
  if (array.Size() != 2 && array.Size() != 3) {
    // Called for its error alone, as sizes 2 and 3 are both accepted.
    CheckArraySize(*state, array, 2);
    return {};
  }
  if (!CheckType(*state, array[0], GameString)) return {};
  // The third element says whether the variable is public, which changes
  // nothing on this server; only its type is checked.
  if (array.Size() == 3 && !CheckType(*state, array[2], GameBool)) return {};
  std::string name = array[0].GetString().CStr();
  // "MyVar" is stored as "myvar". The cast to unsigned char is needed because tolower is undefined
  // for negative values, which a plain char may hold.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (GameVarSpace* const variables = target->Variables())
    variables->VarSet(name.c_str(), array[1], false);
  return {};
}

GameValue PublicVariableServer(GameState*, const GameValue& name) {
  Network().PublicVariableTo(name.GetString().CStr(), kServerPlayer);
  return {};
}

GameValue PublicVariableClient(GameState* state, const GameValue& id, const GameValue& name) {
  if (!CheckServerRole(*state, "publicVariableClient")) return {};
  const int32_t player = PlayerOfClientId(RoundToInt(id.GetScalar()));
  // Zero stands for an id that no player has.
  if (player == 0) return {};
  Network().PublicVariableTo(name.GetString().CStr(), player);
  return {};
}

GameValue AddPublicVariableEventHandler(GameState*, const GameValue& name, const GameValue& code) {
  Network().AddPublicVariableEventHandler(name.GetString().CStr(), code.GetString().CStr());
  return {};
}

MissionNamespaceVariables::MissionNamespaceVariables(Source source) : source_(std::move(source)) {
  if (!source_) {
    // The World is asked at each read, not here, so the reader can be built before a World exists
    // and follows a later one.
    source_ = [] {
      World* const world = GetWorld();
      return world != nullptr ? world->MissionNamespace() : nullptr;
    };
  }
}

std::optional<ScriptValue> MissionNamespaceVariables::Variable(std::string_view name) {
  GameDataNamespace* const space = source_();
  if (space == nullptr) return std::nullopt;
  GameValue value;
  // The name is copied because a string_view need not end in a null character, which a C string
  // must.
  if (!space->VarGet(std::string(name).c_str(), value) || value.IsNilOrEmpty()) return std::nullopt;
  ScriptValue model;
  if (!GameValueToScriptValue(value, model)) return std::nullopt;
  return model;
}

void InstallMissionNamespaceVariables() {
  // Static, since the installed pointer has to stay valid after this function returns.
  static MissionNamespaceVariables variables;
  InstallMissionVariables(&variables);
}
