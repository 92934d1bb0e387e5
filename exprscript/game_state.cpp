/*
 * Implements the interpreter that compiled code runs against: tables of types, functions,
 * operators and nulars, a stack of evaluation contexts, and the lookup of variables by name. Init
 * fills the tables from the core rows, and later registrations add to them. The top context takes
 * the errors, keeping the first one until it is cleared, and BeginContext and EndContext must pair
 * up in last-in, first-out order. Variable access tries the local variables before it falls back
 * to a namespace.
 */
#include "exprscript/game_state.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "exprscript/core_command_tables.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_var_space.h"
#include "exprscript/vm_context.h"

namespace {

// Starts at 1, so no interpreter gets 0, the value with which a new GameInstructionVariable begins
// in nularInterpreter_. Atomic because interpreters may be created on several threads; only
// uniqueness matters, so relaxed order is enough.
uint64_t NextInterpreterSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

GameState::GameState() {
  Init();
  // The bottom context, which PopContext refuses to remove: from here on there is a current
  // context to take errors.
  BeginContext(nullptr);
}

GameState::~GameState() {
  // Namespaces that outlive the interpreter must not reach back into it.
  for (GameDataNamespace* space : namespaces_) space->DetachFromInterpreter();
  namespaces_.Clear();
  // May drop the last reference to a namespace. Its destructor then finds state_ null, because of
  // the loop above, and does not call RemoveNamespace on this half-destroyed interpreter.
  currentNamespace_.Free();
  contexts_.Clear();
  currentContext_ = nullptr;
}

void GameState::Init() {
  serial_ = NextInterpreterSerial();
  types_.Clear();
  for (int i = 0; i < kCoreTypeCount; ++i) NewType(CoreTypeInfo(i));
  // Taken before anything else can register a type, so it counts the core types alone.
  coreTypeCount_ = types_.Size();

  functions_.Clear();
  for (const UnaryOperatorInfo& row : CoreUnaryRows()) NewFunction(row);
  operators_.Clear();
  for (const BinaryOperatorInfo& row : CoreBinaryRows()) NewOperator(row);
  nulars_.Clear();
  for (const NularOperatorInfo& row : CoreNularRows()) NewNularOp(row);
  callStackItemKinds_.Clear();
  for (const CallStackItemKind& kind : CoreCallStackItemKinds()) callStackItemKinds_.Add(kind);
}

// Registration.

void GameState::NewType(const GameTypeInfo& info) {
  types_.Register(info);
}

// Rows that share a lower-case key share one entry: three rows of one key give one entry with
// three overloads, in the order of registration, and the display name comes from the first. The
// entry keeps the address of the row, so the caller's row must outlive the interpreter.
void GameState::NewFunction(const UnaryOperatorInfo& row) {
  const RString key = LowerCaseName(row.key.CStr());
  GameFunctions* entry = functions_.Find(key.CStr());
  if (entry == nullptr) {
    GameFunctions created;
    created.name = row.name;
    created.key = key;
    entry = &functions_.Add(created);
  }
  entry->overloads.Add(&row);
}

void GameState::NewFunctions(const UnaryOperatorInfo* rows, int count) {
  for (int i = 0; i < count; ++i) NewFunction(rows[i]);
}

void GameState::NewOperator(const BinaryOperatorInfo& row) {
  const RString key = LowerCaseName(row.key.CStr());
  GameOperators* entry = operators_.Find(key.CStr());
  if (entry == nullptr) {
    GameOperators created;
    created.name = row.name;
    created.key = key;
    // Priority belongs to the entry, not to the overload: if the first row says 4 and a later row
    // of the same key says 5, the operator stays at 4.
    created.priority = row.priority;
    entry = &operators_.Add(created);
  }
  entry->overloads.Add(&row);
}

void GameState::NewOperators(const BinaryOperatorInfo* rows, int count) {
  for (int i = 0; i < count; ++i) NewOperator(rows[i]);
}

void GameState::NewNularOp(const NularOperatorInfo& row) {
  // A nular has no operands to choose an overload by, so a key has one row and the first
  // registered keeps it.
  if (nulars_.Find(row.key.CStr()) != nullptr) return;
  GameNular entry;
  entry.row = &row;
  nulars_.Add(entry);
}

void GameState::NewCallStackItemKind(const char* name, CallStackItemFactory factory) {
  callStackItemKinds_.Add(CallStackItemKind{factory, name});
}

// Gives back the spare room that growth left in the tables and in each overload list. Overloads
// point at rows outside the tables, so those pointers are not affected.
void GameState::CompactTables() {
  types_.Compact();
  functions_.Compact();
  for (int b = 0; b < functions_.BucketCount(); ++b) {
    for (GameFunctions& entry : functions_.BucketAt(b))
      entry.overloads.Realloc(entry.overloads.Size());
  }
  operators_.Compact();
  for (int b = 0; b < operators_.BucketCount(); ++b) {
    for (GameOperators& entry : operators_.BucketAt(b))
      entry.overloads.Realloc(entry.overloads.Size());
  }
  nulars_.Compact();
  callStackItemKinds_.Realloc(callStackItemKinds_.Size());
}

const NularOperatorInfo* GameState::FindNular(const char* key) const {
  const GameNular* entry = nulars_.Find(key);
  return entry != nullptr ? entry->row : nullptr;
}

CallStackItemFactory GameState::FindCallStackItemKind(const char* name) const {
  for (const CallStackItemKind& kind : callStackItemKinds_) {
    if (std::strcmp(kind.name.CStr(), name) == 0) return kind.factory;
  }
  return nullptr;
}

// Types and values.

Ref<GameData> GameState::CreateGameData(const GameType& type, ParamArchive* archive) const {
  // Answered before the table search: "any" is no type with a creator of its own, and its value is
  // a nil typed as any.
  if (type.IsAny()) return new GameDataNil(GameAny);
  for (int i = 0; i < types_.Size(); ++i) {
    const GameTypeInfo& info = types_.At(i);
    if (!(GameType(&info) == type)) continue;
    if (info.create == nullptr) {
      ErrF("Missing create function");
      return nullptr;
    }
    return info.create(archive);
  }
  ErrF("Unknown data type");
  return nullptr;
}

GameValue GameState::CreateValue(const GameType& type) const {
  return GameValue(CreateGameData(type, nullptr));
}

// Contexts and errors.

uint32_t GameState::BeginContext(GameVarSpace* localVariables) {
  // Opens a context on top of the stack and returns the handle that the matching EndContext must
  // pass. A closed context is restarted in preference to allocating one.
  Ref<GameEvaluator> context;
  if (!closedContexts_.Empty()) {
    context = std::move(closedContexts_[closedContexts_.Size() - 1]);
    closedContexts_.Delete(closedContexts_.Size() - 1);
    context->Restart(localVariables);
  } else {
    context = new GameEvaluator(localVariables);
  }
  // The new context inherits the privilege of the one below it, so this must run while that one is
  // still current.
  if (!contexts_.Empty()) context->privilegedContext = CurrentContext().privilegedContext;
  // Handle and raw pointer are both taken before the move below, which leaves the local reference
  // empty.
  const uint32_t handle = context->handle;
  currentContext_ = context.Get();
  contexts_.Add(std::move(context));
  return handle;
}

// Any error other than a stack overflow is dropped together with its context; a caller that wants
// it to survive uses EndContextPassingError or reads it first.
void GameState::EndContext(uint32_t handle) {
  // A stack overflow goes down with the pop, so that the code unwinding it
  // still sees it and no context stays open.
  if (contexts_.Size() > 0 && CurrentContext().errorCode == EvalStackOverflow) {
    EndContextPassingError(handle);
    return;
  }
  PopContext(handle);
}

void GameState::EndContextPassingError(uint32_t handle) {
  if (contexts_.Size() <= 1) {
    PopContext(handle);
    return;
  }
  const GameEvaluator& closed = *contexts_[contexts_.Size() - 1];
  GameEvaluator& below = *contexts_[contexts_.Size() - 2];
  const EvalError code = closed.errorCode;
  // The context below keeps an error it already has, and a handled one is not passed on. The copy
  // must come before the pop, which may clear the closed context's text.
  if (code != EvalOK && code != EvalHandled && below.errorCode == EvalOK) {
    below.errorCode = code;
    below.errorText = closed.errorText;
    below.errorPosition = closed.errorPosition;
  }
  PopContext(handle);
}

void GameState::PopContext(uint32_t handle) {
  if (contexts_.Size() <= 1) {
    // A program fault, never a script's: it must not end the server, so
    // release builds only log it and keep the bottom context.
#ifdef NDEBUG
    LstF("GameState context stack underflow");
#else
    ErrorMessageF("GameState context stack underflow");
#endif
    return;
  }
  // A mismatch is only logged: the top context is popped whatever handle was given.
  if (CurrentContext().handle != handle) LstF("Error: Mismatched Begin/EndContexts");
  Ref<GameEvaluator>& closed = contexts_[contexts_.Size() - 1];
  // Kept for the next context when nothing else holds it, without the error
  // it ended with: nothing reads that any more, and a kept context would hold
  // its text for as long as the interpreter lives.
  if (closed->RefCounter() == 1 && closedContexts_.Size() < kKeptClosedContexts) {
    closed->ClearError();
    closedContexts_.Add(std::move(closed));
  }
  contexts_.Delete(contexts_.Size() - 1);
  // Shrinks the array after deep recursion: with room for 128 contexts it is cut when 63 are left,
  // not at 64. Room for 64 or fewer is kept, so that ordinary nesting does not reallocate.
  if (contexts_.Size() < contexts_.MaxSize() / 2 && contexts_.MaxSize() > 64)
    contexts_.Realloc(contexts_.Size());
  // Points at the context object, not at its slot in the array, so the Realloc above cannot leave
  // it dangling.
  currentContext_ = contexts_[contexts_.Size() - 1].Get();
}

namespace {

void StoreError(GameEvaluator& context, EvalError code, RString text) {
  context.errorCode = code;
  context.errorText = std::move(text);
}

}  // namespace

// Records the first error only. EvalOK clears the record; EvalHandled drops the text but keeps the
// position, and since it differs from EvalOK, later errors are ignored until someone sets EvalOK.
void GameState::SetError(EvalError code, EvalErrorArgs args) {
  GameEvaluator& context = CurrentContext();
  if (code == EvalOK || code == EvalHandled) {
    StoreError(context, code, RString());
    // A cleared error lets go of the text it pointed into: that text may be
    // a member of a configuration, whose whole memory a kept position holds
    // until the next error.
    if (code == EvalOK) context.errorPosition = SourceDocPos();
    return;
  }
  if (context.errorCode != EvalOK) return;
  StoreError(context, code, EvalErrorMessage(code, args));
  if (currentVM_ != nullptr) context.errorPosition = currentVM_->LastInstruction();
}

void GameState::SetError(EvalError code, const SourceDocPos& position, EvalErrorArgs args) {
  GameEvaluator& context = CurrentContext();
  // Must be worked out before SetError, which changes errorCode: asked afterwards, a newly stored
  // error would look like an older one and lose its position.
  const bool stores = code == EvalOK || code == EvalHandled || context.errorCode == EvalOK;
  SetError(code, args);
  if (stores) context.errorPosition = position;
}

// Takes a finished text instead of message arguments. Without a position it uses the running
// machine's last instruction, and with no machine either, the old position stays.
void GameState::SetErrorText(EvalError code, const SourceDocPos* position, RString text) {
  GameEvaluator& context = CurrentContext();
  const bool clears = code == EvalOK || code == EvalHandled;
  if (!clears && context.errorCode != EvalOK) return;
  StoreError(context, code, clears ? RString() : std::move(text));
  if (position != nullptr) {
    context.errorPosition = *position;
  } else if (currentVM_ != nullptr) {
    context.errorPosition = currentVM_->LastInstruction();
  }
}

void GameState::TypeError(const GameType& expected, const GameType& actual, const char* command) {
  if (currentVM_ != nullptr) {
    TypeError(expected, actual, command, currentVM_->LastInstruction());
    return;
  }
  const SourceDocPos noPosition;
  TypeError(expected, actual, command, noPosition);
}

void GameState::TypeError(const GameType& expected, const GameType& actual, const char* command,
                          const SourceDocPos& position) {
  // SetErrorText would drop the text anyway; leaving here saves building it.
  if (CurrentContext().errorCode != EvalOK) return;
  // The message takes the actual type first, the reverse of this method's parameters. The name
  // strings are temporaries that live until the end of this statement, which is long enough for
  // the message to be built.
  const RString message = EvalErrorMessage(
      EvalType, {GetTypeName(actual).CStr(), GetTypeName(expected).CStr()});
  if (command == nullptr || command[0] == 0) {
    SetErrorText(EvalType, &position, message);
    return;
  }
  char text[kEvalMessageBufferSize];
  // A command "foo" gives "foo: " and the message; a text longer than the buffer is cut, still
  // null-terminated.
  std::snprintf(text, sizeof text, "%s: %s", command, message.CStr());
  SetErrorText(EvalType, &position, text);
}

void GameState::AccessError(const char* name) {
  SetError(EvalAccess, {name});
}

// Namespaces.

void GameState::AddNamespace(GameDataNamespace* space) {
  namespaces_.Add(space);
}

void GameState::RemoveNamespace(GameDataNamespace* space) {
  for (int i = 0; i < namespaces_.Size(); ++i) {
    if (namespaces_[i] == space) {
      namespaces_.Delete(i);
      return;
    }
  }
}

// Ignores case. If two listed namespaces share a name, the one added first is found.
GameDataNamespace* GameState::FindNamespace(const char* name) const {
  for (GameDataNamespace* space : namespaces_) {
    if (StrICmp(space->GetName().CStr(), name) == 0) return space;
  }
  return nullptr;
}

void GameState::SetCurrentNamespace(GameDataNamespace* space) {
  currentNamespace_ = space;
}

bool GameState::InPrivilegedContext() const {
  return (currentVM_ != nullptr && currentVM_->privilegedContext) ||
         CurrentContext().privilegedContext;
}

void GameState::SetCurrentVM(VMContext* vm, RString scriptName) {
  currentVM_ = vm;
  runningScriptName_ = vm != nullptr ? std::move(scriptName) : RString();
}

// The given namespace wins, then the default one if this interpreter allows it; otherwise the
// error is recorded and null returned, which callers must check. The current namespace is not
// consulted here.
GameDataNamespace* GameState::ResolveNamespace(GameDataNamespace* space) {
  if (space != nullptr) return space;
  if (useDefaultNamespace_) return &DefaultNamespace();
  SetError(EvalNamespace);
  return nullptr;
}

// Variables.

namespace {

bool IsLocalName(const RString& name) {
  return name.CStr()[0] == '_';
}

}  // namespace

// The local variables are asked for every name, not just "_" names, because VarSet with forceLocal
// can put a plain name there. A "_" name with no local variables at all is an error, while a name
// found nowhere gives the empty value.
GameValue GameState::VarGet(const char* name, bool localOnly, GameDataNamespace* space) {
  const RString key = LowerCaseName(name);
  GameValue value;
  if (GameVarSpace* local = GetLocalVariables()) {
    if (local->VarGet(key.CStr(), value)) return value;
  } else if (IsLocalName(key)) {
    SetError(EvalNamespace);
    return GameValue();
  }
  if (localOnly) return GameValue();
  GameDataNamespace* const found = ResolveNamespace(space);
  if (found != nullptr) found->VarGet(key.CStr(), value);
  return value;
}

void GameState::VarSet(const char* name, const GameValue& value, bool readOnly, bool forceLocal,
                       GameDataNamespace* space) {
  const RString key = LowerCaseName(name);
  if (IsLocalName(key) || forceLocal) {
    GameVarSpace* const local = GetLocalVariables();
    if (local == nullptr) {
      SetError(EvalNamespace);
      return;
    }
    local->VarSet(key.CStr(), value, readOnly, runningScriptName_.CStr());
    return;
  }
  GameDataNamespace* const found = ResolveNamespace(space);
  if (found == nullptr) return;
  // Storing nil in a global removes it, so an unset global and one set to nil look the same to a
  // reader. A local store passes nil on to the variable space instead.
  if (value.IsNilOrEmpty()) {
    found->VarRemove(key.CStr());
  } else {
    found->VarSet(key.CStr(), value, readOnly);
  }
}

void GameState::VarSetLocal(const char* name, const GameValue& value, bool readOnly,
                            bool forceLocal) {
  const RString key = LowerCaseName(name);
  if (!IsLocalName(key) && !forceLocal) {
    SetError(EvalBadVar);
    return;
  }
  GameVarSpace* const local = GetLocalVariables();
  if (local == nullptr) {
    SetError(EvalNamespace);
    return;
  }
  // Declared first so that the store lands in the current scope and does not overwrite a variable
  // of the same name further out.
  local->VarLocal(key.CStr());
  local->VarSet(key.CStr(), value, readOnly, runningScriptName_.CStr());
}

void GameState::VarLocal(const char* name) {
  GameVarSpace* const local = GetLocalVariables();
  if (local == nullptr) {
    SetError(EvalNamespace);
    return;
  }
  local->VarLocal(LowerCaseName(name).CStr());
}

// The process-wide interpreter and namespace.

GameState& GlobalGameState() {
  // Never destroyed: values and namespaces held by other static objects may
  // still reach it while the program exits.
  alignas(GameState) static unsigned char storage[sizeof(GameState)];
  // Placement into static storage registers no destructor, and the static pointer makes the
  // construction happen once even when threads race for it.
  static GameState* const state = ::new (storage) GameState();
  return *state;
}

// Creating it creates the global interpreter first. The GameState constructor must therefore not
// call back here: re-entering the initialization of a static is undefined behaviour.
GameDataNamespace& DefaultNamespace() {
  static GameDataNamespace* const space =
      new GameDataNamespace(&GlobalGameState(), "default", true, true);
  return *space;
}

// Has no interpreter, so FindNamespace does not find it by name.
GameDataNamespace& ParsingNamespace() {
  static GameDataNamespace* const space = new GameDataNamespace(nullptr, "parsing", false, true);
  return *space;
}

GameState& ArchiveGameState(const ParamArchive& archive) {
  // The parameter comes back as an untyped pointer, so whoever sets it must store a GameState
  // pointer; archives without one load into the global interpreter.
  void* const state = archive.GetParam(kArchiveGameStateParam);
  return state != nullptr ? *static_cast<GameState*>(state) : GlobalGameState();
}
