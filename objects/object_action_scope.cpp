/*
 * Evaluates action conditions and statements in a script context that lives exactly as long as the
 * scope object. The constructor opens the context and binds the action's variables before any code
 * runs, and the destructor undoes both. Callers hold the object across a test or a run and may add
 * further locals in between.
 */
#include "objects/object_action_scope.h"

#include <algorithm>
#include <cmath>

#include "objects/object_actions.h"

namespace object_action_scope {

// Infinities count as no number too, so they also order as 0.
float MenuPriority(float priority) { return std::isfinite(priority) ? priority : 0.0f; }

ActionScope::ActionScope(const GameValue& self, Object* person, const char* name)
    : state_(GlobalGameState()),
      space_(TheObjectActionScripts().MissionNamespace()),
      handle_(state_.BeginContext(&locals_)) {
  const ObjectActionScripts& scripts = TheObjectActionScripts();
  // Has to be read before the next line overwrites it, as the destructor writes this value back.
  previousThis_ = state_.VarGet("this", false, space_);
  state_.VarSet("this", self, false, false, space_);
  state_.VarSetLocal("_name", GameValue(name), false, true);
  state_.VarSetLocal("_owner", scripts.ObjectValue(person), false, true);
  state_.VarSetLocal("_inHands", person != nullptr ? scripts.InHands(person) : GameValue(), false,
                     true);
  state_.VarSetLocal("_canUseActions", person == nullptr || scripts.CanUseActions(person), false,
                     true);
  state_.VarSetLocal("_canUseGestures", person == nullptr || scripts.CanUseGestures(person), false,
                     true);
  // Without a namespace "this" stays unbound; that is no error of the action.
  state_.SetError(EvalOK);
}

ActionScope::~ActionScope() {
  state_.VarSet("this", previousThis_, false, false, space_);
  state_.EndContext(handle_);
}

void ActionScope::SetLocal(const char* name, const GameValue& value) {
  state_.VarSetLocal(name, value, false, true);
}

bool ActionScope::ConditionHolds(const ObjectActionRecord& record, const char* what) {
  if (record.condition.IsEmpty()) return true;
  // Condition text is present here, so empty code means it did not compile. Testing this before
  // the text would withhold records that have no condition.
  if (record.compiledCondition.Empty()) return false;
  return state_.EvaluateBool(record.condition.CStr(), record.compiledCondition, false, false,
                             space_, what, "");
}

void ActionScope::RunStatement(const ObjectActionRecord& record) {
  state_.ExecuteCompiled(record.statement.CStr(), record.compiledStatement, false, false, space_,
                         record.name.CStr(), "");
}

}  // namespace object_action_scope
