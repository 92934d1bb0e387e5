#pragma once
// What scripts attach to AI entities: event handlers by event name (ids per
// entity and event, never reused), user actions with their title, script,
// arguments, flags, shortcut and condition, the action a unit performs at
// once, and the vehicle init statements the World keeps. Objects that are
// no AI entity are left alone. The entity keeps the handlers and actions
// and runs them; nothing here sends a network message.

#include <cstdint>

#include "exprscript/game_state.h"

class EntityAI;

// The action types a unit can perform and how it performs one. The
// stand-in knows no type, so `action` does nothing until the actions exist.
class ScriptActionTypes {
 public:
  virtual ~ScriptActionTypes() = default;
  // The action type of the name (any case); -1 for none.
  virtual int32_t FindType(const char* name) { return -1; }
  // Makes the action of the type aimed at the target (none: null), lets it
  // read its extra parameters from the operand when that has three or more
  // items, and has the entity perform it for its commanding brain. False
  // when the type makes no action or its parameters do not read.
  // Errors of the operand are reported to the state.
  virtual bool Perform(GameState& state, EntityAI& entity, int32_t type, EntityAI* target,
                       const GameArrayType& operand) {
    return false;
  }
};

// The installed action types (never null); null installs the stand-in
// again. Returns the previous.
ScriptActionTypes& TheScriptActionTypes();
ScriptActionTypes* InstallScriptActionTypes(ScriptActionTypes* types);

// [event name, handler text or code]: the id, or -1 for an unlisted event,
// an object that is no AI entity, a full list or a bad operand.
GameValue AddEventHandler(GameState* state, const GameValue& object, const GameValue& operand);
// [event name, id].
GameValue RemoveEventHandler(GameState* state, const GameValue& object, const GameValue& operand);
// The same for a literal's two elements, without an array made of them.
GameValue AddEventHandlerOfPair(GameState* state, const GameValue& object, const GameValue& eventName,
                                const GameValue& handler);
GameValue RemoveEventHandlerOfPair(GameState* state, const GameValue& object, const GameValue& eventName,
                                   const GameValue& id);
// Empties the event's list; its counter stays.
GameValue RemoveAllEventHandlers(GameState* state, const GameValue& object, const GameValue& event);
// [title, script, arguments, priority, showWindow, hideOnUse, shortcut,
// condition], 2 to 8 of them: the id, or -1.
GameValue AddAction(GameState* state, const GameValue& object, const GameValue& operand);
GameValue RemoveAction(GameState* state, const GameValue& object, const GameValue& id);
// [id, title, ...]: nil, or -1 for an object that is no AI entity.
GameValue SetUserActionText(GameState* state, const GameValue& object, const GameValue& operand);
// [action type, target, parameters ...]; only on the server.
// entity synchronizeVariable [name, importance] or [name, importance, code]:
// subscribes a character's variable (the server only).
GameValue SynchronizeVariable(GameState* state, const GameValue& object, const GameValue& operand);
GameValue PerformAction(GameState* state, const GameValue& object, const GameValue& operand);
// Only on the server; every call appends a record. The World keeps each
// until its entity's are cleared, and saves them: at most kMaxVehicleInits
// in all (beyond: one line, nothing kept), so a script cannot grow the list
// without bound.
inline constexpr int kMaxVehicleInits = 10000;
GameValue SetVehicleInit(GameState* state, const GameValue& object, const GameValue& statement);
GameValue ClearVehicleInit(GameState* state, const GameValue& object);
