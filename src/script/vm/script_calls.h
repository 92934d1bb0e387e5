#pragma once
// Filling parameters for calls from engine code, and the calls scripts make
// through their module object.

#include "src/script/vm/script_args.h"

namespace zrn {

class Instance;
class ScriptContext;
struct FunctionRecord;
struct Variable;

// Writes args, in order, into function's own parameter records, each by the
// parameter's kind: numbers converted to its number kind, a vector's three
// floats copied, texts through SetString (a literal of the callee's module
// is shared, any other text copied), a strong reference through the
// instance's tracker. Parameters past the given args keep their values.
void CopyNativeArgs(ScriptContext& context, FunctionRecord& function, ScriptArgs args);

// Internal method handlers of the script class "ScriptModule"; the object is
// the module, and the result is set to 1 when the function was found.
// "Call": (instance or null, function name, one parameter value), on a new
// thread that may wait.
void ScriptModuleCall(Instance* module, void** arguments, Variable* result);
// "CallFunction": (instance or null, name, result variable, parameter
// value), on the calling script's thread; the function's result is copied
// into the result variable when that is not constant and of its kind.
void ScriptModuleCallFunction(Instance* module, void** arguments, Variable* result);
// "CallFunctionParams": as "CallFunction" with the members of a class
// instance, in order, as the parameters.
void ScriptModuleCallFunctionParams(Instance* module, void** arguments, Variable* result);

}  // namespace zrn
