#pragma once
// The compiler's workshop: the compiler object with its once-built tables,
// the per-function compile state with its fixed-size buffers, and the
// bookkeeping that turns compile decisions into bytecode (instructions,
// operands, line entries, breaks, condition jumps, scopes, member
// references, function and variable records).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "src/script/compiler/declaration_back_end.h"
#include "src/script/compiler/name_maps.h"
#include "src/script/vm/bytecode.h"
#include "src/script/vm/script_types.h"

namespace zrn {

class CParser;
struct CParserLine;
class ScriptContext;
class ScriptModule;

namespace SyntaxtTree {
class BinaryOp;
class CallOp;
class ListNode;
class Node;
class TypeNode;
class UnaryOp;
class VarNode;
}  // namespace SyntaxtTree

enum ScopeKind : int {
  kScopeBase = 0,
  kScopeClass = 1,
  kScopeFunction = 3,
  kScopeCondition = 4,
  kScopeLoop = 6,
  kScopeSwitch = 7,
  kScopeBlock = 10,
};

// Type flags the compiler keeps on its own records.
constexpr uint32_t kTypeEnum = 0x20;
// Declared with "class X;" and not defined yet.
constexpr uint32_t kTypeForwardDeclared = 0x40;
// Function flags the declarations set beside the machine's own.
constexpr uint32_t kFuncProtected = 0x01;
constexpr uint32_t kFuncPrivate = 0x02;
constexpr uint32_t kFuncStatic = 0x04;
constexpr uint32_t kFuncOverride = 0x1000;
constexpr uint32_t kFuncOverloaded = 0x2000;
// The pools of expression temporaries, one per register bank.
enum TemporaryPool : int {
  kPoolOther = 0,  // int, bool, func, typename
  kPoolFloat = 1,
  kPoolClass = 2,
  kPoolString = 3,
  kPoolVector = 4,
};

struct ScopeRecord {
  static constexpr uint32_t kConditionJumps = 16;

  int kind = kScopeBase;
  uint32_t breakStart = 0;
  uint32_t breakCount = 0;
  uint32_t localStart = 0;
  uint32_t localCount = 0;
  // The false (0) and the true (1) exits of a condition.
  uint32_t* conditionJumps[2][kConditionJumps] = {};
  uint32_t conditionCount[2] = {};
  uint32_t* lastRts = nullptr;
  uint32_t* continueTarget = nullptr;
  uint32_t nestedBlocks = 0;
};

// What the compiler handles as "the variable" when it names a member of an
// instance: a copy of the member's record, flagged as an instance member.
struct MemberReference {
  Variable copy;
  Variable* instance = nullptr;
  Variable* member = nullptr;
  uint16_t offset = 0;  // 4-byte units
  uint16_t zero = 0;
};

struct LineEntry {
  uint32_t codeOffset = 0;
  uint16_t line = 0;
  uint16_t fileIndex = 0;
};

struct FunctionCompileState {
  static constexpr uint32_t kCodeBufferSize = 65536;
  static constexpr uint32_t kMaxBreaks = 256;
  static constexpr uint32_t kMaxLocals = 256;
  static constexpr uint32_t kMaxScopes = 256;
  static constexpr uint32_t kMaxMemberReferences = 16384;

  FunctionCompileState();

  // Back to an empty function: code position at the buffer start, no line
  // entries, no member references, only the base scope open.
  void ResetFunction();

  uint8_t* Code() { return reinterpret_cast<uint8_t*>(code.get()); }
  uint32_t CodeOffset(const void* instruction) const {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(instruction) -
                                 reinterpret_cast<const uint8_t*>(code.get()));
  }
  ScopeRecord& CurrentScope() { return scopes[scopeDepth]; }

  // 8-byte aligned, so instruction words and immediates are aligned too.
  std::unique_ptr<uint64_t[]> code;
  uint32_t writePosition = 0;

  uint32_t* breaks[kMaxBreaks] = {};
  uint32_t breakCount = 0;

  // Shared by the chain of open scopes: each scope's locals continue where
  // its parent's end.
  Variable* locals[kMaxLocals] = {};

