#include "src/script/containers/container_signatures.h"

#include "src/script/vm/native_declarations.h"
#include "src/script/vm/script_context.h"

namespace zrn {
namespace {

// The generic class's record of that name carries the bound handler.
void TakeHandler(FunctionRecord* declared, const Class& concrete) {
  if (declared == nullptr) return;
  for (const VarType* base = concrete.Base(); base != nullptr; base = base->Base()) {
    const int32_t index = base->LocalFunctionIndex(declared->name);
    if (index < 0) continue;
    const FunctionRecord& generic = *base->Functions()[static_cast<size_t>(index)];
    if (generic.code == nullptr) return;
    declared->code = generic.code;
    declared->leaf = generic.leaf;
    declared->flags = (declared->flags & ~(kFuncNative | kFuncInternal)) |
                      (generic.flags & (kFuncNative | kFuncInternal | kFuncCodeFinished));
    return;
  }
}

// Declares one typed method on the concrete class, bound like the generic's.
struct MethodDeclarer {
  ScriptContext& context;
  Class& self;
  void operator()(const char* name, VarType* result,
                  std::initializer_list<NativeParameter> params) const {
    TakeHandler(DeclareNativeMethod(context, self, name, result, params), self);
  }
};

void DeclareArrayMethods(ScriptContext& context, Class& self, VarType& t) {
  VarType* const i = context.IntType();
  const MethodDeclarer declare{context, self};
  declare("Count", i, {});
  declare("Clear", nullptr, {});
  declare("Get", &t, {{i, "index"}});
  declare("Set", nullptr, {{i, "index"}, {&t, "value"}});
  declare("Insert", i, {{&t, "value"}});
  declare("InsertAt", i, {{&t, "value"}, {i, "index"}});
  declare("Find", i, {{&t, "value"}});
  declare("Remove", i, {{i, "index"}});
  declare("RemoveOrdered", i, {{i, "index"}});
  declare("Swap", i, {{&self, "other"}});
  declare("Copy", i, {{&self, "other"}});
  declare("Init", i, {{&t, "values", true}});
}

void DeclareMapMethods(ScriptContext& context, Class& self, VarType& k, VarType& v) {
  VarType* const i = context.IntType();
  VarType* const b = context.BoolType();
  const MethodDeclarer declare{context, self};
  declare("Count", i, {});
  declare("Clear", nullptr, {});
  declare("Contains", b, {{&k, "key"}});
  declare("Get", &v, {{&k, "key"}});
  declare("Set", nullptr, {{&k, "key"}, {&v, "value"}});
  declare("Insert", b, {{&k, "key"}, {&v, "value"}});
  declare("Remove", nullptr, {{&k, "key"}});
  declare("RemoveElement", nullptr, {{i, "index"}});
  declare("GetElement", &v, {{i, "index"}});
  declare("GetKey", &k, {{i, "index"}});
  declare("Copy", i, {{&self, "other"}});
  declare("Begin", i, {});
  declare("End", i, {});
  declare("Next", i, {{i, "iterator"}});
  declare("GetIteratorKey", &k, {{i, "iterator"}});
  declare("GetIteratorElement", &v, {{i, "iterator"}});
}

}  // namespace

void DeclareContainerMethods(ScriptContext& context, Class& concrete, ContainerKind kind,
                             VarType& element, VarType* value) {
  if (kind == ContainerKind::kMap) {
    if (value != nullptr) DeclareMapMethods(context, concrete, element, *value);
    return;
  }
  DeclareArrayMethods(context, concrete, element);
}

}  // namespace zrn
