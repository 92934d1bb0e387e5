// Reflective reads and writes of member and global variables by name, and
// the watch list scripts add to.

#include <cstring>

#include "src/script/natives/core_natives.h"
#include "src/script/natives/native_argument.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"
#include "src/system/cparser.h"
#include "src/system/parser_scanners.h"

namespace zrn::core_natives {
namespace {

// The instance an instance argument names; strong references hold its
// tracker.
Instance* InstanceOf(void* word, const Variable* declared) {
  if (word == nullptr || declared == nullptr || !VarType::IsStrongClassRef(*declared)) {
    return static_cast<Instance*>(word);
  }
  WeakPtrBase* target = static_cast<WeakPtrTracker*>(word)->Target();
  return target != nullptr ? dynamic_cast<Instance*>(target) : nullptr;
}

// The elements of a fixed-size array whose value word is at address.
char* ArrayStorage(void* address) {
  char* elements = nullptr;
  std::memcpy(&elements, address, sizeof elements);
  return elements;
}

// Whether a value of variable's type may be stored where out is declared:
// the same kind, and for class references a class the out argument accepts.
bool KindsMatch(const Variable& variable, const Variable& out) {
  if (variable.Kind() != out.Kind()) return false;
  if (variable.Kind() != kKindClass) return true;
  const VarType* from = VarType::GetTypeInfo(variable);
  const VarType* to = VarType::GetTypeInfo(out);
  if (from == nullptr || to == nullptr) return false;
  if (from == to) return true;
  return from->Kind() == kKindClass && to->Kind() == kKindClass &&
         static_cast<const Class*>(from)->IsInherited(static_cast<const Class*>(to));
}

// The variable a reflective access names: the member of that name inside
// instance, or without one the context's global; its record and value
// address, or false.
bool FindNamedVariable(ScriptContext& context, Instance* instance, const char* name,
                       const Variable*& variable, void*& value) {
  if (name == nullptr) return false;
  if (instance != nullptr) {
    Class* cls = instance->GetClass();
    MemberVariable* member = cls != nullptr ? cls->FindVariable(name) : nullptr;
    // Static and constant members have no storage inside the instance.
    if (member == nullptr || !member->IsInstanceMember()) return false;
    variable = member;
    value = ScriptContext::GetVarPtrAtOffset(*instance, member->offset * 4u);
    return true;
  }
  Variable* global = context.FindGlobal(name);
  if (global == nullptr) return false;
  variable = global;
  value = &global->value;
  return true;
}

// A single element of a variable of that kind, as a scalar record for
// CopyValue.
Variable ScalarOf(const Variable& variable) {
  Variable scalar = variable;
  scalar.flags = static_cast<uint16_t>(scalar.flags & ~kVarStaticArray);
  scalar.dim1 = 1;
  scalar.dim2 = 1;
  return scalar;
}

bool IsWideKind(uint16_t kind) {
  return kind == kKindClass || kind == kKindTypename || kind == kKindFunc;
}

uint32_t ElementSize(const Variable& variable) {
  const VarType* type = VarType::GetTypeInfo(variable);
  if (type != nullptr) return type->ValueSize();
  return IsWideKind(variable.Kind()) || variable.Kind() == kKindString ? 8u : 4u;
}

}  // namespace

bool GetClassVar(ScriptContext& context, Instance* instance, const char* name, int32_t index,
                 void* out, const Variable& outDeclared) {
  if (out == nullptr) return false;
  const Variable* variable = nullptr;
  void* value = nullptr;
  if (!FindNamedVariable(context, instance, name, variable, value)) return false;
  if (!KindsMatch(*variable, outDeclared)) return false;

  const uint32_t units = variable->ElementCount();
  const bool fixedArray = variable->IsStaticArray() && units >= 2;
  // A negative index would read before the variable's storage.
  if (index < 0) return false;
  if (index > 0 && (!fixedArray || static_cast<uint32_t>(index) >= units)) return false;

  if (fixedArray) {
    if (variable->Kind() == kKindString) return false;
    const char* elements = ArrayStorage(value);
    if (elements == nullptr) return false;
    const uint32_t outUnits = outDeclared.IsStaticArray() ? outDeclared.ElementCount() : 1;
    if (outUnits >= 2) {
      const VarType* outType = VarType::GetTypeInfo(outDeclared);
      const uint64_t length =
          static_cast<uint64_t>(outUnits) * (outType != nullptr ? outType->ValueSize() : 4u);
      const uint64_t start = length * static_cast<uint32_t>(index);
      // Never past the variable's own units.
      if (start + length > static_cast<uint64_t>(units) * 4u) return false;
      char* target = ArrayStorage(out);
      if (target == nullptr) return false;
      std::memcpy(target, elements + start, length);
    } else {
      std::memcpy(out, elements + static_cast<size_t>(index) * 4u, 4);
    }
    return true;
  }
  if (variable->Kind() == kKindString) {
    const char* text = nullptr;
    std::memcpy(&text, value, sizeof text);
    context.AssignString(text, static_cast<const char**>(out), true);
    return true;
  }
  if (variable->Kind() == kKindInt || variable->Kind() == kKindFloat) {
    std::memcpy(out, value, 4);
    return true;
  }
  // Class references, typenames and functions: the whole value, references
  // counted as an assignment counts them.
  context.CopyValue(value, *variable, out, outDeclared);
  return true;
}

void GetClassVar(void** arguments, Variable* result) {
  if (result != nullptr) result->value.i = 0;
  ScriptContext* context = ScriptContext::Current();
  if (context == nullptr || arguments == nullptr) return;
  const Variable* outDeclared = context->GetNativeArgType(3);
  if (outDeclared == nullptr) return;
  Instance* instance = InstanceOf(NativeArgument<void*>(arguments, 0), context->GetNativeArgType(0));
  const bool found = GetClassVar(*context, instance, NativeArgument<const char*>(arguments, 1),
                                 NativeArgument<int32_t>(arguments, 2), arguments[3], *outDeclared);
  if (result != nullptr) result->value.i = found ? 1 : 0;
}

}  // namespace zrn::core_natives