  ScopeRecord scopes[kMaxScopes];
  uint32_t scopeDepth = 0;

  // A deque keeps the copies in place while the table grows.
  std::deque<MemberReference> memberReferences;

  std::vector<std::pair<const char*, VarType*>> typeBindings;
  // The constants a template instance binds its value parameters to.
  std::vector<std::pair<const char*, Variable*>> valueBindings;

  std::vector<LineEntry> lineEntries;
  int32_t lastFileIndex = -1;
  const char* lastFileName = nullptr;
  const CParserLine* pendingLine = nullptr;

  FunctionRecord* function = nullptr;
  VarType* currentClass = nullptr;
  Variable* lastFoundInstance = nullptr;
  int32_t lastFoundPosition = 0;  // plus one
  uint32_t functionModifiers = 0;
  DeclaredType lastDeclaredType;

  std::vector<const SyntaxtTree::TypeNode*> pendingTemplates;
  bool instantiationAllowed = false;

  uint32_t* lastMove = nullptr;
  bool liftWriteProtection = false;
};

// Whether function is a native method of the root class, or a derived
// class's copy of one: every class has these, and a class's own method of
// the name takes the place of it rather than overriding it.
bool IsRootClassNative(const ScriptContext& context, const FunctionRecord& function);

// Whether parameter is an out or inout parameter passed by value: a scalar
// or a single vector, which the call copies in and back out of the
// parameter's own record. Classes and static arrays travel by reference.
bool IsValueOutParameter(const Variable& parameter);

class ScriptCompiler {
 public:
  static constexpr uint32_t kMaxVariableBytes = 131072;
  static constexpr int kDefaultOptimisation = 9;

  // Builds the process-wide tables on first use, fills the keyword map and
  // clears everything else.
  void Init();

  // The module being compiled (the context itself for the root module) and
  // the tokenizer errors go to.
  void Bind(ScriptContext& context, ScriptModule& module, CParser* tokenizer);
  ScriptContext* Context() const { return context_; }
  ScriptModule* Module() const { return module_; }
  CParser* Tokenizer() const { return tokenizer_; }
  void SetTokenizer(CParser* tokenizer) { tokenizer_ = tokenizer; }

  int OptimisationLevel() const { return optimisation_; }
  void SetOptimisationLevel(int level) { optimisation_ = level; }
  bool Listing() const { return listing_; }
  void SetListing(bool on) { listing_ = on; }
  // Line entries are recorded only for a module that keeps debug information.
  bool KeepsDebugInfo() const { return keepDebugInfo_; }
  void SetKeepDebugInfo(bool on) { keepDebugInfo_ = on; }
  uint32_t EmittedInstructions() const { return emitted_; }

  // The statement keyword code of text, 0 for none.
  int KeywordCode(const char* text) const;
  // Base size in bytes of an opcode the compiler emits; 0 for the others.
  static uint32_t OpcodeBaseSize(uint8_t opcode);

  // The process-wide success flag of the running compile.
  static bool CompileSucceeded();
  static void SetCompileSucceeded(bool succeeded);

  // Reports an error at the tokenizer's current position and counts it.
  void Error(const char* format, ...) const VORN_PRINTF(2, 3);
  // A warning at the current position; the compile goes on.
  void Warning(const char* format, ...) const VORN_PRINTF(2, 3);

  // Null for opcode 0 or when the function's code buffer is full.
  uint32_t* Emit(FunctionCompileState& state, uint8_t opcode, uint32_t extraBytes);
  void AddLineEntry(FunctionCompileState& state, const char* fileName, int line,
                    uint32_t codeOffset);
  // The module's source file names, indexed by the line entries.
  const std::vector<std::string>& SourceFiles() const { return sourceFiles_; }
  bool AddBreak(FunctionCompileState& state, ScopeRecord& scope, uint32_t* jump);
  uint32_t AddConditionJump(ScopeRecord& scope, int list, uint32_t* jump);
  Variable* MakeMemberReference(FunctionCompileState& state, VarType& cls, MemberVariable& member,
                                Variable* instance);

