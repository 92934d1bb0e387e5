/*
 * Holds the working state of a script compile and the helpers that turn parsed source into
 * functions, variables, operands and instructions in a module. Init resets the compiler and must
 * come before Bind, which attaches the context, module and tokenizer the other methods use.
 * AddFunctionRecord points a function at the code buffer of a FunctionCompileState; Emit then
 * appends instructions there, while PushScope and CreateVariable track scopes and locals. Names
 * are interned in the module's pool, and operands and call sites are shared through the module's
 * tables. The compile result and the running flag are file-wide, not per compiler.
 */
#include "src/script/compiler/script_compiler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/static_buffer.h"

namespace zrn {

namespace {

// Written by the first Init; the compile guard keeps compiles one at a time.
uint8_t g_opcodeSizes[128] = {};
bool g_tablesBuilt = false;
// Several limit and memory errors below clear this directly, besides reporting through Error.
// Within this file it becomes true through SetCompileSucceeded alone, so a caller has to set it
// before compiling.
bool g_compileSucceeded = false;
bool g_compileRunning = false;

// Fills in the fixed byte size of each opcode, before any extra bytes and before Emit rounds up.
// An opcode not assigned here keeps size 0, so Emit gives it room for its extra bytes alone.
void BuildOpcodeSizes() {
  g_opcodeSizes[kOpWait] = 8;
  for (const uint8_t opcode :
       {kOpTcall, kOpNcall, kOpNcalli, kOpIcall, kOpRts, kOpDebug, kOpJump}) {
    g_opcodeSizes[opcode] = 4;
  }
  // The range loops rely on the order of the opcode enumerators: an opcode inserted between two
  // bounds silently gets that range's size. If ranges or single entries overlap, the later
  // assignment wins.
  for (int opcode = kOpBge; opcode <= kOpBne; ++opcode) g_opcodeSizes[opcode] = 4;
  g_opcodeSizes[kOpCall] = 8;
  g_opcodeSizes[kOpNew] = 32;
  g_opcodeSizes[kOpImove] = 12;
  for (int opcode = kOpDelete; opcode <= kOpPopr; ++opcode) g_opcodeSizes[opcode] = 8;
  for (int opcode = kOpMove; opcode <= kOpSizeof; ++opcode) g_opcodeSizes[opcode] = 12;
  for (int opcode = kOpClampf; opcode <= kOpDivf; ++opcode) g_opcodeSizes[opcode] = 16;
}

struct KeywordEntry {
  const char* text;
  int code;
};
// Codes start at 1 because KeywordCode returns 0 for a text that is not in the table.
constexpr KeywordEntry kKeywords[] = {
    {"if", 1},      {"else", 2},  {"break", 4},   {"continue", 5}, {"switch", 6},   {"case", 7},
    {"default", 8}, {"goto", 9},  {"return", 10}, {"proto", 11},   {"class", 12},   {"delete", 13},
    {"clamp", 14},  {"for", 15},  {"while", 16},  {"debug", 17},   {"typedef", 18}, {"thread", 19},
    {"cache", 20},  {"Wait", 21}, {"Sleep", 22},
};

// Reaches a type's tables, which only the type itself appends to, so that an
// override can take its base's slot and a derived type can start with its
// base's entries.
struct FunctionTableAccess : VarType {
  // A pointer to member named through the derived struct passes the protected access check, yet
  // its type is a member of VarType. It can therefore be applied to any VarType, and no object has
  // to be cast to this struct.
  static std::vector<FunctionRecord*>& Of(VarType& type) {
    return type.*(&FunctionTableAccess::functions_);
  }
  // Replaces whatever `to` held in all four tables. The function table holds pointers, so right
  // afterwards both types refer to the same FunctionRecords until InheritTables gives the derived
  // class its own.
  static void CopyTables(VarType& to, VarType& from) {
    to.*(&FunctionTableAccess::members_) = from.*(&FunctionTableAccess::members_);
    to.*(&FunctionTableAccess::memberMap_) = from.*(&FunctionTableAccess::memberMap_);
    to.*(&FunctionTableAccess::functions_) = from.*(&FunctionTableAccess::functions_);
    to.*(&FunctionTableAccess::functionMap_) = from.*(&FunctionTableAccess::functionMap_);
  }
};

}  // namespace

// Allocating uint64_t units aligns the buffer to 8 bytes. Emit makes each instruction a multiple
// of 8 bytes, so all of them start on such a boundary. The trailing parentheses zero the memory.
FunctionCompileState::FunctionCompileState()
    : code(new uint64_t[kCodeBufferSize / sizeof(uint64_t)]()) {}

// Rewinds the state for the next function and keeps the code buffer with its old contents. The
// current class, the current function and a pending source line are not touched here.
void FunctionCompileState::ResetFunction() {
  writePosition = 0;
  lineEntries.clear();
  // An index of -1 makes the next AddLineEntry look the file up again instead of trusting the name
  // cached for the previous function.
  lastFileIndex = -1;
  lastFileName = nullptr;
  memberReferences.clear();
  breakCount = 0;
  scopeDepth = 0;
  scopes[0] = ScopeRecord{};
  lastMove = nullptr;
}

// Assigning a fresh object drops the bound context, module and tokenizer along with all collected
// state, so Bind has to follow. The keywords are inserted after that assignment because it would
// wipe them.
void ScriptCompiler::Init() {
  if (!g_tablesBuilt) {
    BuildOpcodeSizes();
    g_tablesBuilt = true;
  }
  *this = ScriptCompiler{};
  for (const KeywordEntry& keyword : kKeywords)
    StringHashMapInsert(keywords_, keyword.text, keyword.code);
  optimisation_ = kDefaultOptimisation;
}

// Stores plain pointers without taking ownership, so all three objects must outlive their use
// here. The tokenizer may be null: Error then fails the compile directly and Warning does nothing.
void ScriptCompiler::Bind(ScriptContext& context, ScriptModule& module, CParser* tokenizer) {
  context_ = &context;
  module_ = &module;
  tokenizer_ = tokenizer;
}

int ScriptCompiler::KeywordCode(const char* text) const {
  const int32_t* const code = keywords_.FindValue(text);
  return code != nullptr ? *code : 0;
}

uint32_t ScriptCompiler::OpcodeBaseSize(uint8_t opcode) {
  // This method is static and can be called before any Init, so it builds the table on demand.
  if (!g_tablesBuilt) {
    BuildOpcodeSizes();
    g_tablesBuilt = true;
  }
  // The table has 128 entries; an opcode of 128 or above yields 0 instead of reading past the end.
  return opcode < 128 ? g_opcodeSizes[opcode] : 0;
}

bool ScriptCompiler::CompileSucceeded() {
  return g_compileSucceeded;
}

void ScriptCompiler::SetCompileSucceeded(bool succeeded) {
  g_compileSucceeded = succeeded;
}

void ScriptCompiler::Error(const char* format, ...) const {
  char message[4096];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts a longer message to 4095 characters and still terminates it.
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (tokenizer_ != nullptr) {
    // The finished text goes through "%s", so a percent sign in a script name is not read as a
    // format directive.
    ParserError(*tokenizer_, "%s", message);
  } else {
    // Without a tokenizer nothing could count the error.
    g_compileSucceeded = false;
  }
}

void ScriptCompiler::Warning(const char* format, ...) const {
  if (tokenizer_ == nullptr) return;
  char message[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  ParserWarning(*tokenizer_, "%s", message);
}

// Appends one zeroed instruction with its header word and returns a pointer into the code buffer
// for the caller to fill in. The result is null for kOpNop and when the buffer is full, so callers
// must check it before writing operands.
uint32_t* ScriptCompiler::Emit(FunctionCompileState& state, uint8_t opcode, uint32_t extraBytes) {
  if (opcode == kOpNop) return nullptr;
  // Rounds up to a multiple of 8. A base size of 12 with no extra bytes gives 19 & ~7 = 16; a base
  // of 16 with 4 extra bytes gives 27 & ~7 = 24.
  const uint32_t size = (OpcodeBaseSize(opcode) + extraBytes + 7u) & ~7u;
  if (state.writePosition + size > FunctionCompileState::kCodeBufferSize) {
    Error("Too much instructions per function");
    return nullptr;
  }
  // A source line is recorded at the offset of the first real instruction that follows it.
  // kOpDebug leaves the line pending for the next instruction, and with debug info off the line is
  // simply dropped.
  if (state.pendingLine != nullptr && opcode != kOpDebug) {
    if (keepDebugInfo_) {
      const char* file =
          tokenizer_ != nullptr ? tokenizer_->ModuleName(state.pendingLine->module) : "";
      AddLineEntry(state, file != nullptr ? file : "", state.pendingLine->sourceLine,
                   state.writePosition);
    }
    state.pendingLine = nullptr;
  }
  auto* const instruction = reinterpret_cast<uint32_t*>(state.Code() + state.writePosition);
  // Remembers the latest return when the innermost scope is a function or switch scope. A return
  // emitted directly in a loop scope, for example, leaves the lastRts of the enclosing scopes
  // unchanged.
  if (opcode == kOpRts) {
    ScopeRecord& scope = state.CurrentScope();
    if (scope.kind == kScopeFunction || scope.kind == kScopeSwitch) scope.lastRts = instruction;
  }
  // The buffer is reused between functions and rewinding does not clear it, so stale words of an
  // earlier function could otherwise remain in operands the caller leaves unset.
  std::memset(instruction, 0, size);
  instruction[0] = EncodeInstruction(opcode, size, 0);
  state.writePosition += size;
  ++emitted_;
  return instruction;
}

// Maps an instruction offset to a line and file. File names are numbered once per compiler in
// sourceFiles_, while the state caches the last file so that runs of lines from one file skip the
// search.
void ScriptCompiler::AddLineEntry(FunctionCompileState& state, const char* fileName, int line,
                                  uint32_t codeOffset) {
  if (!keepDebugInfo_) return;
  const bool sameFile = state.lastFileIndex >= 0 &&
                        (state.lastFileName == fileName ||
                         sourceFiles_[static_cast<size_t>(state.lastFileIndex)] == fileName);
  if (!sameFile) {
    int32_t index = -1;
    for (size_t i = 0; i < sourceFiles_.size(); ++i) {
      if (sourceFiles_[i] == fileName) {
        index = static_cast<int32_t>(i);
        break;
      }
    }
    if (index < 0) {
      index = static_cast<int32_t>(sourceFiles_.size());
      sourceFiles_.emplace_back(fileName);
    }
    state.lastFileIndex = index;
    state.lastFileName = fileName;
  }
  state.lineEntries.push_back(LineEntry{codeOffset, static_cast<uint16_t>(line),
                                        static_cast<uint16_t>(state.lastFileIndex)});
}

// The jumps of all scopes share one array in the state. A scope finds its own from breakStart,
// which PushScope set, and its breakCount. With two breaks already stored, a new scope starts at 2
// and its first break goes to breaks[2].
bool ScriptCompiler::AddBreak(FunctionCompileState& state, ScopeRecord& scope, uint32_t* jump) {
  if (state.breakCount >= FunctionCompileState::kMaxBreaks) {
    Error("Too much breaks per scope");
    g_compileSucceeded = false;
    return false;
  }
  state.breaks[state.breakCount++] = jump;
  ++scope.breakCount;
  return true;
}

// Returns the jump's index within the chosen list. When the list is full it returns 0, which is
// also the index of the first jump, so a caller recognises failure by the cleared compile result.
uint32_t ScriptCompiler::AddConditionJump(ScopeRecord& scope, int list, uint32_t* jump) {
  uint32_t& count = scope.conditionCount[list];
  if (count >= ScopeRecord::kConditionJumps) {
    Error("Formula too complex");
    g_compileSucceeded = false;
    return 0;
  }
  scope.conditionJumps[list][count] = jump;
  return count++;
}

// Makes a stand-alone Variable for a member accessed through an instance. OperandIndex later
// recognises it by the address of this copy, so callers must pass on the returned pointer itself.
// It is valid until ResetFunction clears the list.
Variable* ScriptCompiler::MakeMemberReference(FunctionCompileState& state, VarType& cls,
                                              MemberVariable& member, Variable* instance) {
  (void)cls;
  if (state.memberReferences.size() >= FunctionCompileState::kMaxMemberReferences) {
    Error("Too much variable references per function");
    return nullptr;
  }
  MemberReference& entry = state.memberReferences.emplace_back();
  entry.copy = static_cast<const Variable&>(member);
  // With the static and const bits removed, the copy reads as a plain member of its instance
  // whatever the declaration said.
  entry.copy.flags =
      static_cast<uint16_t>((entry.copy.flags | kVarMember) & ~(kVarStatic | kVarConst));
  entry.instance = instance;
  entry.member = &member;
  entry.offset = member.offset;
  return &entry.copy;
}

// Finds or creates the module operand for a variable and returns its index, or 0 for null. Member
// references are resolved through their instance, ordinary script locals through their slot, and
// everything else through a record that refers directly to the Variable.
uint16_t ScriptCompiler::OperandIndex(FunctionCompileState& state, const Variable* variable) {
  if (variable == nullptr) return 0;
  for (const MemberReference& entry : state.memberReferences) {
    if (&entry.copy != variable) continue;
    // The instance needs an operand first, and it may itself be a member reference, hence the
    // recursion. `held` refers into the operand table, so its fields are copied into the key
    // before FindOrAddOperand can add to that table.
    const uint16_t holder = OperandIndex(state, entry.instance);
    const OperandRecord& held = module_->Operands()[holder];
    OperandRecord key;
    key.location = held.location;
    key.slot = held.slot;
    key.memberOffset = entry.offset;
    key.declared = entry.member;
    // `this` holds the instance itself, never a tracker.
    key.member = entry.instance != context_->This() && VarType::IsStrongClassRef(*entry.instance)
                     ? kMemberThroughTracker
                     : kMemberOfInstance;
    return FindOrAddOperand(key);
  }
  const FunctionRecord* function = state.function;
  const uint32_t flags = variable->flags;
  const bool valueOut = IsValueOutParameter(*variable);
  // These locals are addressed by their position in function->locals, relative to the current
  // locals location, rather than by the compile-time Variable. Const and static locals, value out
  // parameters and variables not found in the list fall through to the direct record.
  if (function != nullptr && (flags & kVarLocal) != 0 && (flags & (kVarConst | kVarStatic)) == 0 &&
      !valueOut) {
    for (size_t slot = 0; slot < function->locals.size(); ++slot) {
      if (function->locals[slot] != variable) continue;
      OperandRecord key;
      key.location = context_->CurrentLocalsLocation();
      key.slot = static_cast<uint16_t>(slot);
      key.declared = const_cast<Variable*>(variable);
      return FindOrAddOperand(key);
    }
  }
  OperandRecord key;
  key.base = const_cast<Variable*>(variable);
  key.declared = const_cast<Variable*>(variable);
  return FindOrAddOperand(key);
}

void ScriptCompiler::OperandIndexes(FunctionCompileState& state, uint16_t* indexes,
                                    const Variable* const* variables, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) indexes[i] = OperandIndex(state, variables[i]);
}

// Equal keys share one operand, so repeated use of a variable does not grow the table. Index 0
// from here means the table is full, and the compile has then been marked as failed.
uint16_t ScriptCompiler::FindOrAddOperand(const OperandRecord& key) {
  OperandTable& table = module_->Operands();
  if (const uint16_t found = table.Find(key)) return found;
  // Instructions hold 16-bit operand indexes; entry 0 is "no operand".
  if (table.Size() > 0xFFFF) {
    Error("Too many operands in module");
    g_compileSucceeded = false;
    return 0;
  }
  // A key without a location comes from the direct case of OperandIndex, which is why its base can
  // be cast back to a Variable.
  if (key.location == nullptr) return table.AddDirect(*static_cast<Variable*>(key.base));
  return table.Add(key);
}

// Describes a call by target module, class, function position and instance, and returns the index
// of an identical existing record before adding a new one. An instance with a module decides
// module and class index; otherwise cls supplies the class index.
int32_t ScriptCompiler::FindOrAddCallSite(FunctionCompileState& state, FunctionRecord& function,
                                          int32_t position, const Variable* instance, Class* cls,
                                          const VarType* valueType) {
  CallSiteRecord site;
  site.module = function.module;
  if (instance != nullptr && instance->module != nullptr) {
    site.module = instance->module;
    site.classIndex = TypeWordIndex(instance->type);
  } else if (cls != nullptr) {
    site.classIndex = TypeWordIndex(cls->TypeWord());
  }
  site.function = static_cast<uint16_t>(position);
  site.cls = cls;
  // The value type is kept when there is neither an instance nor a class, so it does not split
  // otherwise equal call sites.
  if (instance == nullptr && cls == nullptr) site.valueType = valueType;
  // Stored one higher so that 0 can mean "no instance": operand 5 is kept as 6. Code reading the
  // record has to subtract 1.
  site.instanceOperand =
      instance != nullptr ? static_cast<uint16_t>(OperandIndex(state, instance) + 1) : 0;
  const std::vector<CallSiteRecord>& sites = module_->CallSites();
  for (size_t i = 0; i < sites.size(); ++i) {
    const CallSiteRecord& known = sites[i];
    if (known.module == site.module && known.function == site.function && known.cls == site.cls &&
        known.instanceOperand == site.instanceOperand && known.classIndex == site.classIndex &&
        known.valueType == site.valueType) {
      return static_cast<int32_t>(i);
    }
  }
  return module_->AddCallSite(site);
}

// Opens a nested scope, or reports an error and returns null with the depth unchanged.
ScopeRecord* ScriptCompiler::PushScope(FunctionCompileState& state, int kind) {
  if (state.scopeDepth + 1 >= FunctionCompileState::kMaxScopes) {
    Error("Too much nested scopes");
    return nullptr;
  }
  const ScopeRecord& parent = state.scopes[state.scopeDepth];
  ScopeRecord& scope = state.scopes[++state.scopeDepth];
  scope = ScopeRecord{};
  scope.kind = kind;
  scope.breakStart = state.breakCount;
  // Locals of nested scopes lie one after another in state.locals. A parent starting at 4 with 3
  // locals gives a child that starts at 7.
  scope.localStart = parent.localStart + parent.localCount;
  return &scope;
}

// Searches from the innermost scope outwards and returns null if nothing matches. Asking for
// kScopeBase means the nearest loop or switch, whichever comes first.
ScopeRecord* ScriptCompiler::FindScope(FunctionCompileState& state, int kind) {
  // The test runs before the decrement, so a depth of 2 visits scopes 2 and 1. Scope 0 is left
  // out, and an unsigned depth cannot wrap below zero.
  for (uint32_t depth = state.scopeDepth + 1; depth-- > 1;) {
    ScopeRecord& scope = state.scopes[depth];
    if (kind == kScopeBase ? (scope.kind == kScopeLoop || scope.kind == kScopeSwitch)
                           : scope.kind == kind) {
      return &scope;
    }
  }
  return nullptr;
}

// Interns the name, then registers a new record with the class, or with the module when cls is
// null. Registration also rewinds the state's code buffer. Null means the name could not be
// interned.
FunctionRecord* ScriptCompiler::CreateFunction(FunctionCompileState& state, const char* name,
                                               uint32_t flags, VarType* cls) {
  const char* const canonical = CanonicalName(name);
  if (canonical == nullptr) return nullptr;
  auto* const function = new FunctionRecord;
  function->name = canonical;
  function->flags = flags;
  function->module = module_;
  AddFunctionRecord(state, function, cls);
  return function;
}

// Tells whether an out or inout parameter carries a single value: true for an out float or one
// vector, false for class references, arrays and arrays of vectors. OperandIndex uses this to keep
// such parameters off the slot path.
bool IsValueOutParameter(const Variable& parameter) {
  if ((parameter.flags & (kVarOut | kVarInout)) == 0 || parameter.Kind() == kKindClass) {
    return false;
  }
  // A vector record is a static array of its three floats.
  if (parameter.Kind() == kKindVector) return parameter.dim2 <= 1;
  return !parameter.IsStaticArray();
}

// Matches by name, not by record: a native function of another class also counts if the root class
// has a native of the same name.
bool IsRootClassNative(const ScriptContext& context, const FunctionRecord& function) {
  const Class* root = context.RootClass();
  if ((function.flags & (kFuncNative | kFuncInternal)) == 0 || root == nullptr ||
      function.name == nullptr) {
    return false;
  }
  const int32_t index = root->LocalFunctionIndex(function.name);
  if (index < 0 || static_cast<size_t>(index) >= root->Functions().size()) return false;
  const FunctionRecord* own = root->Functions()[static_cast<size_t>(index)];
  return own != nullptr && (own->flags & (kFuncNative | kFuncInternal)) != 0;
}

void ScriptCompiler::AddFunctionRecord(FunctionCompileState& state, FunctionRecord* function,
                                       VarType* cls) {
  const char* const canonical = function->name;
  if (cls != nullptr) {
    // Announced before the table is edited; InheritTables does the same.
    context_->FunctionTablesChanged();
    std::vector<FunctionRecord*>& table = FunctionTableAccess::Of(*cls);
    const int32_t own = cls->LocalFunctionIndex(canonical);
    int32_t position;
    if (own >= 0) {
      // An override of the class's own entry keeps its slot; the replaced
      // record stays owned by the module's list of replaced functions.
      FunctionRecord*& slot = table[static_cast<size_t>(own)];
      // The declared result of the earlier method carries over to the override, except when that
      // method was a forward or a root class native.
      if (!IsForwardMethod(*slot) && !IsRootClassNative(*context_, *slot)) {
        function->result = slot->result;
      }
      function->flags |= kFuncMethod;
      // The slot may hold a copy made by InheritTables. Its pairing has to go, or
      // SyncInheritedMethods would keep writing the base method into a record that is no longer in
      // the table.
      for (auto copy = inheritedCopies_.begin(); copy != inheritedCopies_.end(); ++copy) {
        if (copy->first != slot) continue;
        inheritedCopies_.erase(copy);
        break;
      }
      // Hands over the old pointer before the next statement overwrites it, since slot is a
      // reference into the table. The override keeps the old position: if the inherited method was
      // entry 3, the new one is entry 3 too.
      replaced_.emplace_back(slot);
      slot = function;
      position = own;
    } else {
      // The class has no entry of this name, so the nearest base that declares it supplies the
      // result, under the same two exceptions. The search stops at that base, and the method is
      // then appended at a new position.
      for (const VarType* base = cls->Base(); base != nullptr; base = base->Base()) {
        const int32_t inherited = base->LocalFunctionIndex(canonical);
        if (inherited < 0) continue;
        const FunctionRecord& earlier = *base->Functions()[static_cast<size_t>(inherited)];
        if (!IsForwardMethod(earlier) && !IsRootClassNative(*context_, earlier)) {
          function->result = earlier.result;
        }
        break;
      }
      position = cls->AddFunction(function);
    }
    if (cls->Kind() == kKindClass) {
      auto& asClass = static_cast<Class&>(*cls);
      const char* const className = cls->Name();
      const bool isTemplateInstance =
          (cls->Flags() & kTypeTemplated) != 0 && std::strchr(className, '<') != nullptr;
      const size_t stem =
          isTemplateInstance ? static_cast<size_t>(std::strchr(className, '<') - className) : 0;
      if (isTemplateInstance) {
        if (std::strncmp(canonical, className, stem) == 0) {
          asClass.SetConstructor(position);
        } else if (canonical[0] == '~' && std::strncmp(canonical + 1, className, stem) == 0) {
          asClass.SetDestructor(position);
        }
      } else if (std::strcmp(canonical, className) == 0) {
        asClass.SetConstructor(position);
      } else if (canonical[0] == '~' && std::strcmp(canonical + 1, className) == 0) {
        asClass.SetDestructor(position);
      }
    }
  } else {
    // Through the name index too, so the engine finds it by name (binding
    // natives, calls by name).
    module_->AddGlobalFunction(function);
  }
  // The record points at the state's shared buffer, not at a copy. The next function registered
  // with the same state rewinds that buffer, so finished code must be moved out before then.
  function->code = state.Code();
  state.writePosition = 0;
  state.lineEntries.clear();
}

// Gives a derived class its base's tables with entries at the same indexes, so a position known
// from the base also fits the derived class.
void ScriptCompiler::InheritTables(VarType& cls, VarType& base) {
  // Natives the engine registered for the class before the compile stay,
  // in the place of an inherited method of their name.
  const std::vector<FunctionRecord*> registered = cls.Functions();
  context_->FunctionTablesChanged();
  FunctionTableAccess::CopyTables(cls, base);
  std::vector<FunctionRecord*>& table = FunctionTableAccess::Of(cls);
  // Each entry becomes a record of the class's own, paired with its source. Replacing or changing
  // it leaves the base's record alone, and the pair lets SyncInheritedMethods refresh it later.
  for (FunctionRecord*& entry : table) {
    auto* const copy = new FunctionRecord(*entry);
    inheritedCopies_.emplace_back(copy, entry);
    entry = copy;
  }
  for (FunctionRecord* const method : registered) {
    const int32_t own = cls.LocalFunctionIndex(method->name);
    if (own < 0) {
      cls.AddFunction(method);
      continue;
    }
    FunctionRecord*& slot = table[static_cast<size_t>(own)];
    // The lambda captures the pointer currently in the slot, so the pairing is removed before the
    // slot receives the registered method.
    std::erase_if(inheritedCopies_, [slot](const auto& copy) { return copy.first == slot; });
    replaced_.emplace_back(slot);
    slot = method;
  }
}

bool ScriptCompiler::IsInheritedCopy(const FunctionRecord* function) const {
  for (const auto& [copy, source] : inheritedCopies_) {
    if (copy == function) return true;
  }
  return false;
}

// Assigns the whole record, so whatever the base method gained after InheritTables reaches the
// derived class, and any change made to the copy itself is lost.
void ScriptCompiler::SyncInheritedMethods() {
  // Bases are defined before the classes derived from them, so a copy of a
  // copy is refreshed after its source.
  for (const auto& [copy, source] : inheritedCopies_) *copy = *source;
}

// Creates a variable and files it by context: with a function it is a local of that function, with
// just a class a member, with neither a module global. Null means an error was reported.
Variable* ScriptCompiler::CreateVariable(FunctionCompileState& state, const char* name,
                                         VarType& type, uint32_t flags, FunctionRecord* function,
                                         VarType* cls, uint32_t count) {
  const char* const canonical = CanonicalName(name);
  if (canonical == nullptr) return nullptr;
  if (function == nullptr && cls == nullptr) flags |= kVarModule;
  if (cls != nullptr && function == nullptr && cls->Kind() == kKindClass &&
      static_cast<Class*>(cls)->FindVariable(canonical) != nullptr) {
    Error("Multiple declaration of variable '%s'", canonical);
    return nullptr;
  }
  // The product is formed in 64 bits so a large count cannot wrap past the limit. With a ValueSize
  // of 4, ten vectors count as 10 * 4 * 3 = 120 bytes.
  const uint64_t bytes =
      static_cast<uint64_t>(count) * type.ValueSize() * (type.Kind() == kKindVector ? 3u : 1u);
  if (bytes > kMaxVariableBytes) {
    Error("Variable '%s' too large", canonical);
    return nullptr;
  }
  if (function != nullptr) {
    if ((function->flags & (kFuncNative | kFuncInternal)) != 0 && type.Kind() == kKindClass &&
        !((function->flags & kFuncInternal) != 0 && (flags & kVarOut) != 0)) {
      flags |= kVarOwned;
    }
    // OperandIndex relies on this flag: without it a local would not be addressed by its slot.
    if ((function->flags & kFuncScript) != 0) flags |= kVarLocal;
    const ScopeRecord& scope = state.CurrentScope();
    // localStart already includes the locals of enclosing scopes, so the limit applies to the
    // whole chain and guards the write to state.locals below.
    if (scope.localStart + scope.localCount >= FunctionCompileState::kMaxLocals) {
      Error("Too much local variables per scope");
      return nullptr;
    }
  }
  const bool member = cls != nullptr && function == nullptr;
  if (member) flags |= kVarMember;
  if (count > 1) flags |= kVarStaticArray;
  // Plain members have no storage here because their value lives in each instance. Static and
  // const members, locals and globals do get storage.
  const bool ownStorage = !(member && (flags & (kVarStatic | kVarConst)) == 0);
  Variable* const variable =
      module_->NewVariable(&type, flags, static_cast<uint16_t>(count), ownStorage, canonical);
  if (variable == nullptr ||
      (ownStorage && variable->IsStaticArray() && variable->value.p == nullptr)) {
    Error("Out of memory!");
    g_compileSucceeded = false;
    return nullptr;
  }
  if (function != nullptr) {
    function->locals.push_back(variable);
    // Outside a function scope the variable is entered in function->locals alone. Inside one it
    // also joins the current scope's run in state.locals.
    if (FindScope(state, kScopeFunction) != nullptr) {
      ScopeRecord& scope = state.CurrentScope();
      state.locals[scope.localStart + scope.localCount++] = variable;
    }
  } else if (member) {
    // The cast is valid only if NewVariable built a MemberVariable, for which the kVarMember flag
    // must have been set before that call.
    cls->AddVariable(static_cast<MemberVariable*>(variable));
  } else {
    // Through the name index, so later modules and the engine find it.
    module_->AddModuleGlobal(variable);
  }
  return variable;
}

const char* ScriptCompiler::CanonicalName(const char* name) {
  const char* const canonical = module_->Pool().Intern(name);
  if (canonical == nullptr) {
    Error("Out of memory!");
    g_compileSucceeded = false;
  }
  return canonical;
}

const char* ScriptCompiler::FindCanonicalName(const char* name) const {
  return module_->Pool().Find(name);
}

// Saves the class context and the tokenizer, then makes cls current. With a null cls, This takes
// the root class, which must exist, while currentClass stays null. Super keeps its type until
// SetThisSuper.
void ScriptCompiler::EnterClassContext(SavedClassContext& saved, FunctionCompileState& state,
                                       VarType* cls) {
  saved.currentClass = state.currentClass;
  saved.thisType = context_->This()->type;
  saved.superType = context_->Super()->type;
  saved.thisModule = context_->This()->module;
  saved.superModule = context_->Super()->module;
  saved.tokenizer = tokenizer_;
  state.currentClass = cls;
  const VarType* const thisType = cls != nullptr ? cls : context_->RootClass();
  context_->This()->type = thisType->TypeWord();
  context_->This()->module = thisType->Module();
}

// Points This and Super at the current class, and does nothing when there is none. It fills the
// four This and Super fields of `saved`; the class and tokenizer that RestoreClassContext also
// reads must come from EnterClassContext.
void ScriptCompiler::SetThisSuper(SavedClassContext& saved, FunctionCompileState& state) {
  if (state.currentClass == nullptr) return;
  saved.thisType = context_->This()->type;
  saved.superType = context_->Super()->type;
  saved.thisModule = context_->This()->module;
  saved.superModule = context_->Super()->module;
  VarType* const cls = state.currentClass;
  // A class without a base serves as its own Super, so Super has a valid type in either case.
  const VarType* const super = cls->Base() != nullptr ? cls->Base() : cls;
  context_->This()->type = cls->TypeWord();
  context_->This()->module = cls->Module();
  context_->Super()->type = super->TypeWord();
  context_->Super()->module = super->Module();
}

// Writes back every saved field, so nested contexts have to be restored in the reverse order of
// entering.
void ScriptCompiler::RestoreClassContext(const SavedClassContext& saved,
                                         FunctionCompileState& state) {
  state.currentClass = saved.currentClass;
  context_->This()->type = saved.thisType;
  context_->Super()->type = saved.superType;
  context_->This()->module = saved.thisModule;
  context_->Super()->module = saved.superModule;
  tokenizer_ = saved.tokenizer;
}

// Does not wait: if a compile is already running, the guard is created without acquiring and the
// caller has to check for that.
CompileGuard::CompileGuard() : acquired_(!g_compileRunning) {
  if (acquired_) g_compileRunning = true;
}

CompileGuard::~CompileGuard() {
  Release();
}

// Can be called early and more than once. A guard that did not acquire returns at once, so
// destroying it leaves the flag of the running compile set.
void CompileGuard::Release() {
  if (!acquired_) return;
  g_compileRunning = false;
  acquired_ = false;
}

bool CompileGuard::CompileRunning() {
  return g_compileRunning;
}

}  // namespace zrn
