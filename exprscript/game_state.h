#pragma once
// One interpreter of the expression language: its value types, its three
// command tables (unary functions, binary operators, nulars), the kinds of
// call-stack items it can restore, the namespaces created with it, and the
// stack of evaluation contexts that carry local variables and the error of
// the code being evaluated. Interpreters live on the main thread.

#include <cstdint>

#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/eval_error.h"
#include "exprscript/expr_hash_table.h"
#include "exprscript/game_evaluator.h"
#include "exprscript/game_functions.h"
#include "exprscript/game_instruction.h"
#include "exprscript/game_type_table.h"
#include "exprscript/game_value.h"
#include "exprscript/source_doc.h"

class CallStackItem;
class GameDataNamespace;
class GameVarSpace;
class IEvalInterrupt;
class ParamArchive;
class VMContext;

// Makes an empty call-stack item of one kind, for loading a running script;
// the new item has no references yet, like a type's create function.
using CallStackItemFactory = CallStackItem* (*)(CallStackItem* parent,
                                                GameVarSpace* parentVariables);

// What the precedence parser found after the last operand: nothing (end of
// text), a token that is no binary operator, or an operator's entry.
struct PendingOperator {
  enum class Kind { Empty, NoOperator, Operator };
  Kind kind = Kind::Empty;
  const GameOperators* entry = nullptr;
};

struct CallStackItemKind {
  CallStackItemFactory factory;
  RString name;
};

class GameState {
 public:
  // Registers the core language and opens the bottom context, which stays
  // for the interpreter's life.
  GameState();
  virtual ~GameState();
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  // Empties every table and registers the core types, commands and
  // call-stack kinds again.
  void Init();

  // Registration.
  void NewType(const GameTypeInfo& info);
  // Rows under one key become overloads of one entry, in registration order.
  void NewFunction(const UnaryOperatorInfo& row);
  void NewFunctions(const UnaryOperatorInfo* rows, int count);
  // The same; an entry keeps the priority of the row that created it.
  void NewOperator(const BinaryOperatorInfo& row);
  void NewOperators(const BinaryOperatorInfo* rows, int count);
  // The first row under a key wins; later ones are ignored.
  void NewNularOp(const NularOperatorInfo& row);
  void NewCallStackItemKind(const char* name, CallStackItemFactory factory);
  // Forgets every call-stack item kind (the program's shutdown).
  void ClearCallStackItemKinds() { callStackItemKinds_.Clear(); }
  // Shrinks every table to its count once registration is over.
  void CompactTables();

  // Lookups by lower-case key; null when absent.
  const GameFunctions* FindFunction(const char* key) const { return functions_.Find(key); }
  const GameOperators* FindOperator(const char* key) const { return operators_.Find(key); }
  const NularOperatorInfo* FindNular(const char* key) const;
  // A number no other interpreter of the process had, renewed by Init. A
  // nular once registered stays the one of its name until then, so an
  // instruction may remember it under this number.
  uint64_t Serial() const { return serial_; }
  // Null when no kind has that name.
  CallStackItemFactory FindCallStackItemKind(const char* name) const;
  const ExprHashTable<GameFunctions, ExactKeyTraits>& Functions() const { return functions_; }
  const ExprHashTable<GameOperators, ExactKeyTraits>& Operators() const { return operators_; }
  const ExprHashTable<GameNular, ExactKeyTraits>& Nulars() const { return nulars_; }

  // Types and values.
  const GameTypeTable& TypeTable() const { return types_; }
  GameTypeTable& TypeTable() { return types_; }
  int CoreTypeCount() const { return coreTypeCount_; }
  // Ignores ASCII case; null when absent.
  const GameTypeInfo* FindType(const char* name) const { return types_.FindType(name); }
  int FindTypeIndex(const GameTypeInfo* info) const { return types_.FindTypeIndex(info); }
  // Any gives a nil of Any; a simple registered type its record's default
  // datum (the archive, when loading, is handed to the create function).
  // "Unknown data type" or "Missing create function" and null otherwise.
  virtual Ref<GameData> CreateGameData(const GameType& type, ParamArchive* archive) const;
  virtual GameValue CreateValue(const GameType& type) const;
  virtual RString GetTypeName(const GameType& type) const { return types_.GetTypeName(type); }
  RString GetTypeNames(const GameType& type) const { return types_.GetTypeNames(type); }
  // The most times a while loop repeats.
  virtual int MaxWhileIterations() const { return 10000; }
  // The text of "echo" is dropped.
  virtual void Echo(const char* text) const {}