  uint16_t OperandIndex(FunctionCompileState& state, const Variable* variable);
  void OperandIndexes(FunctionCompileState& state, uint16_t* indexes,
                      const Variable* const* variables, uint32_t count);
  // The module's entry equal to key, appended when absent. A key without a
  // location stands for a direct operand, read at its own base.
  uint16_t FindOrAddOperand(const OperandRecord& key);
  // Index of the module's call site, shared by equal calls; -1 when the
  // table is full.
  int32_t FindOrAddCallSite(FunctionCompileState& state, FunctionRecord& function, int32_t position,
                            const Variable* instance, Class* cls,
                            const VarType* valueType = nullptr);

  // Null, with "Too much nested scopes", when the stack is full.
  ScopeRecord* PushScope(FunctionCompileState& state, int kind);
  ScopeRecord* FindScope(FunctionCompileState& state, int kind);

  FunctionRecord* CreateFunction(FunctionCompileState& state, const char* name, uint32_t flags,
                                 VarType* cls);
  // Enters a record made elsewhere as CreateFunction enters its own; the
  // name must be canonical.
  void AddFunctionRecord(FunctionCompileState& state, FunctionRecord* function, VarType* cls);
  // Gives cls its base's member and method tables, so inherited entries keep
  // their positions (calls find overrides by position). Each class owns the
  // records in its table, so inherited methods are entered as copies, which
  // SyncInheritedMethods brings up to date once the bodies are compiled.
  void InheritTables(VarType& cls, VarType& base);
  bool IsInheritedCopy(const FunctionRecord* function) const;
  void SyncInheritedMethods();
  Variable* CreateVariable(FunctionCompileState& state, const char* name, VarType& type,
                           uint32_t flags, FunctionRecord* function, VarType* cls, uint32_t count);

  // The module's interned form of a text; null when the pool is full
  // (reported as "Out of memory!").
  const char* CanonicalName(const char* name);
  const char* FindCanonicalName(const char* name) const;

  // Names and types ---------------------------------------------------------

  // A variable by name: this/super, the current function's parameters and
  // locals, the members of cls (else the current class), the module's and
  // its parents' globals. classOnly skips the function and the globals.
  Variable* LookupVariable(FunctionCompileState& state, const char* name, VarType* cls,
                           FunctionRecord* function, bool classOnly);
  // Remembers the position (plus one) in the class's table, and `this` as
  // the implied instance of a method.
  FunctionRecord* LookupFunction(FunctionCompileState& state, const char* name, VarType* cls,
                                 bool classOnly);
  // The template bindings first, then the module chain's types, typedefs
  // followed to their targets.
  VarType* LookupType(const FunctionCompileState& state, const char* name) const;

  // The variable holding the moved value, or null: after an error, or when
  // no rule fits (the caller reports its own message then).
  Variable* EmitMove(FunctionCompileState& state, Variable* destination, Variable* destinationIndex,
                     Variable* source, Variable* sourceIndex, bool assign, bool explicitCast);
  bool IsRelatedClass(const Variable& source, const Variable& destination) const;
  static int ConversionCost(const VarType& parameter, const VarType& argument);
  // The variable passed for one parameter, or null when no rule fits.
  Variable* ConvertArgument(FunctionCompileState& state, Variable* argument,
                            FunctionRecord& function, Variable& parameter);

  bool CheckWritable(const FunctionCompileState& state, const Variable& target);
  bool CheckMethodAccess(FunctionCompileState& state, const FunctionRecord& method, VarType& cls,
                         const Variable* instance);
  bool CheckVariableAccess(FunctionCompileState& state, const MemberVariable& member, VarType& cls,
                           const Variable* instance, bool bareName);
  bool CheckConstructorAccess(VarType& cls, bool report);
  bool CheckDestructorAccess(VarType& cls, bool report);

  // Expression temporaries: the lowest free slot of the type's pool, typed
  // as asked; null with "Formula too complex" when the pool is full.
  Variable* AllocTemp(VarType& type);
  // Frees the slot of a temporary; other variables are left alone.
  void ReleaseTemp(Variable* variable);
  void ResetTemps();
  // Marks the temporaries among values as read for the last time.
  void ConsumeTemps(const Variable* const* values, size_t count);
  // The temporaries in use whose value is still read, four bits per pool:
  // vector, string, class, float, other (most significant first).
  uint32_t TemporaryCountWord() const;
  static int PoolOf(uint16_t kind);

