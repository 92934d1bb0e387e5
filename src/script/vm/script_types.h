#pragma once
// The records the compiler fills and the virtual machine reads: type words,
// type records (plain types, classes, templated classes), variable and
// function records, and script instances.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "src/script/vm/script_args.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn {

class Instance;
class Class;
class DecodedCode;
struct CParserToken;
struct NativeSignature;
class ScriptContext;
class ScriptModule;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class VarType;

// Kind in bits 12..15 of a type word, type-table index in bits 0..11.
enum ScriptKind : uint16_t {
  kKindInt = 2,
  kKindFloat = 3,
  kKindVector = 4,
  kKindString = 5,
  kKindClass = 6,
  kKindVoid = 7,
  kKindFunc = 8,
  kKindTypedef = 10,
  kKindTypename = 11,
};

constexpr uint16_t TypeWordKind(uint16_t word) {
  return static_cast<uint16_t>(word >> 12);
}
constexpr uint16_t TypeWordIndex(uint16_t word) {
  return static_cast<uint16_t>(word & 0x0FFF);
}
constexpr uint16_t MakeTypeWord(uint16_t kind, uint16_t index) {
  return static_cast<uint16_t>((kind << 12) | (index & 0x0FFF));
}

enum VariableFlags : uint32_t {
  kVarProtected = 0x01,
  kVarPrivate = 0x02,
  kVarStatic = 0x04,
  kVarMember = 0x08,
  kVarConst = 0x10,
  kVarModule = 0x20,
  kVarStaticArray = 0x40,
  kVarLocal = 0x80,
  kVarAutoptr = 0x200,
  kVarReference = 0x400,
  kVarOwned = 0x800,
  kVarOut = 0x1000,
  kVarInout = 0x2000,
  kVarNotnull = 0x4000,
  kVarRegister = 0x8000,
};

enum TypeFlags : uint32_t {
  kTypeEngineDeclared = 0x01,
  kTypeNativeBound = 0x02,
  kTypeTemplated = 0x08,
  kTypeManaged = 0x10,
};

enum FunctionFlags : uint32_t {
  kFuncMethod = 0x08,
  kFuncScript = 0x10,
  kFuncNative = 0x20,
  kFuncInternal = 0x40,
  kFuncReferenced = 0x200,
  // A method record made for a native binding that no script has declared
  // yet (a forward declaration): the compiler does not call it, and a
  // "proto" of its class completes it.
  kFuncBindable = 0x400,
  kFuncCodeFinished = 0x800,
  kFuncValueMethod = 0x4000,  // a method of a value type: the receiver is parameter 0
  kFuncPlainParams = 0x100000,
  kFuncNoLocalStorage = 0x200000,
  kFuncReleaseLocals = 0x400000,
};

// Plain variable record: globals, parameters, locals, registers, constants.
struct Variable {
  // Value word: the value itself, or a pointer to the storage of a static array.
  union {
    int32_t i;
    float f;
    void* p;
    const char* text;
    uint64_t raw = 0;
  } value;
  const char* name = nullptr;
  uint16_t type = 0;
  uint16_t flags = 0;
  uint16_t dim1 = 1;
  uint16_t dim2 = 1;
  ScriptModule* module = nullptr;

  uint16_t Kind() const { return TypeWordKind(type); }
  bool IsStaticArray() const { return (flags & kVarStaticArray) != 0; }
  bool IsInstanceMember() const { return (flags & 0x1c) == kVarMember; }
  // Elements of a static array; 1 otherwise.
  uint32_t ElementCount() const;
};

// Locals live on the value stack as 32-byte copies of their records.
static_assert(sizeof(Variable) == 32);

struct Attribute {
  const char* name = nullptr;
  Variable* value = nullptr;
};

// Member form: a plain record followed by the layout fields.
struct MemberVariable : Variable {
  uint16_t offset = 0;  // in 4-byte units from the end of the native part
  std::vector<Attribute> attributes;
  int16_t memberIndex = -1;
};

// How a bound handler is called, worked out once at binding: which declared
// parameter feeds each handler slot, and the checks a call needs.
struct NativePlan {
  static constexpr uint32_t kMaxParams = 16;
  static constexpr uint8_t kNotPassed = 0xFF;
  uint8_t slotOf[kMaxParams] = {};  // handler slot of each parameter
  uint16_t notnullMask = 0;         // parameters that must not be null
  uint8_t paramCount = 0;
  bool ready = false;
  bool boolResult = false;  // the handler's int result is cut to its low byte
};

