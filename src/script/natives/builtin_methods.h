#pragma once
// The native methods of the built-in value types and of "Class". Every
// handler has the internal form: for a value type the receiver's value
// address comes first in the argument list; for "Class" the receiver is the
// instance. Text results are script strings of the length they need.

#include "src/script/vm/script_types.h"

namespace zrn {

class ScriptContext;

// Binds "IsInherited", "ClassName", "Type" and "ToString" of "Class",
// creating the methods when the class does not declare them.
void RegisterClassMethods(ScriptContext& context);

// Binds the methods of int, float, typename and string, and "Class"
// "ToString" again, to the methods the scripts declare; a method the scripts
// do not declare is reported and skipped, unless they declare no method of
// that type at all.
void RegisterBuiltinTypeMethods(ScriptContext& context);

namespace builtin_methods {

using Handler = void (*)(Instance* receiver, void** arguments, Variable* result);

// The handler bound to method name of the type named typeName; null for
// none. Lets tests call handlers without a compiled declaration.
Handler Find(const char* typeName, const char* name);

}  // namespace builtin_methods
}  // namespace zrn
