/*
 * Keeps one process-wide pointer to the scope that resolves script names for materials, and lends
 * an empty scope while none is installed, so a caller of TheMaterialScriptScope needs no null
 * test. IsSourceCompatible then judges whether a variable found there fits a parameter type.
 */
#include "materials/material_script_scope.h"

#include <atomic>

namespace zrn {
namespace {

class EmptyScope final : public MaterialScriptScope {
 public:
  bool IsClass(std::string_view) const override { return false; }
  const ScriptValueRef* FindMember(std::string_view, std::string_view) const override {
    return nullptr;
  }
  const ScriptValueRef* FindGlobal(std::string_view) const override { return nullptr; }
};

const EmptyScope kEmpty;
std::atomic<const MaterialScriptScope*> gScope{nullptr};

}  // namespace

void InstallMaterialScriptScope(const MaterialScriptScope* scope) {
  gScope.store(scope);
}

const MaterialScriptScope& TheMaterialScriptScope() {
  const MaterialScriptScope* const scope = gScope.load(std::memory_order_acquire);
  return scope != nullptr ? *scope : kEmpty;
}

bool IsSourceCompatible(int32_t parameterType, const ScriptValueRef* variable) {
  if (variable == nullptr) return true;
  const ScriptValueRef& v = *variable;
  // Arrays are judged by how many floats they store: a float array of 3 elements fits a vector
  // (type 4) but not a colour (type 7), which needs 4. A single int also passes for a colour, an
  // int array does not.
  switch (parameterType) {
    case 1:  // float
      return v.baseType == ScriptValueRef::kFloat;
    case 4:  // vector
      return v.baseType == ScriptValueRef::kVector ||
             (v.baseType == ScriptValueRef::kFloat && v.isArray && v.elements >= 3);
    case 5:  // matrix
      return v.baseType == ScriptValueRef::kVector && v.isArray;
    case 7:  // colour
      return v.baseType == ScriptValueRef::kVector ||
             (v.baseType == ScriptValueRef::kFloat && v.isArray && v.elements >= 4) ||
             (v.baseType == ScriptValueRef::kInt && !v.isArray);
    case 8:  // integer
      return v.baseType == ScriptValueRef::kInt;
    case 9:  // texture
      return false;
    default:
      return true;
  }
}

}  // namespace zrn