  // Declarations and passes ---------------------------------------------------

  // Compiles the tokenized module: parse, declare, compile bodies, and on
  // success run "#InitGlobals" and the attribute functions. False when any
  // error was reported or another compile is running.
  bool CompileModule(CParser& tokenizer, ScriptContext& context, ScriptModule& module);

  // Runs a module initialiser; tests install a recorder.
  using InitialiserRunner = void (*)(ScriptModule& module, FunctionRecord& function, Class* cls,
                                     void* user);
  void SetInitialiserRunner(InitialiserRunner runner, void* user) {
    runner_ = runner;
    runnerUser_ = user;
  }

  // Code generation ---------------------------------------------------------

  // Makes node's line the position errors are reported at.
  void SetErrorPosition(const SyntaxtTree::Node* node);
  // Function prologue: code at the buffer start, a function scope, the
  // declaration's line pending for the first instruction.
  void BeginFunction(FunctionCompileState& state, FunctionRecord& function,
                     const SyntaxtTree::Node* at);
  // Function epilogue: cleanup lists, gotos, code and line entries into the
  // module, the listing.
  bool FinishFunction(FunctionCompileState& state, FunctionRecord& function);

  // A statement list in a scope of its own kind; every statement is compiled
  // even after one failed.
  bool CompileBlock(FunctionCompileState& state, const SyntaxtTree::Node* first,
                    int kind = kScopeBlock);
  bool CompileStatement(FunctionCompileState& state, const SyntaxtTree::Node* node);
  using TemplateInstantiator = bool (*)(void* user, FunctionCompileState& state, Class& instance,
                                        const SyntaxtTree::Node& templateNode);
  // Declares a local; set by the declaration passes.
  using LocalDeclarer = bool (*)(void* user, const SyntaxtTree::VarNode& node, Variable* autoValue);
  std::pair<LocalDeclarer, void*> CurrentLocalDeclarer() const {
    return {localDeclarer_, localDeclarerUser_};
  }
  std::pair<TemplateInstantiator, void*> CurrentTemplateInstantiator() const {
    return {instantiator_, instantiatorUser_};
  }
  void SetLocalDeclarer(LocalDeclarer declarer, void* user) {
    localDeclarer_ = declarer;
    localDeclarerUser_ = user;
  }

  // The variable holding an expression's result; for an element of an array
  // or vector the array, with the index variable stored in *index.
  Variable* CompileExpression(FunctionCompileState& state, const SyntaxtTree::Node* node,
                              VarType* expected, Variable** index);
  // As CompileExpression, with an element fetched into a temporary.
  Variable* CompileValue(FunctionCompileState& state, const SyntaxtTree::Node* node,
                         VarType* expected);
  // Compiles value and stores it into target (an initialiser, a return).
  bool CompileAssignValue(FunctionCompileState& state, Variable* target,
                          const SyntaxtTree::Node* value);
  // source as a value of type: itself, or converted into a temporary; null
  // when no rule fits.
  Variable* ConvertTo(FunctionCompileState& state, Variable* source, VarType& type);
  // Jumps into list (0 false, 1 true) of scope, taken when node's truth
  // (negated under a "!") equals jumpWhen.
  bool CompileCondition(FunctionCompileState& state, const SyntaxtTree::Node* node,
                        ScopeRecord& scope, bool jumpWhen, bool negated = false);
  // Points a jump or branch at the code offset target.
  void PatchJump(FunctionCompileState& state, uint32_t* jump, uint32_t target) const;
  // Lands every jump of the scope's list at the current position.
  void LandJumps(FunctionCompileState& state, ScopeRecord& scope, int list) const;

