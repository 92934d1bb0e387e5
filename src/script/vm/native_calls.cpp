// Binding handlers to native script functions and calling them.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_context.h"
#include "src/system/log_print.h"
#include "src/system/static_buffer.h"

namespace zrn {
namespace {

// A vector whose dim2 is 0 or 1 counts as one vector; from 2 on it is an array of vectors. The
// distinction decides both the slot of a parameter and whether a result is matched through the
// signature's vectorResult.
bool IsSingleVector(const Variable& variable) {
  return variable.Kind() == kKindVector && variable.dim2 <= 1;
}

// What a declared parameter passes to a handler; kVoid: nothing.
NativeSlot DeclaredSlot(const Variable& variable) {
  // Tested before the static array case, so a single vector gets kVector whatever IsStaticArray
  // says of it. Arrays of any element kind, vectors included, are passed as one word.
  if (IsSingleVector(variable)) return NativeSlot::kVector;
  if (variable.IsStaticArray()) return NativeSlot::kWord;
  switch (variable.Kind()) {
    case kKindInt:
      return NativeSlot::kInt;
    case kKindFloat:
      return NativeSlot::kFloat;
    case kKindVector:
      return NativeSlot::kVector;
    case kKindString:
      return NativeSlot::kText;
    case kKindClass:
    case kKindTypename:
      return NativeSlot::kWord;
    // A kind without a slot, such as kKindFunc, is not an error: SignatureFits and PlanNativeCall
    // skip the parameter and the handler never sees it.
    default:
      return NativeSlot::kVoid;
  }
}

// Compares the result first and then the parameters, slot by slot, with the parameters that pass
// nothing left out. A declaration (int, func, string) therefore fits a signature whose two slots
// are kInt and kText.
bool SignatureFits(const FunctionRecord& function, const NativeSignature& signature) {
  const Variable* result = function.result;
  const bool vectorResult = result != nullptr && IsSingleVector(*result);
  if (vectorResult != signature.vectorResult) return false;
  const bool textResult = signature.textResultLength != 0;
  if (textResult && (result == nullptr || DeclaredSlot(*result) != NativeSlot::kText)) {
    return false;
  }
  // Vector and text results are described by vectorResult and textResultLength, so for them, as
  // for a function without a result, the signature's result slot must be kVoid.
  const NativeSlot expected =
      result == nullptr || vectorResult || textResult ? NativeSlot::kVoid : DeclaredSlot(*result);
  if (expected != signature.result) return false;
  // Counts passed parameters only, while n counts declared ones; the two drift apart after the
  // first skipped parameter.
  uint32_t position = 0;
  for (uint32_t n = 0; n < function.paramCount && n < function.locals.size(); ++n) {
    const NativeSlot slot = DeclaredSlot(*function.locals[n]);
    if (slot == NativeSlot::kVoid) continue;
    if (position >= signature.count || signature.slots[position] != slot) return false;
    ++position;
  }
  // Refuses a signature that expects more slots than the declaration passes; the loop has already
  // refused one that expects fewer.
  return position == signature.count;
}

// Prefers the context of the variable's own module and falls back to the current one. The outcome
// can still be null, which the callers test before allocating.
ScriptContext* ContextOf(const Variable& variable) {
  ScriptContext* context = variable.module != nullptr ? variable.module->Context() : nullptr;
  return context != nullptr ? context : ScriptContext::Current();
}

// A fresh text buffer of length bytes in the result, holding the empty text.
char* PreallocateResultText(Variable& result, uint32_t length) {
  ScriptContext* context = ContextOf(result);
  if (context == nullptr) return nullptr;
  char* text = context->AllocString(length, nullptr);
  if (text == nullptr) return nullptr;
  text[0] = '\0';
  // The old text is released only after the new buffer exists, so a failed allocation leaves the
  // result with the text it had.
  context->FreeString(result.value.text);
  result.value.text = text;
  return text;
}

void LogMismatch(const char* owner, const char* name) {
  LogPrint(kLogError, kLogChannelScript,
           "Native '%s%s%s' does not match its script declaration and is not bound",
           owner != nullptr ? owner : "", owner != nullptr ? "::" : "", name);
}

void ReportMissing(ScriptContext* context, const char* name) {
  if (context == nullptr) return;
  char message[1024];
  context->VMError(FormatString1024(message, "Linking non-existing fuction '%s'", name));
}

// Call sites that resolved this function check it again.
void HandlerChanged(const FunctionRecord& function) {
  if (function.module != nullptr && function.module->Context() != nullptr) {
    function.module->Context()->FunctionTablesChanged();
  }
}

// Works in two stages. A record that is still bindable has no declaration to compare with, so it
// takes the handler and keeps the signature for CompleteForwardMethod, which calls Bind again. A
// declared function is checked at once, and on false its code, flags and plan are as before.
bool Bind(FunctionRecord& function, const char* owner, NativeTrampoline trampoline,
          const NativeSignature& signature) {
  HandlerChanged(function);
  if ((function.flags & kFuncBindable) != 0) {
    // Nothing declares the method yet: its declaration is checked later.
    function.code = reinterpret_cast<void*>(trampoline);
    // The kFuncBindable flag stays set, so registering another handler before the declaration
    // arrives comes through this branch again and replaces the first one.
    function.flags = (function.flags & ~kFuncInternal) | kFuncNative | kFuncCodeFinished;
    function.native = NativePlan{};
    // A copy is kept because the caller's signature is only a reference and the check may happen
    // long after this call.
    function.pendingSignature = std::make_shared<const NativeSignature>(signature);
    return true;
  }
  if (!SignatureFits(function, signature)) {
    LogMismatch(owner, function.name);
    return false;
  }
  // The buffer must exist before the handler is installed, otherwise a bound function could run
  // with nowhere to write its text. SignatureFits has already ensured that a text result has a
  // result record.
  if (signature.textResultLength != 0 &&
      PreallocateResultText(*function.result, signature.textResultLength) == nullptr) {
    return false;
  }
  function.code = reinterpret_cast<void*>(trampoline);
  function.flags = (function.flags & ~kFuncInternal) | kFuncNative | kFuncCodeFinished;
  function.native = NativePlan{};
  // Without a context the plan stays empty here, and CallNativeDirect makes it at the first call.
  if (function.module != nullptr && function.module->Context() != nullptr) {
    function.module->Context()->PlanNativeCall(function);
  }
  return true;
}

}  // namespace

// Reuses the result's present text when it lies on the heap and has room, and allocates otherwise.
// With a capacity of 256, a 300-byte buffer is kept and a 64-byte one replaced. A reused buffer
// still holds the previous text; only a new one starts empty.
char* NativeResultText(Variable* result, uint32_t capacity) {
  if (result == nullptr) return nullptr;
  ScriptContext* context = ContextOf(*result);
  const char* text = result->value.text;
  if (context != nullptr && context->IsHeapText(text) &&
      ScriptContext::HeapTextCapacity(text) >= capacity) {
    // The handler writes the text itself.
    ScriptContext::ForgetHeapTextLength(text);
    return const_cast<char*>(text);
  }
  return PreallocateResultText(*result, capacity);
}

// A null return covers three cases: an unknown or null name, reported to the context; a signature
// that does not fit, logged; and a result buffer that could not be allocated.
FunctionRecord* ScriptModule::RegisterNative(const char* name, NativeTrampoline trampoline,
                                             const NativeSignature& signature) {
  FunctionRecord* function = name != nullptr ? FindFunction(name) : nullptr;
  if (function == nullptr) {
    ReportMissing(context_, name != nullptr ? name : "");
    return nullptr;
  }
  return Bind(*function, nullptr, trampoline, signature) ? function : nullptr;
}

namespace {

// The method record a handler is offered to: found in cls or its bases, or
// made when allowed; null, reported when missing and not allowed, or
// silently for a method that is not native.
FunctionRecord* BindableMethod(ScriptModule& module, Class& cls, const char* name, bool create) {
  if (name == nullptr) return nullptr;
  const int32_t index = cls.FindFunctionIndex(name);
  FunctionRecord* function = index >= 0 && static_cast<size_t>(index) < cls.Functions().size()
                                 ? cls.Functions()[static_cast<size_t>(index)]
                                 : nullptr;
  ScriptContext* context = module.Context();
  if (function == nullptr) {
    if (!create) {
      ReportMissing(context, name);
      return nullptr;
    }
    // The record belongs to the module of the class, which can differ from the module doing the
    // registration; the latter is only the fallback.
    ScriptModule* owner = cls.Module() != nullptr ? cls.Module() : &module;
    auto* made = new FunctionRecord();
    made->name = owner->CanonicalName(name);
    made->module = owner;
    // This flag makes Bind postpone the signature check. The void result set below is a
    // placeholder until CompleteForwardMethod takes over the declared one.
    made->flags = kFuncBindable;
    if (context != nullptr) {
      made->result = owner->NewVariable(context->VoidType(), 0, 1, true, made->name);
    }
    cls.AddFunction(made);
    function = made;
  }
  if ((function->flags & (kFuncNative | kFuncInternal | kFuncBindable)) == 0) return nullptr;
  return function;
}

// The counterpart of Bind for handlers that receive the argument list as it is. There is no
// signature to check and no plan to make, so it cannot fail. The native and internal flags exclude
// each other, and each of the two functions clears the other's flag.
void BindInternal(FunctionRecord& function, void* handler) {
  HandlerChanged(function);
  function.code = handler;
  function.leaf = nullptr;
  function.flags = (function.flags & ~kFuncNative) | kFuncInternal | kFuncCodeFinished;
  function.native = NativePlan{};
  // A signature kept by an earlier Bind describes the handler just replaced.
  function.pendingSignature.reset();
}

}  // namespace

// Moves a script declaration into the record made earlier for its handler, then binds that handler
// again, now with the signature check. The forward record itself stays in place, so pointers to it
// remain valid, while declared is left without its locals, defaults and owned data. False means
// that no handler ended up bound.
bool ScriptModule::CompleteForwardMethod(const char* className, FunctionRecord& forward,
                                         FunctionRecord& declared) {
  HandlerChanged(forward);
  // Handler, kind and signature are taken out first because the assignments below overwrite the
  // code and flags they come from.
  void* const handler = forward.code;
  const bool internal = (forward.flags & kFuncInternal) != 0;
  const std::shared_ptr<const NativeSignature> signature = std::move(forward.pendingSignature);
  forward.result = declared.result;
  forward.locals = std::move(declared.locals);
  forward.defaults = std::move(declared.defaults);
  forward.owned = std::move(declared.owned);
  forward.paramCount = declared.paramCount;
  forward.requiredCount = declared.requiredCount;
  // Dropping kFuncBindable is what makes the Bind call at the end compare the signature instead of
  // postponing the check once more.
  forward.flags = (declared.flags & ~kFuncBindable) | (forward.flags & kFuncMethod);
  // Cleared so that a handler which does not fit its declaration leaves the method unbound rather
  // than callable with the wrong arguments.
  forward.code = nullptr;
  forward.native = NativePlan{};
  if (handler == nullptr) return false;
  if (internal) {
    BindInternal(forward, handler);
    return true;
  }
  if (signature == nullptr) return false;
  return Bind(forward, className, reinterpret_cast<NativeTrampoline>(handler), *signature);
}

FunctionRecord* ScriptModule::RegisterNativeMethod(Class& cls, const char* name,
                                                   NativeTrampoline trampoline,
                                                   const NativeSignature& signature, bool create) {
  FunctionRecord* function = BindableMethod(*this, cls, name, create);
  if (function == nullptr) return nullptr;
  return Bind(*function, cls.Name(), trampoline, signature) ? function : nullptr;
}

FunctionRecord* ScriptModule::RegisterInternal(const char* name,
                                               void (*handler)(void**, Variable*)) {
  FunctionRecord* function = name != nullptr ? FindFunction(name) : nullptr;
  if (function == nullptr) {
    ReportMissing(context_, name != nullptr ? name : "");
    return nullptr;
  }
  BindInternal(*function, reinterpret_cast<void*>(handler));
  return function;
}

FunctionRecord* ScriptModule::RegisterInternalMethod(Class& cls, const char* name,
                                                     void (*handler)(Instance*, void**, Variable*),
                                                     bool create) {
  FunctionRecord* function = BindableMethod(*this, cls, name, create);
  if (function != nullptr) BindInternal(*function, reinterpret_cast<void*>(handler));
  return function;
}

FunctionRecord* ScriptModule::RegisterInternalTypeMethod(VarType& type, const char* name,
                                                         void (*handler)(Instance*, void**,
                                                                         Variable*)) {
  if (name == nullptr) return nullptr;
  // The first method of that name decides: if it is neither native, internal nor bindable, the
  // search ends with null and no report. Only a name that is not found at all is reported.
  for (FunctionRecord* function : type.Functions()) {
    if (function == nullptr || function->name == nullptr ||
        std::strcmp(function->name, name) != 0) {
      continue;
    }
    if ((function->flags & (kFuncNative | kFuncInternal | kFuncBindable)) == 0) return nullptr;
    BindInternal(*function, reinterpret_cast<void*>(handler));
    return function;
  }
  ReportMissing(context_, name);
  return nullptr;
}

// Maps each declared parameter to its place in the handler's argument list. For (int a, func f,
// string b) slotOf becomes 0, kNotPassed, 1. The plan is built in a local and stored at the end,
// so a function with too many parameters keeps its earlier plan.
void ScriptContext::PlanNativeCall(FunctionRecord& function) const {
  NativePlan plan;
  const uint32_t params =
      std::min<uint32_t>(function.paramCount, static_cast<uint32_t>(function.locals.size()));
  if (params > NativePlan::kMaxParams) return;
  uint8_t passed = 0;
  for (uint32_t n = 0; n < params; ++n) {
    const Variable& parameter = *function.locals[n];
    // The bit follows the declared position, not the slot: a notnull third parameter sets bit 2,
    // value 4, even if the second one is not passed.
    if ((parameter.flags & kVarNotnull) != 0) plan.notnullMask |= static_cast<uint16_t>(1u << n);
    if (DeclaredSlot(parameter) == NativeSlot::kVoid) {
      plan.slotOf[n] = NativePlan::kNotPassed;
      continue;
    }
    if (passed == NativeSignature::kMaxSlots) return;
    plan.slotOf[n] = passed++;
  }
  plan.paramCount = static_cast<uint8_t>(params);
  const Variable* result = function.result;
  // Bool shares kKindInt with int, so only the type itself tells them apart.
  plan.boolResult = result != nullptr && !result->IsStaticArray() && result->Kind() == kKindInt &&
                    VarType::GetTypeInfo(*result) == typeBool_;
  plan.ready = true;
  function.native = plan;
}

void ScriptContext::CallNativeDirect(FunctionRecord& function, Instance* object,
                                     void* const* arguments) {
  if (!function.native.ready) PlanNativeCall(function);
  const NativePlan& plan = function.native;
  // Still not ready after planning means more parameters than a plan can hold, and it is reported
  // like a missing handler.
  if (!plan.ready) {
    VMError("Function not linked");
    return;
  }
  void* passed[NativeSignature::kMaxSlots];
  for (uint32_t n = 0; n < plan.paramCount; ++n) {
    // Closes the gaps left by parameters that are not passed. PlanNativeCall keeps every slot
    // below kMaxSlots, so the fixed array suffices.
    if (plan.slotOf[n] != NativePlan::kNotPassed) passed[plan.slotOf[n]] = arguments[n];
  }
  Variable* result = function.result;
  reinterpret_cast<NativeTrampoline>(function.code)(object, passed, result);
  // Only the low byte of a bool result counts: 0xCDCDCD01 becomes 1, and 0x100 becomes 0.
  if (plan.boolResult) result->value.i &= 0xFF;
}

}  // namespace zrn
