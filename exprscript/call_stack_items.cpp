/*
 * Runs the script language's control structures as resumable frames on a machine's call stack.
 * GetNextInstruction is a small state machine: it hands out an instruction (Run), asks to be
 * called again, usually after pushing a child frame (Again), yields (Suspend) or ends (Finished).
 * Between calls a frame remembers its place in members such as phase_ or i_, and learns what its
 * child left by comparing the value stack's depth with StackBottom(). OnBreak and OnException
 * redirect that state from outside, while ContinueInPlace reuses a finished child for the next
 * iteration. The makers at the end build empty frames that Serialize then fills.
 */
#include "exprscript/call_stack_items.h"

#include <limits>
#include <new>

#include "core/diagnostics.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/recycled_blocks.h"
#include "exprscript/script_world_hooks.h"
#include "exprscript/vm_context.h"

namespace {

// Never destroyed: frames held by a static machine may be released during
// exit.
template <typename Frame>
RecycledBlocks& FrameBlocks(const char* name) {
  // The pool is built by placement new into raw static storage, so no destructor is registered for
  // it. Each frame class gets its own pool, and the name counts only on the first call.
  alignas(RecycledBlocks) static unsigned char storage[sizeof(RecycledBlocks)];
  static RecycledBlocks* const blocks = ::new (storage) RecycledBlocks(sizeof(Frame), name);
  return *blocks;
}

GameDataCode* AsCode(const GameValue& value) {
  // An inline value is turned away before its data pointer is asked for.
  if (value.IsInline()) return nullptr;
  GameData* const data = value.GetData();
  if (data == nullptr || !(data->GetType() == GameCode)) return nullptr;
  return static_cast<GameDataCode*>(data);
}

// ip moves on only when an instruction is returned. At the end of the code it stays at the size,
// so asking again gives null again.
GameInstruction* InstructionAt(const GameDataCode* code, int& ip) {
  if (code == nullptr || ip >= code->Instructions().Size()) return nullptr;
  return code->Instructions()[ip++].Get();
}

// Pops a condition's value: true or false, or a TYPE error (expected BOOL)
// and no answer.
bool PopCondition(GameState& state, VMContext& vm, bool& answer) {
  // The value leaves the stack even when its type is wrong, so callers must check the depth first
  // and must not pop again after a failure.
  const GameValue value = vm.Pop();
  if (!(value.GetType() == GameBool)) {
    state.TypeError(GameBool, value.GetType());
    return false;
  }
  answer = value.GetBool();
  return true;
}

// Binds a name in a child's variables (declared there, so that it hides the
// same name further out).
void Bind(GameVarSpace* variables, const char* name, const GameValue& value, bool readOnly) {
  // A caller may pass on the result of PushChild unchecked; with no variable space there is
  // nothing to bind.
  if (variables == nullptr) return;
  // Declaring must come before setting, or the set could reach a variable of the same name further
  // out.
  variables->VarLocal(name);
  variables->VarSet(name, value, readOnly);
}

}  // namespace

