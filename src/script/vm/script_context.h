#pragma once
// The script context: root of the module tree, owner of the built-in types,
// the register banks, the reserved names, the live-instance set, the pooled
// script strings and the lock that serialises entry into the machine.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/profiler/profiler.h"
#include "platform/sync.h"
#include "src/script/vm/base_count_object.h"
#include "src/script/vm/bytecode.h"
#include "src/script/vm/context_lock.h"
#include "src/script/vm/decoded_code.h"
#include "src/script/vm/script_thread.h"
#include "src/script/vm/script_types.h"

namespace zrn {

class CParser;
class IStaticBuffer;
class TemplatedClass;
struct NativeSignature;

// Asked by VMError with (report text, 0). Answers: 0 break into the debugger,
// 1 stop with a fatal report, 2 go on and silence later errors, any other
// value go on.
class ScriptErrorHandler {
 public:
  virtual ~ScriptErrorHandler() = default;
  virtual int32_t OnScriptError(const char* text, int32_t reserved) = 0;
};

class ScriptDebuggerLink;

// Line tables of a compiled module.
class ScriptDebugInfo {
 public:
  virtual ~ScriptDebugInfo() = default;
  // Source file and line of the instruction at address; false when unknown.
  virtual bool Position(const void* instruction, const char*& file, int32_t& line) const = 0;
};

// Called for a trampoline generated from a handler's own signature: the
// object (methods), the addresses of the passed arguments in order, and the
// function's result record.
using NativeTrampoline = void (*)(Instance* object, void* const* arguments, Variable* result);

// A module is a script instance (of the engine's "ScriptModule" class) and
// a counted object: its creator, its threads and the instances of its
// classes each hold a reference.
class ScriptModule : public Instance, public BaseCountObject {
 public:
  ScriptModule(const char* name, ScriptModule* parent, std::unique_ptr<IStaticBuffer> pool);
  ~ScriptModule() override;

  // The last reference destroys the module (never the context, which its
  // owner deletes): its suspended threads are dropped unrun, its
  // declarations unloaded, and the parent loses the reference it gave.
  void ReleaseRef() override;

  // Counts one of the caller's references as handed to a script (as
  // "LoadScript" does): a script's "Release" gives back only those, never
  // one that the module's creator, a thread or an instance holds.
  void CountScriptReference();
  // Takes one handed-out reference back; false when none is left.
  bool TakeScriptReference();

  const char* Name() const { return name_; }
  ScriptModule* Parent() const { return parent_; }
  ScriptContext* Context() const { return context_; }
  IStaticBuffer& Pool() const { return *pool_; }
  std::vector<VarType*>& Types() { return types_; }
  std::vector<Variable*>& Globals() { return globals_; }
  std::vector<FunctionRecord*>& Functions() { return functions_; }

  // Appends a type record; its index is the low 12 bits of its type word.
  uint16_t NextTypeIndex() const { return static_cast<uint16_t>(types_.size()); }
  void AddType(VarType* type);
  VarType* FindType(std::string_view name) const;
  Variable* FindGlobal(std::string_view name) const;
  bool HasFunction(std::string_view name) const;

  // A variable record from the module's pool: member form when flags hold
  // 0x08; with makeStorage a static array gets its element storage.
  Variable* NewVariable(VarType* type, uint32_t flags, uint16_t count, bool makeStorage,
                        const char* name);

  // Releases what the module's global functions and globals hold; owning
  // globals give their instances back.
  void ReleaseValues();
  // Frees everything the module declared, in order: debug information,
  // global values, global functions, then per class from the last (pooled
  // instances, method records its bases do not share), and clears every
  // table and index. The destructor runs it.
  void Unload();

  // The tables instructions index.
  OperandTable& Operands() { return operands_; }
  std::vector<CallSiteRecord>& CallSites() { return callSites_; }
  // The `func` constants made by the compiler; their values live in the
  // module's pool.
  std::vector<Variable*>& Callbacks() { return callbacks_; }
  // The typename constants made by the compiler where a typename was
  // expected (a class named as a typename argument): a class that a binding
  // replaces is retargeted in them.
  std::vector<Variable*>& TypenameConstants() { return typenameConstants_; }
  // Index of the new call site, -1 once the module has 8,192.
  int32_t AddCallSite(const CallSiteRecord& site);
  // Line tables of the module, owned by it; null when compiled without them.
  const ScriptDebugInfo* DebugInfo() const { return debugInfo_.get(); }
  void SetDebugInfo(std::unique_ptr<ScriptDebugInfo> info) { debugInfo_ = std::move(info); }

