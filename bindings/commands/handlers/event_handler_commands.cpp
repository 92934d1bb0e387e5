/*
 * Carries out the script commands that hang handlers, actions and init statements on AI entities,
 * and the one that makes a unit act at once. A command resolves its object operand to an EntityAI,
 * checks the operands that need it, and hands plain values to the entity, the World or the
 * installed action types, where the lasting state lives. The array forms of adding and removing a
 * handler unwrap their pair and share the OfPair functions. Event names become numbers once and
 * are then remembered by the string under this file's tag.
 */
#include "bindings/commands/handlers/event_handler_commands.h"

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_events.h"
#include "entities/person.h"
#include "bindings/commands/handlers/input_commands.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/remembered_name_answer.h"
#include "world/world.h"
#include "world/world_network.h"

namespace event_handler_commands {
namespace {

ScriptActionTypes* installedActionTypes = nullptr;

constexpr float kHandlerRefused = -1.0f;

EntityAI* HandlerEntityOf(const GameValue& object) { return GameValueToWorldEntityAI(object); }

// The event names' tag among the tables whose answers strings keep.
const uint32_t kEventNamesTag = RememberedNameAnswer::NewTableTag();

// The event's number; -1 for a name the table does not have. A string
// keeps the answer, so a loop naming the same event searches once.
int32_t HandlerEventOf(const GameValue& name) {
  const RememberedNameAnswer* const remembered = name.NameAnswer();
  int32_t answer = -1;
  if (remembered != nullptr && remembered->Recall(kEventNamesTag, answer)) return answer;
  const RString* const text = name.GetStringText();
  // The unsigned cast lets one comparison reject both ends: a result of -1 turns into 4294967295,
  // which is above any count, just as a number past the table is.
  const auto event = static_cast<uint32_t>(EntityEventTypeFromName(text != nullptr ? text->CStr() : ""));
  answer = event >= static_cast<uint32_t>(kEntityEventCount) ? -1 : static_cast<int32_t>(event);
  // A miss is stored too, so a string with an unlisted name is also searched only once and recalls
  // -1.
  if (remembered != nullptr) remembered->Remember(kEventNamesTag, answer);
  return answer;
}

// The same for an operand that must be a string: false, with TYPE
// reported, for another type. Only a string keeps answers, so one it
// kept needs no type check.
bool ReadEventName(GameState& state, const GameValue& name, int32_t& event) {
  // True only says that the operand could be read. An unlisted name still gives true with event at
  // -1, so callers must test for event < 0 before they use it as an index.
  const RememberedNameAnswer* const remembered = name.NameAnswer();
  if (remembered != nullptr && remembered->Recall(kEventNamesTag, event)) return true;
  if (!CheckType(state, name, GameString)) return false;
  event = HandlerEventOf(name);
  return true;
}

bool IsEventHandlerText(const GameValue& value) {
  return value.GetType() == GameString || value.GetType() == GameCode;
}

// The optional items of addAction, read from the highest present down.
struct UserActionItems {
  // The defaults below are what the entity receives for items the script leaves out.
  GameValue arguments;
  float priority = 0.0f;
  bool showWindow = false;
  bool hideOnUse = false;
  // Stays 0 when the shortcut name is empty or the input does not know it; neither case is an
  // error.
  int32_t shortcut = 0;
  RString condition;
};

// Each test asks whether the array reaches that item, so a shorter array simply skips the upper
// ones. With four items, the priority (index 3) and the arguments (index 2) are read and the other
// fields keep their defaults. The caller must have made sure of at least two items, since the last
// line indexes 0 and 1 unconditionally. The first wrong type stops the reading, and the partly
// filled result is then to be dropped.
bool ReadUserActionItems(GameState& state, const GameArrayType& items, UserActionItems& read) {
  const int count = items.Size();
  if (count >= 8) {
    if (!CheckType(state, items[7], GameString)) return false;
    read.condition = items[7].GetString();
  }
  if (count >= 7) {
    if (!CheckType(state, items[6], GameString)) return false;
    const RString name = items[6].GetString();
    if (!name.IsEmpty()) {
      const int32_t action = TheScriptInput().FindAction(name.CStr());
      if (action >= 0) read.shortcut = action;
    }
  }
  if (count >= 6) {
    if (!CheckType(state, items[5], GameBool)) return false;
    read.hideOnUse = items[5].GetBool();
  }
  if (count >= 5) {
    if (!CheckType(state, items[4], GameBool)) return false;
    read.showWindow = items[4].GetBool();
  }
  if (count >= 4) {
    if (!CheckType(state, items[3], GameScalar)) return false;
    read.priority = items[3].GetScalar();
  }
  // Arguments may be of any type, so there is no check to fail here.
  if (count >= 3) read.arguments = items[2];
  // Title and script are only checked, not copied: AddAction takes them from the array itself once
  // this returns true.
  return CheckType(state, items[0], GameString) && CheckType(state, items[1], GameString);
}

}  // namespace
}  // namespace event_handler_commands

