// Running the instructions against the machine's value stack. Every
// instruction checks that the values it takes lie above the top frame's
// stack bottom: a frame's indices are never trusted.

#include <new>

#include "core/diagnostics.h"
#include "exprscript/call_stack_item.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_functions.h"
#include "exprscript/game_instruction.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/vm_context.h"

namespace {

// Operands and rows are nearly always single types: those are compared
// without building the intersection.
bool Intersects(const GameType& a, const GameType& b) {
  if (a.IsSimple() && b.IsSimple()) return a.Single() == b.Single() || a.IsAny() || b.IsAny();
  return !(a & b).IsEmpty();
}

bool LiesWithin(const GameType& type, const GameType& set) {
  if (set.IsAny()) return true;
  return (type & set) == type;
}

bool IsNil(const GameValue& value) {
  return value.IsNilOrEmpty();
}

GameValue Nil(const GameType& type) {
  return GameValue(Ref<GameData>(new GameDataNil(type)));
}

bool CheckOnly(const GameState& state) {
  return state.CurrentContext().checkOnly;
}

bool Stopped(const GameState& state) {
  return state.GetLastErrorCode() != EvalOK;
}

// How many values lie above the top frame's stack bottom; -1 when the
// frame's bottom is no valid depth.
int ValuesAboveBottom(const VMContext& vm) {
  const CallStackItem* const top = vm.TopItem();
  const int bottom = top != nullptr ? top->StackBottom() : 0;
  if (bottom < 0 || bottom > vm.StackDepth()) return -1;
  return vm.StackDepth() - bottom;
}

// A handler that runs out of memory fails with GEN and an empty result
// rather than ending the program.
template <class Call>
GameValue CallGuarded(GameState& state, Call call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    state.SetError(EvalGen);
    return {};
  }
}

// GEN when fewer than count values lie above the bottom.
bool HasOperands(GameState& state, const VMContext& vm, int count) {
  if (ValuesAboveBottom(vm) >= count) return true;
  state.SetError(EvalGen);
  return false;
}

}  // namespace

bool GameInstructionConst::Execute(GameState&, VMContext& vm) const {
  vm.Push(value_);
  return vm.Overflowed();
}

const NularOperatorInfo* GameInstructionVariable::FindNular(const GameState& state) const {
  if (nularInterpreter_ == state.Serial()) return nular_;
  const NularOperatorInfo* const found = state.FindNular(name_.CStr());
  // A name that is no nular may become one when commands are registered.
  if (found != nullptr) {
    nularInterpreter_ = state.Serial();
    nular_ = found;
  }
  return found;
}

bool GameInstructionVariable::ReadGlobal(const GameDataNamespace& space, GameValue& value) const {
  const GameVariable* const found = FindGlobal(space);
  if (found == nullptr) return false;
  value = found->value;
  return true;
}

bool GameInstructionVariable::Execute(GameState& state, VMContext& vm) const {
  const bool checkOnly = CheckOnly(state);
  GameValue value;
  bool checkNil = true;
  if (name_.CStr()[0] == '_') {
    GameVarSpace* const local = state.GetLocalVariables();
    if (local == nullptr) {
      state.SetError(EvalNamespace);
      return true;
    }
    if (const GameVariable* found = FindLocal(*local)) {
      // A number or truth value is never nil and needs no check.
      if (found->value.IsInline()) {
        vm.Push(found->value);
        return vm.Overflowed() || Stopped(state);
      }
      value = found->value;
    }
  } else {
    GameDataNamespace* const space = state.CurrentNamespace();
    if (space == nullptr) {
      state.SetError(EvalNamespace);
      return true;
    }
    // A global variable hides a nular of the same name.
    if (checkOnly || !ReadGlobal(*space, value)) {
      if (const NularOperatorInfo* nular = FindNular(state)) {
        checkNil = false;
        if (checkOnly) {
          value = Nil(nular->resultType);
        } else if (nular->handler != nullptr) {
          value = nular->handler(&state);
        }
      } else if (checkOnly) {
        value = Nil(GameAny);
      } else if (const GameVarSpace* const local = state.GetLocalVariables()) {
        // Neither a global nor a nular: the interpreter's lookup reads a
        // local declared under a plain name (an init statement's "this").
        local->VarGet(name_.CStr(), value);
      }
    }
  }
  if (checkNil && IsNil(value)) {
    if (value.IsNull()) value = Nil(GameAny);
    if (!checkOnly && !vm.quiet) state.SetError(EvalVar, {name_});
  }
  vm.Push(std::move(value));
  return vm.Overflowed() || Stopped(state);
}