  // Contexts. BeginContext returns the new context's handle, which the
  // matching EndContext passes back.
  uint32_t BeginContext(GameVarSpace* localVariables);
  // A pending STACK OVERFLOW goes down to the context below, so that the
  // code that unwinds the overflow sees it and every context still closes.
  void EndContext(uint32_t handle);
  // Closes the context and hands any pending error down to the context
  // below when that one holds none (the run loop closing frames it opened).
  void EndContextPassingError(uint32_t handle);
  GameEvaluator& CurrentContext() const { return *currentContext_; }
  // The bottom context included.
  int ContextDepth() const { return contexts_.Size(); }
  GameVarSpace* GetLocalVariables() const { return CurrentContext().localVariables; }

  // Errors of the current context: the first one wins; OK and HANDLED are
  // always stored (and clear the text). The message is the code's localized
  // text formatted with the arguments; the position is the running
  // machine's instruction.
  void SetError(EvalError code, EvalErrorArgs args = {});
  // The same, recording where the error was found.
  void SetError(EvalError code, const SourceDocPos& position, EvalErrorArgs args = {});
  // The same with a message already written (null position: the running
  // machine's instruction).
  void SetErrorText(EvalError code, const SourceDocPos* position, RString text);
  // TYPE with the display names of the actual and the expected type; a
  // command name prefixes the message ("name: ...").
  void TypeError(const GameType& expected, const GameType& actual, const char* command = nullptr);
  void TypeError(const GameType& expected, const GameType& actual, const char* command,
                 const SourceDocPos& position);
  EvalError GetLastErrorCode() const { return CurrentContext().errorCode; }
  RString GetLastErrorText() const { return CurrentContext().errorText; }
  void AccessError(const char* name);

  // Namespaces.
  GameDataNamespace* FindNamespace(const char* name) const;
  int NamespaceCount() const { return namespaces_.Size(); }
  GameDataNamespace* CurrentNamespace() const { return currentNamespace_.Get(); }
  void SetCurrentNamespace(GameDataNamespace* space);
  // Whether an evaluation without a namespace uses the default one.
  bool UsesDefaultNamespace() const { return useDefaultNamespace_; }
  void SetUsesDefaultNamespace(bool use) { useDefaultNamespace_ = use; }

  // The machine running code on this interpreter, and the name warnings
  // give for its script.
  VMContext* CurrentVM() const { return currentVM_; }
  // Whether the running machine or the current evaluation context has the
  // privileged flag of scripts.
  bool InPrivilegedContext() const;
  void SetCurrentVM(VMContext* vm, RString scriptName = RString());
  const RString& RunningScriptName() const { return runningScriptName_; }

  // Variables. Names are lower-cased; "_" names are local to the current
  // context's space chain, the others live in the namespace (null: the
  // default one when this interpreter uses it). Missing scopes record
  // NAMESPACE.
  GameValue VarGet(const char* name, bool localOnly, GameDataNamespace* space);
  // A nil or empty value removes a namespace variable.
  void VarSet(const char* name, const GameValue& value, bool readOnly, bool forceLocal,
              GameDataNamespace* space);
  // Declares and sets in the innermost space; a global name is BAD_VAR.
  void VarSetLocal(const char* name, const GameValue& value, bool readOnly, bool forceLocal);
  void VarLocal(const char* name);

