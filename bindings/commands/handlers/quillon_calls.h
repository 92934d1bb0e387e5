#pragma once
// Calls from the expression language into the newer Quillon scripts:
// callFunction runs a global function of the current module, callMethod a
// method of the script instance behind a world object. Arguments go into
// the function's typed parameter slots (a value that does not fit a slot
// leaves it as it was), the call runs to its end under the script
// context's lock, and the result comes back as a value of the expression
// language. Functions whose two lowest flag bits are not clear are refused.

#include <cstdint>

#include "exprscript/game_state.h"

namespace zrn {
class ScriptModule;
struct FunctionRecord;
struct Variable;
}  // namespace zrn

// Which Quillon module the calls reach. The game layer installs the real
// answers; the stand-in has none, so every call gives nothing.
class QuillonCallModules {
 public:
  virtual ~QuillonCallModules() = default;
  // The game object's current module; null without one.
  virtual zrn::ScriptModule* GameModule() { return nullptr; }
  // The World's script module: the mission's when one is loaded, else the
  // game scripts' module; null before they compiled.
  virtual zrn::ScriptModule* WorldModule() { return nullptr; }
};

QuillonCallModules& TheQuillonCallModules();
// Installs one (null: the stand-in) and returns the previous.
QuillonCallModules* InstallQuillonCallModules(QuillonCallModules* modules);

// The name at the head of [name, arguments...]: null for a value that is no
// array; an empty array reports DIM (0, 1) and a first element that is no
// string TYPE, when a state is given.
const GameValue* ReadCallName(GameState* state, const GameValue& call);
// Converts arguments[0..count) into the function's parameter slots.
void SetScriptParameters(zrn::FunctionRecord& function, const GameValue* arguments, int count);
// One argument into one parameter slot.
void ConvertToScriptParameter(const GameValue& value, zrn::Variable& parameter);
// A function's result as a value; nothing for kinds that do not convert.
GameValue ConvertScriptResult(GameState& state, const zrn::Variable& result);

// callFunction [name, arguments...].
GameValue CallQuillonFunction(GameState* state, const GameValue& call);
// object callMethod [name, arguments...].
GameValue CallQuillonMethod(GameState* state, const GameValue& object, const GameValue& call);
