/*
 * Holds what the script frames have in common: their variables, their place on the value stack,
 * the handling of breaks, the reuse of child frames and the debugger's view. Each frame keeps the
 * stack depth it started from and the depth it expects next, and a break is resolved against the
 * latter. A frame also holds on to the last child it pushed, so that a loop can run pass after
 * pass in one child object. Variable spaces are chained to those of the parent, and the debugger
 * functions walk that chain.
 */
#include "exprscript/call_stack_item.h"

#include <algorithm>
#include <cstring>

#include "core/strings/c_string.h"
#include "exprscript/call_stack_items.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/vm_context.h"

namespace {

void CopyCut(char* buffer, size_t size, const char* text) {
  if (size == 0) return;
  // One byte is kept for the terminator: "Frame" in a buffer of 4 becomes "Fra". A size of 0 has
  // to be turned away first, since size - 1 would wrap around.
  const size_t length = std::min(std::strlen(text), size - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = 0;
}

}  // namespace

CallStackItem::CallStackItem(const FrameOrigin& origin, int stackBottom)
    : parent_(origin.parent),
      variables_(origin.parentVariables, origin.serialize),
      stackBottom_(stackBottom),
      stackLast_(stackBottom + 1) {}

CallStackItem::~CallStackItem() = default;

void CallStackItem::Restart(const FrameOrigin& origin, int stackBottom, const BoundNames* kept) {
  variables_.Restart(origin.serialize, kept);
  stackBottom_ = stackBottom;
  stackLast_ = stackBottom + 1;
  // A name left from the previous run would catch breaks aimed at that scope and make SetScopeName
  // refuse a different name.
  if (!scopeName_.IsNull()) scopeName_ = RString();
}

FrameOrigin CallStackItem::RunningOrigin(const VMContext& vm) {
  CallStackItem* const top = vm.TopItem();
  return FrameOrigin{top, top != nullptr ? &top->variables_ : nullptr, vm.Serializes()};
}

FrameOrigin CallStackItem::ChildOrigin(const VMContext& vm) {
  return FrameOrigin{this, &variables_, vm.Serializes()};
}

// A named break passes through frames until the names match, ignoring case; an unnamed one
// concerns the first frame asked. In either case a break-out is not taken here: its flag is
// dropped and false is returned, so the break stays pending for the next frame.
bool CallStackItem::OnBreak(GameState& state, VMContext& vm) {
  if (!vm.BreakScope().IsEmpty()) {
    if (StrICmp(vm.BreakScope().CStr(), scopeName_.CStr()) != 0) return false;
    if (!vm.BreakOut()) return TakeBreak(state, vm);
    // Out of the named frame: the frame below takes it as a plain break.
    vm.ClearBreakOut();
    return false;
  }
  if (!vm.BreakOut()) return TakeBreak(state, vm);
  vm.ClearBreakOutFlag();
  return false;
}

bool CallStackItem::TakeBreak(GameState& state, VMContext& vm) {
  if (stackLast_ <= 0) {
    vm.CutStack(0);
    vm.ClearBreak();
    return true;
  }
  // The cut can only shorten the stack. With stackLast_ 6 and depth 9 the stack is cut to 5 and
  // the break value brings it to 6; a depth of 4 is an error.
  if (vm.StackDepth() < stackLast_ - 1) {
    state.SetError(EvalGen);
    return true;
  }
  vm.CutStack(stackLast_ - 1);
  vm.Push(vm.BreakValue());
  vm.ClearBreak();
  return true;
}

bool CallStackItem::SetScopeName(const char* name) {
  if (scopeName_.IsEmpty()) {
    scopeName_ = name;
    return true;
  }
  return StrICmp(scopeName_.CStr(), name) == 0;
}

GameVarSpace* CallStackItem::PushChild(VMContext& vm, const GameValue& code, int stackBottom,
                                       const BoundNames* kept) {
  Ref<CallStackItemData> child;
  // A count of 1 means that only lastChild_ still holds the child, so it has left the stack and
  // can be made new.
  if (lastChild_ && lastChild_->RefCounter() == 1) {
    child = lastChild_;
    child->Restart(ChildOrigin(vm), stackBottom, code, kept);
  } else {
    child = new CallStackItemData(ChildOrigin(vm), stackBottom, code);
    lastChild_ = child;
  }
  // The pointer outlives the local reference because lastChild_ keeps the child alive.
  GameVarSpace* const variables = &child->Variables();
  if (!vm.PushItem(Ref<CallStackItem>(child.Get()))) return nullptr;
  return variables;
}

GameVarSpace* CallStackItem::RestartChildInPlace(VMContext& vm, CallStackItemData& child,
                                                const GameValue& code, int stackBottom,
                                                const BoundNames* kept) {
  // The two references are the stack's and lastChild_'s; a third holder would see the frame change
  // under it. The code must be the same data object, as RestartSameCode is given no code. On null
  // nothing has changed, so the caller can still take the ordinary way.
  if (lastChild_.Get() != &child || child.RefCounter() != 2 || code.IsInline() ||
      child.CodeDatum() != code.GetData()) {
    return nullptr;
  }
  child.RestartSameCode(ChildOrigin(vm), stackBottom, kept);
  return &child.Variables();
}

bool CallStackItem::ExpectDepth(GameState& state, const VMContext& vm, int depth) {
  if (vm.StackDepth() == depth) return true;
  state.SetError(EvalGen);
  return false;
}

// The debugger's view.

void CallStackItem::GetScopeName(char* buffer, size_t size) const {
  CopyCut(buffer, size, "Frame");
}

// Counts the enclosing spaces too, so a name present in two of them counts twice.
int CallStackItem::VariableCount() const {
  int count = 0;
  for (const GameVarSpace* space = &variables_; space != nullptr; space = space->Parent()) {
    count += space->Variables().Size();
  }
  return count;
}

int CallStackItem::EnumerateVariables(const IDebugVariable** variables, int capacity) const {
  int written = 0;
  for (const GameVarSpace* space = &variables_; space != nullptr && written < capacity;
       space = space->Parent()) {
    int count = 0;
    // Innermost variables come first. If they fill 4 of 10 places, the parent space gets the
    // remaining 6.
    space->EnumerateVariables(variables + written, capacity - written, count);
    written += count;
  }
  return written;
}

const IDebugValue* CallStackItem::EvaluateExpression(const char* text) const {
  GameState& state = GlobalGameState();
  // The frame's variables are read, and may be written, by the typed code.
  GameVarSpace& variables = const_cast<GameVarSpace&>(variables_);
  const uint32_t handle = state.BeginContext(&variables);
  const Ref<GameDataNamespace> space = new GameDataNamespace(nullptr, RString());
  const GameValue result = state.EvaluateExpression(text, nullptr, space.Get(), "", "");
  state.EndContext(handle);
  GameData* const data = result.GetData();
  if (data == nullptr) return nullptr;
  // The extra reference keeps the data alive when result is destroyed on return; the receiver has
  // to release it.
  data->DebugAddRef();
  return data;
}

void CallStackItem::GetDocumentPos(char* file, size_t size, int& line) const {
  CopyCut(file, size, "");
  line = 0;
}