namespace zrn::core_natives {

bool SetClassVar(ScriptContext& context, Instance* instance, const char* name, int32_t index,
                 const void* value, const Variable& valueDeclared) {
  if (value == nullptr || index < 0) return false;
  const Variable* variable = nullptr;
  void* target = nullptr;
  if (!FindNamedVariable(context, instance, name, variable, target)) return false;
  // A constant's value is a literal other code shares.
  if ((variable->flags & kVarConst) != 0) return false;
  if (!KindsMatch(valueDeclared, *variable)) return false;

  const uint32_t units = variable->ElementCount();
  const bool fixedArray = variable->IsStaticArray() && units >= 2;
  if (index > 0 && !fixedArray) return false;
  const uint16_t kind = variable->Kind();
  if (!fixedArray) {
    if (kind == kKindInt || kind == kKindFloat) {
      std::memcpy(target, value, 4);
    } else {
      // Texts are assigned and references counted as an assignment does;
      // 8-byte kinds are copied whole.
      context.CopyValue(value, ScalarOf(valueDeclared), target, ScalarOf(*variable));
    }
    return true;
  }
  if (kind == kKindString) return false;
  char* elements = ArrayStorage(target);
  if (elements == nullptr) return false;
  const uint32_t size = ElementSize(*variable);
  const Variable scalarTarget = ScalarOf(*variable);
  const Variable scalarValue = ScalarOf(valueDeclared);
  const uint32_t valueUnits = valueDeclared.IsStaticArray() ? valueDeclared.ElementCount() : 1;
  const char* source = static_cast<const char*>(value);
  if (valueUnits >= 2) {
    source = ArrayStorage(const_cast<void*>(value));
    if (source == nullptr) return false;
  }
  const uint64_t first = static_cast<uint64_t>(index) * valueUnits;
  if (first + valueUnits > units) return false;
  for (uint32_t n = 0; n < valueUnits; ++n) {
    char* element = elements + (first + n) * size;
    if (kind == kKindClass) {
      context.CopyValue(source + n * size, scalarValue, element, scalarTarget);
    } else {
      std::memcpy(element, source + n * size, size);
    }
  }
  return true;
}

void SetClassVar(void** arguments, Variable* result) {
  if (result != nullptr) result->value.i = 0;
  ScriptContext* context = ScriptContext::Current();
  if (context == nullptr || arguments == nullptr) return;
  const Variable* valueDeclared = context->GetNativeArgType(3);
  if (valueDeclared == nullptr) return;
  Instance* instance = InstanceOf(NativeArgument<void*>(arguments, 0), context->GetNativeArgType(0));
  const bool stored =
      SetClassVar(*context, instance, NativeArgument<const char*>(arguments, 1),
                  NativeArgument<int32_t>(arguments, 2), arguments[3], *valueDeclared);
  if (result != nullptr) result->value.i = stored ? 1 : 0;
}

bool SetVar(ScriptContext& context, void* variable, const Variable& declared, const char* text) {
  if (variable == nullptr) return false;
  if (text == nullptr) text = "";
  if ((declared.flags & kVarConst) != 0) return false;
  if (std::strlen(text) > kSetVarLongestText) return false;
  CParserToken token{text, kTokenQuotedString, 0};
  switch (declared.Kind()) {
    case kKindInt:
    case kKindFloat:
      // Plain decimal numbers only: no exponent, no hexadecimal.
      if (text[std::strspn(text, "0123456789-. ")] != '\0') return false;
      token.type = kTokenNumber;
      break;
    case kKindVector:
      break;
    case kKindString:
      // A text of the variable's own, as any assignment gives it; never
      // one kept in the module's pool for good.
      context.AssignString(text, static_cast<const char**>(variable), true);
      return true;
    default:
      return false;
  }
  Variable parsed = declared;
  return VarType::ParseValue(parsed, token, variable, 0);
}

void SetVar(void** arguments, Variable* result) {
  if (result != nullptr) result->value.i = 0;
  ScriptContext* context = ScriptContext::Current();
  if (context == nullptr || arguments == nullptr) return;
  const Variable* declared = context->GetNativeArgType(0);
  if (declared == nullptr) return;
  const bool parsed =
      SetVar(*context, arguments[0], *declared, NativeArgument<const char*>(arguments, 1));
  if (result != nullptr) result->value.i = parsed ? 1 : 0;
}

void Watch(void** arguments, Variable*) {
  ScriptContext* context = ScriptContext::Current();
  if (context == nullptr || arguments == nullptr) return;
  const Variable* declared = context->GetNativeArgType(0);
  if (declared == nullptr) return;
  // A local's record is a cell of its thread's stack that the next call
  // reuses: only records that outlive the call are watched.
  if (const ScriptThread* thread = context->CurrentThread()) {
    const char* record = reinterpret_cast<const char*>(declared);
    if (record >= thread->stack && record < thread->stack + ScriptThread::kStackSize) return;
  }
  context->AddWatch(*declared, 0);
}

}  // namespace zrn::core_natives