  // Registry of declarations made from native code and by the compiler.
  // A type of this module only (no parent).
  VarType* OwnedType(std::string_view name) const;
  // Appends a type at the end of the type table (its type word takes the
  // index) with its type constant: for a class, the constant that stands
  // for it in expressions, else null.
  void RegisterType(VarType* type);
  Variable* TypeConstant(uint16_t index) const {
    return index < typeConstants_.size() ? typeConstants_[index] : nullptr;
  }
  // The class of that name owned here, else a new one (null when the name is
  // taken by another kind of type).
  Class* DeclareClass(const char* name, uint32_t flags);
  // The plain type of that name owned here, else a new one.
  VarType* DeclareBuiltinType(const char* name, uint16_t kind, uint32_t valueSize);
  // False, changing nothing, when this module owns a type of that name.
  bool RegisterClass(Class* cls, uint32_t flags);
  // Null when any module of the chain has a type of that name.
  TypedefType* DeclareTypedef(const char* name);
  // A global variable of this module from native code; the address of its
  // value, the existing one's for a name the chain already has, null past
  // 131,072 bytes.
  void* RegisterEnumValue(const char* name, VarType* type, uint32_t flags, uint32_t count);
  // The type of that name in the chain (children too when asked), followed
  // through typedefs; with classOnly a typedef counts only when it ends in
  // a class.
  std::pair<VarType*, uint32_t> LookupName(std::string_view name, bool children,
                                           bool classOnly) const;
  Class* FindClass(std::string_view name, bool children) const;
  // Index in this module's global function table, -1 when absent.
  int32_t FindFunctionIndex(std::string_view name) const;
  // The global variable of that name here or in a parent.
  Variable* FindGlobalInChain(std::string_view name) const;
  // Whether cls is in the type table of this module or a parent.
  bool OwnsClass(const Class* cls) const;
  void AddModuleGlobal(Variable* variable);

  // The constant pool: one shared constant per distinct literal value.
  // mark is the pool's fill level taken before constant was made; a
  // duplicate gives that memory back and yields the existing constant.
  Variable* InternConstant(Variable* constant, uint32_t mark);
  Variable* IntConstant(int32_t value);
  // A constant for a number (tokenKind 2) or string (4) literal converted
  // to target; null when the text does not parse.
  Variable* ConstantFromToken(VarType* target, const char* text, int32_t tokenKind, bool presets);
  uint32_t ConstantPoolSize() const { return static_cast<uint32_t>(constantSlots_.size()); }

  // Appends a global function and indexes its name; its index.
  int32_t AddGlobalFunction(FunctionRecord* function);
  // The global function of that name here or in a parent module.
  FunctionRecord* FindFunction(std::string_view name) const;
  // Whether this module and its parents hold no referenced function without
  // code; reports each such function through reporter when given.
  bool CheckLinks(CParser* reporter) const;

  // The pooled form of a name: the first pool of this module and its parents
  // that holds it (a text inside a pool is its own form; the empty text is
  // the pool's empty string); CanonicalName adds a missing name to this
  // module's pool, FindCanonicalName answers null.
  const char* CanonicalName(const char* text);
  const char* FindCanonicalName(const char* text) const;

  // Binds an internal-form handler (argument addresses and the result
  // record) to the global function of that name; as RegisterNative, without
  // a signature to check.
  FunctionRecord* RegisterInternal(const char* name, void (*handler)(void**, Variable*));
  // As RegisterNativeMethod for an internal-form method handler.
  FunctionRecord* RegisterInternalMethod(Class& cls, const char* name,
                                         void (*handler)(Instance*, void**, Variable*),
                                         bool create = true);
  // As RegisterInternalMethod for a method the scripts declare on a built-in
  // value type (the receiver's value address comes first); never creates.
  FunctionRecord* RegisterInternalTypeMethod(VarType& type, const char* name,
                                             void (*handler)(Instance*, void**, Variable*));

  // Binds a generated trampoline to the global function of that name when
  // the handler's signature fits the declaration; null otherwise (a missing
  // function is reported through VMError, a mismatch logged).
  FunctionRecord* RegisterNative(const char* name, NativeTrampoline trampoline,
                                 const NativeSignature& signature);
  // As RegisterNative for a method of cls or its bases; a missing method is
  // created when allowed, else reported. A method that is not native is
  // refused without a message.
  FunctionRecord* RegisterNativeMethod(Class& cls, const char* name, NativeTrampoline trampoline,
                                       const NativeSignature& signature, bool create = true);
  // A script declaration completes a method record the engine registered
  // before the compile: forward takes over declared's result, parameters
  // and flags and keeps its handler, whose signature must fit the
  // declaration (else it is logged and left unbound, as at binding). False
  // when the handler was not kept.
  static bool CompleteForwardMethod(const char* className, FunctionRecord& forward,
                                    FunctionRecord& declared);