  // The compiler. Each entry point resolves the namespace (null: the
  // default one when used), makes it current for the call, clears the
  // current context's error and empties the output; success is a context
  // without error. Statements run to the end of the text, or in block mode
  // up to and including the "}" that closes the block.
  void CompileExpression(const SourceDoc& doc, SourceDocPos& position, GameInstructionList& output,
                         GameDataNamespace* space);
  void CompileStatements(const SourceDoc& doc, SourceDocPos& position, GameInstructionList& output,
                         bool blockMode, GameDataNamespace* space);
  // One "[local ]name = expression"; false when nothing was emitted.
  bool CompileAssignment(const SourceDoc& doc, SourceDocPos& position, GameInstructionList& output);
  // Operators of priority depth and above (14: one operand); pending holds
  // what follows the last operand, with the cursor left before it.
  void CompileBinary(const SourceDoc& doc, SourceDocPos& position, GameInstructionList& output,
                     int depth, PendingOperator& pending);
  void CompileOperand(const SourceDoc& doc, SourceDocPos& position, GameInstructionList& output);
  // How deeply parentheses, brackets, braces and unary commands may nest
  // (GEN beyond); a thread's stack that runs short first stops the compile
  // with STACK OVERFLOW.
  static constexpr int kMaxCompileNesting = 256;

  // Synchronous evaluation of compiled code (the text serves positions
  // only): runs to the end at once in the current context. An empty text
  // with an empty list gives true. The flags go to the machine.
  GameValue Evaluate(const char* text, const GameInstructionList& compiled, bool localOnly,
                     bool quiet, GameDataNamespace* space, const char* sourceName,
                     const char* sourceFile);
  // A result that is no Bool gives false (a type error in check mode).
  bool EvaluateBool(const char* text, const GameInstructionList& compiled, bool localOnly,
                    bool quiet, GameDataNamespace* space, const char* sourceName,
                    const char* sourceFile);
  // Accepts nothing or true (anything else is a type error in check mode).
  void ExecuteCompiled(const char* text, const GameInstructionList& compiled, bool localOnly,
                       bool quiet, GameDataNamespace* space, const char* sourceName,
                       const char* sourceFile);
  // The same three with the source given whole (its text, name and file),
  // for code that runs again and again: its texts are shared and its list
  // runs in place, neither copied, so the caller keeps the list's owner
  // alive until the call returns.
  GameValue Evaluate(const SourceDoc& source, const GameInstructionList& compiled, bool localOnly, bool quiet,
                     GameDataNamespace* space);
  bool EvaluateBool(const SourceDoc& source, const GameInstructionList& compiled, bool localOnly, bool quiet,
                    GameDataNamespace* space);
  void ExecuteCompiled(const SourceDoc& source, const GameInstructionList& compiled, bool localOnly, bool quiet,
                       GameDataNamespace* space);
  // Synchronous evaluations nest (a command evaluating code that evaluates
  // code ...) on the C++ stack; beyond this depth, or with less than
  // kScriptStackReserve left of the thread's stack, they stop with STACK
  // OVERFLOW.
  static constexpr int kMaxEvaluationNesting = 64;

  // Evaluation of text, compiled on the spot. The interrupt, when given,
  // lets the run stop early at statement starts (waits are refused and the
  // waiting frame dropped, as always in a synchronous evaluation).
  GameValue EvaluateExpression(const char* text, const SourceDocPos* position,
                               GameDataNamespace* space, const char* sourceName,
                               const char* sourceFile);
  GameValue EvaluateMultiple(const char* text, const SourceDocPos* position,
                             GameDataNamespace* space, const char* sourceName,
                             const char* sourceFile, IEvalInterrupt* interrupt = nullptr);
  bool EvaluateMultipleBool(const char* text, const SourceDocPos* position,
                            GameDataNamespace* space, const char* sourceName,
                            const char* sourceFile);
  void Execute(const char* text, const SourceDocPos* position, GameDataNamespace* space);
  bool CheckExecute(const char* text, GameDataNamespace* space);

