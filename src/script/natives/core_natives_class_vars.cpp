// Reflective reads of member and global variables by name.

#include <cstring>

#include "src/script/natives/core_natives.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn::core_natives {
namespace {

template <typename T>
T ArgumentValue(void** arguments, int n) {
  T value{};
  if (arguments[n] != nullptr) std::memcpy(&value, arguments[n], sizeof value);
  return value;
}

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

}  // namespace

bool GetClassVar(ScriptContext& context, Instance* instance, const char* name, int32_t index,
                 void* out, const Variable& outDeclared) {
  if (name == nullptr || out == nullptr) return false;
  const Variable* variable = nullptr;
  void* value = nullptr;
  if (instance != nullptr) {
    Class* cls = instance->GetClass();
    MemberVariable* member = cls != nullptr ? cls->FindVariable(name) : nullptr;
    // Static and constant members have no storage inside the instance.
    if (member == nullptr || !member->IsInstanceMember()) return false;
    variable = member;
    value = ScriptContext::GetVarPtrAtOffset(*instance, member->offset * 4u);
  } else {
    Variable* global = context.FindGlobal(name);
    if (global == nullptr) return false;
    variable = global;
    value = &global->value;
  }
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
  Instance* instance = InstanceOf(ArgumentValue<void*>(arguments, 0), context->GetNativeArgType(0));
  const bool found = GetClassVar(*context, instance, ArgumentValue<const char*>(arguments, 1),
                                 ArgumentValue<int32_t>(arguments, 2), arguments[3], *outDeclared);
  if (result != nullptr) result->value.i = found ? 1 : 0;
}

}  // namespace zrn::core_natives