  // Calls from engine code into global function n (from 0) of this module,
  // each under the context lock on a new thread: the function's result
  // record ("__void" for a void one), null when there is no such function.
  // With mayWait the function may wait and goes on in later frames.
  Variable* CallGlobalByIndex(int32_t n, bool mayWait);
  Variable* CallByIndexVarArgs(int32_t n, bool mayWait, ScriptArgs args);
  // By name among this module's global functions; CallFunction's callee
  // may not wait, CallTFunction's may.
  Variable* CallFunction(std::string_view name, ScriptArgs args = {});
  Variable* CallTFunction(std::string_view name, ScriptArgs args = {});
  // Runs function number (from 1) of the class of the instance at
  // instanceLocation, or of this module without one, on a new thread that
  // may wait. The caller holds the context lock. Always false.
  bool CallGlobalWithArgs(uint32_t number, Instance* const* instanceLocation);

  // Runs function number (counting from 1) of cls, or of the module when cls
  // is null, on thread; the instance is read from instanceLocation.
  void RunFunction(ScriptThread& thread, uint32_t number, Instance* const* instanceLocation,
                   Class* cls, Variable* const* arguments);

 protected:
  friend class ScriptContext;
  const char* name_;
  std::vector<FunctionRecord*> functions_;
  std::vector<Variable*> globals_;
  std::vector<Variable*> compilerRecords_;
  std::vector<VarType*> types_;
  std::unique_ptr<IStaticBuffer> pool_;
  ScriptContext* context_ = nullptr;
  ScriptModule* parent_;
  ScriptModule* firstChild_ = nullptr;
  ScriptModule* nextSibling_ = nullptr;
  NameIndexMap functionMap_;
  NameIndexMap globalMap_;
  NameIndexMap typeMap_;
  OperandTable operands_;
  std::vector<CallSiteRecord> callSites_;
  std::vector<Variable*> callbacks_;
  std::vector<Variable*> typenameConstants_;
  std::unique_ptr<ScriptDebugInfo> debugInfo_;
  std::atomic<int32_t> scriptReferences_{0};
  std::vector<Variable*> typeConstants_;
  struct ConstantSlot {
    uint32_t state = 0;  // 0 empty, 1 used, 2 deleted
    Variable* constant = nullptr;
  };
  std::vector<ConstantSlot> constantSlots_;
  uint32_t constantsUsed_ = 0;
  uint32_t constantsDeleted_ = 0;
  int32_t FindConstantSlot(const Variable& constant) const;
  void RehashConstants();
};

struct Interpreter;

// Decides which variables serialization writes, and as references of which
// mode. The filter comes first in its table, ahead of the destructor.
class SerializeHandler {
 public:
  virtual bool SerializeFilter(const Variable& variable, uint32_t& mode) = 0;
  virtual ~SerializeHandler() = default;
};

class ScriptContext : public ScriptModule, public SerializeHandler {
 public:
  static constexpr int kRegisterCount = 16;
  static constexpr int kStringClasses = 16;

  explicit ScriptContext(std::unique_ptr<IStaticBuffer> pool);
  using ScriptModule::DeclareClass;
  ~ScriptContext() override;

  // The context of the process; null when none lives.
  static ScriptContext* Current();
  static void SetCurrentContext(ScriptContext* context);

  ScriptModule* CreateModule(const char* name, ScriptModule* parent, uint32_t poolSize);

  // The context's own operations, in the order hosts rely on: they follow
  // the instance operations in the first table.
  //
  // Ends threads and releases values; once no other module is left it
  // also unloads the root module part.
  virtual void Cleanup();
  // Appends a description of instance to text for the stack trace; false
  // when there is none.
  virtual bool DescribeInstance(Instance& instance, std::string& text);
  // Script memory, counted per context.
  virtual void Free(void* block);
  virtual void* Alloc(size_t size, const void* copy, const char* file, int line);
  // Called after a thread call returned.
  virtual void ThreadEnded(Instance* instance, ScriptThread& thread);
  // Binds the natives after a successful root compile: here the core
  // natives; hosts add their own after them.
  virtual void RegisterNatives();
  virtual void RegisterBuiltinTypes();

