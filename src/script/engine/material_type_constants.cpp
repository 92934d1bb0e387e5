/*
 * Answers material type names from the integer constants of the engine's script context. Each
 * lookup or walk fetches the context anew through the source function and gives nothing when there
 * is none.
 */
#include "src/script/engine/material_type_constants.h"

#include "src/script/host/engine_script_host.h"
#include "src/script/host/quillon_script_context.h"
#include "src/system/engine.h"

namespace zrn {
namespace {

bool IsIntConstant(const Variable* variable) {
  // Static arrays are left out because the callers read the value as one integer.
  return variable != nullptr && variable->name != nullptr && variable->Kind() == kKindInt &&
         (variable->flags & kVarConst) != 0 && !variable->IsStaticArray();
}

QuillonScriptContext* EngineContext() {
  const Engine* const engine = GetEngine();
  return engine != nullptr ? HostedContext(engine->ScriptContext()) : nullptr;
}

}  // namespace

bool ScriptMaterialTypeNames::Find(std::string_view name, int32_t& value) const {
  QuillonScriptContext* const context = source_();
  if (context == nullptr) return false;
  const Variable* const constant = context->FindGlobal(name);
  if (!IsIntConstant(constant)) return false;
  // The output is written only on success; a failed Find leaves the caller's value untouched.
  value = constant->value.i;
  return true;
}

void ScriptMaterialTypeNames::ForEachConstant(
    const std::function<void(const std::string& name, int32_t value)>& visit) const {
  QuillonScriptContext* const context = source_();
  if (context == nullptr) return;
  for (const Variable* global : context->Globals()) {
    if (IsIntConstant(global)) visit(global->name, global->value.i);
  }
}

void InstallMaterialTypeConstants() {
  // The object is static because its address is handed over and must stay valid after this
  // function returns.
  static const ScriptMaterialTypeNames names(&EngineContext);
  InstallMaterialTypeNames(&names);
}

}  // namespace zrn