namespace {

// The type error of an operator: TYPE for the operand that no overload
// takes, GEN when each operand fits some overload but no overload both.
void OperatorTypeError(GameState& state, const GameOperators& entry, const GameType& left,
                       const GameType& right) {
  GameType lefts;
  GameType rights;
  for (const BinaryOperatorInfo* row : entry.overloads) {
    lefts |= row->leftType;
    rights |= row->rightType;
  }
  if (!LiesWithin(left, lefts)) {
    state.TypeError(lefts, left, entry.key.CStr());
  } else if (!LiesWithin(right, rights)) {
    state.TypeError(rights, right, entry.key.CStr());
  } else {
    state.SetErrorText(EvalGen, nullptr,
                       RString::Concat(RString::Concat(entry.key.CStr(), ": ").CStr(),
                                       EvalErrorMessage(EvalGen, {}).CStr()));
  }
}

void FunctionTypeError(GameState& state, const GameFunctions& entry, const GameType& operand) {
  GameType arguments;
  for (const UnaryOperatorInfo* row : entry.overloads) arguments |= row->argumentType;
  if (!LiesWithin(operand, arguments)) {
    state.TypeError(arguments, operand, entry.key.CStr());
  } else {
    state.SetErrorText(EvalGen, nullptr,
                       RString::Concat(RString::Concat(entry.key.CStr(), ": ").CStr(),
                                       EvalErrorMessage(EvalGen, {}).CStr()));
  }
}

}  // namespace

const BinaryOperatorInfo* GameInstructionOperator::Choose(const GameType& left,
                                                          const GameType& right) const {
  const bool single = left.IsSimple() && right.IsSimple();
  if (single && chosen_ != nullptr && left.Single() == chosenLeft_ &&
      right.Single() == chosenRight_) {
    return chosen_;
  }
  for (const BinaryOperatorInfo* row : entry_->overloads) {
    if (!Intersects(left, row->leftType) || !Intersects(right, row->rightType)) continue;
    if (single) {
      chosenLeft_ = left.Single();
      chosenRight_ = right.Single();
      chosen_ = row;
      const bool numbers = row->numbers != nullptr && chosenLeft_ == GameScalar.Single() &&
                           chosenRight_ == GameScalar.Single();
      numbersRow_ = numbers ? row : nullptr;
      const bool pair = row->elementPair != nullptr && row->handler != nullptr &&
                        chosenRight_ == GameArray.Single();
      pairRow_ = pair ? row : nullptr;
      pairLeft_ = nullptr;
    }
    return row;
  }
  return nullptr;
}

const UnaryOperatorInfo* GameInstructionFunction::Choose(const GameType& operand) const {
  const bool single = operand.IsSimple();
  if (single && chosen_ != nullptr && operand.Single() == chosenType_) return chosen_;
  for (const UnaryOperatorInfo* row : entry_->overloads) {
    if (!Intersects(operand, row->argumentType)) continue;
    if (single) {
      chosenType_ = operand.Single();
      chosen_ = row;
    }
    return row;
  }
  return nullptr;
}

bool GameInstructionOperator::TakesElementPairs(const GameOperators& entry) {
  for (const BinaryOperatorInfo* row : entry.overloads) {
    if (row->elementPair != nullptr) return true;
  }
  return false;
}