  int64_t ScriptBytes() const { return scriptBytes_; }
  // Binds the engine-independent natives (globals, "Math", "QnScript",
  // "ScriptModule", the built-in type methods, "Serializer") to what the
  // scripts declare; classes the scripts do not declare are skipped.
  void RegisterCoreNatives();

  // Puts a native descriptor in the place of the class the compiler built:
  // member tables move over, derived script classes get fresh descriptors
  // on it and call sites follow. False, changing nothing, across modules.
  bool ReplaceClass(Class* scriptClass, Class* descriptor, uint32_t flags);
  // Template instances whose argument is oldClass (an "array<Building>"
  // compiled before "Building" got its descriptor) name newClass instead.
  void RetargetTemplateArguments(const Class* oldClass, Class* newClass);
  // Typename constants naming oldClass (a class passed as a typename
  // argument before it was bound or rebased) name newClass instead.
  void RetargetTypenames(const Class* oldClass, Class* newClass);
  void RebaseDerivedClasses(ScriptModule& module, Class* oldClass, Class* newClass);

  // Declarations needed by the built-in types.
  Class* DeclareClass(const char* name, Class* base, uint32_t flags, uint32_t nativeSize);
  TemplatedClass* DeclareTemplate(const char* name, uint32_t flags, uint32_t nativeSize);
  template <typename Descriptor>
  TemplatedClass* DeclareContainerTemplate(const char* name);

  // An enum: a class record with type flags 33, never instantiated.
  Class* DeclareEnum(const char* name);
  // A member without per-instance storage (static, member and constant).
  MemberVariable* AddClassVariable(Class& cls, const char* name, VarType* type, uint32_t flags);
  Variable* AddGlobalVariable(const char* name, VarType* type, uint32_t flags);

  // Watched variables, dropped with their module.
  void AddWatch(const Variable& variable, uint32_t mode);
  bool IsWatched(const Variable* variable) const;
  size_t WatchCount() const { return watches_.size(); }

  // Instances.
  Instance* AllocateInstance(Class& cls);
  Instance* CreateClassInstance(Class& cls, bool runConstructors);
  // A new instance whose nearest constructor gets args as its parameters;
  // the constructors of the chain then run, base first.
  Instance* NewInstanceVarArgs(Class& cls, ScriptArgs args);
  void AttachInstance(Instance& instance, Class& cls);
  void DetachInstance(Instance& instance);
  void DeleteInstance(Instance* instance, bool allowPooling);
  void RunConstructors(Class& cls, Instance& instance);
  void RunDestructors(Class& cls, Instance& instance);
  bool IsLiveInstance(const Instance* instance) const;
  size_t LiveInstanceCount() const { return liveInstances_.size(); }
  static void* GetVarPtrAtOffset(Instance& instance, uint32_t byteOffset);

  // Runs one function on an instance; the virtual machine installs the real
  // runner, tests a recorder.
  using FunctionRunner = void (*)(ScriptContext& context, FunctionRecord& function,
                                  Instance* instance, void* user);
  void SetFunctionRunner(FunctionRunner runner, void* user) {
    runner_ = runner;
    runnerUser_ = user;
  }

  // Whether a member is serialized, and as references of which mode: the
  // delegate's answer when one is set, else every member by value.
  bool SerializeFilter(const Variable& variable, uint32_t& mode) override;
  void SetSerializeDelegate(SerializeHandler* delegate) { serializeDelegate_ = delegate; }
  void SerializeMembers(Instance& instance, SerializeOutputAdapter& out);
  // False, writing nothing past a member's storage, on a member the class
  // lacks, an element count above the member's, or a short stream.
  bool DeserializeMembers(Instance& instance, SerializeInputAdapter& in);

  // Strings.
  const char* EmptyString() const { return emptyString_; }
  char* AllocString(uint32_t size, const char* copy);
  void FreeString(const char* text);
  IStaticBuffer* FindPooledString(const char* text) const;
  bool IsHeapText(const char* text) const;
  static uint32_t HeapTextCapacity(const char* text);
  // A heap text keeps its length beside its capacity so that appending to a
  // long text does not measure it again. Whoever writes into a heap text's
  // bytes other than through the operations here forgets the length first.
  static void ForgetHeapTextLength(const char* text);
  // The length of a heap text whose stored length is current, without
  // measuring it; std::string_view::npos for any other text.
  size_t StoredTextLength(const char* text) const;
  void SetString(const char* text, const Variable* destination, const char** address, bool copy);
  void AssignString(const char* text, const char** address, bool copy);
  // The longest text a concatenation makes: scripts are outside input, and
  // a text doubled in a loop would otherwise take all memory.
  static constexpr size_t kMaxConcatLength = size_t{64} << 20;
  // first followed by second into *address; a result longer than
  // kMaxConcatLength is refused as one that finds no memory is, the
  // destination keeping its text.
  void ConcatStrings(const char* first, const char* second, const char** address);
  void CopyValue(const void* source, const Variable& sourceVariable, void* destination,
                 const Variable& destinationVariable);
  void CopyVariable(const Variable& source, Variable& destination);
  uint32_t FreeListLength(int sizeClass) const { return freeCounts_[sizeClass]; }