// Every frame class needs its own pair, derived ones too: CallStackItemWith would otherwise
// inherit the operators of CallStackItemData and draw from a pool whose blocks are sized for that
// class.
#define VORN_FRAME_BLOCKS(Class)                      \
  void* Class::operator new(size_t size) {            \
    return FrameBlocks<Class>(#Class).Allocate(size); \
  }                                                   \
  void Class::operator delete(void* p, size_t size) { \
    FrameBlocks<Class>(#Class).Free(p, size);         \
  }

VORN_FRAME_BLOCKS(CallStackItemSimple)
VORN_FRAME_BLOCKS(CallStackItemData)
VORN_FRAME_BLOCKS(CallStackItemDataBool)
VORN_FRAME_BLOCKS(CallStackItemWith)
VORN_FRAME_BLOCKS(CallStackItemRepeat)
VORN_FRAME_BLOCKS(CallStackItemArrayCount)
VORN_FRAME_BLOCKS(CallStackItemArrayForEach)
VORN_FRAME_BLOCKS(CallStackItemForBASIC)
VORN_FRAME_BLOCKS(CallStackItemForC)
VORN_FRAME_BLOCKS(CallStackItemSwitch)
VORN_FRAME_BLOCKS(CallStackItemTry)
VORN_FRAME_BLOCKS(CallStackItemExitWith)
VORN_FRAME_BLOCKS(CallStackItemWaitUntil)
VORN_FRAME_BLOCKS(CallStackItemWaitUntilNative)

#undef VORN_FRAME_BLOCKS

// simple

CallStackItemSimple::CallStackItemSimple(const FrameOrigin& origin, int stackBottom,
                                         const GameInstructionList& instructions)
    : CallStackItem(origin, stackBottom), instructions_(instructions) {}

// Only the address of the list is kept, so the caller's list must outlive the frame.
CallStackItemSimple::CallStackItemSimple(const FrameOrigin& origin, int stackBottom,
                                         const GameInstructionList& instructions, Borrowed)
    : CallStackItem(origin, stackBottom), running_(&instructions) {}

// The instructions come ready compiled. The text and the multiple flag are kept for Serialize,
// which saves them in place of the instructions and compiles them again on load.
CallStackItemSimple::CallStackItemSimple(const FrameOrigin& origin, int stackBottom,
                                         const GameInstructionList& instructions,
                                         const SourceDoc& content, bool multiple)
    : CallStackItem(origin, stackBottom),
      instructions_(instructions),
      content_(content),
      multiple_(multiple) {}

// Compiles in the given namespace and opens no context of its own, unlike the recompile in
// Serialize, so a compile error is raised in the context the caller is running in.
CallStackItemSimple::CallStackItemSimple(const FrameOrigin& origin, int stackBottom,
                                         GameState& state, const SourceDoc& content,
                                         bool multiple, GameDataNamespace* space)
    : CallStackItem(origin, stackBottom), content_(content), multiple_(multiple) {
  SourceDocPos position(content_);
  if (multiple) {
    state.CompileStatements(content_, position, instructions_, false, space);
  } else {
    state.CompileExpression(content_, position, instructions_, space);
  }
}

GameInstruction* CallStackItemSimple::GetNextInstruction(FrameStep& status, GameState&,
                                                         VMContext&) {
  // The position stops at the size of the list, so a finished frame reports Finished however often
  // it is asked.
  if (ip_ >= running_->Size()) {
    status = FrameStep::Finished;
    return nullptr;
  }
  status = FrameStep::Run;
  return (*running_)[ip_++].Get();
}

// data, dataBool, with

CallStackItemData::CallStackItemData(const FrameOrigin& origin, int stackBottom,
                                     const GameValue& code)
    : CallStackItem(origin, stackBottom) {
  SetCode(AsCode(code));
  SetRunsCodeOnly(true);
}

// The raw pointer and the count are a shortcut into the list that code_ refers to. They must be
// taken again whenever the code is replaced or recompiled. Null code gives a null pointer and a
// count of 0.
void CallStackItemData::SetCode(GameDataCode* code) {
  code_ = code;
  instructions_ = code != nullptr ? code->Instructions().Data() : nullptr;
  instructionCount_ = code != nullptr ? code->Instructions().Size() : 0;
}

// Prepares a used frame for another run without allocating a new one. The position must go back to
// 0, since a finished frame stands at the end of its old code.
void CallStackItemData::Restart(const FrameOrigin& origin, int stackBottom,
                                const GameValue& code, const BoundNames* kept) {
  CallStackItem::Restart(origin, stackBottom, kept);
  SetCode(AsCode(code));
  ip_ = 0;
}

GameInstruction* CallStackItemData::GetNextInstruction(FrameStep& status, GameState&,
                                                       VMContext&) {
  GameInstruction* const instruction = NextOfCode();
  status = instruction != nullptr ? FrameStep::Run : FrameStep::Finished;
  return instruction;
}

GameInstruction* CallStackItemDataBool::GetNextInstruction(FrameStep& status, GameState& state,
                                                           VMContext& vm) {
  // The result is looked at only after the last instruction; until then this behaves like the
  // plain code frame.
  if (GameInstruction* const instruction = NextOfCode()) {
    status = FrameStep::Run;
    return instruction;
  }
  status = FrameStep::Finished;
  // The block must leave one value above the bottom. It is only inspected, not popped, because it
  // is the answer the parent frame will take.
  if (!ExpectDepth(state, vm, StackBottom() + 1)) return nullptr;
  const GameType& type = vm.StackTop().GetType();
  if (!(type == GameBool)) state.TypeError(GameBool, type);
  return nullptr;
}

CallStackItemWith::CallStackItemWith(const FrameOrigin& origin, int stackBottom,
                                     const GameValue& code, GameState* state,
                                     GameDataNamespace* space)
    : CallStackItemData(origin, stackBottom, code), state_(state), namespace_(space) {
  // Frames made for loading come with no state. They leave the current namespace alone, and a
  // later pass of Serialize does the switch.
  if (state_ == nullptr) return;
  previous_ = state_->CurrentNamespace();
  state_->SetCurrentNamespace(space);
}

// Restoring in the destructor covers every way the frame can end, breaks and exceptions included.
// Nested frames must be destroyed innermost first, or a stale namespace would be left current.
CallStackItemWith::~CallStackItemWith() {
  if (state_ != nullptr) state_->SetCurrentNamespace(previous_.Get());
}

// repeat: while {condition} do {statement}

CallStackItemRepeat::CallStackItemRepeat(const FrameOrigin& origin, int stackBottom,
                                         GameValue condition, GameValue statement, int maxIters)
    : CallStackItem(origin, stackBottom),
      condition_(std::move(condition)),
      statement_(std::move(statement)),
      maxIters_(maxIters) {}

// The phases go 0, 1, 2, 1, 2 and so on. One value, the loop's result so far, stays on the stack
// throughout: with a bottom of 5 the depth is 6 between steps and 7 when the condition has
// answered.
GameInstruction* CallStackItemRepeat::GetNextInstruction(FrameStep& status, GameState& state,
                                                         VMContext& vm) {
  status = FrameStep::Again;
  switch (phase_) {
    case 0:
      PushChild(vm, condition_, vm.StackDepth());
      phase_ = 1;
      return nullptr;
    case 1: {
      bool answer = false;
      // The order of the tests matters: the depth is checked before anything is popped. A false
      // answer is the normal end, and the value under it remains as the loop's result.
      if (!ExpectDepth(state, vm, StackBottom() + 2) || !PopCondition(state, vm, answer) ||
          !answer) {
        status = FrameStep::Finished;
        return nullptr;
      }
      // The child's bottom is set one below the top, so the previous result falls in its range and
      // the statement's own value takes that place. The condition is pushed at the full depth
      // instead, which keeps the result.
      PushChild(vm, statement_, vm.StackDepth() - 1);
      phase_ = 2;
      return nullptr;
    }
    case 2:
      // A statement that leaves nothing, such as an assignment, counts as having left an empty
      // value. This keeps the one-value rule the next condition relies on.
      if (vm.StackDepth() == StackBottom()) vm.Push(GameValue());
      if (!ExpectDepth(state, vm, StackBottom() + 1)) {
        status = FrameStep::Finished;
        return nullptr;
      }
      // Wraps instead of overflowing in a loop that runs for days.
      iter_ = iter_ < std::numeric_limits<int>::max() ? iter_ + 1 : 1;
      // The first test also keeps the modulo from dividing by zero. With maxIters 1000, a machine
      // that may suspend yields after iterations 1000, 2000 and so on and resumes with the
      // condition; one that may not ends the loop after the first 1000.
      if (maxIters_ != 0 && iter_ % maxIters_ == 0) {
        if (vm.canSuspend) {
          // A long loop yields once per maxIters iterations.
          phase_ = 0;
          status = FrameStep::Suspend;
        } else {
          status = FrameStep::Finished;
        }
        return nullptr;
      }
      // Does the work of phase 0 directly, which saves a round through the machine on each
      // iteration.
      PushChild(vm, condition_, vm.StackDepth());
      phase_ = 1;
      return nullptr;
    default:
      status = FrameStep::Finished;
      return nullptr;
  }
}

bool CallStackItemRepeat::OnBreak(GameState& state, VMContext& vm) {
  // A break that names a scope is left to the general handling. Only an unnamed one ends this
  // loop.
  if (!vm.BreakScope().IsEmpty()) return CallStackItem::OnBreak(state, vm);
  // Phase 3 has no case in the switch, so the next call falls to the default and finishes.
  phase_ = 3;
  EndLoopAtBreak();
  return TakeBreak(state, vm);
}

// arrayCount: {condition} count array

CallStackItemArrayCount::CallStackItemArrayCount(const FrameOrigin& origin, int stackBottom,
                                                 GameValue code, GameValue array)
    : CallStackItem(origin, stackBottom), code_(std::move(code)), array_(std::move(array)) {}

GameInstruction* CallStackItemArrayCount::GetNextInstruction(FrameStep& status,
                                                             GameState& state, VMContext& vm) {
  status = FrameStep::Finished;
  if (breaked_) return nullptr;
  // The first call clears whatever lies above the bottom. On later calls that space holds the
  // condition's answer for element i_ - 1, because i_ is advanced when a child is pushed.
  if (i_ == 0) {
    vm.CutStack(StackBottom());
  } else if (vm.StackDepth() == StackBottom() + 1) {
    bool answer = false;
    if (!PopCondition(state, vm, answer)) return nullptr;
    // For [1, 5, 7] with {_x > 4} the answers are false, true, true, so result_ goes 0, 1, 2 and
    // the fourth call pushes 2.
    if (answer) ++result_;
  } else if (vm.StackDepth() != StackBottom()) {
    // Nothing left by the condition counts as false; anything else is wrong.
    state.SetError(EvalGen);
    return nullptr;
  }
  // The code may change the array: its size is read at every step.
  const GameArrayType& elements = array_.GetArray();
  if (i_ < elements.Size()) {
    static const char* const kNames[] = {"_x"};
    // The element is bound in the child's variables, so _x hides a variable of that name further
    // out. If no variable space comes back the binding is skipped, but the index still moves on.
    if (GameVarSpace* const variables = PushChild(vm, code_, vm.StackDepth(), &bound_)) {
      variables->BindNames(kNames, &elements[i_], 1, true, bound_);
    }
    ++i_;
    status = FrameStep::Again;
    return nullptr;
  }
  // Script numbers are floats, which hold whole counts exactly up to 16,777,216.
  vm.Push(GameValue(static_cast<float>(result_)));
  return nullptr;
}

bool CallStackItemArrayCount::OnBreak(GameState& state, VMContext& vm) {
  if (!vm.BreakScope().IsEmpty()) return CallStackItem::OnBreak(state, vm);
  // Makes the next call finish at once, without pushing the count reached so far.
  breaked_ = true;
  EndLoopAtBreak();
  return TakeBreak(state, vm);
}

// arrayForEach: {code} forEach array

CallStackItemArrayForEach::CallStackItemArrayForEach(const FrameOrigin& origin, int stackBottom,
                                                     GameValue code, GameValue array)
    : CallStackItem(origin, stackBottom), code_(std::move(code)), array_(std::move(array)) {}

GameInstruction* CallStackItemArrayForEach::GetNextInstruction(FrameStep& status,
                                                               GameState& state, VMContext& vm) {
  status = FrameStep::Finished;
  if (breaked_) return nullptr;
  // Serves both the start of the loop and code that left nothing. Either way one value lies above
  // the bottom, and the last one is the result; an empty array ends with the value it started
  // with.
  if (vm.StackDepth() == StackBottom()) vm.Push(GameValue());
  if (!ExpectDepth(state, vm, StackBottom() + 1)) return nullptr;
  const GameArrayType& elements = array_.GetArray();
  if (i_ < elements.Size()) {
    static const char* const kNames[] = {"_x", "_foreachindex"};
    // Starting the child one below the top lets each iteration's value replace the one before, so
    // the stack doesn't grow with the array.
    if (GameVarSpace* const variables = PushChild(vm, code_, vm.StackDepth() - 1, &bound_)) {
      const GameValue values[] = {elements[i_], GameValue(static_cast<float>(i_))};
      variables->BindNames(kNames, values, 2, true, bound_);
    }
    ++i_;
    status = FrameStep::Again;
  }
  return nullptr;
}

// The fast path between iterations: the finished child is restarted instead of being popped and
// pushed anew. False means that GetNextInstruction must take the step, so nothing is reported as
// an error here and i_ stays put. The empty value that may be pushed does no harm, since the
// normal path would push the same.
bool CallStackItemArrayForEach::ContinueInPlace(GameState&, VMContext& vm,
                                                CallStackItemData& child) {
  if (breaked_) return false;
  if (vm.StackDepth() == StackBottom()) vm.Push(GameValue());
  if (vm.StackDepth() != StackBottom() + 1) return false;
  const GameArrayType& elements = array_.GetArray();
  if (i_ >= elements.Size()) return false;
  GameVarSpace* const variables =
      RestartChildInPlace(vm, child, code_, vm.StackDepth() - 1, &bound_);
  // i_ has not moved yet, so the normal path picks up this same element.
  if (variables == nullptr) return false;
  static const char* const kNames[] = {"_x", "_foreachindex"};
  const GameValue values[] = {elements[i_], GameValue(static_cast<float>(i_))};
  variables->BindNames(kNames, values, 2, true, bound_);
  ++i_;
  return true;
}

bool CallStackItemArrayForEach::OnBreak(GameState& state, VMContext& vm) {
  if (!vm.BreakScope().IsEmpty()) return CallStackItem::OnBreak(state, vm);
  // Both GetNextInstruction and ContinueInPlace test this flag, so neither path can start another
  // element.
  breaked_ = true;
  EndLoopAtBreak();
  return TakeBreak(state, vm);
}

// forBASIC: for "_v" from a to b step s do {code}

CallStackItemForBASIC::CallStackItemForBASIC(const FrameOrigin& origin, int stackBottom,
                                             const char* varName, float from, float to,
                                             float step, GameValue code)
    : CallStackItem(origin, stackBottom),
      varName_(LowerCaseName(varName)),
      varValue_(from),
      to_(to),
      step_(step),
      code_(std::move(code)) {}

GameInstruction* CallStackItemForBASIC::GetNextInstruction(FrameStep& status, GameState& state,
                                                           VMContext& vm) {
  status = FrameStep::Finished;
  if (breaked_) return nullptr;
  // False on the first call only. The start value is then tested as given; the step is added from
  // the second call on.
  if (passed_) {
    if (vm.StackDepth() == StackBottom()) vm.Push(GameValue());
    if (!ExpectDepth(state, vm, StackBottom() + 1)) return nullptr;
    // The body may change the variable; a loop whose variable is gone or
    // no number any more ends quietly.
    const GameVariable* const current = Variables().FindInChain(varName_.CStr(), counterLookup_);
    if (current == nullptr || !(current->value.GetType() == GameScalar)) return nullptr;
    // The step is added to what the variable holds now, not to the saved counter. If the body sets
    // 2 to 10 and the step is 1, the next value is 11.
    varValue_ = current->value.GetScalar() + step_;
  }
  // The sign of the step picks the direction of the test. A step of 0 counts as upward, so such a
  // loop ends only when the body changes the variable or breaks out.
  const bool more = step_ >= 0.0f ? varValue_ < to_ : varValue_ > to_;
  if (!more) return nullptr;
  PushChild(vm, code_, vm.StackDepth() - 1);
  // The counter lives in this frame's variables and not in the child's, so it outlasts each run of
  // the body and can be read back on the next call.
  Variables().Bind(varName_.CStr(), GameValue(varValue_), false, counter_);
  passed_ = true;
  status = FrameStep::Again;
  return nullptr;
}

bool CallStackItemForBASIC::ContinueInPlace(GameState&, VMContext& vm,
                                            CallStackItemData& child) {
  // The first iteration needs GetNextInstruction, because there is no bound counter to advance
  // before it.
  if (breaked_ || !passed_) return false;
  if (vm.StackDepth() == StackBottom()) vm.Push(GameValue());
  if (vm.StackDepth() != StackBottom() + 1) return false;
  // While this frame's space keeps the stamp of the last bind, the counter
  // bound there is what the lookup finds: the space is the first of the
  // chain and holds the name.
  const GameVariable* const current =
      counter_.variable != nullptr && counter_.stamp == Variables().Stamp()
          ? counter_.variable
          : Variables().FindInChain(varName_.CStr(), counterLookup_);
  // The inline test comes first as the quick answer for a plain number. Anything else goes back to
  // GetNextInstruction, which ends the loop quietly.
  if (current == nullptr ||
      !(current->value.IsInlineScalar() || current->value.GetType() == GameScalar)) {
    return false;
  }
  const float next = current->value.GetScalar() + step_;
  // The end of the loop is left to the normal path too. The variable has not been changed, so it
  // works out the same value and finishes.
  if (!(step_ >= 0.0f ? next < to_ : next > to_)) return false;
  // Must succeed before varValue_ and the variable are changed; otherwise the normal path would
  // add the step a second time.
  if (RestartChildInPlace(vm, child, code_, vm.StackDepth() - 1) == nullptr) return false;
  varValue_ = next;
  // The stamp is tested afresh and not remembered from above, because the child was restarted in
  // between. If it no longer matches, the cached variable pointer must not be used and the name is
  // bound again.
  if (counter_.variable != nullptr && counter_.stamp == Variables().Stamp()) {
    // Bind of a number into the variable bound before (a number is always
    // saved, so there is nothing to warn of).
    counter_.variable->value.AssignScalar(varValue_);
    counter_.variable->readOnly = false;
  } else {
    Variables().Bind(varName_.CStr(), GameValue(varValue_), false, counter_);
  }
  return true;
}

bool CallStackItemForBASIC::OnBreak(GameState& state, VMContext& vm) {
  if (!vm.BreakScope().IsEmpty()) return CallStackItem::OnBreak(state, vm);
  breaked_ = true;
  EndLoopAtBreak();
  return TakeBreak(state, vm);
}

// forC: for [{init}, {condition}, {update}] do {code}

CallStackItemForC::CallStackItemForC(const FrameOrigin& origin, int stackBottom, GameValue init,
                                     GameValue condition, GameValue update, GameValue code)
    : CallStackItem(origin, stackBottom),
      init_(std::move(init)),
      condition_(std::move(condition)),
      update_(std::move(update)),
      code_(std::move(code)) {}

// The phases run 0, 3, 1, 2, 3, 1, 2 and so on: init, then condition, body and update in turn. As
// in the while loop, one value stays above the bottom as the result.
GameInstruction* CallStackItemForC::GetNextInstruction(FrameStep& status, GameState& state,
                                                       VMContext& vm) {
  status = FrameStep::Again;
  const int bottom = StackBottom();
  switch (phase_) {
    case 0:
      // The init code is run by this frame itself, one instruction per call, so variables it
      // declares belong to the loop and are there for condition, update and body.
      if (GameInstruction* const instruction = InstructionAt(AsCode(init_), ip_)) {
        status = FrameStep::Run;
        return instruction;
      }
      // Init joins the cycle where the update ends, since both are followed by the condition.
      phase_ = 3;
      if (vm.StackDepth() < bottom) {
        state.SetError(EvalGen);
        status = FrameStep::Finished;
        return nullptr;
      }
      if (vm.StackDepth() == bottom) vm.Push(GameValue());
      return nullptr;
    case 3:
      if (vm.StackDepth() < bottom + 1) {
        state.SetError(EvalGen);
        status = FrameStep::Finished;
        return nullptr;
      }
      // Drops what init or update left above the result. With a bottom of 2 the body's value makes
      // the depth 3, an update that leaves a value makes it 4, and the cut brings it back to 3.
      vm.CutStack(bottom + 1);
      PushChild(vm, condition_, vm.StackDepth());
      phase_ = 1;
      return nullptr;
    case 1: {
      bool answer = false;
      // The condition's answer must be the second value above the bottom. Popping it uncovers the
      // body's last value, which is the loop's result when the answer is false.
      if (!ExpectDepth(state, vm, bottom + 2) || !PopCondition(state, vm, answer) || !answer) {
        status = FrameStep::Finished;
        return nullptr;
      }
      PushChild(vm, code_, vm.StackDepth() - 1);
      phase_ = 2;
      return nullptr;
    }
    case 2:
      if (vm.StackDepth() == bottom) vm.Push(GameValue());
      if (!ExpectDepth(state, vm, bottom + 1)) {
        status = FrameStep::Finished;
        return nullptr;
      }
      // Pushed at the full depth, unlike the body, so the update can't replace the body's value.
      PushChild(vm, update_, vm.StackDepth());
      phase_ = 3;
      return nullptr;
    default:
      status = FrameStep::Finished;
      return nullptr;
  }
}

bool CallStackItemForC::OnBreak(GameState& state, VMContext& vm) {
  if (!vm.BreakScope().IsEmpty()) return CallStackItem::OnBreak(state, vm);
  // No case handles phase 4, so the next call takes the default branch and ends the loop.
  phase_ = 4;
  EndLoopAtBreak();
  return TakeBreak(state, vm);
}

// switch (v) do {block}

CallStackItemSwitch::CallStackItemSwitch(const FrameOrigin& origin, int stackBottom,
                                         GameValue switchValue, GameValue code)
    : CallStackItem(origin, stackBottom),
      switch_(std::move(switchValue)),
      code_(std::move(code)) {}

GameInstruction* CallStackItemSwitch::GetNextInstruction(FrameStep& status, GameState& state,
                                                         VMContext& vm) {
  status = FrameStep::Finished;
  const int bottom = StackBottom();
  if (phase_ == 0) {
    // The switch value is bound in this frame's variables, where the block's child can reach it
    // through the chain and where phase 1 reads it back.
    Bind(&Variables(), "___switch", switch_, false);
    PushChild(vm, code_, vm.StackDepth());
    phase_ = 1;
    status = FrameStep::Again;
    return nullptr;
  }
  if (phase_ == 1) {
    if (vm.StackDepth() < bottom) {
      state.SetError(EvalGen);
      return nullptr;
    }
    // Whatever the block itself left is thrown away; the result comes from the switch value.
    vm.CutStack(bottom);
    GameValue value;
    if (!Variables().VarGet("___switch", value)) {
      state.SetError(EvalForeign, {"Invalid switch block"});
      return nullptr;
    }
    // The variable can be reached by the script, so it may hold something else by now. The type
    // must be proved before the cast below.
    if (!(value.GetType() == GameSwitch)) {
      state.SetError(EvalForeign, {"Unable to evaluate switch block"});
      return nullptr;
    }
    const auto& switchData = static_cast<const GameDataSwitch&>(*value.GetData());
    // The selected block is used only in state 2; in any other state the fallback is taken.
    const GameValue chosen = switchData.state == 2 ? switchData.selected : switchData.fallback;
    // With neither a selected block nor a fallback the whole switch gives true.
    if (chosen.IsNilOrEmpty()) {
      vm.Push(GameValue(true));
      return nullptr;
    }
    if (chosen.GetType() == GameCode) {
      PushChild(vm, chosen, vm.StackDepth());
      phase_ = 2;
      status = FrameStep::Again;
      return nullptr;
    }
    // Any other block is taken as the text of statements.
    const uint32_t handle = state.BeginContext(&Variables());
    const GameValue result = state.EvaluateMultiple(
        chosen.GetText().CStr(), nullptr, state.CurrentNamespace(), "", "");
    // The result is held in a local, so it can be pushed after the context has been closed.
    state.EndContext(handle);
    vm.Push(result);
    return nullptr;
  }
  if (phase_ == 2) {
    if (vm.StackDepth() == bottom) vm.Push(GameValue());
    // The status is already Finished, so this only reports a chosen block that left more than one
    // value.
    ExpectDepth(state, vm, bottom + 1);
  }
  return nullptr;
}

// try {tryCode} catch {catchCode}

CallStackItemTry::CallStackItemTry(const FrameOrigin& origin, int stackBottom,
                                   GameValue tryCode, GameValue catchCode)
    : CallStackItem(origin, stackBottom),
      tryCode_(std::move(tryCode)),
      catchCode_(std::move(catchCode)) {}

GameInstruction* CallStackItemTry::GetNextInstruction(FrameStep& status, GameState& state,
                                                      VMContext& vm) {
  // The try code starts one below the top, so its value replaces the one that was there. Phases 1
  // and 2 share the ending below: whichever code ran last has left the result.
  if (phase_ == 0) {
    PushChild(vm, tryCode_, vm.StackDepth() - 1);
    phase_ = 1;
    status = FrameStep::Again;
    return nullptr;
  }
  status = FrameStep::Finished;
  if (vm.StackDepth() == StackBottom()) vm.Push(GameValue());
  ExpectDepth(state, vm, StackBottom() + 1);
  return nullptr;
}

// True tells the machine that the exception was dealt with here, false that it must look further
// out. The try frame itself stays on the call stack and goes on with the catch code as its child.
bool CallStackItemTry::OnException(GameState& state, VMContext& vm) {
  // An exception thrown by the catch code goes further out.
  if (phase_ == 2) return false;
  vm.ClearException();
  // The exception is already cleared, so this broken stack is reported as a script error and still
  // counts as handled.
  if (vm.StackDepth() < StackBottom()) {
    state.SetError(EvalGen);
    return true;
  }
  // Removes the values the interrupted try code had left, so the catch code starts from the
  // frame's own bottom.
  vm.CutStack(StackBottom());
  GameVarSpace* const variables = PushChild(vm, catchCode_, vm.StackDepth());
  // Bound read-only in the catch child's own variables, so it is visible there and to code called
  // from it. The value is still readable although the exception has been cleared.
  Bind(variables, "_exception", vm.ExceptionValue(), true);
  phase_ = 2;
  return true;
}

// exitWith {code}

CallStackItemExitWith::CallStackItemExitWith(const FrameOrigin& origin, int stackBottom,
                                             GameValue code)
    : CallStackItem(origin, stackBottom), code_(std::move(code)) {}

// Runs the code first and then raises a break that carries its value. The break must wait for
// phase 1, because the code has to finish before the scope around it is left.
GameInstruction* CallStackItemExitWith::GetNextInstruction(FrameStep& status, GameState& state,
                                                           VMContext& vm) {
  if (phase_ == 0) {
    PushChild(vm, code_, vm.StackDepth() - 1);
    phase_ = 1;
    status = FrameStep::Again;
    return nullptr;
  }
  status = FrameStep::Finished;
  const int bottom = StackBottom();
  if (vm.StackDepth() == bottom) {
    vm.SetBreak(true, GameValue(), RString());
  } else if (vm.StackDepth() == bottom + 1) {
    // The value is popped here and travels with the break, as unwinding would not keep it on the
    // stack. Code that left nothing gives an empty value.
    vm.SetBreak(true, vm.Pop(), RString());
  } else {
    state.SetError(EvalGen);
  }
  return nullptr;
}

// waitUntil {condition}

CallStackItemWaitUntil::CallStackItemWaitUntil(const FrameOrigin& origin, int stackBottom,
                                               GameValue condition)
    : CallStackItem(origin, stackBottom), condition_(std::move(condition)) {}

GameInstruction* CallStackItemWaitUntil::GetNextInstruction(FrameStep& status, GameState& state,
                                                            VMContext& vm) {
  if (phase_ == 0) {
    // The child starts one below the top, so every new evaluation replaces the value of the last
    // one and a long wait doesn't fill the stack.
    PushChild(vm, condition_, vm.StackDepth() - 1);
    phase_ = 1;
    status = FrameStep::Again;
    return nullptr;
  }
  status = FrameStep::Finished;
  if (!ExpectDepth(state, vm, StackBottom() + 1)) return nullptr;
  // Only inspected: a true value stays on the stack as the result of the wait.
  const GameValue& value = vm.StackTop();
  if (!(value.GetType() == GameBool)) {
    state.TypeError(GameBool, value.GetType());
    return nullptr;
  }
  // Going back to phase 0 before suspending makes the condition run again from its start when the
  // script is resumed.
  if (!value.GetBool()) {
    // The false value is replaced by the next evaluation.
    phase_ = 0;
    status = FrameStep::Suspend;
  }
  return nullptr;
}

// waitUntilNative

const NativeWaitConditionName kNativeWaitConditionNames[] = {
    {0, "InitScript"},
    {-1, ""},
};

CallStackItemWaitUntilNative::CallStackItemWaitUntilNative(const FrameOrigin& origin,
                                                           int stackBottom, int condition)
    : CallStackItem(origin, stackBottom), condition_(condition) {}

GameInstruction* CallStackItemWaitUntilNative::GetNextInstruction(FrameStep& status, GameState&,
                                                                  VMContext&) {
  // A condition the world does not know cannot be waited for.
  const bool met = condition_ != 0 || TheScriptWorldHooks().NativeFlag(condition_);
  // The flag is polled once per resume. Nothing is pushed in either case, so this wait leaves the
  // value stack as it was.
  status = met ? FrameStep::Finished : FrameStep::Suspend;
  return nullptr;
}

// The kind table: empty frames for loading.

namespace {

FrameOrigin LoadOrigin(CallStackItem* parent, GameVarSpace* parentVariables) {
  return FrameOrigin{parent, parentVariables, false};
}

// The bottom of 0 and the empty arguments are only placeholders until Serialize has read the real
// values. The frame is allocated from its class's pool, and the caller takes over the raw pointer.
template <typename Frame, typename... Args>
CallStackItem* MakeEmpty(CallStackItem* parent, GameVarSpace* parentVariables, Args... args) {
  return new Frame(LoadOrigin(parent, parentVariables), 0, args...);
}

CallStackItem* NewSimple(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemSimple>(p, v, GameInstructionList());
}
CallStackItem* NewData(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemData>(p, v, GameValue());
}
CallStackItem* NewDataBool(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemDataBool>(p, v, GameValue());
}
// The null state keeps the constructor from switching the namespace while the frame is still
// empty.
CallStackItem* NewWith(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemWith>(p, v, GameValue(), static_cast<GameState*>(nullptr),
                                      static_cast<GameDataNamespace*>(nullptr));
}
CallStackItem* NewRepeat(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemRepeat>(p, v, GameValue(), GameValue(), 0);
}
CallStackItem* NewArrayCount(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemArrayCount>(p, v, GameValue(), GameValue());
}
CallStackItem* NewArrayForEach(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemArrayForEach>(p, v, GameValue(), GameValue());
}
CallStackItem* NewForBASIC(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemForBASIC>(p, v, "", 0.0f, 0.0f, 1.0f, GameValue());
}
CallStackItem* NewForC(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemForC>(p, v, GameValue(), GameValue(), GameValue(), GameValue());
}
CallStackItem* NewSwitch(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemSwitch>(p, v, GameValue(), GameValue());
}
CallStackItem* NewTry(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemTry>(p, v, GameValue(), GameValue());
}
CallStackItem* NewExitWith(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemExitWith>(p, v, GameValue());
}
CallStackItem* NewWaitUntil(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemWaitUntil>(p, v, GameValue());
}
CallStackItem* NewWaitUntilNative(CallStackItem* p, GameVarSpace* v) {
  return MakeEmpty<CallStackItemWaitUntilNative>(p, v, 0);
}

}  // namespace

// Each row pairs a maker with the name of its kind. The table is static, so the returned span
// stays valid after the call. A new frame class needs a maker and a row here to be loadable
// through this list.
std::span<const CallStackItemKind> CoreCallStackItemKindList() {
  static const CallStackItemKind kinds[] = {
      {NewSimple, "simple"},
      {NewData, "data"},
      {NewWith, "with"},
      {NewRepeat, "repeat"},
      {NewArrayCount, "arrayCount"},
      {NewArrayForEach, "arrayForEach"},
      {NewForBASIC, "forBASIC"},
      {NewForC, "forC"},
      {NewSwitch, "switch"},
      {NewTry, "try"},
      {NewExitWith, "exitWith"},
      {NewWaitUntil, "waitUntil"},
      {NewDataBool, "dataBool"},
      {NewWaitUntilNative, "waitUntilNative"},
  };
  return kinds;
}