  // The opcode of an operator token for an operand kind; 0 for none.
  static uint8_t LookupOperator(const char* token, uint16_t kind);
  uint8_t CompareOpcode(const Variable& first, const Variable& second) const;
  // Whether the value's cell holds a tracker: a strong reference to a
  // managed class other than `this` and `super`, which hold the instance.
  bool HoldsTracker(const Variable& variable) const;

  Variable* NullConstant();
  Variable* ZeroConstant(uint16_t kind);
  Variable* IntConstant(int32_t value);
  // An interned constant of type holding raw.
  Variable* MakeConstant(VarType& type, uint64_t raw);
  // The result record of a void function.
  Variable* VoidResult();

  // Calls --------------------------------------------------------------------
  Variable* CompileCallOp(FunctionCompileState& state, const SyntaxtTree::CallOp& call,
                          Variable* instance, VarType* cls, bool thread, bool staticAccess);
  Variable* CompileNew(FunctionCompileState& state, const SyntaxtTree::Node* firstArgument,
                       Class& cls);
  bool CompileDelete(FunctionCompileState& state, const SyntaxtTree::Node* operand);
  // A `func` constant for the function name of cls (the current class, else
  // the globals), bound to instance for a method; null when there is no
  // such function (nothing reported) or it needs an instance (reported).
  Variable* MakeCallback(FunctionCompileState& state, const char* name, Variable* instance,
                         VarType* cls);
  // The cheapest function named name (or an overload of it) for the
  // argument types; null, reported, when none or several.
  FunctionRecord* ResolveOverload(FunctionCompileState& state, const char* name, VarType* cls,
                                  const std::vector<VarType*>& argumentTypes, int limit,
                                  bool classOnly, int32_t& position);
  // The release code of a scope's locals.
  bool EmitScopeRelease(FunctionCompileState& state, const ScopeRecord& scope);

  // A template's parameter: a type (value null), or a value of that type.
  struct TemplateParameter {
    const char* name = nullptr;
    VarType* value = nullptr;
  };
  // Stores with cls its class node, cloned into a private copy of the
  // source lines up to the following top-level declaration, and its
  // parameters; instances are compiled from the clone with the parameters
  // bound to the arguments. False, reported, when the copy fails.
  bool AddTemplate(TemplatedClass& cls, const SyntaxtTree::Node& node,
                   const SyntaxtTree::Node* following, std::vector<TemplateParameter> parameters);
  // Compiles a template's instance: its members declared and its bodies
  // compiled with the bindings in state. Set by the declaration passes.
  void SetTemplateInstantiator(TemplateInstantiator instantiator, void* user) {
    instantiator_ = instantiator;
    instantiatorUser_ = user;
  }
  // Switches instantiation on and compiles the instances asked for so far.
  bool StartInstantiation();

  // Receives every finished function's code (the listing).
  using ListingHook = void (*)(void* user, const ScriptCompiler& compiler,
                               const FunctionRecord& function, const uint8_t* code, uint32_t size);
  void SetListingHook(ListingHook hook, void* user) {
    listingHook_ = hook;
    listingUser_ = user;
  }
  // Code bytes and instructions of the functions finished so far.
  uint32_t CodeBytes() const { return codeBytes_; }

  int ResolveDeclaredType(FunctionCompileState& state, const SyntaxtTree::TypeNode& node,
                          DeclaredType& result, const CParserToken* firstModifier,
                          uint32_t modifierCount);
  // The modifiers a typedef of that name adds to its target; 0 for any
  // other type.
  uint32_t TypedefModifiers(const FunctionCompileState& state, const char* name) const;

  struct SavedClassContext {
    VarType* currentClass = nullptr;
    uint16_t thisType = 0;
    uint16_t superType = 0;
    ScriptModule* thisModule = nullptr;
    ScriptModule* superModule = nullptr;
    CParser* tokenizer = nullptr;
  };
  void EnterClassContext(SavedClassContext& saved, FunctionCompileState& state, VarType* cls);
  void SetThisSuper(SavedClassContext& saved, FunctionCompileState& state);
  void RestoreClassContext(const SavedClassContext& saved, FunctionCompileState& state);