  // Built-in types, in field order.
  VarType* IntType() const { return typeInt_; }
  VarType* FloatType() const { return typeFloat_; }
  VarType* StringType() const { return typeString_; }
  VarType* VoidType() const { return typeVoid_; }
  Class* RootClass() const { return typeClass_; }
  VarType* VectorType() const { return typeVector_; }
  VarType* FuncType() const { return typeFunc_; }
  VarType* BoolType() const { return typeBool_; }
  VarType* TypenameType() const { return typeTypename_; }
  TemplatedClass* ArrayTemplate() const { return typeArray_; }
  TemplatedClass* SetTemplate() const { return typeSet_; }
  TemplatedClass* MapTemplate() const { return typeMap_; }

  Variable& Register(char bank, int index);
  Variable* This() const { return this_; }
  Variable* Super() const { return super_; }
  Variable* Constant(int n) const { return intConstants_[n]; }
  Variable* FloatZeroConstant() const { return floatZero_; }
  Variable* EmptyConstant() const { return emptyConstant_; }
  // The reserved record void functions answer with.
  Variable* VoidRecord() const { return void_; }
  size_t ModuleCount() const { return modules_.size(); }
  bool HasModule(const ScriptModule* module) const;
  uint32_t InstanceCount() const { return instances_; }
  ContextLock& Lock() { return lock_; }

  // Module bookkeeping used by module destruction.
  void UnregisterModule(ScriptModule& module);
  void FreePooledInstances(ScriptModule& module);
  void FreePooledInstancesOf(Class& cls);
  // Container instantiations whose element, key or value type belongs to
  // the module, directly or through another such instantiation, go with
  // it: their method records are freed and their names forgotten, so a
  // later compile makes them anew. The emptied class keeps its slot, since
  // type words hold indexes, until AddInstantiation reuses it.
  void DropInstantiationsUsing(const ScriptModule& module);
  // Registers a new container instantiation, in a dropped one's slot when
  // there is one.
  void AddInstantiation(Class& instance);
  // Returns the suspended threads of a dying module to the free list
  // without running them (the module's count is already gone).
  void DropThreadsOf(ScriptModule& module);
  // Marks every suspended thread with a frame running on instance, which is
  // being destroyed: such a thread never runs on, and its resume reports a
  // null instance and ends it.
  void EndSuspendedThreadsOf(const Instance& instance);
  // Whether test(function) holds for a suspended thread whose first frame
  // runs function on instance: a call into it that waits and has not
  // returned yet.
  template <typename Test>
  bool AnySuspendedCallInto(const Instance& instance, Test&& test) const {
    for (const ScriptThread* list : {suspended_, processing_}) {
      for (const ScriptThread* thread = list; thread != nullptr; thread = thread->next) {
        const CallFrame& entry = thread->frames[1];
        if (thread->depth >= 1 && entry.instance == &instance && entry.function != nullptr &&
            test(*entry.function)) {
          return true;
        }
      }
    }
    return false;
  }

  // Errors raised by running scripts: sets the error flag, which stops the
  // interpreter after the current instruction, records the message and asks
  // the error handler with the message and the stack trace.
  void VMError(const char* message);
  bool ErrorFlag() const { return errorFlag_ != 0; }
  void ClearErrorFlag() { errorFlag_ = 0; }
  const char* LastError() const { return lastError_.c_str(); }
  // Errors the handler let go on.
  uint32_t ErrorCount() const { return errorCount_; }
  bool ErrorsSilenced() const { return errorsSilenced_ != 0; }
  void SetErrorHandler(ScriptErrorHandler* handler) { errorHandler_ = handler; }