struct FunctionRecord {
  Variable* result = nullptr;
  void* code = nullptr;
  std::vector<Variable*> owned;
  std::vector<Variable*> locals;
  std::vector<Variable*> defaults;
  std::vector<Variable*> extra;
  uint32_t flags = 0;
  uint8_t paramCount = 0;
  uint8_t requiredCount = 0;
  uint8_t extra1 = 0;
  uint8_t extra2 = 0;
  ScriptModule* module = nullptr;
  const char* name = nullptr;
  uint32_t reserved = 0;
  uint64_t profileTicks = 0;
  // A second form of an internal method handler, run without a frame of its
  // own: it does the call and answers true only when the call can neither
  // report an error (which names the frame) nor reach script code; else it
  // answers false having done nothing, and the framed handler runs.
  bool (*leaf)(Instance* instance, void** arguments, Variable* result) = nullptr;
  NativePlan native;
  // The marshalled handler's signature while the record is a forward
  // declaration: checked once a declaration completes the record.
  std::shared_ptr<const NativeSignature> pendingSignature;
  // Bytes of bytecode at code, 0 when not known (the interpreter then runs
  // the code from its words alone).
  uint32_t codeBytes = 0;
  // The interpreter's decoded form of the code, made on the first run.
  std::shared_ptr<const DecodedCode> decoded;
};

inline bool IsForwardMethod(const FunctionRecord& function) {
  return (function.flags & kFuncBindable) != 0;
}

using NameIndexMap = std::unordered_map<std::string_view, int32_t>;

class BaseVarType {
 public:
  BaseVarType(uint16_t typeWord, const char* name, ScriptModule* module)
      : typeWord_(typeWord), name_(name), module_(module) {}
  virtual ~BaseVarType() = default;
  BaseVarType(const BaseVarType&) = delete;
  BaseVarType& operator=(const BaseVarType&) = delete;

  uint16_t TypeWord() const { return typeWord_; }
  // Keeps the kind and takes index as the position in a type table.
  void SetTypeIndex(uint16_t index) { typeWord_ = MakeTypeWord(Kind(), index); }
  // Hands a type made elsewhere to module, at position index of its table.
  void MoveToModule(ScriptModule* module, uint16_t index) {
    module_ = module;
    SetTypeIndex(index);
  }
  uint16_t Kind() const { return TypeWordKind(typeWord_); }
  const char* Name() const { return name_; }
  ScriptModule* Module() const { return module_; }

 protected:
  uint16_t typeWord_;
  uint16_t smallFlags_ = 0;
  const char* name_;
  ScriptModule* module_;
};

class VarType : public BaseVarType {
 public:
  VarType(uint16_t typeWord, const char* name, ScriptModule* module, uint32_t valueSize,
          VarType* base);

  virtual int32_t AddFunction(FunctionRecord* function);
  virtual int32_t AddVariable(MemberVariable* variable);

  VarType* Root() const { return root_; }
  VarType* Base() const { return base_; }
  uint32_t ValueSize() const { return valueSize_; }
  uint32_t Flags() const { return flags_; }
  void AddFlags(uint32_t flags) { flags_ |= flags; }
  bool IsManaged() const { return (flags_ & kTypeManaged) != 0; }
  const std::vector<MemberVariable*>& Members() const { return members_; }
  const std::vector<FunctionRecord*>& Functions() const { return functions_; }
  int32_t LocalFunctionIndex(std::string_view name) const;
  int32_t LocalMemberIndex(std::string_view name) const;
  // Takes out of the function table the records that module declared (a
  // script's methods on a built-in type) and hands them to the caller.
  std::vector<FunctionRecord*> TakeFunctionsOf(const ScriptModule* module);

  // The type record a variable's type word names in its module.
  static VarType* GetTypeInfo(const Variable& variable);
  // A counted reference: kind 6 of a managed class, not a register, not owned.
  static bool IsStrongClassRef(const Variable& variable);

  // Value operations over a variable's value at address (the record's own
  // value word when address is null).
  static void ClearValue(const Variable& variable, void* address);
  static void ReleaseValue(Variable& variable, void* address);
  static void ResetValue(const Variable& variable, void* address);
  static bool ParseValueText(Variable& variable, const char* text, void* destination,
                             uint32_t index);
  // The same for a literal token, whose kind must fit the variable's: a
  // number for floats, a quoted string for vectors and strings, a number,
  // a hexadecimal number or a "#name" for ints.
  static bool ParseValue(Variable& variable, const CParserToken& token, void* destination,
                         uint32_t index);

 protected:
  VarType* root_;
  VarType* base_;
  uint32_t valueSize_;
  uint32_t flags_ = 0;
  std::vector<MemberVariable*> members_;
  std::vector<FunctionRecord*> functions_;
  NameIndexMap functionMap_;
  NameIndexMap memberMap_;
};

class Instance {
 public:
  explicit Instance(Class* cls) : class_(cls) {}
  virtual ~Instance() = default;
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // For objects whose class is attached later.
  static constexpr Class* InstanceNoClass = nullptr;

  virtual bool Deserialize(SerializeInputAdapter& in);
  virtual void Serialize(SerializeOutputAdapter& out);
  virtual int32_t AnswerOne() { return 1; }
  virtual void* AnswerNull() { return nullptr; }
  // Native classes with many instantiations answer a tag of their own, so
  // their handlers check a receiver without a dynamic_cast per call; 0 for
  // every other instance.
  virtual uint32_t NativeKindTag() const { return 0; }
  // Hands the instance to its class's DestroyInstance.
  virtual void Release();