const BinaryOperatorInfo* GameInstructionOperator::PairChosenForAnother(
    const GameValue& left) const {
  const bool datum = !left.IsInline();
  if (left.IsNilOrEmpty()) return nullptr;
  const GameType& leftType = left.GetType();
  if (!leftType.IsSimple() || leftType.Single() != chosenLeft_) return nullptr;
  if (datum) pairLeft_ = left.GetData();
  return pairRow_;
}

void GameInstructionOperator::RunPair(GameState& state, VMContext& vm, const BinaryOperatorInfo& row) {
  const int depth = vm.StackDepth();
  // The pair form runs no script code, so nothing is pushed while it runs
  // and its operands are read where they lie.
  GameValue result = CallGuarded(state, [&] {
    return row.elementPair(&state, vm.ValueAt(depth - 3), vm.ValueAt(depth - 2), vm.ValueAt(depth - 1));
  });
  vm.DropTop();
  vm.DropTop();
  vm.StackTop() = std::move(result);
}

void GameInstructionOperator::RunHeldPair(GameState& state, VMContext& vm,
                                          const BinaryOperatorInfo& row) const {
  if (heldCount_ == 2) {
    GameValue result = CallGuarded(
        state, [&] { return row.elementPair(&state, vm.StackTop(), heldFirst_, heldSecond_); });
    vm.StackTop() = std::move(result);
    return;
  }
  const int depth = vm.StackDepth();
  GameValue result = CallGuarded(state, [&] {
    return row.elementPair(&state, vm.ValueAt(depth - 2), heldFirst_, vm.ValueAt(depth - 1));
  });
  vm.DropTop();
  vm.StackTop() = std::move(result);
}

bool GameInstructionOperator::RunElementPair(GameState& state, VMContext& vm) const {
  const int depth = vm.StackDepth();
  if (CheckOnly(state) || IsNil(vm.ValueAt(depth - 3))) return false;
  const BinaryOperatorInfo* const row = Choose(vm.ValueAt(depth - 3).GetType(), GameArray);
  if (row == nullptr || row->elementPair == nullptr || row->handler == nullptr) return false;
  RunPair(state, vm, *row);
  return true;
}

void GameInstructionOperator::RunChosen(GameState& state, VMContext& vm,
                                        const BinaryOperatorInfo& row) {
  const int depth = vm.StackDepth();
  const GameValue left = std::move(vm.ValueAt(depth - 2));
  const GameValue right = std::move(vm.ValueAt(depth - 1));
  GameValue result = CallGuarded(state, [&] { return row.handler(&state, left, right); });
  vm.DropTop();
  vm.StackTop() = std::move(result);
}

