#include "exprscript/vm_context.h"

#include "core/diagnostics.h"
#include "exprscript/call_stack_item.h"
#include "exprscript/call_stack_items.h"
#include "exprscript/eval_interrupt.h"
#include "exprscript/game_functions.h"
#include "exprscript/game_instruction.h"
#include "exprscript/game_state.h"

// The evaluation contexts this run of the loop opened, one per frame from
// the first frame it opened upwards, so that it closes exactly those.
class VMContext::OpenedContexts {
 public:
  OpenedContexts(GameState& state, int callerOpened)
      : state_(state), callerOpened_(callerOpened), opened_(callerOpened) {}
  OpenedContexts(const OpenedContexts&) = delete;
  OpenedContexts& operator=(const OpenedContexts&) = delete;

  // Opens the contexts of the frames above the last one opened.
  void OpenUpTo(const VMContext& vm, int top) {
    while (opened_ < top) {
      ++opened_;
      handles_.Add(state_.BeginContext(&vm.ItemAt(opened_).Variables()));
    }
  }
  // The frame at index is going away.
  void FrameRemoved(int index) {
    if (index > opened_) return;
    if (index > callerOpened_) {
      state_.EndContextPassingError(handles_[handles_.Size() - 1]);
      handles_.Delete(handles_.Size() - 1);
    } else {
      // A frame the caller opened: a frame pushed in its place later is new.
      callerOpened_ = index - 1;
    }
    opened_ = index - 1;
  }
  // Closes every context still open, handing a pending error down to the
  // caller's context.
  void CloseAll() {
    for (int i = handles_.Size() - 1; i >= 0; --i) state_.EndContextPassingError(handles_[i]);
    handles_.Clear();
    opened_ = callerOpened_;
  }

 private:
  GameState& state_;
  int callerOpened_;
  int opened_;
  AutoArray<uint32_t, MemAllocLocal<uint32_t, 64>> handles_;
};

VMContext::VMContext(bool serialize) : serialize_(serialize) {}

VMContext::~VMContext() {
  ClearCallStack();
}

bool VMContext::PushItem(Ref<CallStackItem> item) {
  if (callStack_.Size() >= kMaxCallStackDepth) {
    overflowed_ = true;
    return false;
  }
  callStack_.Add(std::move(item));
  return true;
}

void VMContext::ClearCallStack() {
  NotePendingInstruction();
  // Top first: a frame never outlives the frames below it.
  while (!callStack_.Empty()) callStack_.Delete(callStack_.Size() - 1);
}

GameValue VMContext::Pop() {
  if (values_.Empty()) return GameValue();
  GameValue value = std::move(values_[values_.Size() - 1]);
  values_.DropLast();
  return value;
}

void VMContext::CutStack(int depth) {
  if (depth < 0) depth = 0;
  if (depth < values_.Size()) values_.Resize(depth);
}

void VMContext::DisableSerialization() {
  serialize_ = false;
  for (const Ref<CallStackItem>& item : callStack_) item->Variables().SetSerializes(false);
}

void VMContext::Throw(GameValue value) {
  exceptionThrown_ = true;
  exceptionValue_ = std::move(value);
}

void VMContext::SetBreak(bool breakOut, GameValue value, RString scopeName) {
  break_ = true;
  breakOut_ = breakOut;
  breakValue_ = std::move(value);
  breakScope_ = std::move(scopeName);
}

bool VMContext::SetScopeName(const char* name) {
  CallStackItem* const top = TopItem();
  return top == nullptr || top->SetScopeName(name);
}

void VMContext::RemoveTop(OpenedContexts& opened) {
  const int index = callStack_.Size() - 1;
  opened.FrameRemoved(index);
  callStack_.Delete(index);
}

void VMContext::RecordOverflow(GameState& state) {
  state.SetError(EvalStackOverflow);
  overflowed_ = false;
}

template <typename Handler>
bool VMContext::Unwind(GameState& state, OpenedContexts& opened, Handler handler) {
  while (!callStack_.Empty()) {
    // The frame's own context is the current one while it decides.
    opened.OpenUpTo(*this, callStack_.Size() - 1);
    if (handler(*TopItem())) return true;
    RemoveTop(opened);
  }
  return false;
}

namespace {

// Consecutive instructions nearly always come from one text: then only the
// line and offset change, and the shared strings (whose counts are atomic)
// are left alone.
void NoteInstruction(SourceDocPos& last, const SourceDocPos& next) {
  if (!last.sourceFile.SharesBlockWith(next.sourceFile)) last.sourceFile = next.sourceFile;
  if (!last.content.SharesBlockWith(next.content)) last.content = next.content;
  last.sourceLine = next.sourceLine;
  last.pos = next.pos;
}

}  // namespace