 private:
  Variable* CompileLeaf(FunctionCompileState& state, const SyntaxtTree::Node& node,
                        VarType* expected);
  Variable* CompileBinary(FunctionCompileState& state, const SyntaxtTree::BinaryOp& node,
                          VarType* expected, Variable* target, Variable** index);
  Variable* CompileArithmetic(FunctionCompileState& state, const SyntaxtTree::BinaryOp& node,
                              VarType* expected, Variable* target);
  Variable* CompileUnary(FunctionCompileState& state, const SyntaxtTree::UnaryOp& node,
                         VarType* expected, Variable* target);
  Variable* CompileTruthValue(FunctionCompileState& state, const SyntaxtTree::Node& node,
                              VarType* expected, Variable* target, bool negate);
  Variable* CompileAssignment(FunctionCompileState& state, const SyntaxtTree::BinaryOp& node);
  Variable* CompileIndex(FunctionCompileState& state, const SyntaxtTree::BinaryOp& node,
                         Variable** index);
  Variable* CompileMember(FunctionCompileState& state, const SyntaxtTree::BinaryOp& node,
                          VarType* expected);
  Variable* CompileCast(FunctionCompileState& state, const SyntaxtTree::Node& node);
  Variable* FoldConstants(uint8_t opcode, const Variable& left, const Variable& right,
                          VarType& type, bool& folded);
  bool CompileCompare(FunctionCompileState& state, const SyntaxtTree::BinaryOp& node,
                      ScopeRecord& scope, bool jumpWhen, bool negated);
  bool CompileCommand(FunctionCompileState& state, const SyntaxtTree::Node& node);
  bool CompileReturn(FunctionCompileState& state, const SyntaxtTree::Node* value);
  bool CompileBreakContinue(FunctionCompileState& state, bool isBreak);
  bool CompileIf(FunctionCompileState& state, const SyntaxtTree::Node& node);
  bool CompileWhile(FunctionCompileState& state, const SyntaxtTree::Node& node);
  bool CompileFor(FunctionCompileState& state, const SyntaxtTree::Node& node);
  bool CompileForeach(FunctionCompileState& state, const SyntaxtTree::Node& node);
  // foreach over a container instance held in collection: arrays and sets
  // by Count/Get, maps by their iterator methods.
  // A list for an expected container class: a new instance, each element
  // passed to its "Insert"; null without a message when the class has none.
  Variable* CompileArrayLiteral(FunctionCompileState& state, const SyntaxtTree::ListNode& list,
                                Class& arrayClass);
  Variable* CompileContainerStore(FunctionCompileState& state, Variable& container, Variable& key,
                                  const SyntaxtTree::Node* value);
  bool CompileContainerForeach(FunctionCompileState& state, const SyntaxtTree::Node& node,
                               ScopeRecord& scope, Variable& collection);
  // Calls the container method name on instance with arguments; its result
  // record, null (reported) when the class has no such method.
  Variable* CallContainerMethod(FunctionCompileState& state, Variable& instance, const char* name,
                                std::vector<Variable*> arguments);
  bool CompileSwitch(FunctionCompileState& state, const SyntaxtTree::Node& node);
  bool CompileWait(FunctionCompileState& state, const SyntaxtTree::Node* condition);
  bool CloseScope(FunctionCompileState& state, bool releaseLocals);
  void ResolveGotos(FunctionCompileState& state, bool& ok);
  Variable* EmitCall(FunctionCompileState& state, FunctionRecord& function, int32_t position,
                     Variable* instance, Class* siteClass, uint16_t flags,
                     std::vector<Variable*>& arguments, bool thread,
                     const VarType* valueType = nullptr);
  bool CollectArguments(FunctionCompileState& state, FunctionRecord& function,
                        const SyntaxtTree::Node* firstArgument,
                        const std::vector<Variable*>* precompiled, size_t firstParameter,
                        std::vector<Variable*>& passed, uint16_t& flags, bool checkOut);
  bool EmitPushPop(FunctionCompileState& state, Variable& variable, bool push);
  VarType* ResolveTemplateInstance(FunctionCompileState& state, const SyntaxtTree::TypeNode& node);
  VarType* InstantiateBuiltinTemplate(FunctionCompileState& state, TemplatedClass& templated,
                                      const SyntaxtTree::TypeNode& node);
  struct TemplateArgument {
    VarType* type = nullptr;    // a type argument
    Variable* value = nullptr;  // a value argument: its constant
  };
  struct PendingInstance {
    Class* instance = nullptr;
    const class ScriptTemplate* entry = nullptr;
    std::vector<TemplateArgument> arguments;
  };
  bool CompileInstance(const PendingInstance& pending);