bool GameInstructionOperator::Execute(GameState& state, VMContext& vm) const {
  if (elementPair_) {
    if (heldCount_ > 0) {
      // Taken as if what it holds was pushed in its place before.
      if (!HasOperands(state, vm, 1 + ElementsOnStack())) return true;
      if (heldCount_ == 2) {
        vm.Push(heldFirst_);
        vm.Push(heldSecond_);
      } else {
        GameValue second = std::move(vm.StackTop());
        vm.StackTop() = heldFirst_;
        vm.Push(std::move(second));
      }
      if (vm.Overflowed()) return true;
    }
    if (!HasOperands(state, vm, 3)) return true;
    if (RunElementPair(state, vm)) return Stopped(state);
    GameInstructionArray::MoveTopIntoArray(vm, 2);
  }
  if (!HasOperands(state, vm, 2)) return true;
  const int depth = vm.StackDepth();
  // Two numbers held in their handles, for which the overload was chosen
  // before (the row Choose would give; neither is nil), meet the row's form
  // for numbers: the result replaces the left operand in place.
  if (numbersRow_ != nullptr) {
    GameValue& left = vm.ValueAt(depth - 2);
    const GameValue& right = vm.ValueAt(depth - 1);
    if (left.IsInlineScalar() && right.IsInlineScalar() && !CheckOnly(state)) {
      const float result = numbersRow_->numbers(&state, left.GetScalar(), right.GetScalar());
      if (numbersRow_->numbersGiveTruth) {
        left.AssignBool(result != 0.0f);
      } else {
        left.AssignScalar(result);
      }
      vm.DropTop();
      return Stopped(state);
    }
  }
  // Taken off the stack (a handler may push frames, and with them values,
  // while it runs); moving spares the reference counts a copy would touch.
  GameValue left = std::move(vm.ValueAt(depth - 2));
  GameValue right = std::move(vm.ValueAt(depth - 1));
  const GameType& leftType = left.GetType();
  const GameType& rightType = right.GetType();
  GameValue result;
  bool matched = false;
  if (CheckOnly(state)) {
    GameType results;
    for (const BinaryOperatorInfo* row : entry_->overloads) {
      if (Intersects(leftType, row->leftType) && Intersects(rightType, row->rightType)) {
        results |= row->resultType;
        matched = true;
      }
    }
    if (matched) result = Nil(results);
  } else if (const BinaryOperatorInfo* const row = Choose(leftType, rightType)) {
    matched = true;
    if (IsNil(left) || IsNil(right) || row->handler == nullptr) {
      result = Nil(row->resultType);
    } else {
      result = CallGuarded(state, [&] { return row->handler(&state, left, right); });
    }
  }
  if (!matched) {
    OperatorTypeError(state, *entry_, leftType, rightType);
    vm.ValueAt(depth - 2) = std::move(left);
    vm.ValueAt(depth - 1) = std::move(right);
    return true;
  }
  vm.DropTop();
  vm.StackTop() = std::move(result);
  return Stopped(state);
}

void GameInstructionFunction::RunChosen(GameState& state, VMContext& vm,
                                        const UnaryOperatorInfo& row) {
  const GameValue operand = std::move(vm.StackTop());
  GameValue result = CallGuarded(state, [&] { return row.handler(&state, operand); });
  vm.StackTop() = std::move(result);
}

bool GameInstructionFunction::Execute(GameState& state, VMContext& vm) const {
  if (!HasOperands(state, vm, 1)) return true;
  GameValue operand = std::move(vm.StackTop());
  const GameType& type = operand.GetType();
  GameValue result;
  bool matched = false;
  if (CheckOnly(state)) {
    GameType results;
    for (const UnaryOperatorInfo* row : entry_->overloads) {
      if (Intersects(type, row->argumentType)) {
        results |= row->resultType;
        matched = true;
      }
    }
    if (matched) result = Nil(results);
  } else if (const UnaryOperatorInfo* const row = Choose(type)) {
    matched = true;
    if (IsNil(operand) || row->handler == nullptr) {
      result = Nil(row->resultType);
    } else {
      result = CallGuarded(state, [&] { return row->handler(&state, operand); });
    }
  }
  if (!matched) {
    FunctionTypeError(state, *entry_, type);
    vm.StackTop() = std::move(operand);
    return true;
  }
  vm.StackTop() = std::move(result);
  return Stopped(state);
}

void GameInstructionArray::MoveTopIntoArray(VMContext& vm, int count) {
  const int first = vm.StackDepth() - count;
  // The elements are moved straight into the new array's own storage.
  const Ref<GameDataArray> array = new GameDataArray();
  GameArrayType& elements = array->GetArray();
  elements.Realloc(count);
  for (int i = 0; i < count; ++i) elements.Add(std::move(vm.ValueAt(first + i)));
  vm.CutStack(first);
  vm.Push(GameValue(array.Get()));
}

bool GameInstructionArray::Execute(GameState& state, VMContext& vm) const {
  if (count_ < 0 || !HasOperands(state, vm, count_)) {
    if (count_ < 0) state.SetError(EvalGen);
    return true;
  }
  MoveTopIntoArray(vm, count_);
  return vm.Overflowed();
}

bool GameInstructionArrayLiteral::Reusable() const {
  // Only this instruction holds it, so no one can change it from now on; a
  // change made before it was let go shows in its elements.
  if (made_.IsNull() || made_->RefCounter() != 1 || made_->IsReadOnly()) return false;
  const GameArrayType& held = static_cast<const GameDataArray&>(*made_).GetArray();
  if (held.Size() != elements_.Size()) return false;
  for (int i = 0; i < held.Size(); ++i) {
    if (!held[i].IsSameHandle(elements_[i])) return false;
  }
  return true;
}

