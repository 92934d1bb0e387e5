#pragma once
// Declarations of the natives the engine itself provides on built-in types,
// made as a script's "proto native" declaration would make them, so scripts
// call them with typed arguments and results.

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "src/script/vm/script_types.h"

namespace zrn {

class ScriptContext;

struct NativeParameter {
  VarType* type = nullptr;
  const char* name = nullptr;
  bool staticArray = false;  // a fixed-size array of type, of any size
  bool out = false;          // the native writes the caller's variable
};

// Adds a native method named name to type, its records owned by owner: the
// result (null for none) and the parameters in order; a method of a value
// type takes the receiver first as its hidden parameter "value". Null when
// the pool is full or the type already has a method of that name.
FunctionRecord* DeclareNativeMethod(ScriptModule& owner, VarType& type, const char* name,
                                    VarType* result, std::initializer_list<NativeParameter> params);

// Whether function is a method of a value type, which takes the receiver
// as its first parameter.
bool TakesReceiverValue(const FunctionRecord& function);

// Declares the methods of int, float, typename and string that the core
// natives bind; the context calls it once its built-in types exist.
void DeclareValueTypeMethods(ScriptContext& context);

}  // namespace zrn
