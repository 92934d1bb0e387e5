// Function prologue and epilogue: the per-function state reset, and the
// finished function's cleanup lists, gotos, code and line entries moved into
// the module, with the listing told about the code.

#include <cstring>
#include <memory>
#include <new>

#include "src/script/compiler/module_line_table.h"
#include "src/script/compiler/script_compiler.h"
#include "src/script/compiler/syntax_tree.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace zrn {

// An existing table is returned whatever create says. dynamic_cast gives null for another kind of
// debug information, which is left in place and not replaced.
ModuleLineTable* ModuleLineTable::Of(ScriptModule& module, bool create) {
  const ScriptDebugInfo* const info = module.DebugInfo();
  if (info != nullptr) {
    return const_cast<ModuleLineTable*>(dynamic_cast<const ModuleLineTable*>(info));
  }
  if (!create) return nullptr;
  // The module owns the table; its ranges live in the module's pool, which
  // is released as a whole, so the table's destructor frees none of them.
  auto owned = std::make_unique<ModuleLineTable>();
  // Taken before the move, which leaves owned empty.
  ModuleLineTable* const table = owned.get();
  module.SetDebugInfo(std::move(owned));
  return table;
}

const ModuleLineTable* ModuleLineTable::Find(const ScriptModule& module) {
  return dynamic_cast<const ModuleLineTable*>(module.DebugInfo());
}

// Appends at the tail, so ranges keep the order in which they were added. The range's next must be
// null and a range may be added once: adding the last one again would link it to itself, and a
// search in Position that finds nothing would not end.
void ModuleLineTable::Add(Range* range) {
  if (last_ == nullptr) {
    first_ = range;
  } else {
    last_->next = range;
  }
  last_ = range;
}

bool ModuleLineTable::Position(const void* instruction, const char*& file, int32_t& line) const {
  const auto* const at = static_cast<const uint8_t*>(instruction);
  for (const Range* range = first_; range != nullptr; range = range->next) {
    if (at < range->code || at >= range->code + range->size) continue;
    const auto offset = static_cast<uint32_t>(at - range->code);
    const Entry* found = nullptr;
    // Entries must ascend by code offset, because the scan stops at the first one beyond the
    // instruction. With entries at 0, 8 and 20, offset 12 yields the entry at 8. An offset before
    // the first entry finds none, and file and line stay untouched.
    for (uint32_t i = 0; i < range->count && range->entries[i].codeOffset <= offset; ++i) {
      found = &range->entries[i];
    }
    if (found == nullptr) return false;
    file = found->fileIndex < range->fileCount ? range->files[found->fileIndex] : "";
    line = found->line;
    return true;
  }
  return false;
}

void ScriptCompiler::BeginFunction(FunctionCompileState& state, FunctionRecord& function,
                                   const SyntaxtTree::Node* at) {
  // The reset comes first so that the function, scope and line set below survive it.
  state.ResetFunction();
  state.function = &function;
  gotos_.clear();
  calledFunctions_.clear();
  ResetTemps();
  PushScope(state, kScopeFunction);
  state.pendingLine = keepDebugInfo_ && at != nullptr ? at->line : nullptr;
}

namespace {

bool NeedsCleaning(const Variable& variable) {
  return variable.Kind() == kKindString || VarType::IsStrongClassRef(variable);
}

bool IsPlainParameter(const Variable& parameter) {
  const uint16_t kind = parameter.Kind();
  return !parameter.IsStaticArray() &&
         (kind == kKindInt || kind == kKindFloat ||
          (kind == kKindClass && !VarType::IsStrongClassRef(parameter)));
}

}  // namespace

