/*
 * Compiles a condition text once and evaluates the resulting instructions as a Bool. Both steps
 * run inside a LocalScope on the global script state, so variables set for a condition stay out of
 * the caller's space. Compile leaves the instruction list empty for an empty or faulty text, and
 * Evaluate reads an empty list as allowed. The two public evaluators differ only in whether a
 * second variable is set.
 */
#include "entities/type_conditions.h"

#include "entities/entity_object_values.h"
#include "entities/entity_world.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/source_doc.h"

namespace type_conditions {
namespace {

// Opens a local variable space below the current one for the span of a
// compile or evaluation.
class LocalScope {
 public:
  // The members are initialised in declaration order, and that order matters: the new space takes
  // the current local variables as its parent before BeginContext makes it the current one.
  explicit LocalScope(GameState& state)
      : state_(state), variables_(state.GetLocalVariables()), handle_(state.BeginContext(&variables_)) {}
  ~LocalScope() { state_.EndContext(handle_); }
  // A copy would end the same context twice.
  LocalScope(const LocalScope&) = delete;
  LocalScope& operator=(const LocalScope&) = delete;

 private:
  GameState& state_;
  GameVarSpace variables_;
  uint32_t handle_;
};

bool Evaluate(Object* object, const char* variable, Object* other, const TypeCondition& condition,
              const char* className, const char* label) {
  if (condition.IsEmpty() || condition.code.Size() == 0) return true;
  GameState& state = GlobalGameState();
  const LocalScope scope(state);
  state.VarSetLocal("_this", EntityObjectValue(object), true, true);
  // Set in the same scope as _this, so it too is gone once the evaluation returns.
  if (variable != nullptr) state.VarSetLocal(variable, EntityObjectValue(other), true, true);
  return state.EvaluateBool(condition.text.CStr(), condition.code, false, false,
                            CurrentEntityWorld().GetMissionNamespace(), label, className);
}

}  // namespace
}  // namespace type_conditions

void TypeCondition::Compile(const RString& source) {
  text = source;
  // Compiling again must not leave instructions of the former text behind, even when the new text
  // is empty.
  code.Clear();
  if (text.IsEmpty()) return;
  GameState& state = GlobalGameState();
  const type_conditions::LocalScope scope(state);
  const Ref<GameDataNamespace> space(new GameDataNamespace(&state, "TypeCondition"));
  const SourceDoc doc(text);
  SourceDocPos position(doc);
  state.CompileExpression(doc, position, code, space.Get());
  // Drops whatever was compiled before the error, so that Evaluate sees an empty list. The text
  // stays, so IsEmpty still answers false for it.
  if (state.GetLastErrorCode() != EvalOK) code.Clear();
}

bool EvaluateTypeCondition(Object* object, const TypeCondition& condition, const char* className,
                           const char* label) {
  return type_conditions::Evaluate(object, nullptr, nullptr, condition, className, label);
}

bool EvaluateTypeConditionWith(Object* object, const char* variable, Object* other, const TypeCondition& condition,
                               const char* className, const char* label) {
  return type_conditions::Evaluate(object, variable, other, condition, className, label);
}