  // The script debugger link. It is switched on only by a debugger host
  // that resolves to a loopback address (an empty host means "localhost");
  // any other host is refused with a report-log line and leaves it off.
  // The address checked here is the one every later connection uses.
  bool SetDebuggerHost(const std::string& host);
  const std::string& DebuggerHost() const { return debuggerHost_; }
  bool DebuggerSwitchedOn() const { return debuggerSwitchedOn_; }
  // The link: null until the first break while switched on.
  ScriptDebuggerLink* DebuggerLink() const { return debuggerLink_.get(); }
  // A break into the debugger at function's line-table entry lineIndex.
  // Results: 0 the connection ended (the link is stopped), 1 continue,
  // 3 continue with the window brought to the front, -1 leave the break.
  int32_t OnDebugBreak(FunctionRecord* function, void* thisValue, int32_t lineIndex);
  // Creates and connects the link unless there is one; the host must
  // resolve to a loopback address. True once connected (or pending).
  bool StartDebugger(const char* host, uint32_t port, bool nonBlocking);
  // Says goodbye when connected, resets the step mode and drops the link.
  void StopDebugger();
  // Forwards a script log line to a connected debugger.
  void Print(const char* text, size_t length);
  // Value addresses the debugger expanded; only compared, never read.
  void WatchValue(const void* address, bool on);
  bool IsValueWatched(const void* address) const;

  // Instruction addresses the debugger link marks (mode 0x4000 breakpoint,
  // 0x8000 run to line), kept sorted by address; the interpreter does not
  // read them.
  using BreakAddress = std::pair<const void*, uint32_t>;
  // Enters address with mode; an existing entry takes the new mode.
  void SetBreakAddress(const void* address, uint32_t mode);
  // False when the address had no entry.
  bool RemoveBreakAddress(const void* address);
  // The entry's mode, 0 without one.
  uint32_t BreakAddressMode(const void* address) const;
  void ClearBreakAddresses() { breakAddresses_.clear(); }
  const std::vector<BreakAddress>& BreakAddresses() const { return breakAddresses_; }
  // Receives the fatal report (caption, text); the default writes the crash
  // log and reports the error.
  using FatalReporter = void (*)(const char* caption, const char* text);
  void SetFatalReporter(FatalReporter reporter) { fatalReporter_ = reporter; }
  // Writes the current thread's stack trace into buffer, cut to size - 1
  // characters; its length.
  uint32_t GetStackTrace(char* buffer, uint32_t size) const;

  // Native calls of the machine (ncall, ncalli).
  void CallNativeFunction(ScriptModule& module, const CallSiteRecord& site,
                          const uint16_t* operands);
  void CallNativeMethod(ScriptModule& module, uint32_t index, void* instanceValue,
                        const uint16_t* operands, bool managed);
  // Calls a bound handler with argument addresses (one per parameter).
  void CallNativeDirect(FunctionRecord& function, Instance* object, void* const* arguments);
  // Works out which parameters a bound handler receives; leaves the plan
  // not ready for a declaration with more than 16 parameters or slots.
  void PlanNativeCall(FunctionRecord& function) const;
  // The record describing argument n of the native being executed; null
  // when there is none.
  const Variable* GetNativeArgType(uint32_t n);

  // The interpreter.
  // Runs thread from frame until the depth falls back to baseDepth, the
  // thread waits, or an error stops it.
  void Execute(ScriptThread& thread, CallFrame& frame, int32_t baseDepth);
  // Counts a call and pushes a frame for function number of cls (the
  // instance's class by default) or of module; null when there is nothing to
  // run or an error was raised. Without class and instance, valueType names
  // the value type whose method is called.
  CallFrame* PushCallFrame(ScriptModule& module, ScriptThread& thread,
                           Instance* const* instanceLocation, Class* cls, uint32_t number,
                           const VarType* valueType = nullptr);
  CallFrame* PushFrame(ScriptThread& thread, FunctionRecord& function, Instance* instance);
  // Builds the frame's locals area; false ("Stack overflow") when it does
  // not fit, with nothing written.
  bool SetupFrame(CallFrame& frame, ScriptThread& thread, void* const* argumentAddresses,
                  const Variable* const* argumentRecords);
  // Undoes the top frame; the new top frame, null at depth 0.
  CallFrame* ReturnFromFrame(ScriptThread& thread);
  // Where operands of locals and parameters read their base.
  void* const* CurrentLocalsLocation() const {
    return reinterpret_cast<void* const*>(&currentLocals_);
  }
  char* CurrentLocals() const { return currentLocals_; }
  // Puts back the current-locals pointer and "this" after a nested run.
  void RestoreMachineState(char* locals, void* thisValue) {
    currentLocals_ = locals;
    this_->value.p = thisValue;
  }
  uint32_t InstructionCount() const { return instructions_; }
  // When set, every return adds the frame's ticks to its function and to the
  // class of its instance.
  void SetProfiling(bool on) {
    profiling_ = on ? 1 : 0;
    // Calls the decoded code made without profiling are made anew.
    DecodedCode::Renew();
  }
  uint32_t CallCount() const { return calls_; }
  // Called wherever a function table, a bound handler or a type that owns
  // one changes or goes: every call site's resolved function is stale.
  void FunctionTablesChanged() {
    // Never back to a site's initial stamp.
    if (++functionGeneration_ == 0) functionGeneration_ = 1;
    // The functions decoded calls found are found anew.
    DecodedCode::Renew();
  }