using namespace event_handler_commands;

ScriptActionTypes& TheScriptActionTypes() {
  // Built on the first call and shared afterwards, so the returned reference stays valid when
  // nothing is installed.
  static ScriptActionTypes none;
  return installedActionTypes != nullptr ? *installedActionTypes : none;
}

ScriptActionTypes* InstallScriptActionTypes(ScriptActionTypes* types) {
  // Handing back the previous pointer lets a caller put it back later.
  ScriptActionTypes* const previous = installedActionTypes;
  installedActionTypes = types;
  return previous;
}

GameValue AddEventHandler(GameState* state, const GameValue& object, const GameValue& operand) {
  const GameArrayType& items = operand.GetArray();
  // The size must be settled before items[0] and items[1] are touched.
  if (!CheckArraySize(*state, items, 2)) return GameValue(kHandlerRefused);
  return AddEventHandlerOfPair(state, object, items[0], items[1]);
}

GameValue AddEventHandlerOfPair(GameState* state, const GameValue& object, const GameValue& eventName,
                                const GameValue& handler) {
  int32_t event = -1;
  if (!ReadEventName(*state, eventName, event)) return GameValue(kHandlerRefused);
  if (!IsEventHandlerText(handler)) {
    // The handler is already known not to be a string here, so this call serves only to report the
    // type error.
    CheckType(*state, handler, GameString);
    return GameValue(kHandlerRefused);
  }
  EntityAI* const entity = HandlerEntityOf(object);
  // Tested after the operands, so a wrong type is reported even when the object is no AI entity. A
  // missing entity or an unlisted event is refused without an error.
  if (entity == nullptr || event < 0) return GameValue(kHandlerRefused);
  // A string's text is kept without a copy of its handle; code gives its source text.
  const RString* const text = handler.GetStringText();
  return GameValue(static_cast<float>(entity->AddEventHandler(event, text != nullptr ? *text : handler.GetString())));
}

GameValue RemoveEventHandler(GameState* state, const GameValue& object, const GameValue& operand) {
  const GameArrayType& items = operand.GetArray();
  if (!CheckArraySize(*state, items, 2)) return {};
  return RemoveEventHandlerOfPair(state, object, items[0], items[1]);
}

GameValue RemoveEventHandlerOfPair(GameState* state, const GameValue& object, const GameValue& eventName,
                                   const GameValue& id) {
  int32_t event = -1;
  if (!ReadEventName(*state, eventName, event) || !CheckType(*state, id, GameScalar)) return {};
  EntityAI* const entity = HandlerEntityOf(object);
  if (entity == nullptr || event < 0) return {};
  const int32_t handlerId = RoundToInt(id.GetScalar());
  // A negative id names no handler and is dropped here, before it reaches the entity's list.
  if (handlerId >= 0) entity->RemoveEventHandler(event, handlerId);
  return {};
}

GameValue RemoveAllEventHandlers(GameState*, const GameValue& object, const GameValue& eventName) {
  EntityAI* const entity = HandlerEntityOf(object);
  const int32_t event = HandlerEventOf(eventName);
  // An unlisted name gives -1 and leaves the entity's lists untouched.
  if (entity != nullptr && event >= 0) entity->ClearEventHandlers(event);
  return {};
}

GameValue AddAction(GameState* state, const GameValue& object, const GameValue& operand) {
  EntityAI* const entity = HandlerEntityOf(object);
  // The object comes first here: without an entity the answer is -1 and the operand's mistakes go
  // unreported.
  if (entity == nullptr) return GameValue(kHandlerRefused);
  const GameArrayType& items = operand.GetArray();
  if (items.Size() < 2 || items.Size() > 8) {
    // Called for its error report; the command answers -1 whatever it returns.
    CheckArraySize(*state, items, 3);
    return GameValue(kHandlerRefused);
  }
  UserActionItems read;
  if (!ReadUserActionItems(*state, items, read)) return GameValue(kHandlerRefused);
  return GameValue(static_cast<float>(
      entity->AddUserAction(items[0].GetString(), items[1].GetString(), read.arguments, read.priority,
                            read.showWindow, read.hideOnUse, read.shortcut, read.condition)));
}

GameValue RemoveAction(GameState*, const GameValue& object, const GameValue& id) {
  if (EntityAI* const entity = HandlerEntityOf(object)) entity->RemoveUserAction(RoundToInt(id.GetScalar()));
  return {};
}