// The commonest instructions with their commonest operands are run here;
// everything else, and every case that can fail, goes to Execute.
[[gnu::always_inline]] inline VMContext::Ran VMContext::RunInstruction(
    GameState& state, CallStackItemData& frame, const GameInstruction& instruction) {
  const int depth = values_.Size();
  const int bottom = frame.StackBottom();
  // A numbers row and its right operand, for the end shared by the operator
  // and a constant run with the operator after it.
  const BinaryOperatorInfo* numbersRow = nullptr;
  float rightNumber = 0.0f;
  switch (instruction.GetKind()) {
    case GameInstruction::Kind::kConst: {
      const GameValue& value = static_cast<const GameInstructionConst&>(instruction).Value();
      if (value.IsInlineScalar()) {
        // A number as the right operand of the operator after it ("x * 3"),
        // on a number: both run as one step, without the push and the drop.
        // The operator is then the instruction an error names.
        const GameInstruction* const next = frame.PeekOfCode();
        if (next != nullptr && next->GetKind() == GameInstruction::Kind::kOperator) {
          const auto& binary = static_cast<const GameInstructionOperator&>(*next);
          const BinaryOperatorInfo* const row = binary.NumbersRow();
          if (row != nullptr && bottom >= 0 && depth - bottom >= 1 &&
              depth < kMaxValueStackDepth && !binary.TakesElementPair() &&
              values_[depth - 1].IsInlineScalar() && !state.CurrentContext().checkOnly) {
            frame.SkipOfCode();
            pendingInstruction_ = next;
            numbersRow = row;
            rightNumber = value.GetScalar();
            goto numbersOnTop;
          }
        }
      }
      Push(value);
      return overflowed_ ? Ran::kStop : Ran::kQuiet;
    }
    case GameInstruction::Kind::kArrayLiteral:
      Push(static_cast<const GameInstructionArrayLiteral&>(instruction).Value());
      return overflowed_ ? Ran::kStop : Ran::kQuiet;
    case GameInstruction::Kind::kVariable: {
      const auto& variable = static_cast<const GameInstructionVariable&>(instruction);
      if (!variable.ReadsLocal()) {
        // A global that is no nil (it hides a nular of its name).
        const GameDataNamespace* const space = state.CurrentNamespace();
        if (space == nullptr || state.CurrentContext().checkOnly) break;
        const GameVariable* const global = variable.FindGlobal(*space);
        if (global == nullptr || global->value.IsNilOrEmpty()) break;
        Push(global->value);
        return overflowed_ ? Ran::kStop : Ran::kQuiet;
      }
      // A local holding a number or truth value, which is never nil.
      GameVarSpace* const locals = state.GetLocalVariables();
      if (locals == nullptr) break;
      const GameVariable* const found = variable.FindLocal(*locals);
      if (found == nullptr || !found->value.IsInline()) break;
      if (found->value.IsInlineScalar()) {
        // The left operand of an operator on a constant number ("_n + 1"):
        // the three run as one step, and the operator is then the
        // instruction an error names.
        const GameInstruction* const constant = frame.PeekOfCode();
        if (constant != nullptr && constant->GetKind() == GameInstruction::Kind::kConst) {
          const GameValue& right = static_cast<const GameInstructionConst&>(*constant).Value();
          const GameInstruction* const next = frame.PeekOfCode(1);
          if (right.IsInlineScalar() && next != nullptr &&
              next->GetKind() == GameInstruction::Kind::kOperator) {
            const auto& binary = static_cast<const GameInstructionOperator&>(*next);
            const BinaryOperatorInfo* const row = binary.NumbersRow();
            if (row != nullptr && bottom >= 0 && depth >= bottom &&
                depth + 1 < kMaxValueStackDepth && !binary.TakesElementPair() &&
                !state.CurrentContext().checkOnly) {
              frame.SkipOfCode(2);
              pendingInstruction_ = next;
              // The number alone, without a copy of the variable's handle.
              Push(GameValue(found->value.GetScalar()));
              numbersRow = row;
              rightNumber = right.GetScalar();
              goto numbersOnTop;
            }
          }
        }
      }
      Push(found->value);
      return overflowed_ ? Ran::kStop : Ran::kQuiet;
    }
    case GameInstruction::Kind::kAssignment: {
      // A number or truth value into a local of the chain.
      const auto& assignment = static_cast<const GameInstructionAssignment&>(instruction);
      if (!assignment.SetsInChain() || localOnly || bottom < 0 || depth - bottom != 1 ||
          !values_[depth - 1].IsInline() || state.CurrentContext().checkOnly ||
          state.CurrentNamespace() == nullptr) {
        break;
      }
      GameVarSpace* const locals = state.GetLocalVariables();
      if (locals == nullptr) break;
      assignment.SetInChain(*locals, values_[depth - 1], state.RunningScriptName());
      DropTop();
      return state.GetLastErrorCode() != EvalOK ? Ran::kStop : Ran::kQuiet;
    }
    case GameInstruction::Kind::kOperator: {
      const auto& binary = static_cast<const GameInstructionOperator&>(instruction);
      const BinaryOperatorInfo* const row = binary.NumbersRow();
      if (bottom < 0) break;
      if (binary.TakesElementPair()) {
        // A literal's two elements on top of the left operand, or held by
        // the operator, for a row chosen before with its form for the two.
        const int elements = binary.ElementsOnStack();
        if (depth - bottom < elements + 1 || state.CurrentContext().checkOnly) break;
        const BinaryOperatorInfo* const pair = binary.PairChosenFor(values_[depth - 1 - elements]);
        if (pair == nullptr) break;
        frame.SetStackLast(depth - elements);
        if (elements < 2) {
          binary.RunHeldPair(state, *this, *pair);
        } else {
          GameInstructionOperator::RunPair(state, *this, *pair);
        }
        // The pair form pushes no frame and throws no script exception:
        // only an error needs the loop's look.
        return state.GetLastErrorCode() != EvalOK ? Ran::kStop : Ran::kQuiet;
      }
      if (depth - bottom < 2) break;
      GameValue& left = values_[depth - 2];
      const GameValue& right = values_[depth - 1];
      if (row == nullptr || !left.IsInlineScalar() || !right.IsInlineScalar() ||
          state.CurrentContext().checkOnly) {
        // A command on operands of the types its overload was chosen for.
        // It may push frames, throw or fail: the loop looks afterwards.
        if (binary.TakesElementPair() || state.CurrentContext().checkOnly) break;
        const BinaryOperatorInfo* const chosen = binary.ChosenFor(left, right);
        if (chosen == nullptr || chosen->handler == nullptr) break;
        frame.SetStackLast(depth - 1);
        GameInstructionOperator::RunChosen(state, *this, *chosen);
        return Ran::kLook;
      }
      numbersRow = row;
      rightNumber = right.GetScalar();
      DropTop();
      goto numbersOnTop;
    }
    case GameInstruction::Kind::kFunction: {
      // A unary command on an operand of the type its overload was chosen
      // for. It may push frames, throw or fail: the loop looks afterwards.
      const auto& function = static_cast<const GameInstructionFunction&>(instruction);
      if (bottom < 0 || depth - bottom < 1 || state.CurrentContext().checkOnly) break;
      const UnaryOperatorInfo* const row = function.ChosenFor(values_[depth - 1]);
      if (row == nullptr || row->handler == nullptr) break;
      frame.SetStackLast(depth);
      GameInstructionFunction::RunChosen(state, *this, *row);
      return Ran::kLook;
    }
    case GameInstruction::Kind::kNewExpression:
      // The value of the statement before is dropped: the stack goes back
      // to the frame's bottom, never upwards.
      if (bottom < 0 || depth - bottom > 1 || state.CurrentContext().checkOnly) break;
      frame.SetStackLast(depth < bottom ? depth : bottom);
      if (depth - bottom == 1) DropTop();
      return instruction.IsSuspensionPoint() ? Ran::kMaySuspend : Ran::kQuiet;
    case GameInstruction::Kind::kHeldElement:
      return Ran::kQuiet;
    case GameInstruction::Kind::kOther:
      break;
  }
  frame.SetStackLast(depth + instruction.StackAdjust(*this));
  return instruction.Execute(state, *this) ? Ran::kStop : Ran::kLook;

  // Both ways of running a numbers row end here, so that the result is
  // stored by one copy of the code: the run loop is too large for the
  // compiler to inline the store twice.
numbersOnTop:
  GameValue& left = values_[values_.Size() - 1];
  const float result = numbersRow->numbers(&state, left.GetScalar(), rightNumber);
  if (numbersRow->numbersGiveTruth) {
    left.AssignBool(result != 0.0f);
  } else {
    left.AssignScalar(result);
  }
  return state.GetLastErrorCode() != EvalOK ? Ran::kStop : Ran::kQuiet;
}

