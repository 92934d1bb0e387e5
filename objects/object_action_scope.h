#pragma once
// The script scope an object or surface action is tested and run in: a
// context of its own with the action variables, so that nothing a
// condition or statement sets leaks into the caller's variables.

#include <cstdint>

#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "exprscript/game_var_space.h"

class GameDataNamespace;
class Object;
struct ObjectActionRecord;

namespace object_action_scope {

// The menu's priority of a configured one: a value that is no number
// orders as 0.
float MenuPriority(float priority);

// "this" is the value of what offers the action (an object's script value,
// a surface's name); "_name", "_owner", "_inHands", "_canUseActions" and
// "_canUseGestures" are local. Compiled code reads names without "_" from
// the namespace only, so "this" is bound there for the scope's span and
// what it held before is put back.
class ActionScope {
 public:
  ActionScope(const GameValue& self, Object* person, const char* name);
  ~ActionScope();
  ActionScope(const ActionScope&) = delete;
  ActionScope& operator=(const ActionScope&) = delete;

  // One more local variable of the action.
  void SetLocal(const char* name, const GameValue& value);
  // Whether the record is offered now: no condition, or one that answers
  // true (a condition that did not compile, or answers no Bool, holds
  // nothing).
  bool ConditionHolds(const ObjectActionRecord& record, const char* what);
  void RunStatement(const ObjectActionRecord& record);

 private:
  GameState& state_;
  GameDataNamespace* space_;
  GameVarSpace locals_;
  uint32_t handle_;
  GameValue previousThis_;
};

}  // namespace object_action_scope
