// An AI entity's named script variables: stored under lower-case names,
// with the on-change statement of a synchronised variable run when a
// script gives it a new value.

#include <cctype>
#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_object_values.h"
#include "entities/entity_world.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"

namespace entity_ai_variables {
namespace {

std::string LowerVariableName(const char* name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The statement in a context of its own with the three locals; an error it
// leaves is reported with the variable's name and does not reach the caller.
void RunOnChange(EntityAI& entity, const SynchronizedVariableDesc& variable, const std::string& name,
                 const GameValue& value) {
  GameState& state = GlobalGameState();
  GameVarSpace locals(state.GetLocalVariables());
  const ReportedRun run(state, "on-change statement of variable " + name, &locals);
  state.VarSetLocal("_this", EntityObjectValue(&entity), false, true);
  state.VarSetLocal("_variable", GameValue(RString(name.c_str())), false, true);
  state.VarSetLocal("_value", value, false, true);
  GameDataNamespace* const space = CurrentEntityWorld().GetMissionNamespace();
  if (!variable.handler.Empty()) {
    state.ExecuteCompiled(variable.handlerText.CStr(), variable.handler, false, false, space, name.c_str(),
                          variable.handlerText.CStr());
  } else {
    state.Execute(variable.handlerText.CStr(), nullptr, space);
  }
}

}  // namespace
}  // namespace entity_ai_variables

const SynchronizedVariableDesc* EntityAI::FindOnChangeDeclaration(const char* lowerName) const {
  if (aiType_ == nullptr || lowerName == nullptr) return nullptr;
  for (const SynchronizedVariableDesc& variable : aiType_->SynchronizedVariables()) {
    if (variable.name == lowerName) return &variable;
  }
  return nullptr;
}

void EntityAI::SetVariable(const char* name, const GameValue& value) {
  using namespace entity_ai_variables;
  if (name == nullptr || name[0] == '\0') {
    MarkNetworkDirty(0);
    return;
  }
  const std::string lower = LowerVariableName(name);
  const SynchronizedVariableDesc* const declared = FindOnChangeDeclaration(lower.c_str());
  bool changed = false;
  if (declared != nullptr && declared->HasHandler()) {
    GameValue old;
    // Equal only when both are values of one type that compare equal.
    changed = !(variables_.VarGet(lower.c_str(), old) && old.IsEqualTo(value));
  }
  variables_.VarSet(lower.c_str(), value, false);
  if (changed) RunOnChange(*this, *declared, lower, value);
  MarkNetworkDirty(0);
}
