#pragma once
// What a material file's script references may name: the script classes
// with their member variables and the global variables and constants, as
// the material system reads them. The script layer installs its answer;
// until then no reference resolves.
//
// A reference found here is only read through its ValueSource, which stays
// valid as long as the script that declares it.

#include <cstdint>
#include <string_view>

#include "materials/material_source.h"

namespace zrn {

// A script variable or constant a material value may be bound to.
struct ScriptValueRef {
  enum BaseType : int32_t { kInt = 2, kFloat = 3, kVector = 4 };

  const char* name = nullptr;
  int32_t baseType = 0;
  bool isArray = false;
  // Elements of a static array (the product of both dimensions); 1 else.
  int32_t elements = 1;
  const ValueSource* source = nullptr;
};

class MaterialScriptScope {
 public:
  virtual ~MaterialScriptScope() = default;
  virtual bool IsClass(std::string_view name) const = 0;
  // A member variable of the class, or null.
  virtual const ScriptValueRef* FindMember(std::string_view className,
                                           std::string_view member) const = 0;
  // A global variable or constant, or null.
  virtual const ScriptValueRef* FindGlobal(std::string_view name) const = 0;
};

// Not owning; null restores the scope that names nothing.
void InstallMaterialScriptScope(const MaterialScriptScope* scope);
const MaterialScriptScope& TheMaterialScriptScope();

// Whether a parameter of that type may read the variable; an absent
// variable is compatible.
bool IsSourceCompatible(int32_t parameterType, const ScriptValueRef* variable);

}  // namespace zrn