  // Native calls (ncall, ncalli) go through this hook; without one they
  // report "Function not linked".
  // For a method, instanceValue is what the call site's instance operand
  // holds: the instance, or with managed its tracker.
  using NativeCallHook = void (*)(ScriptContext& context, ScriptModule& module,
                                  ScriptThread& thread, CallFrame& frame,
                                  const CallSiteRecord& site, void* instanceValue,
                                  const uint16_t* operands, bool method, bool managed);
  void SetNativeCallHook(NativeCallHook hook) { nativeCall_ = hook; }
  // The operand list of the call being executed.
  const uint16_t* NativeOperands() const { return nativeOperands_; }

  // Every entry into the machine from the engine is stopped once it has run
  // longer than this; nested entries share the outermost entry's clock.
  static constexpr uint32_t kDefaultScriptTimeLimitMs = 10000;
  void SetScriptTimeLimit(uint32_t milliseconds) { timeLimitMs_ = milliseconds; }
  uint32_t ScriptTimeLimit() const { return timeLimitMs_; }
  using ClockHook = uint64_t (*)(void* user);
  // Milliseconds of a monotonic clock; null restores the system's.
  void SetClock(ClockHook clock, void* user);

  // Handlers of internal natives (function flag 0x40), kept in the code word.
  using InternalFunction = void (*)(void** arguments, Variable* result);
  using InternalMethod = void (*)(Instance* instance, void** arguments, Variable* result);
  // Runs an internal handler in its form: with an instance, or for a method
  // of a value type (the receiver's value comes as argument 0), the method
  // form with the instance first; else the two-argument form.
  static void CallInternal(const FunctionRecord& function, Instance* instance, void** arguments);

  // Threads.
  ScriptThread* NewThread(bool mainThread, ScriptModule& module);
  bool EndCurrentThread();
  void FreeThread(ScriptThread& thread);
  void SuspendCurrentThread();
  void FreeAllThreads();
  // Resumes the suspended threads whose owner tag is owner.
  void ProcessThreads(float elapsedMs, void* owner);
  // Runs function number of cls on thread; the records serve as argument
  // addresses and as declared records (null: the parameters' defaults).
  void RunFunction(ScriptThread& thread, uint32_t number, Instance* instance, Class* cls,
                   Variable* const* arguments);
  // Threads a context makes at most: a script that starts waiting threads
  // without end is stopped ("Too many script threads") rather than let take
  // all memory.
  static constexpr uint32_t kMaxThreads = 4096;
  bool ThreadCapReached() const { return allocatedThreads_ >= kMaxThreads; }
  ScriptThread* CurrentThread() const { return currentThread_; }
  ScriptThread* SuspendedThreads() const { return suspended_; }
  ScriptThread* FreeThreads() const { return freeThreads_; }
  uint32_t ProcessedThreads() const { return processedThreads_; }

  // The profiler scope ProcessThreads opens around a non-empty pass.
  using ScopeHook = void (*)(const char* tag, const char* description, bool begin, void* user);
  void SetProfilerScopeHook(ScopeHook hook, void* user);
  // With the engine's profiler as the hook, a scope costs one load while no
  // profiler is on.
  void OpenProfilerScope(const char* tag, const char* description) {
    if (profilerHook_ && profiler_detail::gEnabledProfilers.load(std::memory_order_relaxed) == 0)
      return;
    scopeHook_(tag, description, true, scopeUser_);
  }
  void CloseProfilerScope(const char* tag, const char* description) {
    if (profilerHook_ && profiler_detail::gEnabledProfilers.load(std::memory_order_relaxed) == 0)
      return;
    scopeHook_(tag, description, false, scopeUser_);
  }

