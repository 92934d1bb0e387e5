/*
 * Implements script commands as free handlers that are reached through the two row tables at the
 * end, where a command name and operand types are paired with a handler. Handlers report failures
 * by setting an error on the GameState, not through their return value. The namespace commands
 * share one way of lower-casing names and one check of the [name, value] pair. The code form of
 * isNil is the one handler here that runs script, in an evaluation context of its own.
 */
#include "exprscript/variable_commands.h"

#include "core/profiler/profiler.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/support_info.h"
#include "exprscript/vm_context.h"

namespace {

bool IsNothing(const GameValue& value) {
  return value.IsNilOrEmpty();
}

// Reading, setting and removing must all build the key here: "Foo" and "foo" then reach the same
// namespace variable.
RString LowerName(const GameValue& name) {
  RString key = name.GetString();
  key.Lower();
  return key;
}

// The [name, value] pair of the array forms: two elements, a string first.
bool CheckNamePair(GameState* state, const GameArrayType& pair) {
  // The size comes first because pair[0] is read next; ["x"] reports 1 against the expected 2.
  if (pair.Size() != 2) {
    state->SetError(EvalDim, {pair.Size(), 2});
    return false;
  }
  if (pair[0].GetType() != GameString) {
    state->TypeError(GameString, pair[0].GetType());
    return false;
  }
  return true;
}

// A text beyond the bounds of nested arrays or strings is an empty string.
GameValue Str(GameState* state, const GameValue& value) {
  EvalError stopped = EvalOK;
  RString text = value.GetText(stopped);
  // The error is set, yet the text GetText gave is still returned.
  if (stopped != EvalOK) state->SetError(stopped);
  return GameValue(text);
}

GameValue TypeName(GameState* state, const GameValue& value) {
  return GameValue(state->GetTypeNames(value.GetType()));
}

GameValue IsNilCode(GameState* state, const GameValue& code) {
  const auto* data = static_cast<const GameDataCode*>(code.GetData());
  // Code without data counts as nil and opens no context.
  if (data == nullptr) return GameValue(true);
  // The context holds a pointer to this local object, so EndContext has to run before the function
  // returns.
  GameVarSpace variables(state->GetLocalVariables());
  const uint32_t handle = state->BeginContext(&variables);
  const GameValue result = state->Evaluate(data->Text().CStr(), data->Instructions(), false, true,
                                           state->CurrentNamespace(), "", "");
  // Error and message are read while the tested code's context is still current, since ending it
  // makes the caller's context current again.
  const EvalError error = state->GetLastErrorCode();
  const RString message = state->GetLastErrorText();
  state->EndContext(handle);
  // An error inside the tested code is the caller's error.
  if (error != EvalOK) state->SetErrorText(error, nullptr, message);
  return GameValue(IsNothing(result));
}

GameValue IsNilName(GameState* state, const GameValue& name) {
  return GameValue(
      IsNothing(state->VarGet(name.GetString().CStr(), false, state->CurrentNamespace())));
}

// Code is run and its value tested; a string names a variable.
GameValue IsNil(GameState* state, const GameValue& operand) {
  return operand.GetType() == GameCode ? IsNilCode(state, operand) : IsNilName(state, operand);
}

GameValue ScriptName(GameState* state, const GameValue& name) {
  VMContext* vm = state->CurrentVM();
  // The first non-empty name stays; later calls change nothing, and neither does a call without a
  // running VM.
  if (vm != nullptr && vm->Name().IsEmpty()) vm->SetName(name.GetString());
  return {};
}

// The operand names nothing: every script scope carries the same tag.
GameValue ProfileStart(GameState*, const GameValue&) {
  ProfilerScopeBegin(TheProfiler(), "StartProfiler", "name", false);
  return {};
}

GameValue ProfileStop(GameState*, const GameValue&) {
  ProfilerScopeEnd(TheProfiler());
  return {};
}

GameValue GetVariable(GameState*, const GameValue& space, const GameValue& name) {
  GameDataNamespace* names = space.GetNamespace();
  GameValue value;
  if (names != nullptr) names->VarGet(LowerName(name).CStr(), value);
  return value;
}

GameValue GetVariableOr(GameState* state, const GameValue& space, const GameValue& pair) {
  const GameArrayType& nameAndDefault = pair.GetArray();
  // The pair is checked before the namespace, so a malformed pair is an error even on a null
  // namespace; SetVariable tests in the opposite order and stays silent there.
  if (!CheckNamePair(state, nameAndDefault)) return {};
  GameDataNamespace* names = space.GetNamespace();
  if (names == nullptr) return {};
  GameValue value;
  if (!names->VarGet(LowerName(nameAndDefault[0]).CStr(), value)) return nameAndDefault[1];
  return value;
}

GameValue SetVariable(GameState* state, const GameValue& space, const GameValue& pair) {
  GameDataNamespace* names = space.GetNamespace();
  if (names == nullptr) return {};
  const GameArrayType& nameAndValue = pair.GetArray();
  if (!CheckNamePair(state, nameAndValue)) return {};
  const RString key = LowerName(nameAndValue[0]);
  // Setting nil deletes: ["Foo", nil] removes "foo".
  if (IsNothing(nameAndValue[1])) {
    names->VarRemove(key.CStr());
  } else {
    names->VarSet(key.CStr(), nameAndValue[1], false);
  }
  return {};
}

}  // namespace

std::span<const UnaryOperatorInfo> VariableUnaryRows() {
  // Static storage keeps the returned span valid after the call.
  static const UnaryOperatorInfo rows[] = {
      {GameString, "str", Str, GameAny, "any"},
      {GameString, "typeName", TypeName, GameAny, "any"},
      {GameArray, "supportInfo", SupportInfo, GameString, "mask"},
      {GameBool, "isNil", IsNil, GameCodeOrString, "code or name"},
      {GameNothing, "scriptName", ScriptName, GameString, "name"},
      {GameNothing, "ProfileStart", ProfileStart, GameString, "name"},
      {GameNothing, "ProfileStop", ProfileStop, GameString, "name"},
  };
  return rows;
}

std::span<const BinaryOperatorInfo> VariableBinaryRows() {
  // The right operand's type separates the two getVariable rows: a string runs GetVariable, an
  // array GetVariableOr.
  static const BinaryOperatorInfo rows[] = {
      {GameAny, "getVariable", 6, GetVariable, GameNamespace, GameString, "namespace", "name"},
      {GameAny, "getVariable", 6, GetVariableOr, GameNamespace, GameArray, "namespace",
       "[name, default]"},
      {GameNothing, "setVariable", 6, SetVariable, GameNamespace, GameArray, "namespace",
       "[name, value]"},
  };
  return rows;
}