GameValue SetUserActionText(GameState* state, const GameValue& object, const GameValue& operand) {
  EntityAI* const entity = HandlerEntityOf(object);
  if (entity == nullptr) return GameValue(kHandlerRefused);
  const GameArrayType& items = operand.GetArray();
  if (items.Size() < 2) {
    CheckArraySize(*state, items, 2);
    return {};
  }
  if (!CheckType(*state, items[0], GameScalar) || !CheckType(*state, items[1], GameString)) return {};
  entity->SetUserActionText(RoundToInt(items[0].GetScalar()), items[1].GetString());
  return {};
}

GameValue SynchronizeVariable(GameState* state, const GameValue& object, const GameValue& operand) {
  if (!TheWorldNetwork().IsServer()) return {};
  // The cast gives null for a null pointer as well as for an entity that is no person, so one test
  // covers both.
  auto* const person = dynamic_cast<Person*>(HandlerEntityOf(object));
  if (person == nullptr) return {};
  const GameArrayType& items = operand.GetArray();
  if (items.Size() < 2 || items.Size() > 3) {
    CheckArraySize(*state, items, 2);
    return {};
  }
  if (!CheckType(*state, items[0], GameString) || !CheckType(*state, items[1], GameScalar)) return {};
  // A name is a variable's: longer ones are no variable and would only
  // grow every update of the person.
  constexpr int kLongestSynchronizedName = 1024;
  const size_t nameBytes = static_cast<size_t>(items[0].GetString().GetLength());
  // The length is counted in bytes, not letters: 1024 is accepted, 1025 is logged and refused.
  if (nameBytes > kLongestSynchronizedName) {
    LstF("synchronizeVariable: a name of %zu bytes is longer than %d", nameBytes, kLongestSynchronizedName);
    return {};
  }
  RString codeText;
  GameInstructionList code;
  if (items.Size() == 3) {
    if (!CheckType(*state, items[2], GameString)) return {};
    codeText = items[2].GetString();
    // An empty third item counts as no code: the subscription is made with an empty instruction
    // list.
    if (!codeText.IsEmpty()) {
      const SourceDoc doc(codeText);
      SourceDocPos position(doc);
      World* const world = GetWorld();
      state->CompileStatements(doc, position, code, false, world != nullptr ? world->MissionNamespace() : nullptr);
      // Code that does not compile subscribes without it.
      if (state->GetLastErrorCode() != EvalOK) {
        code.Clear();
        // Without this reset the failed compile would remain the state's error after the command
        // returns. The source text is still passed on below; only the compiled list is empty.
        state->SetError(EvalOK);
      }
    }
  }
  person->SynchronizeVariable(items[0].GetString().CStr(), items[1].GetScalar(), codeText, code);
  return {};
}

GameValue PerformAction(GameState* state, const GameValue& object, const GameValue& operand) {
  if (!CheckServerRole(*state, "action")) return {};
  EntityAI* const entity = HandlerEntityOf(object);
  // The same object seen through the script interface, which is needed for the commanding brain. A
  // unit without one performs nothing.
  ScriptGameObject* const scripted = GameValueToEntityAI(object);
  ScriptEntityAI* const unit = scripted != nullptr ? scripted->CastToEntityAI() : nullptr;
  if (entity == nullptr || unit == nullptr || unit->GetCommandingBrain() == nullptr) return {};
  const GameArrayType& items = operand.GetArray();
  if (items.Size() < 2) {
    CheckArraySize(*state, items, 2);
    return {};
  }
  if (!CheckType(*state, items[0], GameString)) return {};
  ScriptActionTypes& types = TheScriptActionTypes();
  const int32_t type = types.FindType(items[0].GetString().CStr());
  if (type < 0) return {};
  // Only the first item has been type-checked. The target may be null, and the whole operand goes
  // along so that the type can read its own parameters from index 2 on. The result is not passed
  // on to the script.
  types.Perform(*state, *entity, type, HandlerEntityOf(items[1]), items);
  return {};
}

GameValue SetVehicleInit(GameState* state, const GameValue& object, const GameValue& statement) {
  if (!CheckServerRole(*state, "setVehicleInit")) return {};
  EntityAI* const entity = HandlerEntityOf(object);
  World* const world = GetWorld();
  if (entity == nullptr || world == nullptr) return {};
  // The count covers all entities together: with 9999 kept one more is taken, with 10000 the
  // statement is logged and refused.
  if (world->VehicleInits().Size() >= kMaxVehicleInits) {
    LstF("setVehicleInit: at most %d statements are kept, this one is refused", kMaxVehicleInits);
    return {};
  }
  world->SetVehicleInit(*entity, statement.GetString());
  return {};
}

GameValue ClearVehicleInit(GameState*, const GameValue& object) {
  EntityAI* const entity = HandlerEntityOf(object);
  World* const world = GetWorld();
  if (entity != nullptr && world != nullptr) world->ClearVehicleInit(*entity);
  return {};
}