 private:
  friend struct Interpreter;
  void EndThread(ScriptThread& thread);
  void RunFunctionRecord(ScriptThread& thread, FunctionRecord& function, Instance* instance,
                         void* const* argumentAddresses, const Variable* const* argumentRecords);
  void RegisterModule(ScriptModule& module);
  void ForgetBuiltinTypes();
  void CreateRegisters();
  void CreateConstants();
  Instance* ResetPooledInstance(Class& cls, void* memory);
  void ReleaseOwningMembers(Class& cls, Instance& instance);
  void ReleaseMembers(Class& cls, Instance& instance);
  Variable* DeclareGlobalConstant(const char* name, VarType* type, uint32_t flags);

  std::vector<uint16_t> freeTypeSlots_;
  Variable* registers_[5][kRegisterCount] = {};
  float* vectorRegisterStorage_ = nullptr;
  Variable* this_ = nullptr;
  Variable* super_ = nullptr;
  Variable* intConstants_[10] = {};
  Variable* floatZero_ = nullptr;
  Variable* floatOne_ = nullptr;
  Variable* emptyConstant_ = nullptr;
  Variable* zeroVector_ = nullptr;
  Variable* void_ = nullptr;
  Variable* null_ = nullptr;
  uint32_t errorCount_ = 0;
  uint8_t errorFlag_ = 0;
  uint8_t errorsSilenced_ = 0;
  FunctionRunner runner_ = nullptr;
  void* runnerUser_ = nullptr;
  char* freeHeads_[kStringClasses] = {};
  uint32_t freeCounts_[kStringClasses] = {};
  std::vector<ScriptModule*> modules_;
  std::vector<std::pair<const Variable*, uint32_t>> watches_;
  std::vector<std::pair<const char*, IStaticBuffer*>> pools_;
  ContextLock lock_;
  VarType* typeInt_ = nullptr;
  VarType* typeFloat_ = nullptr;
  VarType* typeString_ = nullptr;
  VarType* typeVoid_ = nullptr;
  Class* typeClass_ = nullptr;
  VarType* typeVector_ = nullptr;
  VarType* typeFunc_ = nullptr;
  VarType* typeBool_ = nullptr;
  VarType* typeTypename_ = nullptr;
  TemplatedClass* typeArray_ = nullptr;
  TemplatedClass* typeSet_ = nullptr;
  TemplatedClass* typeMap_ = nullptr;
  const char* emptyString_ = nullptr;
  int64_t scriptBytes_ = 0;
  uint32_t instances_ = 0;
  std::unordered_set<const Instance*> liveInstances_;

  char* currentLocals_ = nullptr;
  ScriptThread* freeThreads_ = nullptr;
  // Threads made so far (each is kept for reuse once it ends).
  uint32_t allocatedThreads_ = 0;
  ScriptThread* suspended_ = nullptr;
  // The threads a ProcessThreads pass has taken and not yet served.
  ScriptThread* processing_ = nullptr;
  ScriptThread* currentThread_ = nullptr;
  uint8_t profiling_ = 0;
  uint32_t instructions_ = 0;
  uint32_t calls_ = 0;
  // Starts above the call sites' initial stamp, so no site starts resolved.
  uint32_t functionGeneration_ = 1;
  uint32_t processedThreads_ = 0;
  std::string lastError_;
  ScriptErrorHandler* errorHandler_ = nullptr;
  bool StartDebuggerAt(uint32_t address, uint32_t port, bool nonBlocking);
  std::unique_ptr<ScriptDebuggerLink> debuggerLink_;
  std::string debuggerHost_;
  bool debuggerSwitchedOn_ = false;
  uint32_t debuggerAddress_ = 0;
  std::vector<const void*> watchedValues_;
  SerializeHandler* serializeDelegate_ = nullptr;
  std::vector<BreakAddress> breakAddresses_;
  FatalReporter fatalReporter_ = nullptr;
  NativeCallHook nativeCall_ = nullptr;
  const uint16_t* nativeOperands_ = nullptr;
  uint32_t timeLimitMs_ = kDefaultScriptTimeLimitMs;
  ClockHook clock_ = nullptr;
  void* clockUser_ = nullptr;
  uint32_t entryDepth_ = 0;
  uint64_t entryStartMs_ = 0;
  ScopeHook scopeHook_ = nullptr;
  void* scopeUser_ = nullptr;
  // The hook is the engine's profiler (no other was installed).
  bool profilerHook_ = false;
};

// Formatted printing into a caller's buffer of 256 or 1,024 bytes, cut to
// fit and always terminated; the buffer.
char* FormatString256(char (&buffer)[256], const char* format, ...)
    __attribute__((format(printf, 2, 3)));
char* FormatString1024(char (&buffer)[1024], const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// AssignString on the current context; null stores the shared empty string.
void ScriptStringSet(const char** address, const char* text);

}  // namespace zrn
