#include "exprscript/game_var_space.h"

#include "core/diagnostics.h"

bool GameVarSpace::VarGet(const char* name, GameValue& value) const {
  for (const GameVarSpace* space = this; space != nullptr; space = space->parent_) {
    if (const GameVariable* found = space->variables_.Find(name)) {
      value = found->value;
      return true;
    }
  }
  value = GameValue();
  return false;
}

void GameVarSpace::VarLocal(const char* name) {
  if (variables_.Find(name) == nullptr) variables_.Add(GameVariable(name, GameValue(), false));
}

bool GameVarSpace::VarSet(const char* name, const GameValue& value, bool readOnly,
                          const char* scriptName) {
  if (serialize_ && !value.CanSerialize()) {
    WarningMessageF(
        "Variable '%s' does not support serialization. Call 'disableSerialization' in the current "
        "script "
        "(maybe '%s') if you need to use it.",
        name, scriptName != nullptr ? scriptName : "");
  }
  for (GameVarSpace* space = this; space != nullptr; space = space->parent_) {
    if (GameVariable* found = space->variables_.Find(name)) {
      found->value = value;
      found->readOnly = readOnly;
      return false;
    }
  }
  variables_.Add(GameVariable(name, value, readOnly));
  return true;
}

bool GameVarSpace::EnumerateVariables(const IDebugVariable** variables, int capacity,
                                      int& count) const {
  count = 0;
  for (int b = 0; b < variables_.BucketCount(); ++b) {
    for (const GameVariable& variable : variables_.BucketAt(b)) {
      if (count >= capacity) return true;
      variables[count++] = &variable;
    }
  }
  return false;
}

LSError GameVarSpace::Serialize(ParamArchive& archive) {
  return SerializeVariables(archive, "Variables", variables_);
}