  Class* GetClass() const { return class_; }
  void SetClass(Class* cls) { class_ = cls; }
  bool IsInstanceOf(const Class* cls) const;
  // Address of member n; of a named instance member (null when absent).
  void* GetVarPtr(int32_t n);
  void* FindVarPtr(std::string_view name);

  // Calls from engine code into method n (from 0) of the instance's class,
  // under the context lock on a new thread that may wait; the method's
  // result record ("__void" for a void one), null when there is no method.
  Variable* Call(int32_t n);
  // The same after copying args into the method's parameters.
  Variable* CallByIndex(int32_t n, ScriptArgs args);
  // The method of that name, the class's own or a base's.
  Variable* CallByName(std::string_view name, ScriptArgs args = {});

 private:
  friend class Class;
  friend class ScriptContext;
  Class* class_;
};

static_assert(sizeof(Instance) == 16);

// An instance that managed references reach through a weak-pointer tracker.
class ManagedInstance : public Instance, public WeakPtrBase {
 public:
  explicit ManagedInstance(Class* cls) : Instance(cls) {}

  Instance* AsInstance() final { return this; }
};

// The anchor scripts' references to the instance go through: its managed
// part, which a class with further anchors of its own (a widget is also an
// event handler) names unambiguously, else the one weak-pointer base it
// has; null for an instance without one.
inline WeakPtrBase* WeakAnchorOf(Instance* instance) {
  if (instance == nullptr) return nullptr;
  if (auto* const managed = dynamic_cast<ManagedInstance*>(instance)) return managed;
  return dynamic_cast<WeakPtrBase*>(instance);
}

class Class : public VarType {
 public:
  Class(const char* name, ScriptModule* module, uint16_t index, Class* base, uint32_t nativeSize);

  int32_t AddVariable(MemberVariable* variable) override;
  virtual Instance* NewInstance(ScriptContext& context);
  virtual Instance* ConstructInstance(void* memory);
  virtual void DestroyInstance(Instance* instance);
  virtual Class* CreateDerivedClass(ScriptContext& context, const char* name, uint32_t flags);

  uint32_t NativeSize() const { return nativeSize_; }
  uint32_t ScriptDataSize() const { return scriptDataSize_; }
  Class* BaseClass() const { return static_cast<Class*>(base_); }
  // Unique to this class for the life of the process: a class made later
  // at a freed class's address has another, so caches keyed by address
  // can tell the two apart.
  uint64_t Serial() const { return serial_; }
  int32_t FindFunctionIndex(std::string_view name) const;
  MemberVariable* FindVariable(std::string_view name) const;
  // Every instance member of the class chain, base members first.
  std::vector<MemberVariable*> ChainInstanceMembers() const;
  bool IsInherited(const Class* other) const;
  bool IsInheritedByName(const char* name) const;
  // Constructor and destructor positions (function index + 1, 0 for none).
  void SetConstructor(int32_t index) { constructor_ = static_cast<uint16_t>(index + 1); }
  void SetDestructor(int32_t index) { destructor_ = static_cast<uint16_t>(index + 1); }
  FunctionRecord* Constructor() const;
  FunctionRecord* Destructor() const;
  void SetPoolLimit(uint16_t limit) { poolLimit_ = limit; }
  uint16_t PooledCount() const { return pooledCount_; }
  uint32_t LiveCount() const { return liveCount_; }
  std::vector<Variable*>& StaticVariables() { return staticVariables_; }
  // Exchanges the tables the compiler filled (members, functions, statics,
  // template tables) with other and takes its script data size and
  // constructor and destructor positions.
  void TakeCompiledTables(Class& other);
  void SetBase(Class* base, VarType* root) {
    base_ = base;
    root_ = root;
  }

 private:
  friend class ScriptContext;
  const uint64_t serial_;
  uint32_t nativeSize_;
  uint32_t scriptDataSize_ = 0;
  uint16_t constructor_ = 0;
  uint16_t destructor_ = 0;
  uint16_t attributeFunction_ = 0;
  std::vector<Variable*> staticVariables_;
  Instance* pool_ = nullptr;
  uint16_t pooledCount_ = 0;
  uint16_t poolLimit_ = 0;
  uint64_t reserved_ = 0;
  uint64_t profileTicks_ = 0;
  uint32_t liveCount_ = 0;
};

// Another name for a type; the compiler fills the target.
class TypedefType : public VarType {
 public:
  TypedefType(const char* name, ScriptModule* module, uint16_t index)
      : VarType(MakeTypeWord(kKindTypedef, index), name, module, 0, nullptr) {}
  VarType* target = nullptr;
  uint32_t variableFlags = 0;
};

// Template classes keep their argument and instantiation tables here; the
// container descriptors fill them.
// Data a container descriptor keeps with its template class; released with
// the class.
class TemplateData {
 public:
  virtual ~TemplateData() = default;
};

class TemplatedClass : public Class {
 public:
  using Class::Class;
  std::vector<VarType*> arguments;
  std::vector<Class*> instantiations;
  std::vector<VarType*> argumentTypes;
  std::unique_ptr<TemplateData> owned;
};

}  // namespace zrn
