// Statements: per-statement bookkeeping, blocks and the release of their
// locals, if/while/for/foreach/switch, and the keyword commands.

#include <cstdio>
#include <cstring>

#include "src/script/compiler/script_compiler.h"
#include "src/script/compiler/syntax_tree.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"

namespace zrn {

using namespace SyntaxtTree;

namespace {

// CompileCommand dispatches on these values. The numbering has gaps, and a keyword whose code is
// not listed here ends in its default branch as a syntax error.
enum KeywordCode : int {
  kKeywordBreak = 4,
  kKeywordContinue = 5,
  kKeywordGoto = 9,
  kKeywordReturn = 10,
  kKeywordDelete = 13,
  kKeywordDebug = 17,
  kKeywordThread = 19,
  kKeywordWait = 21,
  kKeywordSleep = 22,
};

// Checked against gotos_.size() before a goto is recorded, so the 257th pending goto is refused.
// ResolveGotos empties the list again.
constexpr uint32_t kMaxGotos = 256;
// Ends up in the upper half of the kOpDebug instruction word: 0x4000 << 16 is 0x40000000.
constexpr uint32_t kDebugMark = 0x4000;

// An instruction is a run of 32-bit words, and slot n names the 16-bit half at byte offset 4 * n.
// Slot 2 is half-word 4, the start of the third word; the other half of that word is left
// untouched. Slot 0 would overwrite part of the opcode word.
void SetOperand(uint32_t* instruction, int slot, uint16_t index) {
  reinterpret_cast<uint16_t*>(instruction)[slot * 2] = index;
}

}  // namespace

// Emits the code that ends the lifetime of a scope's class locals, in two passes: autoptr locals
// get a delete, then the remaining strong references get a release. It changes neither the scope
// record nor the scope depth, so CompileReturn can call it for scopes that stay open. False means
// an instruction or a temporary could not be had.
bool ScriptCompiler::EmitScopeRelease(FunctionCompileState& state, const ScopeRecord& scope) {
  const Variable* const thisVariable = context_->This();
  const Variable* const superVariable = context_->Super();
  // Owned references first: their instances die with the scope.
  for (uint32_t i = 0; i < scope.localCount; ++i) {
    Variable* const local = state.locals[scope.localStart + i];
    if (local == nullptr || (local->flags & kVarAutoptr) == 0 || local->Kind() != kKindClass) {
      continue;
    }
    if (!local->IsStaticArray()) {
      uint32_t* const instruction = Emit(state, kOpDelete, 0);
      if (instruction == nullptr) return false;
      // Bit 16 of the delete marks an operand that is a strong class reference.
      if (VarType::IsStrongClassRef(*local)) *instruction |= 0x10000u;
      SetOperand(instruction, 1, OperandIndex(state, local));
      continue;
    }
    // A static array of autoptrs has no single instruction here: each element is fetched into a
    // temporary and deleted there, so the emitted code grows with the element count.
    VarType* const type = VarType::GetTypeInfo(*local);
    if (type == nullptr) return false;
    for (uint32_t element = 0; element < local->ElementCount(); ++element) {
      Variable* const held = AllocTemp(*type);
      Variable* const index = IntConstant(static_cast<int32_t>(element));
      if (held == nullptr || index == nullptr) return false;
      Variable* indexHolder = index;
      // Indices 0 to 9 are used directly as constant operands. From 10 on the value is first
      // loaded into an int temporary: word 1 of the kOpImove carries the number and slot 2 names
      // the destination.
      if (element > 9) {
        indexHolder = AllocTemp(*context_->IntType());
        uint32_t* const load = indexHolder != nullptr ? Emit(state, kOpImove, 0) : nullptr;
        if (load == nullptr) return false;
        std::memcpy(load + 1, &index->value.i, 4);
        SetOperand(load, 2, OperandIndex(state, indexHolder));
      }
      uint32_t* const fetch = Emit(state, kOpCfv, 0);
      // The second instruction is emitted only if the first succeeded, so testing destroy covers
      // both. fetch is still written through after this later Emit, which relies on the code
      // buffer staying where it is.
      uint32_t* const destroy = fetch != nullptr ? Emit(state, kOpDelete, 0) : nullptr;
      if (destroy == nullptr) return false;
      SetOperand(fetch, 1, OperandIndex(state, local));
      SetOperand(fetch, 2, OperandIndex(state, held));
      SetOperand(fetch, 3, OperandIndex(state, indexHolder));
      SetOperand(destroy, 1, OperandIndex(state, held));
      // Giving the temporaries back inside the loop keeps a long array from holding two more of
      // them per element.
      ReleaseTemp(held);
      ReleaseTemp(indexHolder);
    }
  }
  for (uint32_t i = 0; i < scope.localCount; ++i) {
    Variable* const local = state.locals[scope.localStart + i];
    // This and Super are skipped because the scope does not own them, and autoptr locals because
    // the first pass has dealt with them.
    if (local == nullptr || local == thisVariable || local == superVariable ||
        (local->flags & kVarAutoptr) != 0 || !VarType::IsStrongClassRef(*local)) {
      continue;
    }
    uint32_t* const instruction = Emit(state, kOpRelease, 0);
    if (instruction == nullptr) return false;
    // One release covers a whole static array: its element count goes into the upper 16 bits, so 5
    // elements add 0x00050000. A plain reference leaves those bits as Emit set them.
    if (local->IsStaticArray()) *instruction |= (local->ElementCount() & 0xFFFFu) << 16;
    SetOperand(instruction, 1, OperandIndex(state, local));
  }
  return true;
}

// Counterpart of PushScope: optionally emits the releases, resolves the breaks that belong to this
// scope and then pops it. The pop also happens when the release fails, so the depth stays balanced
// for the caller.
bool ScriptCompiler::CloseScope(FunctionCompileState& state, bool releaseLocals) {
  ScopeRecord& scope = state.CurrentScope();
  bool ok = !releaseLocals || EmitScopeRelease(state, scope);
  if (scope.kind == kScopeLoop || scope.kind == kScopeSwitch) {
    // Break jumps could not be patched when they were emitted, as the end was unknown. The breaks
    // array is shared by nested scopes: with breakStart 2 and breakCount 3, entries 2 to 4 are
    // patched here, and the total falls back to 2, leaving the outer scope's entries alone.
    for (uint32_t i = 0; i < scope.breakCount; ++i) {
      PatchJump(state, state.breaks[scope.breakStart + i], state.writePosition);
    }
    state.breakCount = scope.breakStart;
  }
  if (state.scopeDepth > 0) --state.scopeDepth;
  return ok;
}

// Compiles a chain of sibling statements in a scope of its own. A null first is an empty block,
// which still opens and closes its scope.
bool ScriptCompiler::CompileBlock(FunctionCompileState& state, const Node* first, int kind) {
  if (PushScope(state, kind) == nullptr) {
    SetCompileSucceeded(false);
    return false;
  }
  bool ok = true;
  for (const Node* statement = first; statement != nullptr; statement = statement->next) {
    // The call stands before ok so that it runs even after a failure; the remaining statements are
    // still compiled and can report their own errors. The same order is used throughout these
    // methods.
    ok = CompileStatement(state, statement) && ok;
  }
  return CloseScope(state, true) && ok;
}

// Entry point for a single statement. It clears the per-statement state first, so no temporary may
// be expected to survive from one statement to the next; values needed longer have to be moved
// into a variable.
bool ScriptCompiler::CompileStatement(FunctionCompileState& state, const Node* node) {
  if (node == nullptr) {
    Error("Syntax error");
    return false;
  }
  SetErrorPosition(node);
  ResetTemps();
  calledFunctions_.clear();
  state.lastMove = nullptr;
  if (keepDebugInfo_) state.pendingLine = node->line;
  switch (node->kind) {
    case kVar:
      if (localDeclarer_ == nullptr) {
        Error("Syntax error");
        return false;
      }
      // The declarer is a callback that reports only success. The null last argument means no type
      // is suggested, whereas the foreach loops pass a probe carrying the element type.
      return localDeclarer_(localDeclarerUser_, static_cast<const VarNode&>(*node), nullptr);
    case kBlock:
      return CompileBlock(state, static_cast<const StatementNode&>(*node).body);
    case kBranch:
      return CompileIf(state, *node);
    case kWhileLoop:
      return CompileWhile(state, *node);
    case kForLoop:
      return CompileFor(state, *node);
    case kForeachLoop:
      return CompileForeach(state, *node);
    case kSwitch:
      return CompileSwitch(state, *node);
    case kCase:
      // CompileSwitch consumes the labels standing directly in its body, so a label that arrives
      // here is outside a switch or nested in an inner block.
      Error("Misplaced break/case/continue");
      return false;
    case kCommand:
      return CompileCommand(state, *node);
    case kFuncDef:
    case kClassDef:
    case kEnumDef:
    case kTypeDef:
      Error("Out of sequence");
      return false;
    default: {
      Variable* index = nullptr;
      // An expression used as a statement: its value is dropped, and only a null result, meaning
      // failure, matters.
      return CompileExpression(state, node, nullptr, &index) != nullptr;
    }
  }
}

// Uses two levels of scope: the condition scope collects the jumps taken when the test fails, and
// each branch is a block with its own locals.
bool ScriptCompiler::CompileIf(FunctionCompileState& state, const Node& node) {
  const auto& branch = static_cast<const BranchNode&>(node);
  ScopeRecord* const scope = PushScope(state, kScopeCondition);
  if (scope == nullptr) return false;
  bool ok = CompileCondition(state, branch.condition, *scope, false);
  ok = CompileBlock(state, branch.thenBlock != nullptr ? branch.thenBlock->body : nullptr) && ok;
  if (branch.elseBlock != nullptr) {
    // The jump over the else part has to be emitted before the failed-test jumps land, so that
    // they land just behind it, on the first instruction of the else block. Its own target is
    // patched once that block is complete.
    uint32_t* const over = Emit(state, kOpJump, 0);
    LandJumps(state, *scope, 0);
    ok = CompileBlock(state, branch.elseBlock->body) && ok && over != nullptr;
    PatchJump(state, over, state.writePosition);
  } else {
    LandJumps(state, *scope, 0);
  }
  // The scope is popped by hand rather than through CloseScope, so no release code is emitted for
  // it.
  --state.scopeDepth;
  return ok;
}

// Emitted layout: condition, body, jump back to the condition, then the landing place of the exit
// jumps. The condition is evaluated again on each pass.
bool ScriptCompiler::CompileWhile(FunctionCompileState& state, const Node& node) {
  const auto& loop = static_cast<const WhileLoopNode&>(node);
  ScopeRecord* const scope = PushScope(state, kScopeLoop);
  if (scope == nullptr) return false;
  const uint32_t top = state.writePosition;
  // Set before the body is compiled because a continue inside it is patched at once. It is kept as
  // a pointer into the code, and CompileBreakContinue turns it back into an offset.
  scope->continueTarget = reinterpret_cast<uint32_t*>(state.Code() + top);
  bool ok = CompileCondition(state, loop.condition, *scope, false);
  ok = CompileBlock(state, loop.body) && ok;
  uint32_t* const back = Emit(state, kOpJump, 0);
  PatchJump(state, back, top);
  // Must follow the back jump; landing the exits earlier would send a failed condition back to the
  // top.
  LandJumps(state, *scope, 0);
  return CloseScope(state, true) && ok && back != nullptr;
}

// Emitted layout: init, jump to condition, step, condition, body, jump to step. Placing the step
// ahead of the condition gives continue a known backward target before the body is compiled, and
// the first jump keeps the step from running before the first pass.
bool ScriptCompiler::CompileFor(FunctionCompileState& state, const Node& node) {
  const auto& loop = static_cast<const ForLoopNode&>(node);
  ScopeRecord* const scope = PushScope(state, kScopeLoop);
  if (scope == nullptr) return false;
  bool ok = true;
  if (loop.init != nullptr) {
    // A block used as init is unwrapped and its statements compiled one by one in the loop scope.
    // Through CompileBlock its variables would go out of scope before the condition is reached.
    for (const Node* statement = loop.init->kind == kBlock ? loop.init->body : loop.init;
         statement != nullptr; statement = statement->next) {
      ok = CompileStatement(state, statement) && ok;
    }
  }
  uint32_t* const toCondition = Emit(state, kOpJump, 0);
  const uint32_t step = state.writePosition;
  scope->continueTarget = reinterpret_cast<uint32_t*>(state.Code() + step);
  if (loop.step != nullptr) {
    // Step and condition do not pass through CompileStatement, so the temporaries are freed here.
    ResetTemps();
    Variable* index = nullptr;
    ok = CompileExpression(state, loop.step, nullptr, &index) != nullptr && ok;
  }
  PatchJump(state, toCondition, state.writePosition);
  // Without a condition no exit jump is recorded, and the loop is left only from inside its body.
  if (loop.condition != nullptr) {
    ResetTemps();
    ok = CompileCondition(state, loop.condition, *scope, false) && ok;
  }
  ok = CompileBlock(state, loop.body) && ok;
  uint32_t* const back = Emit(state, kOpJump, 0);
  PatchJump(state, back, step);
  LandJumps(state, *scope, 0);
  return CloseScope(state, true) && ok && toCondition != nullptr && back != nullptr;
}

// Handles static arrays and the components of a single vector itself, and passes class containers
// to CompileContainerForeach. The emitted walk is: set count and key, jump to the test, increment
// key, test, fetch element, body, jump to the increment.
bool ScriptCompiler::CompileForeach(FunctionCompileState& state, const Node& node) {
  const auto& loop = static_cast<const ForeachLoopNode&>(node);
  ScopeRecord* const scope = PushScope(state, kScopeLoop);
  if (scope == nullptr) return false;
  bool ok = false;
  // Runs once; each break is an early exit to the common ending below, which must land the jumps
  // and close the scope on failure too. ok stays false until a body has been compiled.
  do {
    Variable* const collection = CompileValue(state, loop.container, nullptr);
    if (collection == nullptr) break;
    if (collection->Kind() == kKindClass && !collection->IsStaticArray() &&
        localDeclarer_ != nullptr && loop.valueVar != nullptr) {
      ok = CompileContainerForeach(state, node, *scope, *collection);
      break;
    }
    if (!collection->IsStaticArray() || localDeclarer_ == nullptr || loop.valueVar == nullptr) {
      Error("'%s' is not array", collection->name != nullptr ? collection->name : lastName_);
      break;
    }
    const bool vector = collection->Kind() == kKindVector;
    // A vector with dim2 of at most 1 is walked as three floats; with a larger dim2 the elements
    // are vectors themselves.
    const bool components = vector && collection->dim2 <= 1;
    VarType* const elementType =
        components ? context_->FloatType() : VarType::GetTypeInfo(*collection);
    if (elementType == nullptr) break;
    // The collection, its count and the key live in hidden locals: every
    // statement of the body starts with the temporaries free.
    char name[48];
    const int line = node.line != nullptr ? node.line->sourceLine : 0;
    const uint32_t depth = state.scopeDepth;
    std::snprintf(name, sizeof name, "#count%d_%u", line, depth);
    Variable* const count =
        CreateVariable(state, name, *context_->IntType(), 0, state.function, nullptr, 1);
    Variable* held = collection;
    // A name starting with '@' marks a temporary, which the first body statement would free for
    // reuse. Other static arrays are walked in place.
    if (collection->name != nullptr && collection->name[0] == '@') {
      std::snprintf(name, sizeof name, "#items%d_%u", line, depth);
      VarType* const collectionType = VarType::GetTypeInfo(*collection);
      held = collectionType != nullptr
                 ? CreateVariable(state, name, *collectionType, 0, state.function, nullptr, 1)
                 : nullptr;
      if (held == nullptr ||
          EmitMove(state, held, nullptr, collection, nullptr, true, false) == nullptr) {
        break;
      }
    }
    // The probe is an unnamed variable that carries only a type and module, handing the element
    // type to the declarer. As the declarer returns just a bool, the new variable is then looked
    // up by name.
    Variable elementProbe;
    elementProbe.type = elementType->TypeWord();
    elementProbe.module = elementType->Module();
    if (!localDeclarer_(localDeclarerUser_, *loop.valueVar, &elementProbe)) break;
    Variable* const element =
        LookupVariable(state, ParserTokenText(loop.valueVar->name), nullptr, state.function, false);
    Variable* key = nullptr;
    // A key written in the script is itself the loop counter, so an assignment to it in the body
    // changes which element comes next. Without one a hidden int takes that role.
    if (loop.keyVar != nullptr) {
      Variable keyProbe;
      keyProbe.type = context_->IntType()->TypeWord();
      keyProbe.module = context_->IntType()->Module();
      if (!localDeclarer_(localDeclarerUser_, *loop.keyVar, &keyProbe)) break;
      key =
          LookupVariable(state, ParserTokenText(loop.keyVar->name), nullptr, state.function, false);
    } else {
      std::snprintf(name, sizeof name, "#key%d_%u", line, depth);
      key = CreateVariable(state, name, *context_->IntType(), 0, state.function, nullptr, 1);
    }
    if (count == nullptr || element == nullptr || key == nullptr) break;
    // The counter is driven by kOpInc and the int compare kOpCmpi, so a key declared with another
    // type cannot be used.
    if (key->Kind() != kKindInt) {
      Error("Incompatible parameter '%s'", key->name);
      break;
    }
    // The three components of one vector, else the elements.
    uint32_t* const size = Emit(state, components ? kOpImove : kOpSizeof, 0);
    uint32_t* const start = size != nullptr ? Emit(state, kOpImove, 0) : nullptr;
    uint32_t* const toCondition = start != nullptr ? Emit(state, kOpJump, 0) : nullptr;
    if (toCondition == nullptr) break;
    if (components) {
      const int32_t three = 3;
      std::memcpy(size + 1, &three, 4);
    } else {
      SetOperand(size, 1, OperandIndex(state, held));
    }
    SetOperand(size, 2, OperandIndex(state, count));
    SetOperand(start, 2, OperandIndex(state, key));
    const uint32_t next = state.writePosition;
    // continue goes to the increment and not to the test; otherwise the same element would be
    // visited again.
    scope->continueTarget = reinterpret_cast<uint32_t*>(state.Code() + next);
    uint32_t* const step = Emit(state, kOpInc, 0);
    if (step == nullptr) break;
    SetOperand(step, 1, OperandIndex(state, key));
    PatchJump(state, toCondition, state.writePosition);
    uint32_t* const compare = Emit(state, kOpCmpi, 0);
    uint32_t* const exit = compare != nullptr ? Emit(state, kOpBge, 0) : nullptr;
    if (exit == nullptr) break;
    SetOperand(compare, 1, OperandIndex(state, count));
    SetOperand(compare, 2, OperandIndex(state, key));
    // Kept in the scope's jump list 0, which the shared ending lands behind the back jump.
    AddConditionJump(*scope, 0, exit);
    Variable* value = nullptr;
    // With matching types the element is fetched straight into the loop variable. Otherwise it is
    // fetched in its own type first, and a second move converts it to the declared one.
    if (VarType::GetTypeInfo(*element) == elementType) {
      value = EmitMove(state, element, nullptr, held, key, true, false);
    } else {
      Variable probe = elementProbe;
      Variable* const fetched = EmitMove(state, &probe, nullptr, held, key, false, false);
      value = fetched != nullptr ? EmitMove(state, element, nullptr, fetched, nullptr, true, false)
                                 : nullptr;
    }
    if (value == nullptr) {
      Error("Incompatible parameter '%s'", element->name);
      break;
    }
    ok = CompileBlock(state, loop.body);
    uint32_t* const back = Emit(state, kOpJump, 0);
    PatchJump(state, back, next);
    ok = ok && back != nullptr;
  } while (false);
  LandJumps(state, *scope, 0);
  return CloseScope(state, true) && ok;
}

// Emits a call to a container method found by name, as if the script had written it, and returns
// the call's result or null after reporting an error. Callers move the result into a hidden local
// before they reset the temporaries.
Variable* ScriptCompiler::CallContainerMethod(FunctionCompileState& state, Variable& instance,
                                              const char* name, std::vector<Variable*> arguments) {
  VarType* const type = VarType::GetTypeInfo(instance);
  FunctionRecord* const function =
      type != nullptr ? LookupFunction(state, name, type, true) : nullptr;
  if (function == nullptr) {
    Error("'%s' is not array", instance.name != nullptr ? instance.name : lastName_);
    return nullptr;
  }
  // Read right after the lookup, because the converting of arguments below may look up other
  // functions and overwrite it.
  const int32_t position = state.lastFoundPosition;
  // The loops rely on fixed signatures, so a class whose method has the same name but another
  // parameter count is reported as not iterable.
  if (arguments.size() != function->paramCount) {
    Error("'%s' is not array", instance.name != nullptr ? instance.name : lastName_);
    return nullptr;
  }
  for (size_t n = 0; n < arguments.size(); ++n) {
    Variable& parameter = *function->locals[n];
    Variable* const converted = ConvertArgument(state, arguments[n], *function, parameter);
    if (converted == nullptr) {
      const VarType* const from = VarType::GetTypeInfo(*arguments[n]);
      const VarType* const to = VarType::GetTypeInfo(parameter);
      Error("Cannot convert '%s' to '%s' for argument '%d' to method '%s'",
            from != nullptr ? from->Name() : "?", to != nullptr ? to->Name() : "?",
            static_cast<int>(n), function->name);
      return nullptr;
    }
    // arguments is this call's own copy, so replacing entries by their converted form does not
    // reach the caller.
    arguments[n] = converted;
  }
  function->flags |= kFuncReferenced;
  return EmitCall(state, *function, position, &instance, nullptr, 0, arguments, false);
}

// Foreach over a class instance, built from calls to its methods. CompileForeach has already
// pushed the loop scope and checked localDeclarer_ and loop.valueVar; it also lands the exit jump
// and closes the scope, so the plain returns here leave no cleanup undone.
bool ScriptCompiler::CompileContainerForeach(FunctionCompileState& state, const Node& node,
                                             ScopeRecord& scope, Variable& collection) {
  const auto& loop = static_cast<const ForeachLoopNode&>(node);
  VarType* const collectionType = VarType::GetTypeInfo(collection);
  if (collectionType == nullptr) return false;
  // The kind of container is decided by its methods alone: a class offering GetIteratorElement is
  // walked by iterator, any other needs Count and Get.
  const bool isMap = LookupFunction(state, "GetIteratorElement", collectionType, true) != nullptr;
  const char* const elementMethod = isMap ? "GetIteratorElement" : "Get";
  FunctionRecord* const getElement = LookupFunction(state, elementMethod, collectionType, true);
  FunctionRecord* const getKey =
      isMap ? LookupFunction(state, "GetIteratorKey", collectionType, true) : nullptr;
  if (getElement == nullptr || getElement->result == nullptr || (isMap && getKey == nullptr)) {
    Error("'%s' is not array", collection.name != nullptr ? collection.name : lastName_);
    return false;
  }
  // The container, the bound of the walk and the position live in hidden
  // locals, so every statement of the body starts with the temporaries free.
  char name[48];
  const int line = node.line != nullptr ? node.line->sourceLine : 0;
  const uint32_t depth = state.scopeDepth;
  Variable* held = &collection;
  // Temporaries, unnamed values and instance members are first moved into a hidden local. Any
  // other named variable is used directly at each step.
  if (collection.name == nullptr || collection.name[0] == '@' || collection.IsInstanceMember()) {
    std::snprintf(name, sizeof name, "#items%d_%u", line, depth);
    held = CreateVariable(state, name, *collectionType, 0, state.function, nullptr, 1);
    if (held == nullptr ||
        EmitMove(state, held, nullptr, &collection, nullptr, true, false) == nullptr) {
      return false;
    }
  }
  std::snprintf(name, sizeof name, "#bound%d_%u", line, depth);
  Variable* const bound =
      CreateVariable(state, name, *context_->IntType(), 0, state.function, nullptr, 1);
  std::snprintf(name, sizeof name, "#at%d_%u", line, depth);
  Variable* const at =
      CreateVariable(state, name, *context_->IntType(), 0, state.function, nullptr, 1);
  if (bound == nullptr || at == nullptr) return false;
  // Declares a loop variable with the type of typed as a suggestion and returns it, or null if the
  // declaration fails.
  const auto declare = [&](const VarNode& written, const Variable& typed) -> Variable* {
    Variable probe;
    probe.type = typed.type;
    probe.module = typed.module;
    if (!localDeclarer_(localDeclarerUser_, written, &probe)) return nullptr;
    return LookupVariable(state, ParserTokenText(written.name), nullptr, state.function, false);
  };
  Variable* const element = declare(*loop.valueVar, *getElement->result);
  Variable* key = nullptr;
  // A map's key takes the result type of GetIteratorKey; for the other containers it is typed
  // after the int position.
  if (loop.keyVar != nullptr) {
    key = isMap ? (getKey->result != nullptr ? declare(*loop.keyVar, *getKey->result) : nullptr)
                : declare(*loop.keyVar, *at);
    if (key == nullptr) return false;
  }
  if (element == nullptr) return false;
  // Arrays and sets: the count once, then the index from 0; maps: the end
  // once, then the iterator from Begin().
  Variable* const first = CallContainerMethod(state, *held, isMap ? "End" : "Count", {});
  if (first == nullptr || EmitMove(state, bound, nullptr, first, nullptr, true, false) == nullptr) {
    return false;
  }
  if (isMap) {
    Variable* const begin = CallContainerMethod(state, *held, "Begin", {});
    if (begin == nullptr || EmitMove(state, at, nullptr, begin, nullptr, true, false) == nullptr) {
      return false;
    }
  } else {
    uint32_t* const start = Emit(state, kOpImove, 0);
    if (start == nullptr) return false;
    SetOperand(start, 2, OperandIndex(state, at));
  }
  // The results now sit in hidden locals, so the temporaries can be reused. The loop's parts
  // bypass CompileStatement, and this repeats its clearing between them.
  ResetTemps();
  calledFunctions_.clear();
  // Skips the advance on the first pass, so that the first position is tested and visited too.
  uint32_t* const toCondition = Emit(state, kOpJump, 0);
  if (toCondition == nullptr) return false;
  const uint32_t next = state.writePosition;
  scope.continueTarget = reinterpret_cast<uint32_t*>(state.Code() + next);
  if (isMap) {
    // Next only returns the following iterator; the move below is what advances the walk.
    Variable* const moved = CallContainerMethod(state, *held, "Next", {at});
    if (moved == nullptr || EmitMove(state, at, nullptr, moved, nullptr, true, false) == nullptr) {
      return false;
    }
  } else {
    uint32_t* const step = Emit(state, kOpInc, 0);
    if (step == nullptr) return false;
    SetOperand(step, 1, OperandIndex(state, at));
  }
  ResetTemps();
  calledFunctions_.clear();
  PatchJump(state, toCondition, state.writePosition);
  uint32_t* const compare = Emit(state, kOpCmpi, 0);
  // Iterators are tested only for equality with the end, since their values need not be ordered;
  // an index leaves on kOpBge. With a count of 3 the body sees 0, 1 and 2, and with 0 the first
  // test already leaves.
  uint32_t* const exit = compare != nullptr ? Emit(state, isMap ? kOpBeq : kOpBge, 0) : nullptr;
  if (exit == nullptr) return false;
  SetOperand(compare, 1, OperandIndex(state, bound));
  SetOperand(compare, 2, OperandIndex(state, at));
  AddConditionJump(scope, 0, exit);
  if (key != nullptr) {
    // The key is a separate variable filled from the position on every pass, so assigning to it in
    // the body does not disturb the walk.
    Variable* const keyValue =
        isMap ? CallContainerMethod(state, *held, "GetIteratorKey", {at}) : at;
    if (keyValue == nullptr ||
        EmitMove(state, key, nullptr, keyValue, nullptr, true, false) == nullptr) {
      Error("Incompatible parameter '%s'", key->name);
      return false;
    }
  }
  Variable* const value = CallContainerMethod(state, *held, elementMethod, {at});
  if (value == nullptr ||
      EmitMove(state, element, nullptr, value, nullptr, true, false) == nullptr) {
    Error("Incompatible parameter '%s'", element->name);
    return false;
  }
  ResetTemps();
  calledFunctions_.clear();
  bool ok = CompileBlock(state, loop.body);
  uint32_t* const back = Emit(state, kOpJump, 0);
  PatchJump(state, back, next);
  return ok && back != nullptr;
}

// Compiles a switch into a chain of compare and branch pairs, each placed directly before the body
// it guards. The value is evaluated once, before the switch scope is opened.
bool ScriptCompiler::CompileSwitch(FunctionCompileState& state, const Node& node) {
  const auto& switchNode = static_cast<const SwitchNode&>(node);
  Variable* value = CompileValue(state, switchNode.value, nullptr);
  if (value == nullptr) return false;
  if (value->Kind() == kKindVoid) {
    Error("Can't condition 'void' type");
    return false;
  }
  VarType* const valueType = VarType::GetTypeInfo(*value);
  if (valueType == nullptr) return false;
  if (value->name != nullptr && value->name[0] == '@') {
    // Case bodies reuse the temporaries: keep the value in a local.
    char name[48];
    std::snprintf(name, sizeof name, "#switch%d_%u",
                  node.line != nullptr ? node.line->sourceLine : 0, state.scopeDepth);
    Variable* const held = CreateVariable(state, name, *valueType, 0, state.function, nullptr, 1);
    if (held == nullptr || EmitMove(state, held, nullptr, value, nullptr, true, false) == nullptr) {
      return false;
    }
    value = held;
  }
  ScopeRecord* const scope = PushScope(state, kScopeSwitch);
  if (scope == nullptr) return false;
  bool ok = true;
  // The not-equal branch of the latest case, still without a target. The next case's test becomes
  // its target, or the end handling below the loop.
  uint32_t* pendingTest = nullptr;
  bool first = true;
  bool caseHasBody = false;
  uint32_t breaksAtCase = state.breakCount;
  // Signed 64 bits hold every uint32_t position and still leave -1 to mean that no default was
  // seen.
  int64_t defaultPosition = -1;
  const Node* body = switchNode.body;
  // The outer block is unwrapped so that the labels can be seen here; through CompileBlock they
  // would be rejected as misplaced.
  if (body != nullptr && body->kind == kBlock) body = static_cast<const StatementNode*>(body)->body;
  for (const Node* statement = body; statement != nullptr; statement = statement->next) {
    if (statement->kind != kCase) {
      ok = CompileStatement(state, statement) && ok;
      caseHasBody = true;
      continue;
    }
    SetErrorPosition(statement);
    ResetTemps();
    if (keepDebugInfo_) state.pendingLine = statement->line;
    const auto& label = static_cast<const CaseNode&>(*statement);
    // True when the latest return recorded in this scope is the last thing emitted: with the
    // return at offset 40, the write position must be 48.
    const bool endsInReturn =
        scope->lastRts != nullptr && state.CodeOffset(scope->lastRts) + 8 == state.writePosition;
    // A label after a body needs a break recorded since the previous label, or a return right
    // before it. Inner loops and switches restore breakCount when they close, so their own breaks
    // do not count. Labels stacked without a body pass.
    if (caseHasBody && state.breakCount == breaksAtCase && !endsInReturn) {
      Error("Switch: fall-trough case's can't have a body");
      ok = false;
    }
    caseHasBody = false;
    breaksAtCase = state.breakCount;
    if (label.isDefault != 0) {
      // A default emits no test. A branch still pending from the case above stays open, to be
      // patched by the next case or after the loop.
      defaultPosition = state.writePosition;
      continue;
    }
    uint32_t* fallThrough = nullptr;
    // Joins stacked labels. For case 1 followed by case 2 and a body, a match on 1 runs into this
    // jump and skips the test for 2, while a mismatch on 1 lands just behind the jump, on that
    // test.
    if (!first) fallThrough = Emit(state, kOpJump, 0);
    first = false;
    if (pendingTest != nullptr) PatchJump(state, pendingTest, state.writePosition);
    pendingTest = nullptr;
    Variable* test = CompileValue(state, label.value, valueType);
    if (test != nullptr && test->Kind() == kKindVoid) {
      Error("Can't condition 'void' type");
      test = nullptr;
    }
    // Brings the label to the type of the switch value, so that CompareOpcode is asked about two
    // operands of one type.
    test = ConvertTo(state, test, *valueType);
    if (test == nullptr) {
      ok = false;
      continue;
    }
    uint32_t* const compare = Emit(state, CompareOpcode(*value, *test), 0);
    pendingTest = compare != nullptr ? Emit(state, kOpBne, 0) : nullptr;
    if (pendingTest == nullptr) {
      ok = false;
      continue;
    }
    SetOperand(compare, 1, OperandIndex(state, value));
    SetOperand(compare, 2, OperandIndex(state, test));
    // The position behind the branch is where this case's body begins, the place an earlier
    // stacked label has to reach.
    PatchJump(state, fallThrough, state.writePosition);
  }
  // If the last test fails too, control goes to the default body when there is one, else to the
  // end of the switch.
  if (pendingTest != nullptr) {
    PatchJump(state, pendingTest,
              defaultPosition >= 0 ? static_cast<uint32_t>(defaultPosition) : state.writePosition);
  }
  return CloseScope(state, true) && ok;
}

// The two differ in when the target is known. Loops set continueTarget before compiling their
// bodies, so continue is patched immediately; a break is only recorded, and CloseScope patches it.
bool ScriptCompiler::CompileBreakContinue(FunctionCompileState& state, bool isBreak) {
  ScopeRecord* const scope = FindScope(state, isBreak ? kScopeBase : kScopeLoop);
  if (scope == nullptr) {
    Error("Misplaced break/case/continue");
    return false;
  }
  uint32_t* const jump = Emit(state, kOpJump, 0);
  if (jump == nullptr) return false;
  if (!isBreak) {
    PatchJump(state, jump, state.CodeOffset(scope->continueTarget));
    return true;
  }
  return AddBreak(state, *scope, jump);
}

// Stores the result, releases the locals of all open scopes up to the function's own, then emits
// the return.
bool ScriptCompiler::CompileReturn(FunctionCompileState& state, const Node* value) {
  FunctionRecord* const function = state.function;
  if (function == nullptr) {
    Error("Syntax error");
    return false;
  }
  Variable* const result = function->result;
  if (result != nullptr && result->Kind() != kKindVoid) {
    if (value == nullptr) {
      Error("Function must return value");
      return false;
    }
    // Must precede the releases, since the returned expression may still read the locals they end.
    if (!CompileAssignValue(state, result, value)) return false;
  }
  // Goes from the innermost scope outwards and includes the function scope: at depth 3 with the
  // function at 1, it handles 3, 2 and 1. The scopes are not popped, because statements after the
  // return are still compiled in them.
  for (uint32_t depth = state.scopeDepth; depth >= 1; --depth) {
    const ScopeRecord& scope = state.scopes[depth];
    if (!EmitScopeRelease(state, scope)) return false;
    if (scope.kind == kScopeFunction) break;
  }
  return Emit(state, kOpRts, 0) != nullptr;
}

// Without a condition this is a single pause. With one it is a loop of test, pause and jump back,
// so a condition that already holds does not pause at all.
bool ScriptCompiler::CompileWait(FunctionCompileState& state, const Node* condition) {
  if (condition == nullptr) return Emit(state, kOpWait, 0) != nullptr;
  ScopeRecord* const scope = PushScope(state, kScopeCondition);
  if (scope == nullptr) return false;
  const uint32_t top = state.writePosition;
  bool ok = CompileCondition(state, condition, *scope, true);
  uint32_t* const pause = Emit(state, kOpWait, 0);
  uint32_t* const back = pause != nullptr ? Emit(state, kOpJump, 0) : nullptr;
  PatchJump(state, back, top);
  // List 1 holds the jumps taken when the condition is met, unlike the loops, which land list 0
  // for a failed test.
  LandJumps(state, *scope, 1);
  --state.scopeDepth;
  return ok && back != nullptr;
}

bool ScriptCompiler::CompileCommand(FunctionCompileState& state, const Node& node) {
  const auto& command = static_cast<const CommandNode&>(node);
  const char* const word = ParserTokenText(command.keyword);
  switch (KeywordCode(word)) {
    case kKeywordBreak:
      return CompileBreakContinue(state, true);
    case kKeywordContinue:
      return CompileBreakContinue(state, false);
    case kKeywordReturn:
      return CompileReturn(state, command.argument);
    case kKeywordDelete:
      return CompileDelete(state, command.argument);
    case kKeywordDebug: {
      // The pending line is taken out before Emit and recorded here against the debug instruction
      // itself, whose position is read before Emit advances it.
      const CParserLine* const line = state.pendingLine;
      state.pendingLine = nullptr;
      const uint32_t at = state.writePosition;
      uint32_t* const instruction = Emit(state, kOpDebug, 0);
      if (instruction == nullptr) return false;
      *instruction |= kDebugMark << 16;
      if (keepDebugInfo_ && line != nullptr) {
        const char* const file = tokenizer_ != nullptr ? tokenizer_->ModuleName(line->module) : "";
        AddLineEntry(state, file != nullptr ? file : "", line->sourceLine, at);
      }
      return true;
    }
    // Accepts a plain call or a call on an instance, as in a.f(); anything else is a syntax error.
    // For the second form the left side is compiled first to supply the instance.
    case kKeywordThread: {
      const Node* const call = command.argument;
      if (call != nullptr && call->kind == kCall) {
        return CompileCallOp(state, static_cast<const CallOp&>(*call), nullptr, nullptr, true,
                             false) != nullptr;
      }
      if (call != nullptr && call->kind == kBinary &&
          std::strcmp(ParserTokenText(static_cast<const BinaryOp*>(call)->op), ".") == 0 &&
          static_cast<const BinaryOp*>(call)->right != nullptr &&
          static_cast<const BinaryOp*>(call)->right->kind == kCall) {
        const auto& access = static_cast<const BinaryOp&>(*call);
        Variable* const instance = CompileValue(state, access.left, nullptr);
        if (instance == nullptr) return false;
        return CompileCallOp(state, static_cast<const CallOp&>(*access.right), instance, nullptr,
                             true, false) != nullptr;
      }
      Error("Syntax error");
      return false;
    }
    case kKeywordWait:
      return CompileWait(state, command.argument);
    case kKeywordSleep: {
      char name[48];
      // The number of module globals makes the name: with 7 of them it is #sleep7. The variable is
      // created with a null function, unlike the hidden locals of the loops, which pass
      // state.function.
      std::snprintf(name, sizeof name, "#sleep%u",
                    static_cast<unsigned>(module_->Globals().size()));
      Variable* const time =
          CreateVariable(state, name, *context_->FloatType(), 0, nullptr, nullptr, 1);
      if (time == nullptr || !CompileAssignValue(state, time, command.argument)) return false;
      uint32_t* const pause = Emit(state, kOpWait, 0);
      if (pause == nullptr) return false;
      // Slot 1 names the variable holding the duration; the plain wait emits the same opcode
      // without filling that slot.
      SetOperand(pause, 1, OperandIndex(state, time));
      return true;
    }
    case kKeywordGoto: {
      if (gotos_.size() >= kMaxGotos) {
        Error("Too much gotos per function");
        return false;
      }
      // The jump is emitted without a target and remembered with its label and line for
      // ResolveGotos. An argument that is not a single token gives an empty label.
      uint32_t* const jump = Emit(state, kOpJump, 0);
      if (jump == nullptr) return false;
      const char* label = "";
      if (command.argument != nullptr && command.argument->kind == kLeaf) {
        label = ParserTokenText(static_cast<const LeafNode*>(command.argument)->token);
      }
      gotos_.push_back(GotoEntry{label, jump, node.line});
      return true;
    }
    default:
      Error("Syntax error");
      return false;
  }
}

// The language writes no labels, so every goto is unresolved.
void ScriptCompiler::ResolveGotos(FunctionCompileState& state, bool& ok) {
  (void)state;
  // Each entry is reported on its own line, and ok is only ever set to false, so an earlier
  // failure is kept.
  for (const GotoEntry& entry : gotos_) {
    if (entry.line != nullptr && tokenizer_ != nullptr && tokenizer_->LineCount() != 0) {
      // The line's index is its distance from the first line. A pointer before the table wraps to
      // a huge value (-1 becomes 4294967295), so the single comparison below rejects both ends.
      const auto index = static_cast<uint32_t>(entry.line - &tokenizer_->LineAt(0));
      if (index < tokenizer_->LineCount()) tokenizer_->SetLine(index);
    }
    Error("GOTO '%s' without label", entry.label);
    ok = false;
  }
  // Leaves the list empty, so the limit in CompileCommand counts afresh and no goto is reported
  // twice.
  gotos_.clear();
}

}  // namespace zrn
