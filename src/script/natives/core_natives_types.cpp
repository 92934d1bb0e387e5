// Type values and texts: creating an instance from a typename, naming and
// looking up types, printing any value, and the thread-function query.

#include <cstring>

#include "src/script/natives/core_natives.h"
#include "src/script/natives/native_argument.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/value_printer.h"

namespace zrn::core_natives {
namespace {

void ResultText(ScriptContext& context, Variable* result, const char* text) {
  if (result == nullptr) return;
  if (result->value.text == nullptr) result->value.text = context.EmptyString();
  context.AssignString(text, &result->value.text, true);
}

// The type flags of the class records that stand for enums.
constexpr uint32_t kEnumTypeFlags = 33;

// The bytes of a variable's value word that hold its value: 4 for numbers,
// the whole word for texts, references and array storage pointers.
size_t ValueBytes(const Variable& variable) {
  if (variable.IsStaticArray()) return 8;
  const uint16_t kind = variable.Kind();
  return kind == kKindInt || kind == kKindFloat || kind == 9 || kind == 10 || kind >= 12 ? 4 : 8;
}

}  // namespace

void TypenameSpawn(Instance*, void** arguments, Variable* result) {
  if (result == nullptr) return;
  result->value.p = nullptr;
  ScriptContext* context = ScriptContext::Current();
  auto* type = NativeArgument<VarType*>(arguments, 0);
  if (context == nullptr || type == nullptr || type->Kind() != kKindClass) return;
  auto& cls = static_cast<Class&>(*type);
  // Enums are class records that never have instances.
  if ((cls.Flags() & kEnumTypeFlags) == kEnumTypeFlags) return;
  Instance* instance = context->CreateClassInstance(cls, true);
  if (instance == nullptr) return;
  // A counted result holds the reference the way an assignment takes it.
  Variable created;
  created.type = cls.TypeWord();
  created.flags = kVarOwned;
  created.module = cls.Module();
  created.value.p = instance;
  if (VarType::IsStrongClassRef(*result)) {
    context->CopyValue(&created.value, created, &result->value, *result);
  } else {
    result->value.p = instance;
  }
}

void TypenameToString(Instance*, void** arguments, Variable* result) {
  ScriptContext* context = ScriptContext::Current();
  if (context == nullptr) return;
  const auto* type = NativeArgument<const VarType*>(arguments, 0);
  ResultText(*context, result, type != nullptr && type->Name() != nullptr ? type->Name() : "");
}

void StringToType(Instance*, void** arguments, Variable* result) {
  if (result == nullptr) return;
  result->value.p = nullptr;
  ScriptContext* context = ScriptContext::Current();
  const char* name = NativeArgument<const char*>(arguments, 0);
  if (context == nullptr || name == nullptr || *name == '\0') return;
  result->value.p = context->LookupName(name, true, false).first;
}

void StringToString(void** arguments, Variable* result) {
  ScriptContext* context = ScriptContext::Current();
  if (context == nullptr || arguments == nullptr) return;
  const Variable* declared = context->GetNativeArgType(0);
  if (declared == nullptr) {
    ResultText(*context, result, "");
    return;
  }
  // The record the call reports, holding the value passed.
  Variable printed = *declared;
  printed.value.raw = 0;
  if (arguments[0] != nullptr) std::memcpy(&printed.value, arguments[0], ValueBytes(printed));
  char text[kValueTextLength];
  ValueToText(*context, printed, text, sizeof text, NativeArgument<int32_t>(arguments, 1) != 0,
              NativeArgument<int32_t>(arguments, 2) != 0);
  ResultText(*context, result, text);
}

void ThreadFunction(void**, Variable* result) {
  ScriptContext* context = ScriptContext::Current();
  if (context == nullptr || result == nullptr) return;
  if (result->value.text == nullptr) result->value.text = context->EmptyString();
  context->AssignString(context->EmptyString(), &result->value.text, false);
}

}  // namespace zrn::core_natives
