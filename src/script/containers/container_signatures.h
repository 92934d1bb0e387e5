#pragma once
// The typed methods of one container instantiation: array<int> takes and
// gives int where the generic array's methods speak of elements.

#include "src/script/containers/container_variants.h"

namespace zrn {

class Class;
class ScriptContext;
class VarType;

// Declares on concrete the methods of its kind with the element type
// (arrays, sets) or the key and value types (maps) in place, each bound to
// the handler the generic class holds under its name.
void DeclareContainerMethods(ScriptContext& context, Class& concrete, ContainerKind kind,
                             VarType& element, VarType* value);

}  // namespace zrn
