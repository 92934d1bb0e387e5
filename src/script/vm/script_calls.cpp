// Calls from engine code into scripts, and the calls scripts make through
// their module object.

#include "src/script/vm/script_calls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "src/script/vm/script_context.h"

namespace zrn {
namespace {

constexpr char kExecuteTag[] = "SCRIPTEXECUTE";
constexpr char kInstanceCallScope[] = "zrn::Instance::Call";
constexpr char kCallFunctionScope[] = "zrn::ScriptModule::CallFunction";
constexpr char kCallTFunctionScope[] = "zrn::ScriptModule::CallTFunction";

// The profiler scope and the context lock of one engine entry.
class EntryScope {
 public:
  // The scope opens before the lock is entered, so time spent waiting for the lock counts towards
  // it. The destructor undoes both in reverse order. A null description means no profiler scope,
  // only the lock.
  EntryScope(ScriptContext& context, const char* description)
      : context_(context), description_(description) {
    if (description_ != nullptr) context_.OpenProfilerScope(kExecuteTag, description_);
    context_.Lock().Enter();
  }
  ~EntryScope() {
    context_.Lock().Leave();
    if (description_ != nullptr) context_.CloseProfilerScope(kExecuteTag, description_);
  }
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;

 private:
  ScriptContext& context_;
  const char* description_;
};

bool IsSingleVector(const Variable& variable) {
  return variable.Kind() == kKindVector && variable.dim2 <= 1;
}

bool IsNativeRecord(const FunctionRecord& function) {
  return (function.flags & (kFuncNative | kFuncInternal)) != 0;
}

// Runs a native with its parameter records as the arguments.
void RunNativeRecord(ScriptContext& context, FunctionRecord& function, Instance* instance) {
  if (function.code == nullptr) {
    context.VMError("Function not linked");
    return;
  }
  // The list holds the addresses of the records' own values, so the native reads whatever was
  // copied into the parameter records before, and what it writes through the list lands in them.
  std::vector<void*> addresses;
  for (size_t n = 0; n < function.paramCount && n < function.locals.size(); ++n) {
    addresses.push_back(&function.locals[n]->value);
  }
  void** list = addresses.empty() ? nullptr : addresses.data();
  // An internal handler takes the list with one entry for every declared parameter. Other natives
  // go through the plan, which leaves out the parameters they are not passed.
  if ((function.flags & kFuncInternal) != 0) {
    ScriptContext::CallInternal(function, instance, list);
    return;
  }
  context.CallNativeDirect(function, instance, list);
}

// Function number (from 1) of cls, or of module without a class.
FunctionRecord* FunctionNumber(ScriptModule& module, Class* cls, uint32_t number) {
  // A class takes precedence over the module. Number 1 is the first entry; 0 and numbers past the
  // end give null.
  const std::vector<FunctionRecord*>& functions =
      cls != nullptr ? cls->Functions() : module.Functions();
  return number != 0 && number <= functions.size() ? functions[number - 1] : nullptr;
}

// Runs function number on thread: natives directly, scripts through the
// interpreter (which reports a null instance).
void RunOnThread(ScriptContext& context, ScriptModule& module, ScriptThread& thread,
                 uint32_t number, Instance* const* instanceLocation, Class* cls) {
  // A null location and a location holding null mean different things: the first is a call without
  // an instance, the second a method call on a null instance, which is an error.
  Instance* instance = instanceLocation != nullptr ? *instanceLocation : nullptr;
  if (cls == nullptr && instance != nullptr) cls = instance->GetClass();
  FunctionRecord* function = FunctionNumber(module, cls, number);
  // A number that names no function is not handled here; it falls through to RunFunction below.
  if (function != nullptr && IsNativeRecord(*function)) {
    if (instanceLocation != nullptr && instance == nullptr) {
      context.VMError("NULL pointer to instance");
      return;
    }
    // The native may run further script code, so the this value is kept aside and put back after
    // the call.
    void* const savedThis = context.This()->value.p;
    CallFrame* frame = context.PushFrame(thread, *function, instance);
    if (frame == nullptr) return;
    frame->locals = context.CurrentLocals();
    RunNativeRecord(context, *function, instance);
    char* const locals = context.CurrentLocals();
    // The frame is removed only if it is still the top one, since the native may have changed the
    // thread's stack. The locals pointer was read just before, while the frame was in place, and
    // is handed to RestoreMachineState afterwards.
    if (thread.depth > 0 && &thread.Top() == frame) context.ReturnFromFrame(thread);
    context.RestoreMachineState(locals, savedThis);
    return;
  }
  module.RunFunction(thread, number, instanceLocation, cls, nullptr);
}

// Returns the callee's own record, not a copy, so a later call of the same function can overwrite
// it. A void function yields the shared void record, which lets a caller tell a completed void
// call from the null that means nothing was called.
Variable* ResultOf(ScriptContext& context, const FunctionRecord& function) {
  if (function.result == nullptr) return nullptr;
  return function.result->Kind() == kKindVoid ? context.VoidRecord() : function.result;
}

// A new thread for one call of function number; it may wait unless
// mayWait is false, and one that waits stays suspended.
void RunOnNewThread(ScriptContext& context, ScriptModule& module, uint32_t number,
                    Instance* instance, Class* cls, bool mayWait) {
  // NewThread takes the opposite sense of mayWait.
  ScriptThread* thread = context.NewThread(!mayWait, module);
  if (thread == nullptr) return;
  // RunOnThread wants the address of an instance pointer. Without an instance it must get a null
  // location, because a location holding null would be reported as an error.
  Instance* holder = instance;
  RunOnThread(context, module, *thread, number, instance != nullptr ? &holder : nullptr, cls);
  context.EndCurrentThread();
  context.ThreadEnded(instance, *thread);
}

// Drops the fraction, so 3.9 gives 3 and -3.9 gives -3. The condition is written so that NaN fails
// it too; NaN and values out of range, such as 2147483648.0, give the smallest int. Converting
// them with the cast would be undefined.
int32_t TruncateToInt(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Parameters named this or super hold a plain instance pointer even when their type is a strong
// reference, so CopyArgument must not give them a tracker.
bool IsReservedName(const Variable& variable) {
  return variable.name != nullptr &&
         (std::strcmp(variable.name, "this") == 0 || std::strcmp(variable.name, "super") == 0);
}

// The parameter's kind decides what is stored, and the argument's form decides how the slot is
// read.
void CopyArgument(ScriptContext& context, ScriptModule* callee, Variable& parameter,
                  const ScriptArg& argument) {
  using Form = ScriptArg::Form;
  if (parameter.IsStaticArray() && !IsSingleVector(parameter)) {
    if (parameter.Kind() == kKindVector) {
      // A vector array takes the caller's components in its own storage.
      if (argument.GetForm() == Form::kVector && argument.Slot() != 0 &&
          parameter.value.p != nullptr) {
        // The length comes from the parameter, so the caller's array must hold at least that many
        // floats.
        std::memcpy(parameter.value.p, argument.AsPointer<const float>(),
                    parameter.ElementCount() * sizeof(float));
      }
      return;
    }
    // Only the address is stored, so the callee works on the caller's elements. CallArguments
    // saves the former word and puts it back after the call.
    parameter.value.raw = argument.Slot();
    return;
  }
  switch (parameter.Kind()) {
    case kKindInt:
      // The int fills only part of the 8-byte word; clearing it first leaves nothing of an earlier
      // value in the rest.
      parameter.value.raw = 0;
      parameter.value.i = argument.GetForm() == Form::kFloat
                              ? TruncateToInt(argument.AsDouble())
                              : static_cast<int32_t>(argument.Slot());
      return;
    case kKindFloat:
      parameter.value.raw = 0;
      // Float arguments arrive as doubles and are narrowed here. An int argument 7 must be
      // converted to 7.0f, because its slot read as the bits of a double would be close to zero.
      parameter.value.f = argument.GetForm() == Form::kInt
                              ? static_cast<float>(static_cast<int32_t>(argument.Slot()))
                              : static_cast<float>(argument.AsDouble());
      return;
    case kKindVector:
      // A null vector or an argument of another form leaves the components that the record already
      // holds.
      if (argument.GetForm() == Form::kVector && argument.Slot() != 0 &&
          parameter.value.p != nullptr) {
        std::memcpy(parameter.value.p, argument.AsPointer<const float>(), 3 * sizeof(float));
      }
      return;
    case kKindString: {
      // Shared when the text lies in the callee's own module.
      Variable owner = parameter;
      // The module is changed on a copy, so the parameter record keeps its own module while
      // SetString sees the callee as owner. An argument that is not text is stored as a null text.
      owner.module = callee;
      context.SetString(
          argument.GetForm() == Form::kText ? argument.AsPointer<const char>() : nullptr, &owner,
          &parameter.value.text, false);
      return;
    }
    case kKindClass:
      // A strong reference keeps a tracker in its word rather than the instance, and
      // InstanceArgument relies on the same layout. An argument that is not an instance becomes a
      // null reference; every other class parameter takes the slot unchanged.
      if (VarType::IsStrongClassRef(parameter) && !IsReservedName(parameter)) {
        auto* instance =
            argument.GetForm() == Form::kInstance ? argument.AsPointer<Instance>() : nullptr;
        auto*& cell = reinterpret_cast<WeakPtrTracker*&>(parameter.value.p);
        WeakPtrTracker::Get(cell, WeakAnchorOf(instance));
      } else {
        parameter.value.raw = argument.Slot();
      }
      return;
    case kKindFunc:
    case kKindTypename:
      parameter.value.raw = argument.Slot();
      return;
    default:
      parameter.value.raw = 0;
      parameter.value.i = static_cast<int32_t>(argument.Slot());
      return;
  }
}

// The engine's arguments of one call, copied into the callee's parameter
// records in one pass. A static array parameter refers to the caller's
// storage for this call only: the record gets its own storage back
// afterwards, so nothing later reads or releases the caller's elements
// through it.
class CallArguments {
 public:
  // Null args copies nothing but still saves the array words, which the module natives need
  // because they fill the parameters themselves afterwards. Surplus arguments are ignored, and
  // parameters without an argument keep the value their record holds; declared defaults are not
  // applied here.
  CallArguments(ScriptContext& context, FunctionRecord& function, const ScriptArgs* args)
      : function_(function) {
    const size_t count = std::min<size_t>(function.paramCount, function.locals.size());
    const size_t given = args != nullptr ? std::min(count, args->size()) : 0;
    const ScriptArg* const argument = args != nullptr ? args->begin() : nullptr;
    for (size_t n = 0; n < count; ++n) {
      Variable& parameter = *function.locals[n];
      // Must come before the copy, which may replace the word. Arrays without an argument are
      // saved as well, since other code can write them before this object ends.
      if (parameter.IsStaticArray() && !IsSingleVector(parameter)) Save(n, parameter.value.raw);
      if (n < given) CopyArgument(context, function.module, parameter, argument[n]);
    }
  }
  ~CallArguments() {
    // Each parameter is saved at most once, so the order of restoring does not matter.
    for (uint32_t n = 0; n < savedCount_; ++n) Restore(inline_[n]);
    for (const Saved& saved : more_) Restore(saved);
  }
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;

 private:
  struct Saved {
    size_t index;
    uint64_t word;
  };
  void Save(size_t index, uint64_t word) {
    // Up to four arrays are kept without a heap allocation; a fifth goes to the vector.
    if (savedCount_ < inline_.size()) {
      inline_[savedCount_++] = {index, word};
    } else {
      more_.push_back({index, word});
    }
  }
  void Restore(const Saved& saved) { function_.locals[saved.index]->value.raw = saved.word; }

  FunctionRecord& function_;
  std::array<Saved, 4> inline_{};
  uint32_t savedCount_ = 0;
  std::vector<Saved> more_;
};

// Here n counts from 0 while the thread functions count from 1, hence the added 1 further down.
// Null is returned without running anything if the index, the class or its context is missing.
Variable* CallMethod(Instance& instance, int32_t n, const ScriptArgs* args) {
  Class* cls = instance.GetClass();
  if (cls == nullptr || n < 0 || static_cast<size_t>(n) >= cls->Functions().size()) return nullptr;
  FunctionRecord* function = cls->Functions()[static_cast<size_t>(n)];
  ScriptModule* module = cls->Module();
  if (function == nullptr || module == nullptr || module->Context() == nullptr) return nullptr;
  ScriptContext& context = *module->Context();
  // The parameter records are shared by all calls of the function, so the lock has to be held
  // before they are filled. As locals are destroyed in reverse order, the array words are restored
  // while the lock is still held.
  const EntryScope entry(context, kInstanceCallScope);
  const CallArguments arguments(context, *function, args);
  RunOnNewThread(context, *module, static_cast<uint32_t>(n) + 1, &instance, cls, true);
  return ResultOf(context, *function);
}

// The instance an instance argument of a module native names; strong
// references hold the tracker.
Instance* InstanceArgument(void* address, const Variable* declared) {
  void* value = nullptr;
  std::memcpy(&value, address, sizeof value);
  // Without a declared type, or with one that is not a strong reference, the word is the instance
  // pointer itself.
  if (value == nullptr || declared == nullptr || !VarType::IsStrongClassRef(*declared)) {
    return static_cast<Instance*>(value);
  }
  return static_cast<WeakPtrTracker*>(value)->TargetInstance();
}

// The function a module native names: the instance class's method, or the
// module's global function.
struct CallTarget {
  FunctionRecord* function = nullptr;
  uint32_t number = 0;  // from 1
  Class* cls = nullptr;
};

CallTarget FindTarget(ScriptModule& module, Instance* instance, const char* name) {
  CallTarget target;
  if (name == nullptr) return target;
  // With an instance only its class is searched, so a missing method does not fall back to a
  // global function of the same name. The callers take a null function as not found.
  if (instance != nullptr) {
    target.cls = instance->GetClass();
    if (target.cls == nullptr) return target;
    const int32_t n = target.cls->FindFunctionIndex(name);
    if (n < 0 || static_cast<size_t>(n) >= target.cls->Functions().size()) return target;
    target.function = target.cls->Functions()[static_cast<size_t>(n)];
    target.number = static_cast<uint32_t>(n) + 1;
    return target;
  }
  const int32_t n = module.FindFunctionIndex(name);
  if (n < 0 || static_cast<size_t>(n) >= module.Functions().size()) return target;
  target.function = module.Functions()[static_cast<size_t>(n)];
  target.number = static_cast<uint32_t>(n) + 1;
  return target;
}

// Copies value into parameter when the kinds agree; false otherwise.
bool CopyIntoParameter(ScriptContext& context, Variable& parameter, const void* value,
                       const Variable& declared) {
  // Nothing is converted here, unlike in CopyArgument: an int offered to a float parameter is
  // refused and the parameter keeps its value.
  if (declared.Kind() != parameter.Kind()) return false;
  // A single vector and a vector array share a kind but not a size, so they never match each
  // other.
  if (declared.Kind() == kKindVector && IsSingleVector(declared) != IsSingleVector(parameter)) {
    return false;
  }
  context.CopyValue(value, declared, &parameter.value, parameter);
  return true;
}

void CopyFirstParameter(ScriptContext& context, FunctionRecord& function, void* value,
                        const Variable* declared) {
  if (declared == nullptr || value == nullptr || function.paramCount == 0 ||
      function.locals.empty()) {
    return;
  }
  CopyIntoParameter(context, *function.locals[0], value, *declared);
}

// The members of a parameter instance, in order, into the parameters.
void CopyMemberParameters(ScriptContext& context, FunctionRecord& function, Instance* holder) {
  // Pairs the instance members of the holder with the parameters by position; names play no part.
  // Members left over are ignored, and parameters left over keep what their records hold.
  if (holder == nullptr || holder->GetClass() == nullptr) return;
  const size_t count = std::min<size_t>(function.paramCount, function.locals.size());
  size_t next = 0;
  for (const MemberVariable* member : holder->GetClass()->Members()) {
    if (next == count) break;
    if (member == nullptr || !member->IsInstanceMember()) continue;
    // Offsets count 4-byte units, so offset 6 lies 24 bytes into the instance.
    void* address = ScriptContext::GetVarPtrAtOffset(*holder, member->offset * 4u);
    // Member arrays lie in the instance; the copy reads a value word.
    void* word = address;
    if (member->IsStaticArray()) word = &address;
    // The position advances even if the kinds differ and nothing is copied, so one mismatch does
    // not shift the members after it.
    CopyIntoParameter(context, *function.locals[next++], word, *member);
  }
}

struct ModuleCall {
  ScriptModule* module = nullptr;
  ScriptContext* context = nullptr;
  CallTarget target;
  Instance* instance = nullptr;
};

// Shared start of the three module natives: argument 0 is the instance, argument 1 the function
// name. Any failure returns an empty call, which the natives recognise by its null context.
ModuleCall PrepareModuleCall(Instance* object, void** arguments, Variable* result) {
  ModuleCall call;
  if (result != nullptr) result->value.i = 0;
  call.module = dynamic_cast<ScriptModule*>(object);
  if (call.module == nullptr || call.module->Context() == nullptr || arguments == nullptr) {
    return {};
  }
  call.context = call.module->Context();
  call.instance = InstanceArgument(arguments[0], call.context->GetNativeArgType(0));
  const char* name = nullptr;
  std::memcpy(&name, arguments[1], sizeof name);
  call.target = FindTarget(*call.module, call.instance, name);
  if (call.target.function == nullptr) return {};
  // Set when the target is found, before it runs, so 1 means the call could be made and not that
  // the callee succeeded.
  if (result != nullptr) result->value.i = 1;
  return call;
}

// Runs the target on the calling script's thread and copies its result into
// the result variable at resultAddress.
void RunOnCurrentThread(ModuleCall& call, void* resultAddress, const Variable* resultDeclared) {
  ScriptContext& context = *call.context;
  ScriptThread* thread = context.CurrentThread();
  if (thread == nullptr) return;
  // RunOnThread gets the address of this local, again with a null location standing for a global
  // function.
  Instance* holder = call.instance;
  RunOnThread(context, *call.module, *thread, call.target.number,
              call.instance != nullptr ? &holder : nullptr, call.target.cls);
  const Variable* returned = call.target.function->result;
  // The result is dropped silently if the receiving variable is const or its kind differs from the
  // returned one; an int is not converted for a float variable.
  if (resultDeclared == nullptr || returned == nullptr || resultAddress == nullptr ||
      (resultDeclared->flags & kVarConst) != 0 || resultDeclared->Kind() != returned->Kind() ||
      returned->Kind() == kKindVoid) {
    return;
  }
  context.CopyValue(&returned->value, *returned, resultAddress, *resultDeclared);
}

}  // namespace

// Copies like CallArguments but restores nothing, so a static array parameter goes on referring to
// the caller's storage after this returns.
void CopyNativeArgs(ScriptContext& context, FunctionRecord& function, ScriptArgs args) {
  const size_t count =
      std::min({static_cast<size_t>(function.paramCount), function.locals.size(), args.size()});
  const ScriptArg* argument = args.begin();
  for (size_t n = 0; n < count; ++n)
    CopyArgument(context, function.module, *function.locals[n], argument[n]);
}

// Passes no arguments, so the method sees whatever its parameter records hold at the time.
Variable* Instance::Call(int32_t n) {
  return CallMethod(*this, n, nullptr);
}

Variable* Instance::CallByIndex(int32_t n, ScriptArgs args) {
  return CallMethod(*this, n, &args);
}

// An unknown name gives null, just as an instance without a class does.
Variable* Instance::CallByName(std::string_view name, ScriptArgs args) {
  if (class_ == nullptr) return nullptr;
  const int32_t n = class_->FindFunctionIndex(name);
  return n < 0 ? nullptr : CallMethod(*this, n, &args);
}

namespace {

// Global counterpart of CallMethod, with the same order of lock, argument copy and run. The caller
// also chooses whether the thread may wait, and a null scope leaves out the profiler entry.
Variable* CallGlobal(ScriptModule& module, int32_t n, bool mayWait, const ScriptArgs* args,
                     const char* scope) {
  if (n < 0 || static_cast<size_t>(n) >= module.Functions().size() ||
      module.Functions()[static_cast<size_t>(n)] == nullptr || module.Context() == nullptr) {
    return nullptr;
  }
  FunctionRecord& function = *module.Functions()[static_cast<size_t>(n)];
  ScriptContext& context = *module.Context();
  const EntryScope entry(context, scope);
  const CallArguments arguments(context, function, args);
  RunOnNewThread(context, module, static_cast<uint32_t>(n) + 1, nullptr, nullptr, mayWait);
  return ResultOf(context, function);
}

}  // namespace

Variable* ScriptModule::CallGlobalByIndex(int32_t n, bool mayWait) {
  return CallGlobal(*this, n, mayWait, nullptr, nullptr);
}

Variable* ScriptModule::CallByIndexVarArgs(int32_t n, bool mayWait, ScriptArgs args) {
  return CallGlobal(*this, n, mayWait, &args, nullptr);
}

// The callee may not wait here, so this suits functions that finish within the call.
Variable* ScriptModule::CallFunction(std::string_view name, ScriptArgs args) {
  const int32_t n = FindFunctionIndex(name);
  return n < 0 ? nullptr : CallGlobal(*this, n, false, &args, kCallFunctionScope);
}

// Differs from CallFunction in letting the callee wait. If it does, its thread stays suspended and
// the record returned reflects only what has run so far.
Variable* ScriptModule::CallTFunction(std::string_view name, ScriptArgs args) {
  const int32_t n = FindFunctionIndex(name);
  return n < 0 ? nullptr : CallGlobal(*this, n, true, &args, kCallTFunctionScope);
}

// The number counts from 1. No arguments are copied and no lock is taken here, so the parameter
// records must already be filled. The return value is that of EndCurrentThread, or false if no
// thread could be made.
bool ScriptModule::CallGlobalWithArgs(uint32_t number, Instance* const* instanceLocation) {
  if (context_ == nullptr) return false;
  ScriptThread* thread = context_->NewThread(false, *this);
  if (thread == nullptr) return false;
  RunOnThread(*context_, *this, *thread, number, instanceLocation, nullptr);
  return context_->EndCurrentThread();
}

Instance* ScriptContext::NewInstanceVarArgs(Class& cls, ScriptArgs args) {
  const ContextLockGuard guard(lock_);
  Instance* instance = cls.NewInstance(*this);
  if (instance == nullptr) return nullptr;
  FunctionRecord* constructor = nullptr;
  // Walks from the class towards its bases and stops at the nearest constructor; the arguments go
  // into the parameter records of that one alone.
  for (Class* link = &cls; link != nullptr && constructor == nullptr; link = link->BaseClass()) {
    constructor = link->Constructor();
  }
  if (constructor == nullptr) {
    RunConstructors(cls, *instance);
    return instance;
  }
  // Has to outlive RunConstructors, because array parameters refer to the caller's storage only
  // until this object is destroyed.
  const CallArguments arguments(*this, *constructor, &args);
  RunConstructors(cls, *instance);
  return instance;
}

// Runs the target on a thread of its own, so it may wait without holding up the calling script,
// and its return value is not passed on. Argument 2 becomes the first parameter.
void ScriptModuleCall(Instance* object, void** arguments, Variable* result) {
  ModuleCall call = PrepareModuleCall(object, arguments, result);
  if (call.context == nullptr) return;
  ScriptContext& context = *call.context;
  FunctionRecord& function = *call.target.function;
  // Made before the parameter is copied, so that an array word replaced by the copy is put back
  // when the native returns.
  const CallArguments arrays(context, function, nullptr);
  CopyFirstParameter(context, function, arguments[2], context.GetNativeArgType(2));
  RunOnNewThread(context, *call.module, call.target.number, call.instance, call.target.cls, true);
}

// Runs on the caller's thread, unlike ScriptModuleCall, so the callee's result is there to be
// copied into argument 2 on return. Argument 3 becomes the first parameter.
void ScriptModuleCallFunction(Instance* object, void** arguments, Variable* result) {
  ModuleCall call = PrepareModuleCall(object, arguments, result);
  if (call.context == nullptr) return;
  ScriptContext& context = *call.context;
  FunctionRecord& function = *call.target.function;
  // Read before the run: calls made by the callee describe their own
  // arguments afterwards.
  const Variable* resultDeclared = context.GetNativeArgType(2);
  const CallArguments arrays(context, function, nullptr);
  CopyFirstParameter(context, function, arguments[3], context.GetNativeArgType(3));
  RunOnCurrentThread(call, arguments[2], resultDeclared);
}

// Passes several parameters at once: the members of the instance in argument 3 are spread over
// them in order. With a null instance the callee still runs, with its parameter records unchanged.
void ScriptModuleCallFunctionParams(Instance* object, void** arguments, Variable* result) {
  ModuleCall call = PrepareModuleCall(object, arguments, result);
  if (call.context == nullptr) return;
  ScriptContext& context = *call.context;
  FunctionRecord& function = *call.target.function;
  // Fetched ahead of the run because calls made by the callee replace these argument types.
  const Variable* resultDeclared = context.GetNativeArgType(2);
  const CallArguments arrays(context, function, nullptr);
  CopyMemberParameters(context, function,
                       InstanceArgument(arguments[3], context.GetNativeArgType(3)));
  RunOnCurrentThread(call, arguments[2], resultDeclared);
}

}  // namespace zrn