void VMContext::NotePendingInstruction() const {
  if (pendingInstruction_ == nullptr) return;
  NoteInstruction(lastInstruction_, pendingInstruction_->Position());
  pendingInstruction_ = nullptr;
}

bool VMContext::EvaluateCore(GameState& state, int openedDepth, IEvalInterrupt& interrupt) {
  if (openedDepth >= callStack_.Size()) openedDepth = callStack_.Size() - 1;
  OpenedContexts opened(state, openedDepth);
  const auto stop = [this, &opened]() {
    NotePendingInstruction();
    opened.CloseAll();
    return true;
  };
  constexpr int kStepsBetweenChecks = 4096;
  int stepsWithoutInstruction = 0;
  while (!callStack_.Empty()) {
    if (exceptionThrown_) {
      const bool taken = Unwind(
          state, opened, [&](CallStackItem& item) { return item.OnException(state, *this); });
      if (!taken) {
        exceptionThrown_ = false;
        state.SetError(EvalUnhandledException, {exceptionValue_.GetText()});
      }
      if (state.GetLastErrorCode() != EvalOK) return stop();
      continue;
    }
    if (break_) {
      const bool taken =
          Unwind(state, opened, [&](CallStackItem& item) { return item.OnBreak(state, *this); });
      if (!taken) {
        // A break that no frame takes ends the script without an error.
        break_ = false;
        return stop();
      }
      if (state.GetLastErrorCode() != EvalOK) return stop();
      continue;
    }

    const int top = callStack_.Size() - 1;
    opened.OpenUpTo(*this, top);
    CallStackItem& item = *callStack_[top];
    bool suspend = false;
    if (item.RunsCodeOnly()) {
      // The frame's instructions are taken here one after the other, as
      // long as nothing asks for the loop's other cases: a frame pushed, an
      // exception or break, an error, an overflow or a suspension.
      CallStackItemData& frame = static_cast<CallStackItemData&>(item);
      for (;;) {
        const GameInstruction* instruction = frame.NextOfCode();
        if (instruction == nullptr) {
          // A loop's next pass in the same frame counts as the step of the
          // loop it stands for.
          if (top == 0 || frame.Parent() != callStack_[top - 1].Get() ||
              !frame.Parent()->ContinueInPlace(state, *this, frame)) {
            NotePendingInstruction();
            RemoveTop(opened);
            break;
          }
          if (++stepsWithoutInstruction >= kStepsBetweenChecks) {
            stepsWithoutInstruction = 0;
            suspend = interrupt.Check();
          }
          if (suspend || overflowed_ || state.GetLastErrorCode() != EvalOK) break;
          continue;
        }
        pendingInstruction_ = instruction;
        const Ran ran = RunInstruction(state, frame, *instruction);
        if (ran == Ran::kQuiet) continue;
        if (ran == Ran::kMaySuspend) {
          if (!interrupt.Check()) continue;
          suspend = true;
          break;
        }
        if (ran == Ran::kStop) {
          if (overflowed_) RecordOverflow(state);
          return stop();
        }
        suspend = instruction->IsSuspensionPoint() && interrupt.Check();
        if (suspend || overflowed_ || exceptionThrown_ || break_ ||
            callStack_.Size() != top + 1 || state.GetLastErrorCode() != EvalOK) {
          break;
        }
      }
      NotePendingInstruction();
    } else {
      FrameStep status = FrameStep::Again;
      const GameInstruction* const instruction = item.GetNextInstruction(status, state, *this);
      if (status == FrameStep::Run && instruction != nullptr) {
        item.SetStackLast(values_.Size() + instruction->StackAdjust(*this));
        NoteInstruction(lastInstruction_, instruction->Position());
        if (instruction->Execute(state, *this)) {
          if (overflowed_) RecordOverflow(state);
          return stop();
        }
        suspend = instruction->IsSuspensionPoint() && interrupt.Check();
      } else if (status == FrameStep::Finished) {
        RemoveTop(opened);
      } else if (status == FrameStep::Suspend) {
        suspend = true;
      } else if (status == FrameStep::Again && ++stepsWithoutInstruction >= kStepsBetweenChecks) {
        // Frames can loop among themselves without handing out a statement
        // (a counted loop over empty code, step 0): the interrupt is asked
        // now and then, so that such a script still ends its slice.
        stepsWithoutInstruction = 0;
        suspend = interrupt.Check();
      }
    }
    if (overflowed_) RecordOverflow(state);
    if (state.GetLastErrorCode() != EvalOK) return stop();
    if (!suspend) continue;

    if (canSuspend) {
      opened.CloseAll();
      return false;
    }
    LstF("Suspending not allowed in this context");
    state.SetError(EvalGen);
    state.SetError(EvalOK);
    // The frame that wanted to wait is abandoned; the one below goes on.
    if (!callStack_.Empty()) RemoveTop(opened);
  }
  return stop();
}
