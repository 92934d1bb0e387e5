/*
 * Builds function records for methods on built-in types directly in code, so that handlers can
 * later be bound to them by name. DeclareValueTypeMethods runs through a fixed table and passes
 * each entry to DeclareNativeMethod, which makes the result and parameter records through
 * NativeRecord and adds the finished record to the type. The records carry no handler code yet.
 * The built-in types must exist beforehand, since without any one of those it checks nothing is
 * declared.
 */
#include "src/script/vm/native_declarations.h"

#include "src/script/vm/script_context.h"

namespace zrn {
namespace {

constexpr char kValueName[] = "value";

// A parameter or result record as a native declaration gets it: an
// instance passed to or returned by a native is not counted, a text
// returned is read only.
Variable* NativeRecord(ScriptModule& owner, VarType& type, const char* name, uint32_t flags) {
  if (type.Kind() == kKindClass) flags |= kVarOwned;
  const char* const canonical = owner.CanonicalName(name);
  return canonical != nullptr ? owner.NewVariable(&type, flags, 1, true, canonical) : nullptr;
}

}  // namespace

bool TakesReceiverValue(const FunctionRecord& function) {
  return (function.flags & kFuncValueMethod) != 0;
}

// The record stays in a unique_ptr until it is complete, so each early return frees it and the
// type never sees a half-built method. Parameter and result variables come from owner and are not
// released here.
FunctionRecord* DeclareNativeMethod(ScriptModule& owner, VarType& type, const char* name,
                                    VarType* result,
                                    std::initializer_list<NativeParameter> params) {
  // Checked before anything is allocated. It also makes a second run of DeclareValueTypeMethods
  // harmless, as each repeated name just returns null.
  if (type.LocalFunctionIndex(name) >= 0) return nullptr;
  const bool valueType = type.Kind() != kKindClass;
  auto function = std::make_unique<FunctionRecord>();
  function->name = owner.CanonicalName(name);
  function->module = &owner;
  function->flags = valueType ? kFuncNative | kFuncValueMethod : uint32_t{kFuncNative};
  if (function->name == nullptr) return nullptr;
  // A null or void result type leaves the record without a result variable.
  if (result != nullptr && result->Kind() != kKindVoid) {
    const uint32_t flags = result->Kind() == kKindString ? uint32_t{kVarConst} : 0u;
    function->result = NativeRecord(owner, *result, "ret", flags);
    if (function->result == nullptr) return nullptr;
  }
  const auto add = [&](VarType& parameterType, const char* parameterName, uint32_t flags) {
    Variable* const parameter = NativeRecord(owner, parameterType, parameterName, flags);
    if (parameter == nullptr) return false;
    function->locals.push_back(parameter);
    return true;
  };
  // The receiver goes in before the declared parameters, so Substring ends up with value, start
  // and length. It is inout, which lets a method change the value it is called on.
  if (valueType && !add(type, kValueName, kVarInout)) return nullptr;
  for (const NativeParameter& parameter : params) {
    const uint32_t flags = (parameter.staticArray ? uint32_t{kVarStaticArray} : 0u) |
                           (parameter.out ? uint32_t{kVarOut} : 0u);
    if (parameter.type == nullptr || !add(*parameter.type, parameter.name, flags)) {
      return nullptr;
    }
  }
  // Counted from the locals, so the receiver is included: Length declares no parameters yet has a
  // count of 1. No parameter is optional, hence the equal required count.
  function->paramCount = static_cast<uint8_t>(function->locals.size());
  function->requiredCount = function->paramCount;
  FunctionRecord* const declared = function.release();
  // From here on the record is reached through the type; the unique_ptr gave it up one line
  // earlier.
  type.AddFunction(declared);
  return declared;
}

void DeclareValueTypeMethods(ScriptContext& context) {
  VarType* const intType = context.IntType();
  VarType* const floatType = context.FloatType();
  VarType* const vectorType = context.VectorType();
  VarType* const stringType = context.StringType();
  VarType* const boolType = context.BoolType();
  VarType* const typenameType = context.TypenameType();
  if (intType == nullptr || floatType == nullptr || vectorType == nullptr ||
      stringType == nullptr || boolType == nullptr || typenameType == nullptr) {
    return;
  }
  VarType& s = *stringType;
  DeclareNativeMethod(context, *intType, "AsciiToString", stringType, {});
  DeclareNativeMethod(context, *intType, "ToString", stringType, {});
  DeclareNativeMethod(context, *floatType, "ToString", stringType, {});
  DeclareNativeMethod(context, *typenameType, "IsInherited", boolType, {{typenameType, "type"}});
  DeclareNativeMethod(context, s, "ToInt", intType, {});
  DeclareNativeMethod(context, s, "ToFloat", floatType, {});
  DeclareNativeMethod(context, s, "ToVector", vectorType, {});
  DeclareNativeMethod(context, s, "ToAscii", intType, {});
  DeclareNativeMethod(context, s, "Substring", stringType,
                      {{intType, "start"}, {intType, "length"}});
  DeclareNativeMethod(context, s, "Replace", intType,
                      {{stringType, "sample"}, {stringType, "replacement"}});
  DeclareNativeMethod(context, s, "ToLower", intType, {});
  DeclareNativeMethod(context, s, "ToUpper", intType, {});
  DeclareNativeMethod(context, s, "Length", intType, {});
  DeclareNativeMethod(context, s, "IndexOf", intType, {{stringType, "sample"}});
  DeclareNativeMethod(context, s, "IndexOfFrom", intType,
                      {{intType, "start"}, {stringType, "sample"}});
  DeclareNativeMethod(context, s, "Trim", stringType, {});
  DeclareNativeMethod(context, s, "TrimInPlace", intType, {});
  // The two flags are staticArray and out: tokens is a caller's array of any size that the native
  // fills. ParseStringEx below sets only the second, for a single string.
  DeclareNativeMethod(context, s, "ParseString", intType, {{stringType, "tokens", true, true}});
  DeclareNativeMethod(context, s, "ParseStringEx", intType, {{stringType, "token", false, true}});
  DeclareNativeMethod(context, s, "ToType", typenameType, {});
  DeclareNativeMethod(context, *typenameType, "Spawn", context.RootClass(), {});
  DeclareNativeMethod(context, *typenameType, "ToString", stringType, {});
}

}  // namespace zrn
