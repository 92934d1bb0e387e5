/*
 * Takes one kind of script message out of the client's message chain and turns it into a variable
 * subscription on a local character. Apply looks the character up through find_, compiles the
 * handler text and subscribes with both the text and the code. Messages of another part or type go
 * to next_, which is held by reference and must outlive this object.
 */
#include "bindings/scripting/subscription_client_game.h"

#include "core/diagnostics.h"
#include "entities/person.h"
#include "exprscript/game_state.h"
#include "network/formats/system/script_and_action_messages.h"
#include "network/manager/network_manager.h"
#include "objects/object_link.h"
#include "world/world.h"

namespace game {
namespace subscription_client_game {
namespace {

Person* ManagersPerson(const NetworkId& id) {
  NetworkObject* const object = GetNetworkManager().GetObject(id);
  // An object of the manager that is no Person gives null, just like an unknown id.
  return object != nullptr ? dynamic_cast<Person*>(NetworkObjectToObject(object)) : nullptr;
}

// Code that does not compile subscribes without it, as on the server.
GameInstructionList CompiledHandler(const RString& text) {
  GameInstructionList code;
  if (text.IsEmpty()) return code;
  GameState& state = GlobalGameState();
  const SourceDoc doc(text);
  SourceDocPos position(doc);
  World* const world = GetWorld();
  state.CompileStatements(doc, position, code, false, world != nullptr ? world->MissionNamespace() : nullptr);
  // The error state is global, so it is reset here, and code left by a failed compile is thrown
  // away.
  if (state.GetLastErrorCode() != EvalOK) {
    code.Clear();
    state.SetError(EvalOK);
  }
  return code;
}

}  // namespace
}  // namespace subscription_client_game

SubscriptionClientGame::SubscriptionClientGame(IClientGame& next, PersonFinder find)
    : next_(next), find_(find ? std::move(find) : PersonFinder(&subscription_client_game::ManagersPerson)) {}

bool SubscriptionClientGame::Apply(ClientGamePart part, int32_t type, NetworkMessage& message) {
  if (part != ClientGamePart::Scripts || type != NetworkMessageSynchronizeVariable::kType)
    return next_.Apply(part, type, message);
  const auto* const record = dynamic_cast<const NetworkSynchronizeVariableRecord*>(&message);
  // A record of an unexpected class still counts as handled and is not passed on.
  if (record == nullptr) return true;
  Person* const person = find_(NetworkId(record->veh));
  if (person == nullptr) {
    // Once: a server that keeps naming gone characters fills no log.
    if (unmatched_++ == 0)
      LstF("Variable subscription %s for %d:%lld dropped: no such character here", record->name.CStr(),
           record->veh.creator, static_cast<long long>(record->veh.id));
    return true;
  }
  person->SubscribeVariable(record->name.CStr(), record->coef, record->handler,
                            subscription_client_game::CompiledHandler(record->handler));
  return true;
}

}  // namespace game
