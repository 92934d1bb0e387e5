#pragma once
// The machine that runs compiled code: a call stack of frames and a value
// stack. The run loop asks the top frame for its next instruction, runs it
// against the value stack and deals with exceptions, breaks and suspension
// between instructions. A synchronous evaluation runs it to the end; a
// scheduled script runs it for a time slice and continues next frame.

#include "banks/streams/load_save_error.h"
#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/game_value.h"
#include "exprscript/source_doc.h"
#include "exprscript/vm_value_stack.h"

class CallStackItem;
class CallStackItemData;
class GameInstruction;
class GameState;
class ParamArchive;
class IEvalInterrupt;

class VMContext {
 public:
  // Script recursion never ends the server: beyond these the evaluation
  // stops with STACK OVERFLOW.
  static constexpr int kMaxCallStackDepth = 4096;
  static constexpr int kMaxValueStackDepth = 65536;

  // The serialize flag is handed to the variables of every frame pushed in
  // this context (frames of scheduled scripts are saved with them).
  explicit VMContext(bool serialize);
  ~VMContext();
  VMContext(const VMContext&) = delete;
  VMContext& operator=(const VMContext&) = delete;

  // Runs until the call stack is empty or an error stops it (true), or it
  // suspends (false; the next call continues). openedDepth is the index of
  // the last frame whose evaluation context the caller has opened (-1:
  // none); the loop opens the others and closes exactly those it opened.
  bool EvaluateCore(GameState& state, int openedDepth, IEvalInterrupt& interrupt);

  // Call stack. A push beyond the bound is refused (false) and makes the
  // run loop stop with STACK OVERFLOW.
  bool PushItem(Ref<CallStackItem> item);
  int CallStackSize() const { return callStack_.Size(); }
  CallStackItem* TopItem() const {
    return callStack_.Empty() ? nullptr : callStack_[callStack_.Size() - 1].Get();
  }
  CallStackItem& ItemAt(int index) const { return *callStack_[index]; }
  // Drops every frame (the With frames give their namespace back).
  void ClearCallStack();

  // Value stack. A push beyond the bound drops the value and makes the run
  // loop stop with STACK OVERFLOW.
  int StackDepth() const { return values_.Size(); }
  [[gnu::always_inline]] void Push(const GameValue& value) {
    if (values_.Size() >= kMaxValueStackDepth) [[unlikely]] {
      overflowed_ = true;
      return;
    }
    values_.Add(value);
  }
  [[gnu::always_inline]] void Push(GameValue&& value) {
    if (values_.Size() >= kMaxValueStackDepth) [[unlikely]] {
      overflowed_ = true;
      return;
    }
    values_.Add(std::move(value));
  }
  GameValue Pop();
  // Drops the top value (there is one).
  [[gnu::always_inline]] void DropTop() { values_.DropLast(); }
  GameValue& ValueAt(int index) { return values_[index]; }
  const GameValue& ValueAt(int index) const { return values_[index]; }
  GameValue& StackTop() { return values_[values_.Size() - 1]; }
  // Cuts the stack to depth values (never grows it).
  void CutStack(int depth);
  bool Overflowed() const { return overflowed_; }

  bool Serializes() const { return serialize_; }
  // Clears the flag of the context and of every frame's variables.
  void DisableSerialization();

  SourceDoc& Doc() { return doc_; }
  const SourceDoc& Doc() const { return doc_; }
  // Where the last instruction run came from.
  const SourceDocPos& LastInstruction() const {
    NotePendingInstruction();
    return lastInstruction_;
  }
  const RString& Name() const { return name_; }
  void SetName(RString name) { name_ = std::move(name); }

  bool canSuspend = false;
  // Assignments may only target local ("_") names.
  bool localOnly = false;
  // Reading a variable that holds nil is not an error.
  bool quiet = true;
  // The script may run privileged commands (serverCommand); the scripts
  // it starts with execVM inherit it.
  bool privilegedContext = false;

  // Exceptions and breaks travel in the context between instructions.
  bool ExceptionThrown() const { return exceptionThrown_; }
  const GameValue& ExceptionValue() const { return exceptionValue_; }
  void Throw(GameValue value);
  void ClearException() { exceptionThrown_ = false; }
  bool BreakPending() const { return break_; }
  bool BreakOut() const { return breakOut_; }
  const RString& BreakScope() const { return breakScope_; }
  const GameValue& BreakValue() const { return breakValue_; }
  void SetBreak(bool breakOut, GameValue value, RString scopeName);
  void ClearBreak() { break_ = false; }
  // Turns a break-out into a plain break at the frame below.
  void ClearBreakOut() {
    breakOut_ = false;
    breakScope_ = RString();
  }
  void ClearBreakOutFlag() { breakOut_ = false; }
  // Names the top frame; true with no frame.
  bool SetScopeName(const char* name);

  // Saves or loads the machine: document, last position, frames, values,
  // flags, exception and break. A loaded state is checked before it is
  // kept: a frame that does not fit (parent, positions, phase) drops it all
  // with a report line and LSStructure.
  LSError Serialize(ParamArchive& archive);

 private:
  class OpenedContexts;
  // Removes the top frame, closing its context when this loop opened it.
  void RemoveTop(OpenedContexts& opened);
  // Walks the frames down to the first that takes the pending exception or
  // break; false when none did (every frame is gone).
  template <typename Handler>
  bool Unwind(GameState& state, OpenedContexts& opened, Handler handler);
  void RecordOverflow(GameState& state);
  // The run loop only remembers the instruction it runs; its position is
  // copied when asked for and before the instruction can go away (its
  // frame is removed, the loop returns).
  void NotePendingInstruction() const;
  // What running an instruction asks of the run loop: nothing (it pushed
  // no frame, threw, broke, failed, overflowed or may suspend), only the
  // interrupt's answer (nothing else, at a point where a scheduled script
  // may suspend), a look at all of those, or to stop.
  enum class Ran { kQuiet, kMaySuspend, kLook, kStop };
  // Runs an instruction of the top frame. The depth the frame's stack has
  // after the instruction is noted only where a break can reach the frame
  // (an instruction that runs a command) or the machine can be saved (a
  // statement start): the instructions run here without a command leave
  // the note of the last one that could.
  Ran RunInstruction(GameState& state, CallStackItemData& frame,
                     const GameInstruction& instruction);
  LSError SerializeFrames(ParamArchive& archive, GameState& state);
  LSError SerializeValues(ParamArchive& archive);
  // Empties the machine and reports why a loaded state was refused.
  LSError RefuseLoaded(const char* why, int frame);

  using CallStack =
      AutoArray<Ref<CallStackItem>, MemAllocLocal<Ref<CallStackItem>, 64>>;

  CallStack callStack_;
  bool serialize_;
  SourceDoc doc_;
  mutable SourceDocPos lastInstruction_;
  mutable const GameInstruction* pendingInstruction_ = nullptr;
  VMValueStack values_;
  RString name_;
  bool exceptionThrown_ = false;
  bool break_ = false;
  bool breakOut_ = false;
  bool overflowed_ = false;
  RString breakScope_;
  GameValue exceptionValue_;
  GameValue breakValue_;
};
