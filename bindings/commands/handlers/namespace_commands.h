#pragma once
// The game's namespaces as scripts reach them, the variables of objects and
// team members, and public variables: a mission variable sent to one peer
// and the code that runs when one arrives. The network reads the mission
// namespace's variables through MissionNamespaceVariables.

#include <functional>
#include <optional>
#include <string_view>

#include "exprscript/game_state.h"
#include "network/manager/mission_variables.h"

// "missionNamespace" / "profileNamespace": the World's namespaces (nothing
// without a World); "parsingNamespace": the interpreter's parsing one.
GameValue MissionNamespaceValue(GameState* state);
GameValue ProfileNamespaceValue(GameState* state);
GameValue ParsingNamespaceValue(GameState* state);
// "saveProfileNamespace": the profile namespace's variables to the profile.
GameValue SaveProfileNamespace(GameState* state);
// object "setVariable" [name, value]: the object's own setter, the name as
// given. team member "setVariable" [name, value(, public)]: the member's
// variable space, the name lower-cased.
GameValue SetObjectVariable(GameState* state, const GameValue& object, const GameValue& pair);
GameValue SetTeamMemberVariable(GameState* state, const GameValue& member, const GameValue& pair);
// "publicVariableServer" name: the mission variable to the server's own
// player. id "publicVariableClient" name: server only; to the player with
// that id, nothing for an id no player has.
GameValue PublicVariableServer(GameState* state, const GameValue& name);
GameValue PublicVariableClient(GameState* state, const GameValue& id, const GameValue& name);
// name "addPublicVariableEventHandler" code: runs when the variable
// arrives; a later registration for the name replaces it.
GameValue AddPublicVariableEventHandler(GameState* state, const GameValue& name,
                                        const GameValue& code);

// The mission namespace's variables in the network's value model; a nil,
// a missing variable or one without a World is undefined.
class MissionNamespaceVariables final : public IMissionVariables {
 public:
  // The namespace read; null for none.
  using Source = std::function<GameDataNamespace*()>;
  // Without a source: the World's mission namespace.
  explicit MissionNamespaceVariables(Source source = {});
  std::optional<ScriptValue> Variable(std::string_view name) override;

 private:
  Source source_;
};

// Installs the process's one for new clients.
void InstallMissionNamespaceVariables();
