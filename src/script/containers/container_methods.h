#pragma once
// The script methods of the generic containers: each handler hands its
// arguments to one virtual operation of the container object, so one
// handler serves every instantiation of its kind.

namespace zrn {

class ScriptContext;
class TemplatedClass;

void RegisterArrayMethods(ScriptContext& context, TemplatedClass& generic);
// Sets share the array handlers; the operations differ by the object.
void RegisterSetMethods(ScriptContext& context, TemplatedClass& generic);
void RegisterMapMethods(ScriptContext& context, TemplatedClass& generic);

}  // namespace zrn