  ScriptContext* context_ = nullptr;
  ScriptModule* module_ = nullptr;
  CParser* tokenizer_ = nullptr;
  StringIntMap keywords_;
  uint32_t emitted_ = 0;
  uint32_t temporaryMasks_[5] = {};
  // Temporaries still held whose value nothing reads again: a script call's
  // arguments once the call has read them. A call does not save them.
  uint32_t consumedTemps_[5] = {};
  int optimisation_ = kDefaultOptimisation;
  bool listing_ = false;
  bool keepDebugInfo_ = true;
  std::vector<std::string> sourceFiles_;
  // Records an override took the slot of; nothing reaches them any more.
  std::vector<std::unique_ptr<FunctionRecord>> replaced_;
  // Inherited method copies and the records they copy, in the order made.
  std::vector<std::pair<FunctionRecord*, const FunctionRecord*>> inheritedCopies_;
  InitialiserRunner runner_ = nullptr;
  void* runnerUser_ = nullptr;
  LocalDeclarer localDeclarer_ = nullptr;
  void* localDeclarerUser_ = nullptr;
  ListingHook listingHook_ = nullptr;
  void* listingUser_ = nullptr;

  Variable* nullConstant_ = nullptr;
  Variable* zeroVector_ = nullptr;
  Variable* voidResult_ = nullptr;
  // The name last seen, for messages about the expression around it.
  const char* lastName_ = "";
  // The last index compiled addresses one float of a vector.
  bool lastIndexIsComponent_ = false;
  // Set by an assignment whose target is indexed: a container then gives
  // the container and the index, for "Set", instead of the element.
  bool containerTarget_ = false;
  bool lastIndexIsContainer_ = false;
  // Functions the current statement has called, sorted by address.
  std::vector<FunctionRecord*> calledFunctions_;
  struct GotoEntry {
    const char* label = nullptr;
    uint32_t* jump = nullptr;
    const CParserLine* line = nullptr;
  };
  std::vector<GotoEntry> gotos_;
  uint32_t codeBytes_ = 0;
  std::vector<PendingInstance> pendingInstances_;
  bool instantiating_ = false;
  TemplateInstantiator instantiator_ = nullptr;
  void* instantiatorUser_ = nullptr;
};

// The parser's view of this back end. Template instances are not compiled
// yet: asking for one answers null.
class CompilerDeclarationBackEnd final : public DeclarationBackEnd {
 public:
  explicit CompilerDeclarationBackEnd(ScriptCompiler& compiler) : compiler_(compiler) {}
  int ResolveDeclaredType(FunctionCompileState* state, const SyntaxtTree::TypeNode& node,
                          DeclaredType& result, const CParserToken* firstModifier,
                          uint32_t modifierCount) override {
    if (state == nullptr) {
      result = DeclaredType{};
      return -1;
    }
    return compiler_.ResolveDeclaredType(*state, node, result, firstModifier, modifierCount);
  }
  Class* CompileTemplateInstance(FunctionCompileState*, const SyntaxtTree::TypeNode&) override {
    return nullptr;
  }

 private:
  ScriptCompiler& compiler_;
};

// Only one compile may run at a time: the active tokenizer and the success
// flag are process-wide. A guard that finds another compile running is not
// acquired, and the caller refuses its compile.
class CompileGuard {
 public:
  CompileGuard();
  ~CompileGuard();
  CompileGuard(const CompileGuard&) = delete;
  CompileGuard& operator=(const CompileGuard&) = delete;
  bool Acquired() const { return acquired_; }
  // Lets go before the end of the guard's life.
  void Release();
  static bool CompileRunning();

 private:
  bool acquired_;
};

}  // namespace zrn