GameValue GameInstructionArrayLiteral::Value() const {
  if (!Reusable()) made_ = new GameDataArray(elements_);
  return GameValue(made_.Get());
}

bool GameInstructionArrayLiteral::Execute(GameState&, VMContext& vm) const {
  vm.Push(Value());
  return vm.Overflowed();
}

bool GameInstructionAssignment::Execute(GameState& state, VMContext& vm) const {
  if (ValuesAboveBottom(vm) != 1) {
    state.SetError(EvalGen);
    return true;
  }
  if (CheckOnly(state)) {
    const GameType& type = vm.StackTop().GetType();
    if (LiesWithin(type, GameNothing) || type.IsControlType()) {
      state.TypeError(GameAny, type);
      return true;
    }
    vm.Pop();
    return false;
  }
  // A number or truth value goes into a local of the chain without a copy
  // of the handle: the variable space does not touch the value stack.
  if (vm.StackTop().IsInline() && SetsInChain() && !vm.localOnly &&
      state.CurrentNamespace() != nullptr) {
    GameVarSpace* const local = state.GetLocalVariables();
    if (local == nullptr) {
      state.SetError(EvalNamespace);
      return true;
    }
    SetInChain(*local, vm.StackTop(), state.RunningScriptName());
    vm.DropTop();
    return Stopped(state);
  }
  // Taken off the stack: the variable gets the stack's reference.
  GameValue value = std::move(vm.StackTop());
  GameData* const data = value.IsInline() ? nullptr : value.GetData();
  // Arrays and namespaces are assigned by reference; any other shared datum
  // is copied so that the variable never changes with another holder.
  if (data != nullptr && data->RefCounter() > 1 && !(data->GetType() == GameArray) &&
      !(data->GetType() == GameNamespace)) {
    Ref<GameData> copy = data->Clone();
    if (copy.IsNull()) {
      ErrF("Data not cloned: %s", data->GetTypeName());
      copy = new GameDataNil(GameAny);
    }
    value = GameValue(std::move(copy));
  }
  if (local_ || vm.localOnly) {
    state.VarSetLocal(name_.CStr(), value, false, false);
  } else if (name_.CStr()[0] == '_' && state.CurrentNamespace() != nullptr) {
    GameVarSpace* const local = state.GetLocalVariables();
    if (local == nullptr) {
      state.SetError(EvalNamespace);
      return true;
    }
    local->VarSet(name_.CStr(), std::move(value), false, state.RunningScriptName().CStr(),
                  lookup_);
  } else if (GameDataNamespace* space = state.CurrentNamespace()) {
    state.VarSet(name_.CStr(), value, false, false, space);
  } else {
    state.SetError(EvalNamespace);
    return true;
  }
  vm.DropTop();
  return Stopped(state);
}

int GameInstruction::AdjustToFrameBottom(const VMContext& vm) {
  const CallStackItem* const top = vm.TopItem();
  const int difference = (top != nullptr ? top->StackBottom() : 0) - vm.StackDepth();
  return difference < 1 ? difference : 0;
}

bool GameInstructionNewExpression::Execute(GameState& state, VMContext& vm) const {
  const int above = ValuesAboveBottom(vm);
  if (above <= 0) {
    if (above < 0 && vm.TopItem() != nullptr && vm.TopItem()->StackBottom() < 0) {
      state.SetError(EvalGen);
      return true;
    }
    return false;
  }
  if (above > 1) {
    state.SetError(EvalGen);
    return true;
  }
  if (CheckOnly(state)) {
    const GameType& type = vm.StackTop().GetType();
    if (!Intersects(type, GameNothing)) {
      state.TypeError(GameNothing, type);
      return true;
    }
  }
  vm.Pop();
  return false;
}