bool ScriptCompiler::FinishFunction(FunctionCompileState& state, FunctionRecord& function) {
  bool ok = true;
  // This list and the two flags below are rebuilt from nothing, so finishing a function again
  // leaves no stale entry behind.
  function.owned.clear();
  bool plain = true;
  bool clean = true;
  for (size_t i = 0; i < function.locals.size(); ++i) {
    Variable* const local = function.locals[i];
    if (NeedsCleaning(*local)) {
      function.owned.push_back(local);
      clean = false;
    }
    // Parameters are the first paramCount locals. They enter the cleanup list like other locals,
    // but they alone decide whether the function has plain parameters.
    if (i < function.paramCount && !IsPlainParameter(*local)) plain = false;
  }
  function.flags &= ~(kFuncPlainParams | kFuncReleaseLocals);
  if (plain) function.flags |= kFuncPlainParams;
  if (!clean) function.flags |= kFuncReleaseLocals;
  // Runs before the code is copied. If it clears ok, no code is stored and the function keeps a
  // null code pointer, although the finished flag is set.
  ResolveGotos(state, ok);
  function.flags |= kFuncCodeFinished;
  function.code = nullptr;
  function.codeBytes = 0;
  const uint8_t* const code = state.Code();
  // A body of no instructions, or of a lone 8-byte return, stores no code: code stays null,
  // codeBytes stays 0 and the result can still be true. The size is tested first, so an empty
  // buffer is not read.
  const bool onlyReturn = state.writePosition == 8 &&
                          InstructionOpcode(*reinterpret_cast<const uint32_t*>(code)) == kOpRts;
  if (ok && state.writePosition != 0 && !onlyReturn) {
    state.pendingLine = nullptr;
    if (Emit(state, kOpRts, 0) == nullptr) ok = false;
  }
  if (ok && state.writePosition != 0 && !onlyReturn) {
    // Read after the closing return is emitted, so that the return is counted.
    const uint32_t size = state.writePosition;
    void* const copy = module_->Pool().AllocCopy(size, code);
    if (copy == nullptr) {
      Error("Out of memory!");
      SetCompileSucceeded(false);
      ok = false;
    } else {
      function.code = copy;
      function.codeBytes = size;
      codeBytes_ += size;
      if (keepDebugInfo_ && !state.lineEntries.empty()) {
        ModuleLineTable* const table = ModuleLineTable::Of(*module_, true);
        IStaticBuffer& pool = module_->Pool();
        auto* const range =
            table != nullptr
                ? static_cast<ModuleLineTable::Range*>(pool.Alloc(sizeof(ModuleLineTable::Range)))
                : nullptr;
        const auto entryBytes =
            static_cast<uint32_t>(state.lineEntries.size() * sizeof(ModuleLineTable::Entry));
        auto* const entries = range != nullptr
                                  ? static_cast<ModuleLineTable::Entry*>(pool.Alloc(entryBytes))
                                  : nullptr;
        const auto fileBytes = static_cast<uint32_t>(sourceFiles_.size() * sizeof(const char*));
        // Each allocation is tried only if the one before it succeeded, so the single null test on
        // files covers the table, range and entries as well.
        auto* const files = entries != nullptr && fileBytes != 0
                                ? static_cast<const char**>(pool.Alloc(fileBytes))
                                : nullptr;
        if (files == nullptr) {
          Error("Out of memory!");
          SetCompileSucceeded(false);
          ok = false;
        } else {
          for (size_t i = 0; i < sourceFiles_.size(); ++i) {
            // Interned so that the names live in the module's pool and do not depend on the
            // compiler's own strings.
            files[i] = pool.Intern(sourceFiles_[i].c_str());
            if (files[i] == nullptr) files[i] = "";
          }
          for (size_t i = 0; i < state.lineEntries.size(); ++i) {
            entries[i] =
                ModuleLineTable::Entry{state.lineEntries[i].codeOffset, state.lineEntries[i].line,
                                       state.lineEntries[i].fileIndex};
          }
          // Pool memory is raw: the constructor sets next to null, which Add relies on.
          new (range) ModuleLineTable::Range();
          range->code = static_cast<const uint8_t*>(copy);
          range->size = size;
          range->entries = entries;
          range->count = static_cast<uint32_t>(state.lineEntries.size());
          range->files = files;
          range->fileCount = static_cast<uint32_t>(sourceFiles_.size());
          table->Add(range);
        }
      }
      if (listingHook_ != nullptr) {
        listingHook_(listingUser_, *this, function, static_cast<const uint8_t*>(copy), size);
      }
    }
  }
  state.function = nullptr;
  state.scopeDepth = 0;
  return ok;
}

}  // namespace zrn