 private:
  friend class GameDataNamespace;
  void AddNamespace(GameDataNamespace* space);
  void RemoveNamespace(GameDataNamespace* space);
  // The given namespace, else the default one when used, else NAMESPACE.
  GameDataNamespace* ResolveNamespace(GameDataNamespace* space);
  // Pops the top context (never the bottom one).
  void PopContext(uint32_t handle);
  // The namespace an evaluation runs in: the given one, else the default
  // one when used, else none ("Global namespace not passed during").
  GameDataNamespace* EvaluationNamespace(GameDataNamespace* space, const char* text) const;
  // Runs a prepared machine to its end with the namespace current and the
  // machine running, restoring both; the single value left is the result.
  GameValue RunSynchronous(VMContext& vm, GameDataNamespace* space, IEvalInterrupt* interrupt);
  // What EvaluateBool and ExecuteCompiled make of a result.
  bool BoolResult(const GameValue& result);
  void NothingResult(const GameValue& result);
  GameValue EvaluateText(const char* text, const SourceDocPos* position, GameDataNamespace* space,
                         const char* sourceName, const char* sourceFile, bool multiple,
                         IEvalInterrupt* interrupt);
  // A type error raised outside a running machine still names the text and
  // its position.
  void TypeErrorAtText(const GameType& expected, const GameType& actual, const char* text,
                       const SourceDocPos* position);
  // The compiler's helpers.
  class CompileScope;
  void ReadPendingOperator(SourceDocPos& position, PendingOperator& pending) const;
  bool OpenPendingOperator(SourceDocPos& position, GameInstructionList& output, int depth, int base,
                           PendingOperator& pending);
  void CloseOpenOperators(GameInstructionList& output, int base);
  bool BeginOperand(SourceDocPos& position, const GameFunctions*& function);
  void CloseParentheses(SourceDocPos& position);
  void CompileArray(const SourceDoc& doc, SourceDocPos& position, GameInstructionList& output);
  bool NextArrayElement(SourceDocPos& position);
  bool CloseArray(SourceDocPos& position);
  void CompileCodeBlock(SourceDocPos& position, GameInstructionList& output);
  void CompileSimpleOperand(SourceDocPos& position, GameInstructionList& output);
  void CompileConstant(SourceDocPos& position, GameInstructionList& output);

  using ContextStack =
      AutoArray<Ref<GameEvaluator>, MemAllocLocal<Ref<GameEvaluator>, 64, HalvingArrayGrowth>>;

  GameTypeTable types_;
  int coreTypeCount_ = 0;
  ExprHashTable<GameFunctions, ExactKeyTraits> functions_;
  ExprHashTable<GameOperators, ExactKeyTraits> operators_;
  ExprHashTable<GameNular, ExactKeyTraits> nulars_;
  ContextStack contexts_;
  // The top of contexts_, which the run loop asks for its error and mode
  // several times per instruction: one load instead of three.
  GameEvaluator* currentContext_ = nullptr;
  static constexpr int kKeptClosedContexts = 16;
  AutoArray<Ref<GameEvaluator>, MemAllocLocal<Ref<GameEvaluator>, kKeptClosedContexts>>
      closedContexts_;
  Ref<GameDataNamespace> currentNamespace_;
  // Not counted: a namespace removes itself when destroyed.
  AutoArray<GameDataNamespace*> namespaces_;
  bool useDefaultNamespace_ = true;
  VMContext* currentVM_ = nullptr;
  int evaluationNesting_ = 0;
  RString runningScriptName_;
  AutoArray<CallStackItemKind> callStackItemKinds_;
  // Operators waiting for their right operand, shared by nested parses so
  // that a nesting level costs few stack frames.
  struct OpenOperator {
    const GameOperators* entry;
    SourceDocPos position;
  };
  AutoArray<OpenOperator> openOperators_;
  int compileNesting_ = 0;
  uint64_t serial_ = 0;
};

// The interpreter of all game scripting; lives for the whole process.
GameState& GlobalGameState();
// The namespace named "default", registered with the global interpreter,
// saved with a game and never freed.
GameDataNamespace& DefaultNamespace();
// The namespace in which configuration files evaluate their expressions,
// named "parsing", never saved and never freed. It enters the global
// interpreter's namespace list only when the missions enter it.
GameDataNamespace& ParsingNamespace();

// Archives that load script values carry their interpreter as this context
// parameter; without it the global interpreter is used.
constexpr int kArchiveGameStateParam = 0;
GameState& ArchiveGameState(const ParamArchive& archive);
